// The object the entry point owns for the whole run.
#pragma once
#include "board/move.h"

struct Engine;
class ProtocolHandler;

constexpr int InputBufferSize = 4096;
constexpr int BookFileNameSize = 1024;

extern const char* const VersionText;  // "1.8"
extern const char* const ArchitectureText;

struct Application {
    Engine* engine = nullptr;
    ProtocolHandler* protocol = nullptr;
    char* inputBuffer = nullptr;  // InputBufferSize chars
    i32 reserved = 0;
    bool quit = false;
    i32 popcountAvailable = 0;
    i32 movesLeft = 0;
    i32 movesPerControl = 0;
    i32 hashSizeMb = 32;
    i32 threads = 1;  // search threads, main thread included (quorle.ini Threads=)
    i32 useBook = 0;
    i32 useStrength = 0;
    i32 strengthElo = 2600;
    i32 logLevel = 0;
    i32 logFormat = 0;
    char architecture[8] = {};
    char bookFile[BookFileNameSize] = "quorlebook-11.bin";
    // quorle.ini's tablebase settings, applied at start-up ("" and -1: not set).
    char syzygyPath[BookFileNameSize] = "";
    i32 syzygyProbeDepth = -1;
    i32 syzygy50MoveRule = -1;
    i32 syzygyProbeLimit = -1;
};
