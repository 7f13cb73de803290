#include "book/pgn.h"

#include <cstdio>
#include <cstring>

#include "board/inputfile.h"
#include "book/textsource.h"

namespace {

inline bool isSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

inline bool isResult(const char* token) {
    return strcmp(token, "1-0") == 0 || strcmp(token, "0-1") == 0 || strcmp(token, "1/2-1/2") == 0 ||
           strcmp(token, "*") == 0;
}

void copyBounded(char* out, size_t size, const char* text) {
    const size_t length = strnlen(text, size - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

PgnReader::PgnReader(int depth) : depth_(depth) {}

void PgnReader::feedLine(const char* line) {
    if (line[0] == '\0') return;
    size_t start = 0;
    if (state_ == SkipGame) {
        // The rest of a game that reached its depth is skipped up to the next
        // line that opens a tag.
        if (line[0] != '[') return;
        startTag();
        start = 1;
    }
    for (size_t i = start; line[i] != '\0'; ++i) feed(line[i]);
}

void PgnReader::appendToken(char c) {
    if (tokenLength_ < PgnTokenSize - 1) {
        token_[tokenLength_++] = c;
        token_[tokenLength_] = '\0';
    }
}

void PgnReader::startTag() {
    state_ = InTag;
    inQuotes_ = false;
    clearToken();
    tagName_[0] = '\0';
}

void PgnReader::openNested(int nestedState) {
    savedState_ = state_;
    savedExpect_ = expect_;
    nesting_ = 1;
    state_ = nestedState;
}

void PgnReader::clearToken() {
    tokenLength_ = 0;
    token_[0] = '\0';
}

// Inside a comment or variation: only its own brackets count, and the
// closing one of the outermost pair returns to where it was opened.
void PgnReader::feedNested(char c, char open, char close) {
    if (c == open) {
        ++nesting_;
    } else if (c == close && --nesting_ == 0) {
        state_ = savedState_;
        expect_ = savedExpect_;
    }
}

void PgnReader::feed(char c) {
    switch (state_) {
    case BetweenTokens:
        if (c == '[') {
            startTag();
        } else if (c == '{') {
            openNested(InComment);
        } else if (c == '(') {
            openNested(InVariation);
        } else if (c >= '1' && c <= '9') {
            tokenLength_ = 0;
            appendToken(c);
            state_ = InMovetext;
        }
        break;

    case InTag:
        if (c == '\n') {
            // A tag ends with its line: a value with an unmatched quote
            // ([Event "Open 5" board"]) must not swallow the games after it.
            state_ = BetweenTokens;
            inQuotes_ = false;
            clearToken();
        } else if (c == '"') {
            if (!inQuotes_) {
                inQuotes_ = true;
                clearToken();
            } else {
                copyBounded(tagValue_, sizeof tagValue_, token_);
                if (strcmp(tagName_, "Result") == 0) {
                    // One result per game: a repeated tag replaces the earlier
                    // one, so that no line counts more results than games.
                    gameWhiteWins_ = gameBlackWins_ = gameDraws_ = 0;
                    if (strcmp(tagValue_, "1-0") == 0)
                        ++gameWhiteWins_;
                    else if (strcmp(tagValue_, "0-1") == 0)
                        ++gameBlackWins_;
                    else if (strcmp(tagValue_, "1/2-1/2") == 0)
                        ++gameDraws_;
                }
                inQuotes_ = false;
                clearToken();
            }
        } else if (c == ']' && !inQuotes_) {
            // A "]" inside a quoted value (a site such as "Zurich [Huebner,R]")
            // belongs to the value and does not close the tag.
            state_ = BetweenTokens;
            clearToken();
        } else if (c == ' ' && !inQuotes_) {
            copyBounded(tagName_, sizeof tagName_, token_);
            clearToken();
        } else {
            appendToken(c);
        }
        break;

    case InVariation:
        feedNested(c, '(', ')');
        break;

    case InComment:
        feedNested(c, '{', '}');
        break;

    case InMovetext:
        if (c == '$') {
            if (expect_ == BlackMove) blackAfterGlyph_ = true;
            expect_ = GlyphRest;
        } else if (c == '.') {
            clearToken();
            if (expect_ == MoveNumber) expect_ = blackAfterGlyph_ ? BlackMove : WhiteMove;
        } else if (c == '{') {
            openNested(InComment);
        } else if (c == '(') {
            openNested(InVariation);
        } else if (isSeparator(c)) {
            endToken();
        } else {
            appendToken(c);
        }
        break;

    default:  // SkipGame: everything up to the next tag line is ignored
        break;
    }
}

void PgnReader::endToken() {
    if (tokenLength_ == 0) return;
    switch (expect_) {
    case MoveNumber:
        if (isResult(token_)) dropGame();
        break;
    case WhiteMove:
    case BlackMove:
        if (isResult(token_))
            dropGame();
        else
            takeMove();
        break;
    default:  // the glyph is over
        expect_ = MoveNumber;
        break;
    }
    clearToken();
}

void PgnReader::takeMove() {
    const bool depthUsable = depth_ >= 1 && depth_ <= MaxBookLinePlies;
    if (depthUsable && gamePlies_ < static_cast<u32>(depth_)) {
        const size_t length = strnlen(token_, MoveTextKept);
        memcpy(gameTexts_[gamePlies_], token_, length);
        gameTexts_[gamePlies_][length] = '\0';
    }
    ++gamePlies_;
    if (expect_ == WhiteMove) {
        expect_ = BlackMove;
    } else if (static_cast<i64>(gamePlies_) < depth_) {
        blackAfterGlyph_ = false;
        expect_ = MoveNumber;
    }
    if (depthUsable && gamePlies_ == static_cast<u32>(depth_)) {
        aggregateGame();
        resetGame();
        blackAfterGlyph_ = false;
        expect_ = MoveNumber;
        state_ = SkipGame;
    }
}

void PgnReader::resetGame() {
    memset(gameTexts_, 0, sizeof gameTexts_);
    gamePlies_ = 0;
    gameWhiteWins_ = gameBlackWins_ = gameDraws_ = 0;
}

void PgnReader::dropGame() {
    // A game that ends before reaching the depth contributes nothing.
    resetGame();
    blackAfterGlyph_ = false;
    expect_ = MoveNumber;
    state_ = BetweenTokens;
}

void PgnReader::aggregateGame() {
    u32 parent = ~0u;
    std::string key;
    for (u32 ply = 0; ply < gamePlies_; ++ply) {
        key.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
        key.append(gameTexts_[ply]);
        auto found = lineIndex_.find(key);
        if (found != lineIndex_.end()) {
            BookLine& line = lines_[found->second];
            ++line.gameCount;
            line.whiteWins += gameWhiteWins_;
            line.blackWins += gameBlackWins_;
            line.draws += gameDraws_;
            parent = found->second;
        } else {
            BookLine line;
            memset(&line, 0, sizeof line);
            memcpy(line.moveTexts, gameTexts_, sizeof line.moveTexts[0] * (ply + 1));
            line.plyCount = ply + 1;
            line.gameCount = 1;
            line.whiteWins = gameWhiteWins_;
            line.blackWins = gameBlackWins_;
            line.draws = gameDraws_;
            parent = static_cast<u32>(lines_.size());
            lines_.push_back(line);
            lineIndex_.emplace(key, parent);
        }
    }
}

namespace {

bool readPgnFrom(TextSource& source, int depth, std::vector<BookLine>& lines) {
    PgnReader reader(depth);
    char buffer[PgnReadSize];
    while (source.readPiece(buffer, sizeof buffer)) reader.feedLine(buffer);
    lines.swap(reader.lines());
    return true;
}

}  // namespace

bool readPgnLines(const char* fileName, int depth, std::vector<BookLine>& lines) {
    lines.clear();
    if (depth > MaxBookLinePlies) return false;
    FILE* file = openInputFile(fileName, "r");
    if (file == nullptr) return false;
    FileTextSource source(file);
    readPgnFrom(source, depth, lines);
    fclose(file);
    return true;
}

bool readPgnText(const char* text, size_t size, int depth, std::vector<BookLine>& lines) {
    lines.clear();
    if (depth > MaxBookLinePlies) return false;
    MemoryTextSource source(text, size);
    return readPgnFrom(source, depth, lines);
}
