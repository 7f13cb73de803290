// The program against scarce memory, odd files, full disks and bad
// arguments: each case ends with its documented answer or one line of
// refusal and its status, never with a signal, a hang or a damaged file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"
#include "tests/temp_files.h"

namespace {

// Every case here ends in well under a second; the limit only tells a hang
// from a slow machine.
constexpr int Timeout = 30000;
// Searches and book builds: at least ten times their run under the sanitizers.
constexpr int SearchTimeout = 120000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve terabytes of address space: no limit on it can be set.
constexpr bool CanLimitAddressSpace = false;
#else
constexpr bool CanLimitAddressSpace = true;
#endif

// The program run by sh after `limit` (a ulimit command), with `args`.
std::vector<std::string> limitedCommand(const std::string& limit, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/bin/sh", "-c", limit + " && exec \"$0\" \"$@\"", enginePath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

struct ToolRun {
    std::vector<std::string> lines;
    int status;
};

ToolRun runCommand(const std::vector<std::string>& argv, const std::string& dir = "", int timeout = Timeout) {
    ChildProcess tool(argv, dir);
    tool.closeInput();
    ToolRun run;
    run.lines = tool.readAll(timeout);
    run.status = tool.waitExit(timeout);
    return run;
}

ToolRun runTool(std::vector<std::string> args) {
    args.insert(args.begin(), enginePath());
    return runCommand(args);
}

std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// A PGN of `games` short games, each opening different from the others, so
// that its book grows with the number of games.
std::string manyGames(int games) {
    static const char* const First[] = {"e4", "d4", "c4", "Nf3", "g3", "b3", "f4", "Nc3"};
    static const char* const Second[] = {"e5", "d5", "c5", "Nf6", "g6", "b6", "e6", "Nc6"};
    static const char* const Third[] = {"a3", "h3", "a4", "h4"};
    std::string pgn;
    for (int i = 0; i < games; ++i) {
        pgn += "[Result \"1-0\"]\n\n1. ";
        pgn += First[i % 8];
        pgn += " ";
        pgn += Second[i / 8 % 8];
        pgn += " 2. ";
        pgn += Third[i / 64 % 4];
        pgn += " 1-0\n\n";
    }
    return pgn;
}

// A uci session under a limit on the address space: what it prints until
// the best move of a short search, and its exit status.
struct Session {
    std::vector<std::string> lines;
    std::string bestMove;
    int status;
};

Session limitedUciSession(const std::string& limit, const std::vector<std::string>& setup) {
    ChildProcess engine(limitedCommand(limit, {}));
    engine.send("uci");
    engine.waitFor("uciok", Timeout);
    for (const std::string& line : setup) engine.send(line);
    engine.send("isready");
    engine.waitFor("readyok", SearchTimeout);
    engine.send("position startpos moves e2e4");
    engine.send("go depth 3");
    Session session;
    session.bestMove = engine.waitFor("bestmove ", SearchTimeout);
    engine.send("quit");
    session.status = engine.waitExit(Timeout);
    session.lines = engine.transcript();
    return session;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// 64 threads need more address space than the limit leaves (8 MB of stack
// each): the search goes on with those that started, says so once, and the
// engine still moves and ends normally.
TEST(Hardening, HelperThreadsThatCannotStartAreGivenUp) {
    if (!CanLimitAddressSpace) GTEST_SKIP() << "sanitizer build";
    struct Case {
        std::vector<std::string> lines;  // after the protocol command
        const char* protocol;
        const char* notice;
        const char* sync;
        const char* move;
    } cases[] = {
        {{"setoption name Threads value 64"}, "uci", "info string only ", "isready", "bestmove "},
        {{"protover 2", "cores 64", "sd 3", "new", "e2e4"}, "xboard", "# only ", "ping 1", "move "},
    };
    for (const Case& c : cases) {
        ChildProcess engine(limitedCommand("ulimit -v 150000", {}));
        engine.send(c.protocol);
        for (const std::string& line : c.lines) engine.send(line);
        if (std::string(c.protocol) == "uci") {
            engine.send("position startpos moves e2e4");
            engine.send("go depth 3");
        }
        EXPECT_NE(engine.waitFor(c.move, SearchTimeout), "") << c.protocol;
        engine.send(c.sync);
        engine.waitFor(std::string(c.sync) == "isready" ? "readyok" : "pong 1", Timeout);
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(Timeout), 1) << c.protocol;
        EXPECT_TRUE(hasLine(engine.transcript(), c.notice)) << c.protocol;
    }
}

// A large own-format book (44 MB: one move for each of 2,000,000 keys).
// Where memory is short it is dropped with the documented line; with room it
// loads; the engine plays on either way.
TEST(Hardening, BookLargerThanTheMemoryLeftIsDropped) {
    if (!CanLimitAddressSpace) GTEST_SKIP() << "sanitizer build";
    TempDir dir;
    const std::string book = dir.file("large.bin");
    {
        constexpr uint32_t Keys = 2000000;
        std::string bytes = std::string("BOOK\x01\x00\x01\x00", 8);
        auto u32 = [&bytes](uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i));
        };
        u32(Keys);
        bytes.reserve(12 + Keys * 22u);
        for (uint32_t k = 1; k <= Keys; ++k) {
            u32(k);  // ascending keys: the low half first
            u32(0x9e3779b9u);
            u32(1);
            u32(0x0c1c);  // any move: these keys are no position of the game
            u32(1);
            bytes += char(50);
            bytes += char(50);
        }
        writeFile(book, bytes);
    }
    struct Case {
        const char* limit;
        bool loads;
    } cases[] = {{"ulimit -v 70000", false}, {"ulimit -v 400000", true}};
    for (const Case& c : cases) {
        const Session s =
            limitedUciSession(c.limit, {"setoption name Book File value " + book, "setoption name OwnBook value true"});
        EXPECT_NE(s.bestMove, "") << c.limit;
        EXPECT_EQ(s.status, 1) << c.limit;
        EXPECT_EQ(hasLine(s.lines, "info string book file not found"), !c.loads) << c.limit;
    }
}

