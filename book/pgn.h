// PGN reader for the book builder: a character-level state machine that keeps
// the first `depth` move texts of every game and its result, and merges the
// games into opening lines (every prefix of a game is a line of its own).
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/types.h"

constexpr int MaxBookLinePlies = 32;
constexpr int MoveTextSize = 16;
constexpr int MoveTextKept = 10;  // characters of a PGN move token kept as its text
constexpr int PgnReadSize = 4096;  // one read: at most 4095 characters
constexpr int PgnTokenSize = 4096;
constexpr int PgnTagSize = 256;

struct BookLine {
    char moveTexts[MaxBookLinePlies][MoveTextSize];
    u32 plyCount;   // 1..32
    u32 gameCount;  // games whose first plyCount texts are exactly these
    u32 blackWins;  // "0-1"
    u32 whiteWins;  // "1-0"
    u32 draws;      // "1/2-1/2"
};

class PgnReader {
public:
    // depth: plies kept per game, at most 32 (a larger depth keeps nothing).
    explicit PgnReader(int depth);
    // One read of the file (at most 4095 characters, line end included when
    // the read reached it).
    void feedLine(const char* line);
    // The lines in order of first appearance; a game still being collected is dropped.
    std::vector<BookLine>& lines() { return lines_; }

private:
    enum State { BetweenTokens = 0, InTag = 1, InVariation = 2, InComment = 3, InMovetext = 4, SkipGame = 5 };
    enum Expect { MoveNumber = 0, WhiteMove = 1, BlackMove = 2, GlyphRest = 3 };

    void feed(char c);
    void startTag();
    void openNested(int nestedState);
    void feedNested(char c, char open, char close);
    void clearToken();
    void endToken();
    void takeMove();
    void dropGame();
    void resetGame();
    void aggregateGame();
    void appendToken(char c);

    int depth_;
    int state_ = BetweenTokens;
    int expect_ = MoveNumber;
    bool blackAfterGlyph_ = false;
    int nesting_ = 0;
    int savedState_ = BetweenTokens;
    int savedExpect_ = MoveNumber;

    char token_[PgnTokenSize] = {};
    int tokenLength_ = 0;
    char tagName_[PgnTagSize] = {};
    char tagValue_[PgnTagSize] = {};
    bool inQuotes_ = false;

    char gameTexts_[MaxBookLinePlies][MoveTextSize] = {};
    u32 gamePlies_ = 0;
    u32 gameWhiteWins_ = 0;
    u32 gameBlackWins_ = 0;
    u32 gameDraws_ = 0;

    std::vector<BookLine> lines_;
    // (index of the line one ply shorter, or ~0) + move text -> line index.
    std::unordered_map<std::string, u32> lineIndex_;
};

// Reads a PGN file into opening lines of `depth` plies and their prefixes.
// False only when the file cannot be opened (or depth is above 32, which is
// refused before anything is read).
bool readPgnLines(const char* fileName, int depth, std::vector<BookLine>& lines);
// The same from PGN text held in memory (size bytes, read as a file of those
// bytes would be).
bool readPgnText(const char* text, size_t size, int depth, std::vector<BookLine>& lines);
