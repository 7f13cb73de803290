// A UCI session through the real interpreter (see session.h).
#include "tests/fuzz/session.h"

namespace {
fuzz::Session* session = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    session = new fuzz::Session();
    session->setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    session->run(data, size);
    return 0;
}
