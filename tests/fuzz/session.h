// A whole protocol session from the fuzzer's bytes: they are what a GUI
// writes to the program's standard input. The session runs as the program
// runs it (same start-up, line loop, interpreters, input polls during the
// search and shutdown), with standard input a pipe holding those bytes, so
// lines that follow a "go" reach the search through its own input poll.
//
// Kept fast without changing what the engine does:
//  - searches end after a few dozen nodes: at the end of an iteration a
//    search with a budget is stopped as its clock would stop it, and a search
//    that only a command may end (infinite, pondering) is given the next
//    input lines, as its poll would, until one ends it or the input runs out;
//  - no search runs past a few hundred nodes, even within its first
//    iteration (a quiescence search among many captures easily takes
//    thousands): the poll the search makes at every node is wrapped at link
//    time (-Wl,--wrap, see CMakeLists.txt); beyond the ceiling it stops a
//    search with a budget as its clock would, and makes the poll of a search
//    that only a command may end read the next input line at once;
//  - the searches a tool runs on its own positions with no listener (the
//    bench's thirty) stop after a handful of nodes, as perft below: their
//    full counts are the intended reply, just slow;
//  - the transposition table is refused beyond 1 MB, so the engine falls back
//    to its smallest table (its own out-of-memory path) instead of clearing
//    32 MB per session; the table blocks and the Engine keep their memory
//    from one session to the next (each is still set up as the program does);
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
#include <new>
#include <string>

#include "board/legality.h"
#include "book/book.h"
#include "book/bookbuilder.h"
#include "book/pgn.h"
#include "eval/pawns.h"
#include "frontend/application.h"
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

constexpr u64 SessionNodeCap = 40;
constexpr u64 SessionNodeCeiling = 300;
constexpr u64 ToolNodeCeiling = 16;
constexpr int MaxPerftDepth = 2;

// Passes everything on to the protocol's own listener; at the end of each
// iteration past the node cap it ends the search as described above.
class CappedListener final : public ProtocolListener {
public:
    ProtocolListener* inner = nullptr;

    // Every listener a protocol attaches is one of its ProtocolListeners.
    void wrap(SearchListener* listener) {
        inner = static_cast<ProtocolListener*>(listener);
        engine = inner->engine;
        quitFlag = inner->quitFlag;
        owner = inner->owner;
        app = inner->app;
    }
    void onPvLine(int depth, const PvLine& pv, u64 nodes, int selDepth, int bound, double elapsed) override {
        inner->onPvLine(depth, pv, nodes, selDepth, bound, elapsed);
        cap();
    }
    void onMultiPvLine(int index, int depth, const PvLine& pv, u64 nodes, int selDepth, int bound,
                       double elapsed) override {
        inner->onMultiPvLine(index, depth, pv, nodes, selDepth, bound, elapsed);
        cap();
    }
    void onHashFull(int permille) override { inner->onHashFull(permille); }
    void onDepth(int depth) override {
        inner->onDepth(depth);
        cap();
    }
    void onInputAvailable() override { inner->onInputAvailable(); }
    void onCurrentMove(Move move, int number) override { inner->onCurrentMove(move, number); }

private:
    void cap() {
        Engine& e = *engine;
        if (e.searcher.nodes < SessionNodeCap || e.searcher.stopCode != StopNone) return;
        if (!e.searcher.pondering && e.game.limits.timeMode != InfiniteMode) {
            e.searcher.stopCode = StopRequested;
            return;
        }
        while (e.searcher.stopCode == StopNone && (e.searcher.pondering || e.game.limits.timeMode == InfiniteMode) && !app->quit)
            inner->onInputAvailable();
        if (e.searcher.stopCode == StopNone && !e.searcher.pondering && e.game.limits.timeMode != InfiniteMode) e.searcher.stopCode = StopRequested;
    }
};

