// quorle.ini read at start-up and applied by the xboard interpreter: Book,
// BookFile, UseStrength and StrengthELO.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/types.h"
#include "eval/strength.h"
#include "tests/integration/child_process.h"
#include "tests/temp_files.h"

namespace {

int runBuild(const std::string& pgn, const std::string& book) {
    ChildProcess tool({enginePath(), "-buildbook", pgn, book, "4", "1"});
    tool.closeInput();
    return tool.waitExit(60000);
}

// quorle.ini reaches the xboard interpreter: Book, BookFile, UseStrength, StrengthELO.
class XboardWithIni {
public:
    XboardWithIni(TempDir& dir, const std::string& ini) {
        FILE* f = fopen((dir.path() + "/quorle.ini").c_str(), "wb");
        if (f) {
            fputs(ini.c_str(), f);
            fclose(f);
        }
        engine_ = std::make_unique<ChildProcess>(std::vector<std::string>{enginePath()}, dir.path());
        engine_->send("xboard");
        ok_ = !engine_->waitFor("feature done=1", 10000).empty();
    }
    ~XboardWithIni() {
        engine_->send("quit");
        engine_->closeInput();
        engine_->waitExit(10000);
    }
    bool ok() const { return ok_; }
    std::string move() {
        engine_->send("sd 4");
        engine_->send("go");
        const std::string line = engine_->waitFor("move ", 60000);
        return line.size() > 5 ? line.substr(5) : "";
    }
    double eval() {
        engine_->send("eval");
        const std::string line = engine_->waitFor("eval = ", 10000);
        return line.empty() ? NAN : atof(line.c_str() + 7);
    }
    u64 hashKey() {
        engine_->send("printHashKey");
        std::string line;
        if (!engine_->readLine(line, 10000)) return 0;
        return strtoull(line.c_str(), nullptr, 16);
    }

private:
    std::unique_ptr<ChildProcess> engine_;
    bool ok_ = false;
};

TEST(OpeningBookXboard, IniBookAndStrengthApplyAtStartUp) {
    TempDir dir;
    dir.file("quorle.ini");
    const std::string pgn = dir.file("odd.pgn");
    FILE* f = fopen(pgn.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("[Result \"0-1\"]\n\n1. g4 h5 2. Nf3 Rh6 0-1\n\n", f);
    fclose(f);
    const std::string book = dir.file("odd.bin");
    ASSERT_EQ(runBuild(pgn, book), 1);

    double plain = 0;
    {
        XboardWithIni xboard(dir, "");
        ASSERT_TRUE(xboard.ok());
        plain = xboard.eval();
    }
    {
        XboardWithIni xboard(dir, "[Engine]\nBook=1\nBookFile=" + book + "\nUseStrength=1\nStrengthELO=900\n");
        ASSERT_TRUE(xboard.ok());
        // Start position (White to move), level clamped to 1000 and calibrated:
        // the evaluation is blended with the key noise at that level's weight.
        const int w = levelWeight(calibratedLevel(1000));
        const int noise = static_cast<int>(xboard.hashKey() % 200) - 100;
        const int score = static_cast<int>(std::lround(plain * 100));
        EXPECT_NEAR(xboard.eval(), (score * w + noise * (100 - w)) / 100 * 0.01, 0.006);
        EXPECT_EQ(xboard.move(), "g2g4");  // the book's only move
    }
    {
        // UseStrength 0 leaves the level alone; Book 2 is not "exactly 1": no book.
        XboardWithIni xboard(dir, "[Engine]\nBook=2\nBookFile=" + book + "\nUseStrength=0\nStrengthELO=1000\n");
        ASSERT_TRUE(xboard.ok());
        EXPECT_EQ(xboard.eval(), plain);
        EXPECT_NE(xboard.move(), "g2g4");
    }
    {
        // A level the calibration puts at or above full strength is no limitation.
        const std::string level = std::to_string(fullStrengthFrom());
        XboardWithIni xboard(dir, "[Engine]\nUseStrength=1\nStrengthELO=" + level + "\n");
        ASSERT_TRUE(xboard.ok());
        EXPECT_EQ(xboard.eval(), plain);
    }
}

TEST(OpeningBookXboard, OverlongBookFileKeepsTheDefaultName) {
    // The book sits under the default name in the working directory; an ini
    // BookFile longer than a line can hold is refused, so the default is loaded.
    TempDir dir;
    dir.file("quorle.ini");
    const std::string pgn = dir.file("odd.pgn");
    FILE* f = fopen(pgn.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("[Result \"1-0\"]\n\n1. h4 a5 2. Rh3 Ra6 1-0\n\n", f);
    fclose(f);
    ASSERT_EQ(runBuild(pgn, dir.file("quorlebook-11.bin")), 1);

    const std::string longName = dir.path() + "/" + std::string(1100, 'x');
    XboardWithIni xboard(dir, "[Engine]\nBook=1\nBookFile=" + longName + "\n");
    ASSERT_TRUE(xboard.ok());
    EXPECT_EQ(xboard.move(), "h2h4");
}

}  // namespace
