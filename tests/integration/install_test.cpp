// `make install` into a staging directory, then the installed program started
// from another directory: it finds its default book under ../share/quorle.
// Also the development layout (the book beside the program in bin/) and the
// plain path rule of any other book name.
#include <gtest/gtest.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/uci_session.h"
#include "tests/temp_files.h"

namespace {

const char* const Programs[] = {"quorle-18-linux-64", "quorle-18-linux-64-popcnt", "quorle-18-linux-32"};
constexpr const char* BookName = "quorlebook-11.bin";

std::string repoDir() { return dataDir() + "/../.."; }

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool isExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string onPath(const std::string& name) {
    if (const char* path = getenv("PATH")) {
        std::stringstream list(path);
        for (std::string dir; std::getline(list, dir, ':');)
            if (isExecutable(dir + "/" + name)) return dir + "/" + name;
    }
    return "";
}

// A scratch directory removed with everything in it.
class ScratchTree {
public:
    ScratchTree() {
        char pattern[] = "/tmp/quorle-install-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~ScratchTree() {
        if (path_.empty()) return;
        nftw(
            path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The session's book options and the answer at the start position.
struct BookRun {
    bool missing;  // "info string book file not found"
    UciSession::Answer answer;
};

BookRun playFromBook(const std::string& program, const std::string& workingDir, const std::string& bookOption) {
    UciSession uci(program, workingDir);
    EXPECT_TRUE(uci.ok()) << program;
    if (!bookOption.empty()) uci.send("setoption name Book File value " + bookOption);
    uci.send("setoption name OwnBook value true");
    BookRun run{mentionsMissingBook(uci.sync()), {}};
    uci.send("position startpos moves ");
    run.answer = uci.go("go depth 6");
    return run;
}

TEST(Install, InstalledProgramFindsItsDefaultBookFromAnotherDirectory) {
    const std::string bin = repoDir() + "/bin";
    for (const char* program : Programs)
        if (!exists(bin + "/" + program)) GTEST_SKIP() << "make build first: " << bin << "/" << program << " is missing";
    if (!exists(bin + "/" + BookName)) GTEST_SKIP() << "no default book in " << bin;
    const std::string make = onPath("make");
    if (make.empty()) GTEST_SKIP() << "make is not installed";

    ScratchTree stage;
    ASSERT_FALSE(stage.path().empty());
    // The outer make's job server is not ours to use.
    unsetenv("MAKEFLAGS");
    unsetenv("MFLAGS");
    unsetenv("MAKELEVEL");
    ChildProcess install({make, "-s", "-C", repoDir(), "install", "DESTDIR=" + stage.path(), "PREFIX=/opt/quorle"});
    install.closeInput();
    install.readAll(600000);
    ASSERT_EQ(install.waitExit(10000), 0);

    const std::string prefix = stage.path() + "/opt/quorle";
    for (const char* program : Programs) EXPECT_TRUE(isExecutable(prefix + "/bin/" + program)) << program;
    EXPECT_TRUE(readAll(prefix + "/share/quorle/" + BookName) == readAll(bin + "/" + BookName));

    // Started as a GUI would, in a directory of its own without the book.
    TempDir elsewhere("quorle-elsewhere");
    const std::string installed = prefix + "/bin/quorle-18-linux-64";
    const struct {
        const char* bookOption;  // "" leaves the default
        bool found;
    } rows[] = {
        {"", true},
        {BookName, true},       // GUIs send every option, the default name included
        {"other.bin", false},   // any other name: the plain path rule
    };
    // A copy under another name beside the program is not looked for.
    {
        const std::vector<u8> bytes = readAll(bin + "/" + BookName);
        FILE* f = fopen((prefix + "/bin/other.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    for (const auto& row : rows) {
        const BookRun run = playFromBook(installed, elsewhere.path(), row.bookOption);
        EXPECT_EQ(run.missing, !row.found) << row.bookOption;
        EXPECT_EQ(run.answer.searched, !row.found) << row.bookOption;  // a book move comes at once
        EXPECT_FALSE(run.answer.move.empty()) << row.bookOption;
    }
    // The i386 program the same way.
    const BookRun run32 = playFromBook(prefix + "/bin/quorle-18-linux-32", elsewhere.path(), "");
    EXPECT_FALSE(run32.missing);
    EXPECT_FALSE(run32.answer.searched);

    // xboard: the book switched on in quorle.ini of the working directory.
    const std::string ini = elsewhere.file("quorle.ini");
    FILE* f = fopen(ini.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("[Engine]\nBook=1\n", f);
    fclose(f);
    ChildProcess xboard({installed}, elsewhere.path());
    xboard.send("xboard");
    xboard.send("new");
    xboard.send("go");
    EXPECT_FALSE(xboard.waitFor("move ", 60000).empty());
    for (const std::string& line : xboard.transcript())
        EXPECT_TRUE(line.empty() || !isdigit(static_cast<unsigned char>(line[0]))) << "thinking output: " << line;
    xboard.send("quit");
    EXPECT_EQ(xboard.waitExit(10000), 1);
}

TEST(Install, DevelopmentProgramFindsTheBookBesideIt) {
    const std::string program = enginePath();
    const std::string dir = program.substr(0, program.rfind('/') + 1);
    if (!exists(dir + BookName)) GTEST_SKIP() << "no default book beside " << program;
    TempDir elsewhere("quorle-elsewhere");
    const BookRun run = playFromBook(program, elsewhere.path(), "");
    EXPECT_FALSE(run.missing);
    EXPECT_FALSE(run.answer.searched);
}

}  // namespace
