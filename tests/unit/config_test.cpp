// quorle.ini reading: syntax as the reader accepts it, the mapping into the
// Application, and the bounds on long lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/application.h"
#include "frontend/config.h"

namespace {

// Each test gets a private directory as current directory, so that the reader
// of "quorle.ini" can be driven without touching the source tree.
class Config : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorle-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(oldDir_, sizeof oldDir_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        remove(IniFileName);
        ASSERT_EQ(chdir(oldDir_), 0);
        rmdir(dir_.c_str());
    }
    static void writeIni(const std::string& text) {
        FILE* f = fopen(IniFileName, "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    std::string dir_;
    char oldDir_[4096];
};

TEST_F(Config, MissingFileLeavesDefaults) {
    Application app;
    readConfiguration(app);
    EXPECT_EQ(app.hashSizeMb, 32);
    EXPECT_STREQ(app.bookFile, "quorlebook-11.bin");
    char out[16] = "unchanged";
    EXPECT_EQ(readIniString("Hash", out, sizeof out), 0);
    EXPECT_STREQ(out, "unchanged");
}

// Hash is kept within the 1..8192 MB that the UCI option advertises.
TEST_F(Config, HashIsKeptWithinTheAdvertisedRange) {
    const struct {
        const char* value;
        i32 hashMb;
    } rows[] = {{"20000", 8192}, {"8192", 8192}, {"8193", 8192}, {"2147483647", 8192},
                {"99999999999999999999", 8192}, {"1", 1}, {"0", 1}, {"-7", 1}, {"x", 1}, {"100", 100}};
    for (const auto& row : rows) {
        writeIni(std::string("[Engine]\nHash=") + row.value + "\n");
        Application app;
        readConfiguration(app);
        EXPECT_EQ(app.hashSizeMb, row.hashMb) << row.value;
    }
}

// Threads is kept within the 1..64 of the UCI option.
TEST_F(Config, ThreadsAreKeptWithinTheAdvertisedRange) {
    const struct {
        const char* value;
        i32 threads;
    } rows[] = {{"2", 2}, {"64", 64}, {"65", 64}, {"99999999999", 64}, {"0", 1}, {"-3", 1}, {"x", 1}};
    for (const auto& row : rows) {
        writeIni(std::string("[Engine]\nThreads=") + row.value + "\n");
        Application app;
        readConfiguration(app);
        EXPECT_EQ(app.threads, row.threads) << row.value;
    }
}

TEST_F(Config, FixtureFillsEverySetting) {
    FILE* in = fopen(QUORLE_DATA_DIR "/ini/full.ini", "rb");
    ASSERT_NE(in, nullptr);
    char text[4096];
    const size_t n = fread(text, 1, sizeof text, in);
    fclose(in);
    writeIni(std::string(text, n));

    Application app;
    readConfiguration(app);
    EXPECT_EQ(app.hashSizeMb, 64);  // "64MB"; lines before [Engine] do not count, the first match wins
    EXPECT_EQ(app.useBook, 1);
    EXPECT_STREQ(app.bookFile, "my book.bin");
    EXPECT_EQ(app.useStrength, 1);
    EXPECT_EQ(app.strengthElo, 1500);  // LogLevel and LogFormat are passed over
}

TEST_F(Config, KeyAndValueSyntax) {
    struct Row {
        const char* text;
        int found;
        i32 value;
    };
    const Row rows[] = {
        {"[Engine]\nHash=64\n", 1, 64},
        {"[Engine]\r\nHash=64\r\n", 1, 64},
        {"[Engine]\nHash = 64\n", 0, 32},  // the key is "Hash " then
        {"[Engine]\nhash=64\n", 0, 32},
        {"[Engine]\nHash=64MB\n", 1, 64},
        {"[Engine]\nHash=x\n", 1, 0},
        {"[Engine]\nHash=\n", 1, 0},
        {"[Engine]\nHash=-12\n", 1, -12},
        {"[Engine]\nHash=99999999999999999999\n", 1, 2147483647},
        {"Hash=64\n", 0, 32},                       // no section
        {"[engine]\nHash=64\n", 0, 32},             // section names are case-sensitive
        {"[Engine\nHash=64\n", 0, 32},              // the last character is dropped unchecked: name "Engin"
        {"[Engine)\nHash=64\n", 1, 64},            // ... whatever it is
        {"[\n[Engine]\nHash=64\n", 1, 64},          // a lone "[" is skipped
        {"[]\nHash=64\n", 0, 32},
        {"[Engine]\n[Later]\nHash=64\n", 1, 64},   // a later header does not leave the section
        {"[Engine]\nHash\n\nHash=48\nHash=64\n", 1, 48},  // no "=": skipped; first match wins
        {"[Engine]\nXHash=1\nHashX=2\nHash=3\n", 1, 3},
        {"[Engine]\nHash=64", 1, 64},              // no line end at the end of the file
    };
    for (const Row& row : rows) {
        writeIni(row.text);
        i32 value = 32;
        EXPECT_EQ(readIniInt("Hash", value), row.found) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}

TEST_F(Config, ValueIsCutAtControlAndNonAsciiBytes) {
    struct Row {
        const char* text;
        const char* value;
    };
    const Row rows[] = {
        {"[Engine]\nBookFile=a b.bin\n", "a b.bin"},           // blanks are kept
        {"[Engine]\nBookFile=bo\xc3\xa9k.bin\n", "bo"},        // cut before the first byte from 128 up
        {"[Engine]\nBookFile=tab\there\n", "tab"},
        {"[Engine]\nBookFile=del\x7f.bin\n", "del\x7f.bin"},  // 127 is below the cut
        {"[Engine]\nBookFile=x=y\n", "x=y"},                   // the key ends at the first "="
        {"[Engine]\nBookFile=\n", ""},
    };
    for (const Row& row : rows) {
        writeIni(row.text);
        char out[BookFileNameSize] = "previous";
        EXPECT_EQ(readIniString("BookFile", out, sizeof out), 1) << row.text;
        EXPECT_STREQ(out, row.value) << row.text;
    }
}

TEST_F(Config, OverlongLinesAreRefusedNotCut) {
    // A value that runs past the 1023-character piece would arrive cut; the
    // reader refuses it and the previous name stays.
    const std::string prefix = "[Engine]\nBookFile=";
    for (size_t lineLength : {1023u, 1024u, 1100u, 5000u}) {
        const std::string value(lineLength - 9, 'b');  // "BookFile=" is 9 characters
        writeIni(prefix + value + "\nHash=64\n");
        Application app;
        readConfiguration(app);
        if (lineLength <= static_cast<size_t>(IniLineLength)) {
            EXPECT_EQ(std::string(app.bookFile), value) << lineLength;
        } else {
            EXPECT_STREQ(app.bookFile, "quorlebook-11.bin") << lineLength;
        }
        EXPECT_EQ(app.hashSizeMb, 64) << lineLength;  // the rest of the file is still read
    }
    // A caller's buffer smaller than the value refuses it too.
    writeIni("[Engine]\nBookFile=abcdef\n");
    char small[4] = "old";
    EXPECT_EQ(readIniString("BookFile", small, sizeof small), 0);
    EXPECT_STREQ(small, "old");
}

TEST_F(Config, TextInMemoryReadsLikeTheFile) {
    const std::string texts[] = {
        "[Engine]\nHash=64\nBook=1\nBookFile=a b.bin\nUseStrength=1\nStrengthELO=1500\nLogLevel=3\nLogFormat=2",
        "Hash=1\n[Engine]\r\nHash=12x\r\n" + std::string(1030, 'q') + "\nBookFile=" + std::string(1014, 'n') + "\n",
        "[Engine]\nBookFile=" + std::string(1100, 'n') + "\nHash=5\n",
        "",
    };
    for (const std::string& text : texts) {
        writeIni(text);
        Application fromFile, fromText;
        readConfiguration(fromFile);
        readConfigurationText(fromText, text.data(), text.size());
        EXPECT_EQ(fromText.hashSizeMb, fromFile.hashSizeMb);
        EXPECT_EQ(fromText.useBook, fromFile.useBook);
        EXPECT_STREQ(fromText.bookFile, fromFile.bookFile);
        EXPECT_EQ(fromText.useStrength, fromFile.useStrength);
        EXPECT_EQ(fromText.strengthElo, fromFile.strengthElo);
    }
}

TEST_F(Config, PiecesOfLongLinesAreLinesOfTheirOwn) {
    // The 1024th character starts a new piece, read as a line.
    std::string filler(1023, 'z');
    writeIni("[Engine]\n" + filler + "Hash=77\n");
    i32 value = 32;
    EXPECT_EQ(readIniInt("Hash", value), 1);
    EXPECT_EQ(value, 77);
}

TEST(ConfigBookFile, NamesAbove1023CharactersAreRefused) {
    Application app;
    const std::string fits(1023, 'a');
    EXPECT_TRUE(storeBookFileName(app, fits.c_str()));
    EXPECT_EQ(std::string(app.bookFile), fits);
    const std::string tooLong(1024, 'b');
    EXPECT_FALSE(storeBookFileName(app, tooLong.c_str()));
    EXPECT_EQ(std::string(app.bookFile), fits);
    EXPECT_TRUE(storeBookFileName(app, ""));
    EXPECT_STREQ(app.bookFile, "");
}

TEST(ConfigDecimal, ConversionStopsAtFirstNonDigit) {
    EXPECT_EQ(parseDecimal("64MB"), 64);
    EXPECT_EQ(parseDecimal(""), 0);
    EXPECT_EQ(parseDecimal("-"), 0);
    EXPECT_EQ(parseDecimal(" 7"), 7);
    EXPECT_EQ(parseDecimal("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(parseDecimal("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(parseDecimal("4294967295"), 2147483647);
}

}  // namespace
