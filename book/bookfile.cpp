#include "book/bookfile.h"

#include <unistd.h>

#include <cstring>

#include "board/inputfile.h"

namespace {

constexpr size_t PathSize = 4096;

// The directory of the running program, with its final slash; false when it
// cannot be told or does not fit.
bool programDirectory(char* out, size_t size) {
    const ssize_t length = readlink("/proc/self/exe", out, size);
    if (length <= 0 || size_t(length) >= size) return false;  // a full buffer may be cut
    out[length] = '\0';
    char* slash = strrchr(out, '/');
    if (slash == nullptr) return false;
    slash[1] = '\0';
    return true;
}

FILE* openIn(const char* directory, const char* relative, const char* name) {
    char path[PathSize];
    const int length = snprintf(path, sizeof path, "%s%s%s", directory, relative, name);
    if (length < 0 || size_t(length) >= sizeof path) return nullptr;
    return openInputFile(path, "rb");
}

}  // namespace

FILE* openBookFile(const char* name) {
    FILE* file = openInputFile(name, "rb");
    if (file != nullptr || strcmp(name, DefaultBookFileName) != 0) return file;
    char directory[PathSize];
    if (!programDirectory(directory, sizeof directory)) return nullptr;
    file = openIn(directory, "", name);
    if (file == nullptr) file = openIn(directory, "../share/quorle/", name);
    return file;
}
