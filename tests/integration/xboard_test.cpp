// The xboard interpreter driven through the real program: commands, clocks,
// force mode, undo, analysis, pondering, and a long pondering game under a
// small stack limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// printFEN keeps no move number: the last field is always 0.
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0";
const char* const AfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 0";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A thinking line: depth, score, centiseconds, nodes, then the PV.
bool isThinkingLine(const std::string& line) {
    std::vector<std::string> w = words(line);
    if (w.size() < 4) return false;
    for (int i = 0; i < 4; ++i) {
        const std::string& x = w[size_t(i)];
        size_t start = (i == 1 && !x.empty() && x[0] == '-') ? 1 : 0;
        if (x.size() == start || x.find_first_not_of("0123456789", start) != std::string::npos) return false;
    }
    return true;
}

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += startsWith(l, prefix);
    return n;
}

// The engine after "xboard", with helpers to synchronise on ping.
class Xboard {
public:
    explicit Xboard(std::vector<std::string> argv = {enginePath()}) : child(argv) {
        child.send("xboard");
        feature = child.waitFor("feature ", 20000);
        // The option features follow, up to the one that ends the list.
        for (std::string line; child.readLine(line, 20000);) {
            features.push_back(line);
            if (line == "feature done=1 colors=0") break;
        }
    }
    ~Xboard() {
        child.send("quit");
        child.closeInput();
    }

    void send(const std::string& line) { child.send(line); }

    // Every line printed before the answer to a fresh ping.
    std::vector<std::string> sync(int timeoutMs = 20000) {
        std::string pong = "pong " + std::to_string(++pings);
        child.send("ping " + std::to_string(pings));
        std::vector<std::string> lines;
        std::string line;
        while (child.readLine(line, timeoutMs)) {
            if (line == pong) return lines;
            lines.push_back(line);
        }
        ADD_FAILURE() << "no " << pong;
        return lines;
    }

    // The next move line's move, "" when none comes in time; the lines read
    // before it are kept in `before`.
    std::string waitMove(int timeoutMs, std::vector<std::string>* before = nullptr) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        for (;;) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0 || !child.readLine(line, left)) return "";
            if (startsWith(line, "move ")) return line.substr(5);
            if (before) before->push_back(line);
        }
    }

    std::string fen() {
        child.send("printFEN");
        std::vector<std::string> lines = sync();
        return lines.empty() ? "" : lines.back();
    }

    ChildProcess child;
    std::string feature;                // the first feature line
    std::vector<std::string> features;  // the lines after it, up to done=1
    int pings = 0;
};

// Field i (0-based) of a FEN.
std::string fenField(const std::string& fen, size_t i) {
    std::vector<std::string> w = words(fen);
    return i < w.size() ? w[i] : "";
}

// The piece letter on a square ("e4") of a FEN's board, ' ' when empty.
char pieceAt(const std::string& fen, const std::string& square) {
    int file = square[0] - 'a', rank = square[1] - '1';
    int r = 7, f = 0;
    for (char c : fen.substr(0, fen.find(' '))) {
        if (c == '/') {
            --r;
            f = 0;
        } else if (c >= '1' && c <= '8') {
            f += c - '0';
        } else {
            if (r == rank && f == file) return c;
            ++f;
        }
    }
    return ' ';
}

// Black, the engine, has only its king; White's pawns give moves that stay
// legal whatever Black does.
const char* const PonderFen = "k7/8/8/8/8/8/PPPPPPPP/7K b - - 0 1";

std::string hintIn(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (startsWith(l, "Hint: ")) return l.substr(6);
    return "";
}

TEST(Xboard, AnnouncesItsFeaturesOnceOnXboard) {
    Xboard e;
    std::string bin = enginePath();
    const bool i386 = bin.size() >= 3 && bin.compare(bin.size() - 3, 3, "-32") == 0;
    const char* arch = i386 ? "32 bits" : "64 bits";
    // The i386 program has no tablebases.
    const char* egt = i386 ? "" : "egt=\"syzygy\" ";
    EXPECT_EQ(e.feature, std::string("feature setboard=1 myname=\"Quorle 1.8 ") + arch +
                             "\" analyze=1 ping=1 draw=0 sigint=0 variants=\"normal,fischerandom\" smp=1 " + egt +
                             "memory=1 exclude=1");
    std::vector<std::string> expected = {
        "feature option=\"OwnBook -check 0\"",
        "feature option=\"Book File -file quorlebook-11.bin\"",
        "feature option=\"Clear Hash -button\"",
        "feature option=\"MultiPV -spin 1 1 32\"",
        "feature option=\"UCI_LimitStrength -check 0\"",
        "feature option=\"UCI_Elo -spin 2600 1000 2600\"",
        "feature option=\"Move Overhead -spin 0 0 5000\"",
    };
    if (!i386) {
        for (const char* tb : {"feature option=\"SyzygyPath -path <empty>\"",
                               "feature option=\"SyzygyProbeDepth -spin 1 1 100\"",
                               "feature option=\"Syzygy50MoveRule -check 1\"",
                               "feature option=\"SyzygyProbeLimit -spin 7 0 7\""})
            expected.push_back(tb);
    }
    expected.push_back("feature done=1 colors=0");
    EXPECT_EQ(e.features, expected);
    e.send("protover 2");
    e.send("accepted setboard");
    std::vector<std::string> lines = e.sync();
    EXPECT_EQ(countPrefix(lines, "feature"), 0) << "protover must not repeat the features";
    EXPECT_EQ(countPrefix(e.child.transcript(), "feature setboard"), 1);
}

// "option NAME=VALUE" sets an option of the list, "option NAME" presses a
// button; a name not in the list is an error and changes nothing.
TEST(Xboard, OptionCommandsSetTheListedOptions) {
    Xboard e;
    struct Case {
        std::vector<std::string> sent;
        int linesPerDepth;  // thinking lines of one iteration (MultiPV)
        std::vector<std::string> replies;
    };
    const Case cases[] = {
        {{}, 1, {}},
        {{"option MultiPV=3"}, 3, {}},
        {{"option multipv=2", "option Clear Hash"}, 2, {}},
        {{"option MultiPV=2", "option Threads=4", "option Hash=8", "option MultiPV"},
         2,
         {"Error (unknown option): Threads=4", "Error (unknown option): Hash=8"}},
    };
    for (const Case& c : cases) {
        e.send("new");
        e.send("option MultiPV=1");
        for (const std::string& line : c.sent) e.send(line);
        EXPECT_EQ(e.sync(), c.replies);
        e.send("sd 4");
        e.send("post");
        e.send("go");
        std::vector<std::string> before;
        ASSERT_NE(e.waitMove(30000, &before), "");
        int depth4 = 0;
        for (const std::string& l : before) depth4 += isThinkingLine(l) && startsWith(l, "4 ");
        EXPECT_EQ(depth4, c.linesPerDepth);
    }
}

