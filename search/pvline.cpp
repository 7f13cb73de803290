#include "search/pvline.h"

#include <cstring>

#include "board/movetext.h"

void pvToText(const PvLine& line, CastleText castling, char* out) {
    int length = line.length;
    if (length > PvCapacity) length = PvCapacity;
    char* p = out;
    for (int i = 0; i < length; ++i) {
        if (i > 0) *p++ = ' ';
        moveToCoordinate(line.pairs[i].move, castling, p);
        p += strlen(p);
    }
    *p = '\0';
}