// A hash table larger than the memory left: the table is allocated at the
// largest size that fits and the engine plays on.
TEST(Hardening, HashTableLargerThanTheMemoryLeftShrinks) {
    if (!CanLimitAddressSpace) GTEST_SKIP() << "sanitizer build";
    const Session s = limitedUciSession("ulimit -v 150000", {"setoption name Hash value 8192"});
    EXPECT_NE(s.bestMove, "");
    EXPECT_EQ(s.status, 1);
}

// A FIFO (with no writer), a link to /dev/zero and a directory are refused
// at once wherever the program reads a file: quorle.ini at start-up, the book
// file, and the tools' input files.
TEST(Hardening, FifosDevicesAndDirectoriesAreRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const char* kind : {"fifo", "zero"}) {
        TempDir home;
        const std::string ini = home.file("quorle.ini");
        if (std::string(kind) == "fifo") ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
        else ASSERT_EQ(symlink("/dev/zero", ini.c_str()), 0);
        const ToolRun help = runCommand({enginePath(), "-help"}, home.path());
        EXPECT_EQ(help.status, 1) << kind;
        ASSERT_FALSE(help.lines.empty()) << kind;
        EXPECT_EQ(help.lines[0].rfind("Quorle ", 0), 0u) << kind;

        ChildProcess engine({enginePath()}, home.path());
        EXPECT_EQ(engine.waitFor("Quorle ", Timeout).rfind("Quorle ", 0), 0u) << kind;
        engine.send("uci");
        for (const std::string& book : {fifo, std::string("/dev/zero"), dir.path()}) {
            engine.send("setoption name Book File value " + book);
            engine.send("setoption name OwnBook value true");
            EXPECT_EQ(engine.waitFor("info string book file not found", Timeout), "info string book file not found")
                << book;
        }
        engine.send("isready");
        EXPECT_EQ(engine.waitFor("readyok", Timeout), "readyok");
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(Timeout), 1);
    }

    const std::string out = dir.file("out.bin");
    const std::vector<std::vector<std::string>> tools = {
        {"-perftsuite", fifo, "1"}, {"-testsuite", fifo, "1"},      {"-evalsuite", fifo},
        {"-checkfensuite", fifo},   {"-testsee", "/dev/zero"},       {"-evalsuite", dir.path()},
        {"-buildbook", fifo, out, "4", "1"},                         {"-buildbook", dir.path(), out, "4", "1"},
    };
    for (const auto& args : tools) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0) << args[0] << " " << args[1];
        ASSERT_EQ(run.lines.size(), 1u) << args[0] << " " << args[1];
        EXPECT_EQ(run.lines[0].rfind("Cannot read " + args[1] + " : ", 0), 0u) << run.lines[0];
        EXPECT_NE(access(out.c_str(), F_OK), 0);
    }
}