// "memory N" is the whole program's share: the table takes what is left, so
// the program's address space stays within N megabytes.
TEST(Xboard, MemoryBoundsTheWholeProgram) {
    Xboard e;
    auto virtualMb = [&e]() {
        std::ifstream status("/proc/" + std::to_string(e.child.pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (startsWith(line, "VmSize:")) return std::stol(line.substr(7)) / 1024;
        return -1L;
    };
    e.sync();
    // Sanitizers reserve terabytes of shadow memory.
    if (virtualMb() < 0 || virtualMb() > 4096) GTEST_SKIP() << "address space not measurable";
    for (long total : {300L, 64L, 150L}) {
        SCOPED_TRACE(total);
        e.send("memory " + std::to_string(total));
        EXPECT_TRUE(e.sync().empty());
        const long used = virtualMb();
        EXPECT_LE(used, total);
        EXPECT_GE(used, total / 3);
    }
}

// A ping while the engine searches its own move is answered after the move;
// while it ponders or analyses, at once.
TEST(Xboard, PingWaitsForTheOwnMoveOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        bool waitsForMove;
    };
    const Case cases[] = {
        {"thinking", {"st 60", "go"}, true},
        {"analysing", {"analyze"}, false},
        {"pondering", {"hard", "st 60", "setboard k7/8/8/8/8/8/PPPPPPPP/7K b - - 0 1", "go", "?"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Xboard e;
        for (const std::string& line : c.setup) e.send(line);
        if (std::string(c.name) == "pondering") {
            ASSERT_NE(e.waitMove(20000), "");
        }
        e.send("ping 100");
        std::vector<std::string> lines;
        std::string line;
        if (c.waitsForMove) {
            // No pong in the next second, while the 60-second search goes on.
            auto start = Clock::now();
            while (secondsSince(start) < 1.0)
                if (e.child.readLine(line, 200)) lines.push_back(line);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "pong 100"), 0);
            e.send("?");
        }
        while (e.child.readLine(line, 20000) && line != "pong 100") lines.push_back(line);
        EXPECT_EQ(line, "pong 100");
        EXPECT_EQ(countPrefix(lines, "move "), c.waitsForMove ? 1 : 0);
        e.send(c.waitsForMove ? "force" : "exit");
        e.send("?");
        e.sync();
    }
}

// "?" makes the engine move at once.
TEST(Xboard, MovesOnQuestionMark) {
    Xboard e;
    e.send("st 60");
    e.send("go");
    auto start = Clock::now();
    e.send("?");
    // Far below the minute the search was given, whatever the machine's load.
    EXPECT_NE(e.waitMove(30000), "");
    EXPECT_LT(secondsSince(start), 30.0);
}

// "hint" suggests the reply the engine's last move expects, the expected
// move while it ponders, and nothing when it knows no move.
TEST(Xboard, HintSuggestsALegalMoveWhenOneIsKnown) {
    Xboard e;
    e.send("hint");
    EXPECT_TRUE(e.sync().empty()) << "a fresh engine knows no move";

    e.send("sd 6");
    e.send("go");
    ASSERT_NE(e.waitMove(30000), "");
    e.sync();
    e.send("hint");
    std::vector<std::string> lines = e.sync();
    ASSERT_EQ(lines.size(), 1u);
    const std::string hint = hintIn(lines);
    ASSERT_NE(hint, "") << lines[0];
    e.send("force");
    e.send(hint);
    EXPECT_TRUE(e.sync().empty()) << "the hint must be legal";

    // While pondering: the move the ponder search expects.
    Xboard p;
    p.send("hard");
    p.send("st 60");
    p.send("setboard " + std::string(PonderFen));
    p.send("go");
    p.send("?");
    ASSERT_NE(p.waitMove(20000), "");
    const std::string expected = hintIn(p.sync());
    ASSERT_NE(expected, "");
    p.send("hint");
    EXPECT_EQ(hintIn(p.sync()), expected);
}

// exclude and include change the root moves of the current position: a
// search plays only a move of the set; after "exclude all" the engine has no
// move until one is included; a new position clears the set.
TEST(Xboard, ExcludeAndIncludeChooseTheRootMoves) {
    const std::string mateInOne = "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    struct Case {
        std::vector<std::string> commands;  // after the setboard
        std::vector<std::string> allowed;   // the moves it may play; empty: no move
    };
    const Case cases[] = {
        {{}, {"d1d8"}},
        {{"exclude d1d8"}, {}},  // any move but the mate
        {{"exclude all", "include g2g3"}, {"g2g3"}},
        {{"exclude all", "include g2g3", "include h2h4", "exclude g2g3"}, {"h2h4"}},
        {{"exclude d1d8", "include all"}, {"d1d8"}},
        {{"exclude all"}, {}},
        {{"exclude all", "new", mateInOne}, {"d1d8"}},
        {{"exclude all", "include e2e4"}, {}},  // not a legal move: still none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.empty() ? "" : c.commands.back());
        Xboard e;
        e.send(mateInOne);
        for (const std::string& line : c.commands) e.send(line);
        EXPECT_TRUE(e.sync().empty());
        e.send("sd 4");
        e.send("go");
        const bool none = c.allowed.empty() && c.commands.back() != "exclude d1d8";
        const std::string move = e.waitMove(none ? 2000 : 30000);
        if (none) EXPECT_EQ(move, "");
        else if (c.allowed.empty()) EXPECT_NE(move, "d1d8");
        else EXPECT_EQ(move, c.allowed[0]);
    }
}

