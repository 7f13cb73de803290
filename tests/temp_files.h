// Scratch files for the tests: a private directory under /tmp, removed with
// the files named through it, and a whole file read as bytes.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/types.h"

class TempDir {
public:
    explicit TempDir(const std::string& name = "quorle-test") {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        for (const std::string& f : files_) remove(f.c_str());
        rmdir(path_.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of `name` inside the directory; the file is removed with it.
    std::string file(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// Every byte of the file; empty when it cannot be opened.
inline std::vector<u8> readAll(const std::string& name) {
    std::vector<u8> bytes;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(static_cast<u8>(c));
    fclose(f);
    return bytes;
}
