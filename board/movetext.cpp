// Moves as text. Outgoing: coordinate notation for the protocols and the long
// algebraic form for divide and the test suite. Incoming: coordinate texts
// (and O-O, O-O-O) from the GUI turned into candidate moves, and the check
// against the generated moves they pass before they touch the board.
#include "board/movetext.h"

#include <cstring>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace {

constexpr const char* PromotionLetters = "  nbrq";  // by piece type, lower case
constexpr const char* LongPieceLetters = "  NBRQK";  // by piece type; pawns get none

char* writeSquare(char* out, int sq) {
    *out++ = char('a' + fileOf(sq));
    *out++ = char('1' + rankOf(sq));
    return out;
}

}  // namespace

void moveToLongText(Move m, char* out) {
    if (m == NoMove) {
        out[0] = '\0';
        return;
    }
    const int from = moveFrom(m);
    const int to = moveTo(m);
    if (isCastle(m)) {
        strcpy(out, fileOf(to) > fileOf(from) ? "O-O" : "O-O-O");
        return;
    }
    const int piece = movePiece(m);
    if (piece >= Knight && piece <= King) *out++ = LongPieceLetters[piece];
    out = writeSquare(out, from);
    *out++ = moveCaptured(m) != 0 ? 'x' : '-';
    out = writeSquare(out, to);
    if (isEnPassant(m)) {
        memcpy(out, "e.p", 3);
        out += 3;
    }
    const int promotion = movePromotion(m);
    if (promotion >= Knight && promotion <= Queen) {
        *out++ = '=';
        *out++ = LongPieceLetters[promotion];
    }
    *out = '\0';
}

void moveToCoordinate(Move m, CastleText castling, char* out) {
    const int from = moveFrom(m);
    int to = moveTo(m);
    if (isCastle(m) && castling == CastleText::Letters) {
        // The kingside rook always stands on a higher file than the king.
        strcpy(out, fileOf(to) > fileOf(from) ? "O-O" : "O-O-O");
        return;
    }
    if (isCastle(m) && castling == CastleText::KingStep) {
        // Standard notation shows the king's two-square step; a castling rook
        // elsewhere (Chess960 set-ups) is still named by its own square.
        if (to == H1) to = G1;
        else if (to == A1) to = C1;
        else if (to == H8) to = G8;
        else if (to == A8) to = C8;
    }
    out = writeSquare(out, from);
    out = writeSquare(out, to);
    const int promotion = movePromotion(m);
    if (promotion >= Knight && promotion <= Queen) *out++ = PromotionLetters[promotion];
    *out = '\0';
}

int promotionOfLetter(char c) {
    switch (c) {
        case 'q': return Queen;
        case 'r': return Rook;
        case 'b': return Bishop;
        case 'n': return Knight;
        default: return 0;
    }
}

// Reads "e2e4" style squares from four characters; false when any of them is
// outside a..h / 1..8.
bool readSquares(const char* text, int& from, int& to) {
    const char ff = text[0], fr = text[1], tf = text[2], tr = text[3];
    if (ff < 'a' || ff > 'h' || fr < '1' || fr > '8' || tf < 'a' || tf > 'h' || tr < '1' || tr > '8') return false;
    from = makeSquare(ff - 'a', fr - '1');
    to = makeSquare(tf - 'a', tr - '1');
    return true;
}

// Builds the Move a GUI means by from/to (and a promotion) for the side to
// move. The result is only a candidate: it is checked before it is played.
Move buildMove(const Position& pos, bool chess960, int from, int to, int promotion) {
    const int side = pos.sideToMove;
    const int piece = pos.board[from];
    if (piece == Pawn) {
        Move flags = 0;
        int captured = pos.board[to];
        if (rankOf(from) - rankOf(to) == 2 || rankOf(to) - rankOf(from) == 2) flags |= DoublePushFlag;
        if (pos.board[to] == Empty && fileOf(from) != fileOf(to) && pos.epFile != 0) {
            captured = Pawn;
            flags |= EnPassantFlag;
        }
        return encodeMove(from, to, Pawn, captured, promotion, flags);
    }
    if (piece == King) {
        const int kingSide = castleSlot(side, 0);
        const int queenSide = castleSlot(side, 1);
        if (from == pos.castleKingSquare[side]) {
            if (!chess960) {
                // The king's step to the g- or c-file names the castling of
                // that wing only while the wing's right is held, and never a
                // step to the next file: after a FEN with the king on f1 (or
                // b1, d1, h1) and no rights, f1g1 is the ordinary king move.
                const int fileDistance = fileOf(to) > fileOf(from) ? fileOf(to) - fileOf(from) : fileOf(from) - fileOf(to);
                const int rightBase = side == White ? WhiteKingside : BlackKingside;  // queenside is the next bit
                if (fileDistance != 1) {
                    if (to == (side == White ? G1 : G8) && (pos.castleRights & rightBase))
                        to = pos.castleRookSquare[kingSide];
                    else if (to == (side == White ? C1 : C8) && (pos.castleRights & (rightBase << 1)))
                        to = pos.castleRookSquare[queenSide];
                }
            }
            if ((to == pos.castleRookSquare[kingSide] || to == pos.castleRookSquare[queenSide]) &&
                (pos.pieces[side][Rook] & bitOf(to)))
                return encodeMove(from, to, King, 0, promotion, CastleFlag);
        }
        return encodeMove(from, to, King, pos.board[to], promotion);
    }
    return encodeMove(from, to, piece, pos.board[to], promotion);
}

// "O-O" / "O-O-O": the king's castling square to the rook of that wing, then
// the same building rules as a coordinate text.
Move buildCastleText(const Position& pos, bool chess960, bool queenside) {
    const int side = pos.sideToMove;
    return buildMove(pos, chess960, pos.castleKingSquare[side], pos.castleRookSquare[castleSlot(side, queenside ? 1 : 0)], 0);
}

bool isGeneratedMove(const Position& pos, Move m) {
    if (m == NoMove) return false;
    if (!isPseudoLegal(pos, m)) return false;

    // isPseudoLegal leaves the geometry of pawn, knight and king moves
    // unchecked; matching the generated list refuses impossible jumps and
    // last-rank pawn moves without a promotion.
    MoveEntry list[MoveListCapacity];
    const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    bool generated = false;
    for (int i = 0; i < count && !generated; ++i) generated = list[i].move == m;
    return generated;
}

void makeRoomForHistory(Position& pos) {
    // Nothing reads further back than the repetition window (at most 255
    // plies: fiftyCount saturates) and the few moves a GUI takes back, so the
    // newest KeptStates saved states are all a game needs.
    constexpr int StackLimit = HistoryCapacity - MaxPly;
    constexpr int KeptStates = 384;
    static_assert(KeptStates > 256 && KeptStates < StackLimit);
    if (pos.historyCount >= StackLimit) {
        const int drop = pos.historyCount - KeptStates;
        std::memmove(pos.history, pos.history + drop, sizeof(HistoryEntry) * KeptStates);
        pos.historyCount = KeptStates;
    }
    if (pos.ply >= StackLimit) {
        const int drop = pos.ply - KeptStates;
        std::memmove(pos.keyStack, pos.keyStack + drop, sizeof(u64) * KeptStates);
        pos.ply = KeptStates;
    }
}