// In analysis mode the analysis restarts on the new set.
TEST(Xboard, ExcludeRestartsTheAnalysis) {
    Xboard e;
    e.send("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    e.send("post");
    e.send("exclude all");
    e.send("analyze");
    std::vector<std::string> lines = e.sync();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isThinkingLine), 0) << "no move to analyse";
    e.send("include h2h3");
    std::string line;
    std::vector<std::string> seen;
    while (seen.size() < 3 && e.child.readLine(line, 20000))
        if (isThinkingLine(line)) seen.push_back(words(line)[4]);
    EXPECT_EQ(seen, std::vector<std::string>(3, "h2h3"));
    e.send("include all");
    // The restarted analysis may find the mate before the sync's pong comes.
    bool mateSeen = false;
    for (const std::string& l : e.sync()) mateSeen = mateSeen || (isThinkingLine(l) && words(l)[4] == "d1d8");
    auto start = Clock::now();
    while (!mateSeen && secondsSince(start) < 20 && e.child.readLine(line, 20000))
        mateSeen = isThinkingLine(line) && words(line)[4] == "d1d8";
    EXPECT_TRUE(mateSeen);
    e.send("exit");
}

TEST(Xboard, FixedTimePerMove) {
    Xboard e;
    e.send("st 1");
    e.send("go");
    auto start = Clock::now();
    EXPECT_NE(e.waitMove(10000), "");
    double t = secondsSince(start);
    EXPECT_GT(t, 0.9);
    // Not the default time per move (a loaded machine under the sanitizers
    // may stop late, as the clock is read every so many nodes).
    EXPECT_LT(t, 10.0);
}

TEST(Xboard, DepthLimitAndPostedThinking) {
    Xboard e;
    e.send("sd 6");
    e.send("go");
    std::vector<std::string> before;
    EXPECT_NE(e.waitMove(60000, &before), "");
    int deepest = 0;
    for (const std::string& l : before)
        if (isThinkingLine(l)) deepest = std::max(deepest, std::stoi(words(l)[0]));
    EXPECT_EQ(deepest, 6);

    // A depth of 0 would leave the search without a move: it searches one ply.
    e.send("sd 0");
    e.send("e7e5");
    before.clear();
    EXPECT_NE(e.waitMove(10000, &before), "");
    deepest = 0;
    for (const std::string& l : before)
        if (isThinkingLine(l)) deepest = std::max(deepest, std::stoi(words(l)[0]));
    EXPECT_EQ(deepest, 1);
}

TEST(Xboard, NopostHidesThinkingButNotTheMove) {
    Xboard e;
    e.send("nopost");
    e.send("sd 5");
    e.send("go");
    std::vector<std::string> before;
    EXPECT_NE(e.waitMove(60000, &before), "");
    for (const std::string& l : before) EXPECT_FALSE(isThinkingLine(l)) << l;
    e.send("post");
    e.send("sd 3");
    e.send("e7e5");
    before.clear();
    EXPECT_NE(e.waitMove(60000, &before), "");
    int thinking = 0;
    for (const std::string& l : before) thinking += isThinkingLine(l);
    EXPECT_GT(thinking, 0);
}

// How long the first search after each limit command takes. A move still
// missing after `atLeast` seconds is asked for with "?" when the budget is
// far larger than a test should wait.
struct LevelCase {
    std::vector<std::string> commands;
    double atLeast;
    double atMost;  // 0: the budget is long; "?" ends the search
};

TEST(Xboard, TimeControlsGiveTheirBudgets) {
    const LevelCase cases[] = {
        // 8 s for 40 moves: 200 ms, doubled for the first search.
        {{"level 40 0:08 0"}, 0.0, 1.5},
        // Whole minutes: 5 minutes for 40 moves is 7.5 s (15 s for the first search).
        {{"level 40 5 0"}, 1.5, 0},
        // 2:30 with 2 s increment: 7 s, doubled.
        {{"level 0 2:30 2"}, 1.5, 0},
        // 3 s sudden death: a fortieth, doubled: 150 ms.
        {{"level 0 0:03 0"}, 0.0, 1.0},
        // The same with 1 s increment: 1.1 s, doubled.
        {{"level 0 0:03 1"}, 1.0, 3.5},
        // A level line with two fields is ignored: st 1 stays in force.
        {{"st 1", "level 40 5"}, 0.9, 3.0},
        // The engine's clock is what "time" says whatever colour it plays;
        // "otim" is the opponent's.
        {{"level 40 5 0", "force", "e2e4", "time 100", "otim 30000"}, 0.0, 1.0},
        {{"level 40 5 0", "force", "e2e4", "time 30000", "otim 100"}, 1.5, 0},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.commands.back());
        Xboard e;
        for (const std::string& cmd : c.commands) e.send(cmd);
        e.sync();
        e.send("go");
        auto start = Clock::now();
        if (c.atMost == 0) {
            EXPECT_EQ(e.waitMove(int(c.atLeast * 1000)), "") << "moved too early";
            e.send("?");
            EXPECT_NE(e.waitMove(10000), "");
        } else {
            EXPECT_NE(e.waitMove(int(c.atMost * 1000) + 2000), "");
            double t = secondsSince(start);
            EXPECT_GE(t, c.atLeast);
            EXPECT_LE(t, c.atMost);
        }
    }
}

TEST(Xboard, FirstGoCountsTheMovesEnteredInForceMode) {
    // 76 plies entered in force mode are 38 moves of the 40-move control:
    // two are left, so the engine may spend half its second per move
    // (doubled for the first search, capped by the clock's reserve), where
    // forty moves to go would give it 50 ms.
    Xboard e;
    e.send("level 40 0:01 0");
    e.send("force");
    // Knight moves that never bring a position back: a third repetition
    // would end the game, and go would claim the draw instead of moving.
    const std::vector<std::string> quiet = words(
        "b1a3 b8c6 a3b5 g8h6 b5d4 c6b8 d4b5 b8a6 b5d4 a6c5 d4b5 h6g8 b5d4 g8f6 d4b5 f6h5 b5d4 c5a6 d4b5 a6b8 "
        "b5d4 b8c6 d4b5 c6e5 b5d4 e5g6 d4b5 g6h4 b5d4 h5f6 d4b5 f6g8 b5d4 g8h6 d4b5 h6g4 b5d4 g4e5 d4b5 e5c6 "
        "b5d4 c6b8 d4b5 b8a6 b5d4 a6c5 d4b5 c5e6 b5d4 e6g5 d4b5 g5h3 b5d4 h4f5 d4b5 f5d6 b5d4 d6e4 d4b5 e4c5 "
        "b5d4 c5a6 d4b5 a6b8 b5d4 b8c6 d4b5 c6e5 b5d4 e5g6 d4b5 g6f4 b5d4 f4d5 d4b5 d5b6");
    ASSERT_EQ(quiet.size(), 76u);
    for (const std::string& move : quiet) e.send(move);
    EXPECT_EQ(fenField(e.fen(), 4), "76");
    e.send("go");
    auto start = Clock::now();
    EXPECT_NE(e.waitMove(5000), "");
    EXPECT_GT(secondsSince(start), 0.4);
}

