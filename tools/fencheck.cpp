// FEN syntax checker: a state machine of its own, stricter about piece counts
// than the FEN reader and independent of it.
#include <cstdio>
#include <cstring>

#include "tools/report.h"
#include "tools/suites.h"

namespace {

enum FenField { BoardField, SideField, SideBlank, CastlingField, EnPassantField, HalfMoveField, FullMoveField };

// Counter index of a board character: 0..6 for " pnbrqk" (the blank being
// the empty kind), 8..14 for "PNBRQK" (8 unused so that type = index & 7);
// -1 for anything else.
int counterIndex(char c) {
    if (c == ' ') return 0;
    const char* black = strchr("pnbrqk", c);
    if (black && *black) return int(black - "pnbrqk") + 1;
    const char* white = strchr("PNBRQK", c);
    if (white && *white) return int(white - "PNBRQK") + 9;
    return -1;
}

}  // namespace

bool checkFenText(const char* text) {
    int counters[16] = {};
    int rank = 8, filled = 0;
    bool rankFull = false;
    int field = BoardField;
    int digits = 0;
    bool epFile = false, epRank = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        switch (field) {
        case BoardField:
            if (rankFull) {
                rankFull = false;
                if (c == ' ') {
                    field = SideField;
                } else if (c == '/' && rank > 1) {
                    --rank;
                    filled = 0;
                } else {
                    return false;
                }
            } else if (int index = counterIndex(c); index >= 0) {
                if (rank < 1 || filled >= 8) return false;
                int count = ++counters[index];
                int type = index & 7;
                if (type == 1 && (count > 8 || rank == 1 || rank == 8)) return false;
                if (type == 6 && count > 1) return false;
                if (type != 1 && type != 6 && count > 9) return false;
                if (++filled == 8) rankFull = true;
            } else if (c >= '1' && c <= '8') {
                if (rank < 1) return false;
                filled += c - '0';
                if (filled > 8) return false;
                if (filled == 8) rankFull = true;
            } else if (c == '/') {
                --rank;
                filled = 0;
            } else {
                return false;
            }
            break;
        case SideField:
            if (c != 'w' && c != 'b') return false;
            field = SideBlank;
            break;
        case SideBlank:
            if (c != ' ') return false;
            field = CastlingField;
            break;
        case CastlingField:
            if (c == ' ') field = EnPassantField;
            else if (!strchr("KQkq-", c)) return false;
            break;
        case EnPassantField:
            if (c == '-' || c == ';') break;
            if (c == ' ') {
                field = HalfMoveField;
                digits = 0;
            } else if (c >= 'a' && c <= 'h' && !epFile) {
                epFile = true;
            } else if (c >= '1' && c <= '8' && epFile && !epRank) {
                epRank = true;
            } else {
                return false;
            }
            break;
        case HalfMoveField:
        case FullMoveField:
            if (c >= '0' && c <= '9') {
                if (++digits > 30) return false;
            } else if (c == ' ') {
                if (field == FullMoveField) return true;
                field = FullMoveField;
                digits = 0;
            } else {
                return true;
            }
            break;
        }
    }
    return field >= HalfMoveField;
}

int runFenCheck(const char* fileName, Report& out) {
    FILE* file = openSuiteFile(fileName, out);
    if (!file) return 0;
    out.line("Check FEN suite : '%s'", fileName);
    unsigned lines = 0, valid = 0;
    char line[SuiteLineSize];
    while (fgets(line, sizeof line, file)) {
        if (strlen(line) <= 1) continue;
        blankControlCharacters(line);
        if (checkFenText(line)) ++valid;
        else out.line("Invalid FEN String : '%s'", line);
        ++lines;
    }
    fclose(file);
    out.line("Checked %u / %u valid FEN string", valid, lines);
    return 1;
}
