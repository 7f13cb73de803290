// quorle.ini text: the settings read into the Application, and single keys
// read into buffers of several sizes. A value is either refused (buffer
// untouched) or stored whole and terminated within its buffer.
#include "frontend/application.h"
#include "frontend/config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* text = reinterpret_cast<const char*>(data);

    Application app;
    readConfigurationText(app, text, size);
    fuzz::check(std::memchr(app.bookFile, 0, sizeof app.bookFile) != nullptr, "book file name not terminated");

    static const char* const Keys[] = {"Hash", "Book", "BookFile", "UseStrength", "StrengthELO", "LogLevel",
                                       "LogFormat", ""};
    for (const char* key : Keys) {
        // Whole values are read by readConfigurationText above; here the
        // refusal of values that do not fit small buffers.
        for (size_t outSize : {size_t(1), size_t(16)}) {
            char out[IniLineLength + 2];
            std::memset(out, '#', sizeof out);
            const int found = readIniStringFromText(text, size, key, out, outSize);
            if (found) {
                fuzz::check(std::strlen(out) < outSize, "value longer than its buffer", key);
                for (const char* c = out; *c; ++c)
                    fuzz::check(*c >= 32 && static_cast<unsigned char>(*c) < 128, "control or non-ASCII byte kept", key);
            } else {
                fuzz::check(out[0] == '#', "refused value wrote its buffer", key);
            }
            fuzz::check(out[outSize] == '#' || (found && outSize == 0), "written beyond the buffer", key);
        }
    }
    return 0;
}
