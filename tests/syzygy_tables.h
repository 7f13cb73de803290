// Where the tests find the Syzygy tables (3 and 4 pieces): $QUORLE_SYZYGY_DIR
// (CMake sets it to <source>/../shared/data/syzygy unless told otherwise),
// the directory the test was built with, else the machine's shared copy.
// "" when none of them holds the tables: the tests that need them skip (a
// clean clone need not sit beside shared/).
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <string>

inline std::string syzygyTableDir(const char* builtWith = nullptr) {
    const char* candidates[] = {getenv("QUORLE_SYZYGY_DIR"), builtWith, "/work/shared/data/syzygy"};
    for (const char* dir : candidates) {
        if (dir == nullptr || *dir == '\0') continue;
        struct stat st;
        if (stat((std::string(dir) + "/KRvK.rtbw").c_str(), &st) == 0) return dir;
    }
    return "";
}