TEST(Xboard, ForceModeRecordsMovesAndGoPlaysTheSideToMove) {
    Xboard e;
    e.send("force");
    e.send("e2e4");
    e.send("e7e5");
    std::vector<std::string> lines = e.sync();
    EXPECT_EQ(countPrefix(lines, "move "), 0);
    e.send("sd 3");
    e.send("go");
    EXPECT_NE(e.waitMove(30000), "");
    std::string fen = e.fen();
    EXPECT_EQ(fenField(fen, 1), "b") << fen;
    EXPECT_EQ(pieceAt(fen, "e4"), 'P') << fen;
    EXPECT_EQ(pieceAt(fen, "e5"), 'p') << fen;
}

TEST(Xboard, NewSwitchesPonderingOff) {
    Xboard e;
    e.send("hard");
    e.send("sd 3");
    e.send("go");
    EXPECT_NE(e.waitMove(30000), "");
    EXPECT_EQ(countPrefix(e.sync(), "Hint: "), 1);
    e.send("new");
    e.send("sd 3");
    e.send("go");
    EXPECT_NE(e.waitMove(30000), "");
    EXPECT_EQ(countPrefix(e.sync(), "Hint: "), 0);
    e.send("hard");
    e.send("sd 3");
    e.send("new");
    e.send("sd 3");
    e.send("go");
    EXPECT_NE(e.waitMove(30000), "");
    EXPECT_EQ(countPrefix(e.sync(), "Hint: "), 0);
}

// A position setboard refuses is reported to the user; until the next new
// or setboard every move is illegal, go does not search, and the board keeps
// the last position it took.
TEST(Xboard, SetboardLoadsAPositionAndRefusesABadOne) {
    const std::string mateInOne = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    const char* const refused[] = {"this is no position", "junk", "8/8/8/8/8/8/8/8 w - - 0 1",
                                   "6k1/8/8/8/8/8/8/8 w - - 0 1", "6k1/8/8/8/8/8/8/3KK3 w - - 0 1"};
    for (const char* fen : refused) {
        SCOPED_TRACE(fen);
        Xboard e;
        e.send("setboard " + mateInOne);
        EXPECT_EQ(e.fen(), "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 0");
        e.send(std::string("setboard ") + fen);
        EXPECT_EQ(e.sync(), std::vector<std::string>{"tellusererror Illegal position"});
        e.send("d1d8");
        e.send("force");
        e.send("g2g3");
        EXPECT_EQ(e.sync(), (std::vector<std::string>{"Illegal move: d1d8", "Illegal move: g2g3"}));
        e.send("sd 4");
        e.send("go");
        EXPECT_EQ(countPrefix(e.sync(), "move "), 0);
        EXPECT_EQ(e.fen(), "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 0");
        e.send("setboard " + mateInOne);
        e.send("go");
        EXPECT_EQ(e.waitMove(30000), "d1d8");
        e.send("new");
        e.send("setboard " + std::string(fen));
        e.sync();
        e.send("new");
        e.send("force");
        e.send("e2e4");
        EXPECT_TRUE(e.sync().empty());
        EXPECT_EQ(e.fen(), AfterE4Fen);
    }
}

// "variant fischerandom" switches to Chess960 until the next "new" or
// "variant normal": castling is read as O-O / O-O-O or the king taking its
// own rook, never from a king step, and setboard reads Shredder-FEN and
// X-FEN castling letters.
TEST(Xboard, Chess960CastlingTextAndSetboard) {
    const std::vector<std::string> chess960 = {"new", "variant fischerandom"};
    struct Case {
        std::vector<std::string> variant;  // sent before force and setboard
        const char* fen;
        std::vector<std::string> moves;
        const char* board;  // the board and side fields of printFEN afterwards
    };
    const Case cases[] = {
        {chess960, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"O-O", "O-O-O"}, "2kr3r/8/8/8/8/8/8/R4RK1 w"},
        {chess960, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1h1", "e8a8"}, "2kr3r/8/8/8/8/8/8/R4RK1 w"},
        // The king's two-square step is no castling text in Chess960.
        {chess960, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1"}, "r3k2r/8/8/8/8/8/8/R3K2R w"},
        // Shredder-FEN: king b1 castles long (king c1, rook d1); king g8
        // castles short without moving (rook h8 to f8).
        {chess960, "r5kr/8/8/8/8/8/8/RK5R w AHah - 0 1", {"O-O-O", "O-O"}, "r4rk1/8/8/8/8/8/8/2KR3R w"},
        // X-FEN: B names the inner rook; the outer one would be blocked by it.
        {chess960, "4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", {"O-O-O"}, "4k3/8/8/8/8/8/8/R1KR4 b"},
        // A king step next to its castling rook is a king move.
        {chess960, "4k3/8/8/8/8/8/8/5K1R w K - 0 1", {"f1g1"}, "4k3/8/8/8/8/8/8/6KR b"},
        // "new" without a variant, or "variant normal", ends Chess960.
        {{"new", "variant fischerandom", "new"}, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e8c8"},
         "2kr3r/8/8/8/8/8/8/R4RK1 w"},
        {{"new", "variant fischerandom", "variant normal"}, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1"},
         "r3k2r/8/8/8/8/8/8/R4RK1 b"},
    };
    Xboard e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant.back() + " " + c.fen + " " + c.moves[0]);
        for (const std::string& command : c.variant) e.send(command);
        e.send("force");
        e.send(std::string("setboard ") + c.fen);
        for (const std::string& m : c.moves) e.send(m);
        std::string fen = e.fen();
        EXPECT_EQ(fen.substr(0, fen.find(' ', fen.find(' ') + 1)), c.board) << fen;
    }
}

// Castling as the engine's own move in Chess960 is written O-O / O-O-O, in
// the move line and in the thinking output. Here it is White's only move:
// king g1 stays, rook h1 goes to f1.
TEST(Xboard, Chess960CastlingIsWrittenAsOO) {
    Xboard e;
    e.send("new");
    e.send("variant fischerandom");
    e.send("setboard 4k3/8/b7/8/8/7p/r6P/6KR w K - 0 1");
    e.send("sd 2");
    e.send("post");
    e.send("go");
    std::vector<std::string> thinking;
    EXPECT_EQ(e.waitMove(30000, &thinking), "O-O");
    ASSERT_FALSE(thinking.empty());
    EXPECT_EQ(words(thinking.back()).at(4), "O-O") << thinking.back();
    EXPECT_EQ(pieceAt(e.fen(), "f1"), 'R');
}

