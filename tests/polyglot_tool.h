// Debian's polyglot adapter as an oracle for the tests: it makes Polyglot
// books from PGN and lists them.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The tool's path, or "" when it is not installed. Debian puts it in
// /usr/games, which is not always on the PATH.
inline std::string polyglotTool() {
    std::vector<std::string> dirs{"/usr/games"};
    if (const char* path = getenv("PATH")) {
        std::stringstream list(path);
        for (std::string dir; std::getline(list, dir, ':');) dirs.push_back(dir);
    }
    for (const std::string& dir : dirs) {
        struct stat st;
        const std::string candidate = dir + "/polyglot";
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    }
    return "";
}

// Runs "polyglot <arguments>" in `dir` (the tool may leave files in its
// working directory); true when it ends with status 0. The arguments are
// paths without blanks or shell characters (test temporaries).
inline bool runPolyglot(const std::string& dir, const std::string& arguments) {
    const std::string tool = polyglotTool();
    if (tool.empty()) return false;
    const std::string command = "cd " + dir + " && " + tool + " " + arguments + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// The book of tests/data/pgn/polyglot.pgn with every move of its games
// (-min-game 1; the games are draws, so every move has a weight).
inline bool makeFixtureBook(const std::string& dataDir, const std::string& dir, const std::string& book) {
    return runPolyglot(dir, "make-book -pgn " + dataDir + "/pgn/polyglot.pgn -bin " + book + " -min-game 1");
}
