// The tablebase settings through every door: the UCI options, xboard's
// egtpath and quorle.ini. The tables (3 and 4 pieces) come from
// syzygyTableDir(); the tests skip without them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"
#include "tests/integration/uci_session.h"
#include "tests/syzygy_tables.h"
#include "tests/temp_files.h"

namespace {

constexpr int Timeout = 60000;
const char* const Found = "Found 35 WDL and 35 DTZ tablebase files (up to 4 pieces)";
const char* const KrkFen = "8/8/8/4k3/8/8/8/R5K1 w - - 0 1";

std::string tableDir() { return syzygyTableDir(); }

bool haveTables() {
    struct stat st;
    return !tableDir().empty() && stat((tableDir() + "/KRvK.rtbw").c_str(), &st) == 0;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l == text) return true;
    return false;
}

// The last "info depth" line before the answer to `go`.
std::string lastInfo(UciSession& uci, const std::string& go) {
    uci.send(go);
    std::string last;
    for (const std::string& l : uci.linesUntil("bestmove", Timeout))
        if (l.rfind("info depth", 0) == 0) last = l;
    return last;
}

TEST(TablebaseOptions, UciPathLoadsReportsAndReloads) {
    if (!haveTables()) GTEST_SKIP() << "no Syzygy tables";
    UciSession uci;
    ASSERT_TRUE(uci.ok());
    struct Step {
        std::string path;
        std::string reply;
    } steps[] = {
        {tableDir(), std::string("info string ") + Found},
        {"/nonexistent/syzygy", "info string No tablebase files found"},
        {"<empty>", "info string No tablebase files found"},
        {"/nonexistent:" + tableDir(), std::string("info string ") + Found},
    };
    for (const Step& s : steps) {
        uci.send("setoption name SyzygyPath value " + s.path);
        EXPECT_TRUE(has(uci.sync(), s.reply)) << s.path;
    }
    // The tables are in use: the root's result is shown, and the hits.
    uci.send("position fen " + std::string(KrkFen));
    const std::string info = lastInfo(uci, "go depth 6");
    EXPECT_NE(info.find(" score cp 19999 "), std::string::npos) << info;
    EXPECT_NE(info.find(" tbhits "), std::string::npos) << info;
    // Unloaded: no hits, an ordinary evaluation.
    uci.send("setoption name SyzygyPath value");
    EXPECT_TRUE(has(uci.sync(), "info string No tablebase files found"));
    uci.send("position fen " + std::string(KrkFen));
    const std::string plain = lastInfo(uci, "go depth 6");
    EXPECT_EQ(plain.find(" tbhits "), std::string::npos) << plain;
    EXPECT_EQ(plain.find(" score cp 19999 "), std::string::npos) << plain;
}

// The tables every search thread reads are never swapped under a search:
// a path set during one is loaded, and reported, once it has answered.
TEST(TablebaseOptions, UciPathSetDuringASearchWaitsForItsEnd) {
    if (!haveTables()) GTEST_SKIP() << "no Syzygy tables";
    UciSession uci;
    ASSERT_TRUE(uci.ok());
    uci.send("position fen " + std::string(KrkFen));
    uci.send("go infinite");
    uci.send("setoption name SyzygyPath value " + tableDir());
    for (const std::string& l : uci.sync()) EXPECT_EQ(l.find("info string"), std::string::npos) << l;
    uci.send("stop");
    const std::vector<std::string> after = uci.linesUntil("bestmove", Timeout);
    EXPECT_FALSE(has(after, std::string("info string ") + Found));
    EXPECT_TRUE(has(uci.sync(), std::string("info string ") + Found));
    const std::string info = lastInfo(uci, "go depth 6");
    EXPECT_NE(info.find(" tbhits "), std::string::npos) << info;
}

