// The object the entry point owns for the whole run.
#pragma once
#include <cstring>

#include "board/move.h"
#include "book/bookfile.h"
#include "search/tt.h"

struct Engine;
class ProtocolHandler;

constexpr int BookFileNameSize = 1024;

extern const char* const VersionText;  // "1.8"
extern const char* const ArchitectureText;

struct Application {
    Application() { std::memcpy(bookFile, DefaultBookFileName, std::strlen(DefaultBookFileName) + 1); }

    Engine* engine = nullptr;
    ProtocolHandler* protocol = nullptr;
    bool quit = false;
    i32 popcountAvailable = 0;
    i32 hashSizeMb = DefaultHashMegabytes;
    i32 threads = 1;  // search threads, main thread included (quorle.ini Threads=)
    i32 useBook = 0;
    i32 useStrength = 0;
    i32 strengthElo = 2600;
    i32 moveOverheadMs = 0;  // quorle.ini MoveOverhead=
    char architecture[8] = {};
    char bookFile[BookFileNameSize] = {};  // DefaultBookFileName at first
    // quorle.ini's tablebase settings, applied at start-up in either protocol
    // ("" and -1: not set).
    char syzygyPath[BookFileNameSize] = "";
    i32 syzygyProbeDepth = -1;
    i32 syzygy50MoveRule = -1;
    i32 syzygyProbeLimit = -1;
};