// Blocks of the two tables are kept for the next session rather than given
// back: fresh mappings (and their sanitizer shadow) cost more page faults
// than the whole session's work. A few blocks of each size suffice. Every
// block comes zeroed the first time; later, as it was given back.
class BlockPool {
public:
    void* take(std::size_t bytes) {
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
};

inline BlockPool blockPool;

inline void* cappedTableAllocator(std::size_t bytes) {
    return bytes <= (std::size_t(1) << 20) + 63 ? blockPool.take(bytes) : nullptr;
}
inline void tableRelease(void* memory) { blockPool.give(memory, tableWritten()); }
inline void* pawnTableAllocator(std::size_t bytes) { return blockPool.take(bytes); }
inline void pawnTableRelease(void* memory) { blockPool.give(memory, false); }

// The search's poll, as the engine's search and protocols call it in these
// harnesses (the wrap names its mangled symbol, pollSearch(Searcher&)).
extern "C" bool __real__Z10pollSearchR8Searcher(Searcher& searcher);
extern "C" bool __wrap__Z10pollSearchR8Searcher(Searcher& searcher) {
    Searcher& s = searcher;
    const bool budgeted = !s.pondering && s.limits.timeMode != InfiniteMode;
    if (s.listener == &s.nullListener) {
        // A tool's own search (the bench's); the helper threads' searches,
        // which their main search ends, go on untouched.
        if (budgeted && s.nodes >= ToolNodeCeiling && s.stopCode == StopNone) {
            s.stopCode = StopRequested;
            return false;
        }
        return __real__Z10pollSearchR8Searcher(searcher);
    }
    if (s.nodes >= SessionNodeCeiling && s.stopCode == StopNone) {
        if (budgeted) {
            s.stopCode = StopRequested;
            return false;
        }
        // The input never runs dry without ending such a search (end of
        // input stops it); should it not, the session would never end.
        if (s.inputClosed) {
            s.stopCode = StopRequested;
            return false;
        }
        // Due now: the pipe is always readable, so the poll reads a line.
        s.pollCounter = s.pollInterval > 0 ? s.pollInterval - 1 : 0;
    }
    return __real__Z10pollSearchR8Searcher(searcher);
}

// The session's lines as they go into the pipe.
inline std::string sessionInput(const uint8_t* data, size_t size) {
    std::string out;
    size_t start = 0;
    while (start < size) {
        const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(data + start, '\n', size - start));
        const size_t end = newline ? size_t(newline - data) : size;
        std::string line(reinterpret_cast<const char*>(data + start), end - start);
        if (line.compare(0, 5, "perft") == 0 || line.compare(0, 6, "divide") == 0) {
            const size_t blank = line.find(' ');
            if (blank != std::string::npos) {
                const char* digits = line.c_str() + blank + 1;
                if (*digits == '+') ++digits;
                if (*digits >= '0' && *digits <= '9' && std::atoll(digits) > MaxPerftDepth)
                    line = line.substr(0, blank + 1) + std::to_string(MaxPerftDepth);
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
        check(dup2(fds[0], 0) == 0, "dup2");
        close(fds[0]);
        clearerr(stdin);
        setvbuf(stdin, nullptr, _IONBF, 0);

        // As the entry point starts the program.
        app = Application{};
        snprintf(app.architecture, sizeof app.architecture, "%s", ArchitectureText);
        app.inputBuffer = new char[InputBufferSize]();
        // The one Engine, in the same memory every session (see BlockPool).
        app.engine = new (engineStorage) Engine();
        clearBook();
        app.protocol = new ConsoleProtocol(*app.engine, app);
        app.protocol->attach();

        // The line loop.
        Engine& e = *app.engine;
        oddKings = false;
        kingCount[Black] = kingCount[White] = 0;
        char* buffer = app.inputBuffer;
        while (!app.quit) {
            if (!fgets(buffer, InputBufferSize, stdin)) {
                e.searcher.inputClosed = 1;
                app.protocol->endOfInput();
                break;
            }
            char* newline = strchr(buffer, '\n');
            if (newline) *newline = '\0';
            if (buffer[0] == '\0') continue;
            if (e.searcher.listener != &e.searcher.nullListener && e.searcher.listener != &capped) {
                capped.wrap(e.searcher.listener);
                e.searcher.listener = &capped;
            }
            if (app.protocol->handleCommand(buffer) == 0) app.quit = true;
            // Before "uci" or "xboard" there is no position yet to check.
            if (!dynamic_cast<ConsoleProtocol*>(app.protocol)) checkBetweenCommands(e);
        }

        // Shutdown.
        e.game.ponder = 0;
        if (e.searcher.searching) e.searcher.stopCode = StopAbort;
        releaseEngine(e);
        e.searcher.listener = &e.searcher.nullListener;
        delete app.protocol;
        delete[] app.inputBuffer;
        app.engine->~Engine();
        clearBook();
    }

private:
    void checkBetweenCommands(const Engine& e) {
        check(e.searcher.searching == 0, "a search is still marked running between commands");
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

    Application app;
    CappedListener capped;
    Engine* engineStorage = nullptr;
    bool oddKings = false;
    int kingCount[ColourCount] = {0, 0};
};

}  // namespace fuzz
