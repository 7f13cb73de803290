// Reading text piece by piece from a file or from a block of memory, the way
// fgets does: a piece ends after its line end or after size - 1 characters,
// whichever comes first, and is always terminated. The PGN reader and the
// ini reader take either source, so text held in memory is read exactly as
// the same bytes in a file would be.
#pragma once
#include <cstddef>
#include <cstdio>

class TextSource {
public:
    virtual ~TextSource() = default;
    // False at the end of the text (nothing read).
    virtual bool readPiece(char* out, int size) = 0;
    // The next character as an unsigned char, or EOF.
    virtual int readChar() = 0;
};

class FileTextSource final : public TextSource {
public:
    explicit FileTextSource(FILE* file) : file_(file) {}
    bool readPiece(char* out, int size) override { return fgets(out, size, file_) != nullptr; }
    int readChar() override { return fgetc(file_); }

private:
    FILE* file_;
};

class MemoryTextSource final : public TextSource {
public:
    MemoryTextSource(const char* text, size_t size) : cursor_(text), left_(size) {}
    bool readPiece(char* out, int size) override {
        if (left_ == 0 || size < 1) return false;
        int n = 0;
        while (n + 1 < size && left_ > 0) {
            const char c = *cursor_++;
            --left_;
            out[n++] = c;
            if (c == '\n') break;
        }
        out[n] = '\0';
        return true;
    }
    int readChar() override {
        if (left_ == 0) return EOF;
        --left_;
        return static_cast<unsigned char>(*cursor_++);
    }

private:
    const char* cursor_;
    size_t left_;
};