TEST(Xboard, UndoAndRemoveTakeMovesBack) {
    Xboard e;
    e.send("force");
    e.send("e2e4");
    e.send("e7e5");
    e.send("undo");
    EXPECT_EQ(e.fen(), AfterE4Fen);
    e.send("undo");
    e.send("undo");  // nothing left to take back
    EXPECT_EQ(e.fen(), StartFen);
    e.send("d2d4");
    e.send("d7d5");
    e.send("remove");
    EXPECT_EQ(e.fen(), StartFen);
}

// After a set-up with the king beside its castling file and no castling
// rights, a king step to the g- or c-file is an ordinary king move.
TEST(Xboard, KingStepsAfterSetboardAreNotCastling) {
    struct Case {
        const char* setup;
        std::vector<const char*> moves;
        const char* fenAfter;
        bool blackAnswers;  // then go: the engine must move a Black piece
    } cases[] = {
        {"8/8/8/8/8/5k2/8/5K1R w - - 0 1", {"f1g1", "f3e3"}, "8/8/8/8/8/4k3/8/6KR w - - 2 0", false},
        {"6k1/5p2/p5p1/P6p/1n6/1r1P2P1/1B3P1P/1R3K2 w - - 3 34", {"f1g1"},
         "6k1/5p2/p5p1/P6p/1n6/1r1P2P1/1B3P1P/1R4K1 b - - 4 0", true},
        {"3k4/8/8/8/8/8/8/1K6 w - - 0 1", {"b1c1", "d8c8"}, "2k5/8/8/8/8/8/8/2K5 w - - 2 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        Xboard e;
        e.send("force");
        e.send(std::string("setboard ") + c.setup);
        for (const char* m : c.moves) e.send(m);
        const std::string fen = e.fen();
        EXPECT_EQ(fen, c.fenAfter);
        if (!c.blackAnswers) continue;
        e.send("sd 3");
        e.send("go");
        const std::string move = e.waitMove(30000);
        ASSERT_GE(move.size(), 4u);
        const char piece = pieceAt(fen, move.substr(0, 2));
        EXPECT_TRUE(piece >= 'a' && piece <= 'z') << move;
    }
}

// End of input: a search for the engine's own move finishes under its limit
// and plays its move; analysis and pondering end at once; status 1.
TEST(Xboard, EndOfInputLetsTheOwnMoveFinish) {
    struct Case {
        std::vector<const char*> lines;
        int moves;          // move lines expected
        // From closing the input to the end of the program; the upper bounds
        // tell an end from a search that never ends, with room for a slow,
        // loaded machine under the sanitizers.
        int minMs, maxMs;
    } cases[] = {
        {{"st 1", "go"}, 1, 500, 20000},
        {{"sd 8", "e2e4"}, 1, 0, 50000},
        {{"analyze"}, 0, 0, 20000},
        // Ponders on its hint after the move; that search ends at once.
        {{"hard", "st 1", "go"}, 1, 500, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        ChildProcess engine({enginePath()});
        engine.send("xboard");
        ASSERT_NE(engine.waitFor("feature ", 20000), "");
        for (const char* line : c.lines) engine.send(line);
        engine.closeInput();
        const auto begin = Clock::now();
        EXPECT_EQ(engine.waitExit(60000), 1);
        const int ms = int(secondsSince(begin) * 1000);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
        EXPECT_EQ(countPrefix(engine.readAll(5000), "move "), c.moves);
    }
}

// A move that is not legal is answered "Illegal move: MOVE", in play and in
// force mode, and leaves the game as it was.
TEST(Xboard, RejectedMovesAreAnsweredAsIllegal) {
    Xboard e;
    e.send("sd 3");
    struct Case {
        bool force;
        const char* sent;
        const char* reply;
    };
    const Case cases[] = {
        {false, "e2e5", "Illegal move: e2e5"},
        {false, "e7e5", "Illegal move: e7e5"},
        {false, "e2e4abcd", "Illegal move: e2e4abcd"},
        {false, "a1a1", "Illegal move: a1a1"},
        {false, "e2e4x", "Illegal move: e2e4x"},
        {false, "usermove e1g1", "Illegal move: e1g1"},
        {false, "O-O", "Illegal move: O-O"},
        {true, "e2e5", "Illegal move: e2e5"},
        {true, "usermove h7h5", "Illegal move: h7h5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        e.send(c.force ? "force" : "new");
        e.send(c.sent);
        EXPECT_EQ(e.sync(), std::vector<std::string>{c.reply});
        EXPECT_EQ(e.fen(), StartFen);
    }
    // The game goes on after a refused move.
    e.send("new");
    e.send("force");
    e.send("usermove e2e4");
    EXPECT_EQ(e.fen(), AfterE4Fen);
}

// Commands the engine does not know get an error naming them; the commands
// of the protocol it takes on purpose without acting on them get nothing.
TEST(Xboard, UnknownCommandsAreAnsweredWithAnError) {
    Xboard e;
    struct Case {
        const char* sent;
        bool error;
    };
    const Case cases[] = {
        {"foo", true},
        {"edit", true},
        {"playother", true},
        {"go now", true},
        {"perft", true},
        {"name Some Opponent", false},
        {"rating 2100 1800", false},
        {"computer", false},
        {"ics -", false},
        {"draw", false},
        {"otim 1000", false},
        {"time 1000", false},
        {"accepted ping", false},
        {"rejected usermove", false},
        {"random", false},
        {"bk", false},
        {".", false},
        {"post", false},
        {"nopost", false},
        {"1-0 {White mates}", false},
        {"result 1-0 {White mates}", false},
        {"level 40 5 0", false},
        {"st 5", false},
        {"sd 9", false},
        {"variant suicide", false},
        {"egtpath gaviota /tmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        e.send(c.sent);
        const std::vector<std::string> lines = e.sync();
        if (c.error) EXPECT_EQ(lines, std::vector<std::string>{std::string("Error (unknown command): ") + c.sent});
        else EXPECT_TRUE(lines.empty()) << lines.front();
    }
    EXPECT_EQ(e.fen(), StartFen);
}

TEST(Xboard, DebugCommandsLookAtTheGamePosition) {
    Xboard e;
    e.send("force");
    e.send("printHashKey");
    std::vector<std::string> start = e.sync();
    e.send("e2e4");
    struct Case {
        const char* command;
        const char* expected;  // a line of the reply
    } cases[] = {
        {"perft 2", "Nodes = 600"},  // Black's 20 moves and White's replies after 1.e4
        {"perftd 1", "Nodes = 20"},
        {"divide 1", "     total :               20"},
        {"printBoard", "Black to play"},
        {"printFEN", AfterE4Fen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        e.send(c.command);
        std::vector<std::string> lines = e.sync();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end());
    }
    e.send("printHashKey");
    std::vector<std::string> key = e.sync();
    ASSERT_EQ(key.size(), 1u);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(key[0].size(), 16u);
    EXPECT_EQ(key[0].find_first_not_of("0123456789abcdef"), std::string::npos) << key[0];
    EXPECT_NE(key[0], start[0]);
    e.send("eval");
    std::vector<std::string> eval = e.sync();
    ASSERT_EQ(eval.size(), 1u);
    EXPECT_TRUE(startsWith(eval[0], "eval = ")) << eval[0];
}

TEST(Xboard, AMoveDuringThinkingStopsItWithoutAMove) {
    // The GUI moved for the side the engine was thinking for: that search is
    // dropped and the engine answers the move instead.
    Xboard e;
    e.send("st 2");
    e.send("go");
    // (A ping now would be answered only after the engine's move.)
    e.send("e2e4");
    std::string reply = e.waitMove(10000);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_TRUE(reply[1] == '7' || reply[1] == '8') << "not a Black move: " << reply;
    EXPECT_EQ(e.waitMove(3000), "") << "one move only";
    std::string fen = e.fen();
    EXPECT_EQ(fenField(fen, 1), "w") << fen;
    EXPECT_EQ(pieceAt(fen, "e4"), 'P') << fen;
}

TEST(Xboard, AnalysisFollowsTheGuiAndNeverMoves) {
    Xboard e;
    e.send("st 1");
    e.send("analyze");
    std::vector<std::string> seen;
    auto thinkingAppears = [&]() {
        std::string line;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline && e.child.readLine(line, 1000)) {
            seen.push_back(line);
            if (isThinkingLine(line)) return true;
        }
        return false;
    };
    EXPECT_TRUE(thinkingAppears());
    e.send("e2e4");
    EXPECT_TRUE(thinkingAppears());
    e.send("e7e5");
    e.send("undo");
    EXPECT_TRUE(thinkingAppears());
    e.send("exit");
    std::vector<std::string> rest = e.sync();
    seen.insert(seen.end(), rest.begin(), rest.end());
    EXPECT_EQ(countPrefix(seen, "move "), 0);
    EXPECT_EQ(e.fen(), AfterE4Fen);
    // Leaving the analysis restores the time per move.
    e.send("go");
    // An analysis would never move: any answer shows the time per move is back.
    EXPECT_NE(e.waitMove(60000), "");
}

TEST(Xboard, PonderingFollowsHitsMissesAndStops) {
    Xboard e;
    e.send("hard");
    e.send("st 1");
    e.send("setboard " + std::string(PonderFen));
    e.send("go");
    ASSERT_NE(e.waitMove(10000), "");
    std::string hint1 = hintIn(e.sync());
    ASSERT_NE(hint1, "");

    // "?" stops the ponder search without a move and takes its hint move back.
    e.send("?");
    EXPECT_EQ(countPrefix(e.sync(), "move "), 0);
    std::string fen = e.fen();
    EXPECT_EQ(fenField(fen, 1), "w") << fen;

    // The expected move after the ponder search has stopped: searched afresh.
    e.send(hint1);
    ASSERT_NE(e.waitMove(10000), "");
    std::string hint2 = hintIn(e.sync());
    ASSERT_NE(hint2, "");

    // A hit while the ponder search runs: it goes on as the real search.
    e.send(hint2);
    auto start = Clock::now();
    // The search's second, not a fresh one nor an endless one (generous: a
    // loaded machine under the sanitizers).
    ASSERT_NE(e.waitMove(30000), "");
    EXPECT_LT(secondsSince(start), 30.0);
    std::string hint3 = hintIn(e.sync());
    ASSERT_NE(hint3, "");

    // A miss: the ponder search stops and the real move is answered.
    std::string miss;
    for (char file = 'a'; file <= 'h' && miss.empty(); ++file) {
        std::string candidate = std::string(1, file) + "2" + std::string(1, file) + "3";
        bool moved = hint1[0] == file || hint2[0] == file;
        if (!moved && candidate != hint3) miss = candidate;
    }
    e.send(miss);
    ASSERT_NE(e.waitMove(10000), "");
    e.sync();

    // force while pondering: no move follows and the hint move leaves the board.
    e.send("force");
    std::vector<std::string> lines = e.sync();
    EXPECT_EQ(countPrefix(lines, "move "), 0);
    fen = e.fen();
    EXPECT_EQ(fenField(fen, 1), "w") << fen;
    EXPECT_EQ(pieceAt(fen, miss.substr(2, 2)), 'P') << fen;
}

// Thinking lines while pondering begin with the expected move, so that the
// GUI reads them from its own position; after a miss no line of the
// abandoned ponder search follows the reply search's lines; after a hit the
// move comes with a line of its own.
TEST(Xboard, PonderingOutputShowsTheExpectedMove) {
    Xboard e;
    e.send("hard");
    e.send("post");
    e.send("st 1");
    e.send("setboard " + std::string(PonderFen));
    e.send("go");
    ASSERT_NE(e.waitMove(20000), "");
    std::string line;
    ASSERT_TRUE(e.child.readLine(line, 20000));
    ASSERT_TRUE(startsWith(line, "Hint: ")) << line;
    const std::string hint1 = line.substr(6);
    // Some ponder lines, then a miss.
    std::vector<std::string> ponderLines;
    while (ponderLines.size() < 3 && e.child.readLine(line, 20000))
        if (isThinkingLine(line)) ponderLines.push_back(line);
    ASSERT_EQ(ponderLines.size(), 3u);
    for (const std::string& l : ponderLines) EXPECT_EQ(words(l).at(4), hint1) << l;
    const std::string miss = hint1 == "a2a3" ? "b2b3" : "a2a3";
    e.send(miss);
    std::vector<std::string> before;
    ASSERT_NE(e.waitMove(20000, &before), "");
    bool replyStarted = false;
    for (const std::string& l : before) {
        if (!isThinkingLine(l)) continue;
        const bool stale = words(l).size() > 4 && words(l)[4] == hint1;
        EXPECT_FALSE(replyStarted && stale) << "ponder line after the reply search's: " << l;
        replyStarted = replyStarted || !stale;
    }
    EXPECT_TRUE(replyStarted);

    // A hit: at least one line without the expected move, which is played now.
    ASSERT_TRUE(e.child.readLine(line, 20000));
    ASSERT_TRUE(startsWith(line, "Hint: ")) << line;
    const std::string hint2 = line.substr(6);
    e.sync();
    e.send(hint2);
    before.clear();
    ASSERT_NE(e.waitMove(20000, &before), "");
    int own = 0;
    for (const std::string& l : before) own += isThinkingLine(l) && words(l).size() > 4 && words(l)[4] != hint2;
    EXPECT_GE(own, 1);
    e.send("force");
    e.sync();
}

// The game ends with a result line as xboard sends it, the reason included,
// while the engine ponders after its own move: the ponder search stops and
// its hint move leaves the board, which is the game's again.
TEST(Xboard, ResultWithItsReasonEndsPondering) {
    Xboard e;
    e.send("hard");
    e.send("nopost");
    e.send("st 1");
    e.send("setboard " + std::string(PonderFen));
    e.send("go");
    ASSERT_NE(e.waitMove(10000), "");
    ASSERT_NE(hintIn(e.sync()), "");
    e.send("result 1/2-1/2 {adjudicated}");
    EXPECT_EQ(countPrefix(e.sync(), "move "), 0);
    const std::string fen = e.fen();
    EXPECT_EQ(fenField(fen, 1), "w") << fen;
}

// --- Result claims ---

bool isClaim(const std::string& line) {
    return startsWith(line, "1-0 ") || startsWith(line, "0-1 ") || startsWith(line, "1/2-1/2 ");
}

// While it plays a side, the engine claims a game that has ended by rule:
// after its own move that ended it (a draw a player must claim is offered
// before that move), or instead of a move when it is asked to move in a
// finished game. Never in force mode or in analysis.
TEST(Xboard, ClaimsTheResultOfAGameEndedByRule) {
    const std::string locked = "k4r2/8/8/8/8/7p/7P/7K w - - ";  // White's king can only shuttle h1-g1
    // From f1 the white king reaches g1 with Black to move; the third time,
    // from h1, where it has no other move.
    const std::vector<std::string> twice = {"setboard k3r3/8/8/8/8/7p/7P/5K2 w - - 0 1", "force", "f1g1", "a8b8",
                                            "g1h1", "b8a8", "h1g1", "a8b8", "g1h1", "b8a8"};
    auto then = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    struct Case {
        const char* what;
        std::vector<std::string> commands;
        const char* move;   // the engine's move, "" when it must not move
        bool offersDraw;    // "offer draw" before the move
        const char* claim;  // "" when nothing may be claimed
    };
    const Case cases[] = {
        {"white mates", {"setboard 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "go"}, "b1b8", false, "1-0 {White mates}"},
        {"black mates", {"setboard 1q6/8/8/8/8/6k1/8/7K b - - 0 1", "go"}, "b8b1", false, "0-1 {Black mates}"},
        // Pondering on: a finished game is not pondered on.
        {"mate with pondering on", {"hard", "setboard 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "go"}, "b1b8", false,
         "1-0 {White mates}"},
        {"stalemate", {"setboard k7/Pp6/1P6/8/8/6p1/6P1/7K w - - 0 1", "go"}, "h1g1", false, "1/2-1/2 {Stalemate}"},
        {"third repetition", then(twice, {"go"}), "h1g1", true, "1/2-1/2 {Draw by repetition}"},
        {"fifty moves", {"setboard " + locked + "99 80", "go"}, "h1g1", true, "1/2-1/2 {50 move rule}"},
        {"insufficient material", {"setboard 8/8/4k3/8/3q4/3K4/8/8 w - - 0 1", "go"}, "d3d4", true,
         "1/2-1/2 {Insufficient material}"},
        // Asked to move in a finished game: after the opponent's move, or by go.
        {"mated by the opponent's move", {"setboard 1q6/8/8/8/8/6k1/8/7K b - - 0 1", "b8b1"}, "", false,
         "0-1 {Black mates}"},
        {"go when stalemated", {"setboard k7/8/1Q6/8/8/8/8/7K b - - 0 1", "go"}, "", false, "1/2-1/2 {Stalemate}"},
        {"go after the third repetition", then(twice, {"h1g1", "go"}), "", false,
         "1/2-1/2 {Draw by repetition}"},
        // Not playing a side: no claim.
        {"force mode", {"setboard 1q6/8/8/8/8/6k1/8/7K b - - 0 1", "force", "b8b1"}, "", false, ""},
        {"analysis", {"setboard 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "analyze", "b1b8", "exit"}, "", false, ""},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xboard e;
        e.send("sd 4");
        for (const std::string& command : c.commands) e.send(command);
        std::vector<std::string> before, after;
        if (*c.move) {
            EXPECT_EQ(e.waitMove(30000, &before), c.move);
            after = e.sync();
        } else {
            after = e.sync();
            EXPECT_EQ(countPrefix(after, "move "), 0);
        }
        EXPECT_EQ(countPrefix(before, "offer draw"), c.offersDraw ? 1 : 0);
        EXPECT_EQ(countPrefix(after, "offer draw"), 0);
        EXPECT_EQ(countPrefix(after, "Hint: "), 0);
        std::vector<std::string> claims;
        for (const std::string& line : after)
            if (isClaim(line)) claims.push_back(line);
        if (*c.claim) {
            EXPECT_EQ(claims, std::vector<std::string>{c.claim});
        } else {
            EXPECT_TRUE(claims.empty()) << claims.front();
        }
    }
}

// --- A long game with pondering under a small stack ---

struct Rng {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    unsigned next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return unsigned(state >> 32);
    }
};

// Stack limit for the engine, in KiB. The engine needs about 15 here (its
// searches, a command read from inside them, a printed line); follow-up
// searches nested inside the ending ones (a few hundred bytes per move)
// overflow it within the first hundred plies.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SmallStackKb = 48;  // AddressSanitizer's frames are larger (it needs about 22)
#else
constexpr int SmallStackKb = 24;
#endif

// Black's side of a locked pawn wall: behind it (ranks 5 to 8) Black's king,
// rooks and two spare pawns move freely, and since no White piece can ever
// get there every such move is legal. The knights that plug the wall on b4
// and h4 never move.
class BehindTheWall {
public:
    explicit BehindTheWall(const std::string& fen) {
        for (char& c : board) c = ' ';
        int r = 7, f = 0;
        for (char c : fen.substr(0, fen.find(' '))) {
            if (c == '/') --r, f = 0;
            else if (c >= '1' && c <= '8') f += c - '0';
            else board[r * 8 + f++] = c;
        }
    }
    void play(const std::string& m) {
        int from = square(m, 0), to = square(m, 2);
        pliesSincePawnMove = board[from] == 'p' ? 0 : pliesSincePawnMove + 1;
        if (pliesSincePawnMove == 0) positions.clear();
        board[to] = board[from];
        board[from] = ' ';
        whiteToMove = !whiteToMove;
        positions.push_back(std::string(board, 64) + (whiteToMove ? 'w' : 'b'));
    }
    // How often the position after m will have stood on the board since the
    // last pawn move: the third time ends the game by repetition.
    int timesAfter(const std::string& m) const {
        BehindTheWall after = *this;
        after.play(m);
        return int(std::count(after.positions.begin(), after.positions.end(), after.positions.back()));
    }
    // Single steps of the spare pawns: each one resets the fifty-move count;
    // there are four, kept for that.
    std::vector<std::string> pawnSteps() const {
        std::vector<std::string> moves;
        for (int sq = 40; sq < 56; ++sq)
            if (board[sq] == 'p' && board[sq - 8] == ' ') moves.push_back(name(sq) + name(sq - 8));
        return moves;
    }
    // King and rook moves.
    std::vector<std::string> blackMoves() const {
        std::vector<std::string> moves;
        for (int sq = 32; sq < 64; ++sq) {
            const bool king = board[sq] == 'k';
            if (!king && board[sq] != 'r') continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int df = -1; df <= 1; ++df) {
                    if ((dr == 0 && df == 0) || (!king && dr != 0 && df != 0)) continue;
                    for (int r = sq / 8 + dr, f = sq % 8 + df; r >= 4 && r < 8 && f >= 0 && f < 8; r += dr, f += df) {
                        if (board[r * 8 + f] != ' ') break;
                        moves.push_back(name(sq) + name(r * 8 + f));
                        if (king) break;
                    }
                }
        }
        return moves;
    }
    int pliesSincePawnMove = 0;

private:
    bool whiteToMove = true;
    std::vector<std::string> positions;  // since the last pawn move
    static int square(const std::string& m, size_t i) { return (m[i + 1] - '1') * 8 + (m[i] - 'a'); }
    static std::string name(int sq) { return {char('a' + sq % 8), char('1' + sq / 8)}; }
    char board[64];
};

TEST(Xboard, LongPonderingGameKeepsTheStackBounded) {
    // A locked pawn wall with the kings and rooks behind it: neither side can
    // ever give check, so the game goes on as long as we like. The engine
    // plays White with pondering on; Black plays the engine's hint (a ponder
    // hit) or, every third move, another move behind the wall (a miss), and
    // steps a spare pawn before the fifty-move rule would make every line a
    // draw without a second move to ponder on. Black never repeats a
    // position for the third time, which would end the game; a repetition
    // the engine makes it claims after its move, and the game goes on.
    const std::string fen = "r3k2r/1p5p/8/8/1n1p1p1n/pPpPpPpP/P1P1P1P1/R3K2R w - - 0 1";
    BehindTheWall black(fen);
    Xboard engine({"/bin/sh", "-c", "ulimit -s " + std::to_string(SmallStackKb) + "; exec \"$0\"", enginePath()});
    ASSERT_FALSE(engine.feature.empty());
    for (const char* cmd : {"new", "hard", "nopost", "level 0 1 0"}) engine.send(cmd);
    engine.send("setboard " + fen);
    engine.send("time 50");
    engine.send("otim 50");
    engine.send("go");

    Rng rng;
    int plies = 0, hits = 0, misses = 0;
    while (plies < 320) {
        std::string own = engine.waitMove(10000);
        ASSERT_EQ(own.size(), 4u) << "no move at ply " << plies;
        ASSERT_EQ(own[1], '1') << "White left its first rank: " << own;
        ASSERT_EQ(own[3], '1') << "White left its first rank: " << own;
        black.play(own);
        ++plies;
        std::string hint;
        for (const std::string& l : engine.sync(10000))
            if (startsWith(l, "Hint: ")) hint = l.substr(6);
        std::vector<std::string> moves = black.blackMoves();
        moves.erase(std::remove_if(moves.begin(), moves.end(),
                                   [&black](const std::string& m) { return black.timesAfter(m) >= 3; }),
                    moves.end());
        ASSERT_FALSE(moves.empty());
        const bool hintStaysBehind = std::find(moves.begin(), moves.end(), hint) != moves.end();
        std::string reply = hint;
        if (!hintStaysBehind || rng.next() % 3 == 0) {
            do reply = moves[rng.next() % moves.size()];
            while (reply == hint && moves.size() > 1);
        }
        std::vector<std::string> steps = black.pawnSteps();
        if (black.pliesSincePawnMove >= 60 && !steps.empty()) reply = steps.front();
        if (!hint.empty()) (reply == hint ? hits : misses) += 1;
        black.play(reply);
        engine.send("time 50");
        engine.send("otim 50");
        engine.send(reply);
        ++plies;
    }
    EXPECT_GT(hits, 10);
    EXPECT_GT(misses, 40);
    engine.send("quit");
    engine.child.closeInput();
    EXPECT_EQ(engine.child.waitExit(10000), 1);
}

}  // namespace

// Words are separated by any run of blanks, tabs and carriage returns; white
// space around a command does not count.
TEST(Xboard, CommandsReadThroughAnyWhiteSpace) {
    Xboard e;
    e.send(" \tsetboard\t 6k1/5ppp/8/8/8/8/5PPP/3R2K1  w - -\t0 1 \r");
    EXPECT_EQ(e.fen(), "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 0");
    e.send("  sd\t\t4 ");
    e.send("\tgo  ");
    EXPECT_EQ(e.waitMove(30000), "d1d8");
}