// The output path names the PGN itself (or the same file through a hard
// link): refused, the PGN byte for byte as it was.
TEST(Hardening, BookBuilderNeverOverwritesItsInput) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    const std::string link = dir.file("link.pgn");
    const std::string games = manyGames(40);
    writeFile(pgn, games);
    ASSERT_EQ(::link(pgn.c_str(), link.c_str()), 0);
    for (const std::string& output : {pgn, link}) {
        const ToolRun run = runTool({"-buildbook", pgn, output, "20", "1"});
        EXPECT_EQ(run.status, 0) << output;
        ASSERT_EQ(run.lines.size(), 1u) << output;
        EXPECT_EQ(run.lines[0], "Cannot write book " + output + " : it is the PGN file " + pgn);
        EXPECT_EQ(fileBytes(pgn), games);
    }
}

// A book that cannot be written whole: the old book stays byte for byte, no
// temporary file is left, and the failure is told with the failure status.
TEST(Hardening, FailedBookWritesLeaveTheOldBook) {
    TempDir dir;
    const std::string pgn = dir.file("games.pgn");
    writeFile(pgn, manyGames(256));
    const std::string book = dir.file("book.bin");
    ASSERT_EQ(runTool({"-buildbook", pgn, book, "1", "1"}).status, 1);
    const std::string oldBook = fileBytes(book);
    ASSERT_GT(oldBook.size(), 12u);
    ASSERT_LT(oldBook.size(), 4096u);

    // The full book is about 6 KB per 20 games' worth of positions: far past
    // a 4 KB limit (sh counts ulimit -f in 512-byte blocks).
    const ToolRun limited = runCommand(limitedCommand("ulimit -f 8", {"-buildbook", pgn, book, "3", "1"}));
    EXPECT_EQ(limited.status, 0);
    ASSERT_EQ(limited.lines.size(), 1u);
    EXPECT_EQ(limited.lines[0].rfind("Cannot write book " + book + " : ", 0), 0u) << limited.lines[0];
    EXPECT_EQ(fileBytes(book), oldBook);

    struct stat before;
    ASSERT_EQ(stat("/dev/full", &before), 0);
    const std::string missingDir = dir.path() + "/no/such/dir/book.bin";
    for (const std::string& target : {missingDir, dir.path(), std::string("/dev/full")}) {
        const ToolRun run = runTool({"-buildbook", pgn, target, "3", "1"});
        EXPECT_EQ(run.status, 0) << target;
        ASSERT_EQ(run.lines.size(), 1u) << target;
        EXPECT_EQ(run.lines[0].rfind("Cannot write book " + target + " : ", 0), 0u) << run.lines[0];
    }
    struct stat after;
    ASSERT_EQ(stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);

    // Nothing but the PGN and the old book in the directory.
    std::vector<std::string> left;
    if (DIR* d = opendir(dir.path().c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") left.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(left.size(), 2u);
}

// A position from the GUI: castling rights the pieces cannot have are
// dropped, by the rules of standard chess unless the GUI chose Chess960.
TEST(Hardening, GuiPositionsKeepOnlyPossibleCastlingRights) {
    struct Case {
        std::vector<std::string> lines;
        const char* fen;  // printFEN's answer
    } cases[] = {
        {{"uci", "position fen 4k3/8/8/8/8/8/8/3K3R w K - 0 1"}, "4k3/8/8/8/8/8/8/3K3R w - - 0 0"},
        {{"uci", "setoption name UCI_Chess960 value true", "position fen 4k3/8/8/8/8/8/8/3K3R w K - 0 1"},
         "4k3/8/8/8/8/8/8/3K3R w K - 0 0"},
        {{"uci", "position fen k7/8/8/8/8/8/8/K6R w K - 0 1"}, "k7/8/8/8/8/8/8/K6R w - - 0 0"},
        {{"xboard", "force", "setboard 4k3/8/8/8/8/8/8/4K1R1 w K - 0 1"}, "4k3/8/8/8/8/8/8/4K1R1 w - - 0 0"},
        {{"xboard", "variant fischerandom", "force", "setboard 4k3/8/8/8/8/8/8/4K1R1 w K - 0 1"},
         "4k3/8/8/8/8/8/8/4K1R1 w K - 0 0"},
        // Refused (the side not to move in check): the position stays.
        {{"uci", "position fen 3Q4/1Q4Q1/5Q2/Q6Q/2Q2Q2/Q6Q/2Q2Q2/3QK2k w - - 0 1"},
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0"},
    };
    for (const Case& c : cases) {
        ChildProcess engine({enginePath()});
        for (const std::string& line : c.lines) engine.send(line);
        engine.send("printFEN");
        EXPECT_EQ(engine.waitFor(std::string(c.fen).substr(0, 2), Timeout), c.fen) << c.lines.back();
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(Timeout), 1);
    }
}

// Wrong arguments: one line and the failure status, at once (never the
// protocol loop, which would wait for input).
TEST(Hardening, ToolArgumentErrorsPrintOneLineAndFail) {
    TempDir dir;
    const std::string missing = dir.path() + "/missing.epd";
    const std::string pgn = dir.file("games.pgn");
    writeFile(pgn, manyGames(8));
    struct Case {
        std::vector<std::string> args;
        std::string line;  // what the one line starts with
    } cases[] = {
        {{"-perft"}, "Missing argument : Quorle -perft <depth>"},
        {{"-divide"}, "Missing argument : Quorle -divide <depth>"},
        {{"-perftd", "3", "-fen"}, "Missing argument : Quorle -perftd <depth>"},
        {{"-perftsuite"}, "Missing argument : Quorle -perftsuite"},
        {{"-testsuite"}, "Missing argument : Quorle -testsuite"},
        {{"-evalsuite"}, "Missing argument : Quorle -evalsuite"},
        {{"-checkfensuite"}, "Missing argument : Quorle -checkfensuite"},
        {{"-testsee"}, "Missing argument : Quorle -testsee"},
        {{"-buildbook", pgn, "x.bin", "4"}, "Missing argument : Quorle -buildbook"},
        {{"-perft", "200"}, "Depth out of range : 200 (0 to 127)"},
        {{"-perft", "-1"}, "Depth out of range : -1 (0 to 127)"},
        {{"-divide", "99999999999999999999"}, "Depth out of range : 99999999999999999999 (0 to 127)"},
        {{"-perftd", "0"}, "Depth out of range : 0 (1 to 127)"},
        {{"-perftsuite", missing, "128"}, "Depth out of range : 128 (0 to 127)"},
        {{"-buildbook", pgn, dir.path() + "/b.bin", "33", "1"}, "Book depth out of range : 33 (1 to 32)"},
        {{"-perftsuite", missing, "1"}, "Cannot read " + missing + " : No such file or directory"},
        {{"-testsuite", missing, "1"}, "Cannot read " + missing + " : No such file or directory"},
        {{"-evalsuite", missing}, "Cannot read " + missing + " : No such file or directory"},
        {{"-checkfensuite", missing}, "Cannot read " + missing + " : No such file or directory"},
        {{"-testsee", missing}, "Cannot read " + missing + " : No such file or directory"},
        {{"-buildbook", missing, dir.path() + "/b.bin", "4", "1"}, "Cannot read " + missing + " : No such file"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 0) << c.line;
        ASSERT_EQ(run.lines.size(), 1u) << c.line;
        EXPECT_EQ(run.lines[0].rfind(c.line, 0), 0u) << run.lines[0];
    }
}

}  // namespace
