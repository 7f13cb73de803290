// A whole protocol session from the fuzzer's bytes: they are what a GUI
// writes to the program's standard input. The session runs as the program
// runs it (same start-up, protocol loop, interpreters, search thread and
// shutdown), with the input a pipe holding those bytes, so lines that follow
// a "go" reach the interpreter while the search runs.
//
// Kept fast without changing what the engine does:
//  - no search runs past a few hundred nodes: the Engine's Searcher is given
//    a node ceiling (Searcher::nodeCeiling), beyond which any search stops as
//    its clock would; a search that only a command may end (infinite,
//    pondering) then waits for that command as it does once it has run out
//    of work, or for the end of input;
//  - the transposition table is refused beyond 1 MB, so the engine falls back
//    to its smallest table (its own out-of-memory path) instead of clearing
//    32 MB per session; the table blocks keep their memory from one session
//    to the next (each is still set up as the program does);
//  - a kept transposition table block is cleared when it is given back, and
//    only if a search wrote to it, so that each session starts on an empty
//    table as the program does; a kept pawn table block is not cleared: its
//    entries depend on the pawns alone, stay true, and change no result;
//  - perft, perftd and divide deeper than 2 plies are cut to 2: the deep
//    counts are the intended reply, just slow;
//  - the working directory is a private one holding a small book under the
//    default book name.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "board/legality.h"
#include "book/book.h"
#include "book/bookbuilder.h"
#include "book/pgn.h"
#include "eval/pawns.h"
#include "frontend/application.h"
#include "frontend/commandtext.h"
#include "frontend/console.h"
#include "frontend/output.h"
#include "frontend/protocol.h"
#include "frontend/engine.h"
#include "program/toolhost.h"
#include "search/reset.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

constexpr u64 SessionNodeCeiling = 300;
constexpr int MaxPerftDepth = 2;

// Blocks of the two tables are kept for the next session rather than given
// back: fresh mappings (and their sanitizer shadow) cost more page faults
// than the whole session's work. A few blocks of each size suffice. Every
// block comes zeroed the first time; later, as it was given back.
class BlockPool {
public:
    // The protocol thread and the search thread each allocate their pawn table.
    void* take(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Block& b : blocks_)
            if (!b.inUse && b.bytes == bytes) {
                b.inUse = true;
                return b.memory;
            }
        void* memory = std::calloc(1, bytes);
        if (memory != nullptr && count_ < Capacity) blocks_[count_++] = Block{memory, bytes, true};
        return memory;
    }
    // clear: the block is zero-filled before it is kept.
    void give(void* memory, bool clear) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Block& b : blocks_)
            if (b.memory == memory) {
                if (clear) std::memset(memory, 0, b.bytes);
                b.inUse = false;
                return;
            }
        std::free(memory);
    }

private:
    struct Block {
        void* memory;
        std::size_t bytes;
        bool inUse;
    };
    static constexpr int Capacity = 8;
    Block blocks_[Capacity] = {};
    int count_ = 0;
    std::mutex mutex_;
};

inline BlockPool blockPool;

inline void* cappedTableAllocator(std::size_t bytes) {
    return bytes <= (std::size_t(1) << 20) + 63 ? blockPool.take(bytes) : nullptr;
}
inline void tableRelease(void* memory) { blockPool.give(memory, tableWritten()); }
inline void* pawnTableAllocator(std::size_t bytes) { return blockPool.take(bytes); }
inline void pawnTableRelease(void* memory) { blockPool.give(memory, false); }

// The session's lines as they go into the pipe.
inline std::string sessionInput(const uint8_t* data, size_t size) {
    std::string out;
    size_t start = 0;
    while (start < size) {
        const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(data + start, '\n', size - start));
        const size_t end = newline ? size_t(newline - data) : size;
        std::string line(reinterpret_cast<const char*>(data + start), end - start);
        // Read as the protocol loop reads it (blanks and tabs squeezed), so
        // the depth found here is the depth the command would run.
        std::string command(line.c_str());
        normaliseCommandLine(command.data());
        command.resize(std::strlen(command.c_str()));
        if (command.compare(0, 5, "perft") == 0 || command.compare(0, 6, "divide") == 0) {
            const size_t blank = command.find(' ');
            if (blank != std::string::npos) {
                const char* digits = command.c_str() + blank + 1;
                if (*digits == '+') ++digits;
                if (*digits >= '0' && *digits <= '9' && std::atoll(digits) > MaxPerftDepth)
                    line = command.substr(0, blank + 1) + std::to_string(MaxPerftDepth);
            }
        }
        out += line;
        if (newline) out += '\n';
        start = end + 1;
    }
    return out;
}