TEST(TablebaseOptions, UciProbeOptionsChangeWhatIsShown) {
    if (!haveTables()) GTEST_SKIP() << "no Syzygy tables";
    // KBNK with 90 half-moves gone: won on the board, drawn by the fifty-move rule.
    const std::string cursed = "position fen 8/8/8/4k3/8/8/8/KBN5 w - - 90 100";
    struct Case {
        std::vector<std::string> options;
        std::string position;
        std::string score;   // expected in the last info line, "" for none
        bool hits;
    } cases[] = {
        {{}, cursed, " score cp 0 ", true},
        {{"Syzygy50MoveRule value false"}, cursed, " score cp 19999 ", true},
        {{"SyzygyProbeLimit value 3"}, "position fen " + std::string(KrkFen), " score cp 19999 ", true},
        {{"SyzygyProbeLimit value 2"}, "position fen " + std::string(KrkFen), "", false},
        {{"SyzygyProbeDepth value 100"}, "position fen " + std::string(KrkFen), " score cp 19999 ", true},
    };
    for (const Case& c : cases) {
        UciSession uci;
        ASSERT_TRUE(uci.ok());
        uci.send("setoption name SyzygyPath value " + tableDir());
        for (const std::string& o : c.options) uci.send("setoption name " + o);
        uci.sync();
        uci.send(c.position);
        const std::string info = lastInfo(uci, "go depth 5");
        if (!c.score.empty()) {
            EXPECT_NE(info.find(c.score), std::string::npos) << info;
        }
        EXPECT_EQ(info.find(" tbhits ") != std::string::npos, c.hits) << info;
    }
}

TEST(TablebaseOptions, XboardEgtpath) {
    if (!haveTables()) GTEST_SKIP() << "no Syzygy tables";
    ChildProcess engine({enginePath()});
    engine.send("xboard");
    const std::string feature = engine.waitFor("feature ", Timeout);
    EXPECT_NE(feature.find(" egt=\"syzygy\" "), std::string::npos) << feature;
    struct Step {
        std::string path;
        std::string reply;
    } steps[] = {
        {tableDir(), std::string("# ") + Found},
        {"/nonexistent", "# No tablebase files found"},
        {tableDir(), std::string("# ") + Found},
    };
    for (const Step& s : steps) {
        engine.send("egtpath syzygy " + s.path);
        EXPECT_EQ(engine.waitFor("# ", Timeout), s.reply) << s.path;
    }
    engine.send("new");
    engine.send("force");
    engine.send("setboard " + std::string(KrkFen));
    engine.send("post");
    engine.send("sd 5");
    engine.send("go");
    engine.waitFor("move ", Timeout);
    // Thinking lines: depth, score, time, nodes, moves.
    int scored = 0;
    for (const std::string& l : engine.transcript())
        if (l.rfind("5 19999 ", 0) == 0) ++scored;
    EXPECT_GE(scored, 1);
    engine.send("quit");
    engine.closeInput();
    EXPECT_EQ(engine.waitExit(Timeout), 1);
}

TEST(TablebaseOptions, QuorleIniSetsThemAll) {
    if (!haveTables()) GTEST_SKIP() << "no Syzygy tables";
    TempDir dir;
    FILE* f = fopen(dir.file("quorle.ini").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fprintf(f,
            "[Engine]\nSyzygyPath=/nonexistent:%s\nSyzygyProbeDepth=3\nSyzygy50MoveRule=false\nSyzygyProbeLimit=4\n",
            tableDir().c_str());
    fclose(f);
    UciSession uci(enginePath(), dir.path());
    ASSERT_TRUE(uci.ok());
    // The listing shows the settings in force.
    uci.send("uci");
    const std::vector<std::string> listing = uci.linesUntil("uciok", Timeout);
    EXPECT_TRUE(has(listing, "option name SyzygyPath type string default /nonexistent:" + tableDir()));
    EXPECT_TRUE(has(listing, "option name SyzygyProbeDepth type spin default 3 min 1 max 100"));
    EXPECT_TRUE(has(listing, "option name Syzygy50MoveRule type check default false"));
    EXPECT_TRUE(has(listing, "option name SyzygyProbeLimit type spin default 4 min 0 max 7"));
    uci.send("position fen 8/8/8/4k3/8/8/8/KBN5 w - - 90 100");
    const std::string info = lastInfo(uci, "go depth 5");
    EXPECT_NE(info.find(" score cp 19999 "), std::string::npos) << info;  // the fifty-move rule is off
    EXPECT_NE(info.find(" tbhits "), std::string::npos) << info;
}

}  // namespace