class Session {
public:
    // Once per process: the private working directory with its book.
    void setUp() {
        silenceStdout();
        installToolCommands();
        setTableAllocator(cappedTableAllocator, tableRelease, true);
        setPawnTableAllocator(pawnTableAllocator, pawnTableRelease, true);
        engineStorage = static_cast<Engine*>(::operator new(sizeof(Engine), std::align_val_t(alignof(Engine))));
        static char dir[] = "/tmp/quorle-fuzz-XXXXXX";
        check(mkdtemp(dir) != nullptr && chdir(dir) == 0, "cannot make a working directory");
        std::atexit([] {
            std::remove("quorlebook-11.bin");
            rmdir(dir);
        });
        static const char pgn[] =
            "[Event \"a\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 1-0\n\n"
            "[Event \"b\"]\n1. e4 c5 2. Nf3 d6 3. d4 cxd4 0-1\n\n"
            "[Event \"c\"]\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 1/2-1/2\n\n"
            "[Event \"d\"]\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 *\n";
        std::vector<BookLine> lines;
        readPgnText(pgn, sizeof pgn - 1, 8, lines);
        Engine* engine = new Engine();
        initialise(*engine, 1);
        buildBookFromLines(engine->game.position, lines, 1);
        check(writeBookFile("quorlebook-11.bin"), "cannot write the session book");
        clearBook();
        releaseEngine(*engine);
        delete engine;
    }

    void run(const uint8_t* data, size_t size) {
        const std::string input = sessionInput(data, size);
        int fds[2];
        check(pipe(fds) == 0, "pipe");
        // A session fits the pipe (max_len is far below its 64 KB).
        check(write(fds[1], input.data(), input.size()) == ssize_t(input.size()), "pipe write");
        close(fds[1]);

        // As the entry point starts the program.
        app = Application{};
        snprintf(app.architecture, sizeof app.architecture, "%s", ArchitectureText);
        // The one Engine, in the same memory every session (see BlockPool).
        app.engine = new (engineStorage) Engine();
        app.engine->searcher.nodeCeiling = SessionNodeCeiling;
        clearBook();
        app.protocol = new ConsoleProtocol(*app.engine, app);
        app.protocol->attach();

        oddKings = false;
        kingCount[Black] = kingCount[White] = 0;
        current = this;
        runProtocolLoop(app, fds[0], [](Application& a) { current->checkBetweenCommands(a); });
        current = nullptr;
        close(fds[0]);

        // Shutdown.
        Engine& e = *app.engine;
        e.game.ponder = 0;
        releaseEngine(e);
        e.searcher.listener = &e.searcher.nullListener;
        delete app.protocol;
        app.engine->~Engine();
        clearBook();
    }

private:
    void checkBetweenCommands(Application& a) {
        // Before "uci" or "xboard" there is no position yet to check; a
        // perft or bench on the search thread works on the game's board.
        if (dynamic_cast<ConsoleProtocol*>(a.protocol) || a.engine->busyWith() == EngineWork::Task) return;
        const Engine& e = *a.engine;
        const Position& pos = e.game.position;
        // A FEN may give a colour two kings, or leave the side not to move in
        // check; the engine then may capture a king, and nothing keeps that
        // colour's kingSquare on a remaining king. From then on the session
        // is no game, and only the rest of the board is held to account.
        for (int c = Black; c <= White; ++c) {
            const int kings = popCount(pos.pieces[c][King]);
            if (kings > 1 || kings < kingCount[c]) oddKings = true;
            kingCount[c] = kings;
        }
        checkConsistent(pos, "between commands", oddKings);
        check(e.game.gameMoveCount >= 0 && e.game.gameMoveCount <= GameRecordCapacity, "game record count");
        check(e.game.bookPly >= 0 && e.game.bookPly <= e.game.gameMoveCount, "bookPly beyond the game record");
        check(pos.historyCount >= 0 && pos.historyCount <= HistoryCapacity - MaxPly, "no room left for a search");
        check(pos.ply >= 0 && pos.ply <= HistoryCapacity - MaxPly, "no room left on the key stack");
    }

    static inline Session* current = nullptr;
    Application app;
    Engine* engineStorage = nullptr;
    bool oddKings = false;
    int kingCount[ColourCount] = {0, 0};
};

}  // namespace fuzz
