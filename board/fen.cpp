#include "board/fen.h"

#include <cstring>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/keys.h"

namespace {

// Empties every board field; the stacks are left alone.
void clearBoardFields(Position& pos) {
    pos.occupied = 0;
    for (int c = Black; c <= White; ++c) {
        pos.colourOccupied[c] = 0;
        for (int p = 0; p < PieceTypeCount; ++p) pos.pieces[c][p] = 0;
        pos.material[c] = 0;
        pos.phase[c] = 0;
    }
    pos.materialSignature = 0;
    std::memset(pos.board, Empty, sizeof pos.board);
    // A colour without a king keeps its home square here; its castling is
    // off and the generators only move kings that are on the board.
    pos.kingSquare[Black] = E8;
    pos.kingSquare[White] = E1;
}

void putPiece(Position& pos, int colour, int piece, int sq) {
    Bitboard b = bitOf(sq);
    pos.pieces[colour][piece] |= b;
    pos.colourOccupied[colour] |= b;
    pos.occupied |= b;
    pos.board[sq] = u8(piece);
    pos.material[colour] += MaterialValue[piece];
    pos.phase[colour] += PhaseWeight[piece];
    pos.materialSignature += signatureIncrement(colour, piece);
    if (piece == King) pos.kingSquare[colour] = sq;
}

// Squares from a to b on one rank, both included.
Bitboard rankSpan(int a, int b) {
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    Bitboard span = 0;
    for (int s = a; s <= b; ++s) span |= bitOf(s);
    return span;
}

int pieceFromLetter(char ch, int& colour) {
    const char* w = std::strchr("PNBRQK", ch);
    if (ch && w) {
        colour = White;
        return int(w - "PNBRQK") + Pawn;
    }
    const char* b = std::strchr("pnbrqk", ch);
    if (ch && b) {
        colour = Black;
        return int(b - "pnbrqk") + Pawn;
    }
    return Empty;
}

// Is `sq` attacked by colour `by` on a board given as piece and colour
// arrays? For the reader's check test, before any Position is touched.
bool attackedOnBoard(const u8 pieceOn[64], const u8 colourAt[64], int sq, int by) {
    Bitboard occupied = 0, mine[PieceTypeCount] = {};
    for (int s = 0; s < 64; ++s) {
        if (!pieceOn[s]) continue;
        occupied |= bitOf(s);
        if (colourAt[s] == by) mine[pieceOn[s]] |= bitOf(s);
    }
    if (mine[Pawn] & pawnAttacks[by ^ 1][sq]) return true;
    if (mine[Knight] & knightAttacks[sq]) return true;
    if (mine[King] & kingAttacks[sq]) return true;
    if ((mine[Bishop] | mine[Queen]) & bishopAttacks(sq, occupied)) return true;
    return ((mine[Rook] | mine[Queen]) & rookAttacks(sq, occupied)) != 0;
}

// By castling slot: the file of the rook a FEN's file letter names, or
// AnyRookFile for K/Q (and for the set-ups without a FEN): the outermost rook.
constexpr int AnyRookFile = -1;

void setupCastling(Position& pos, const int rookFile[4], bool standard);

void finishSetUp(Position& pos, const int rookFile[4], bool standardCastling = false) {
    pos.opponent = pos.sideToMove ^ 1;
    pos.stage = stageOf(pos.phase[Black] + pos.phase[White]);
    setupCastling(pos, rookFile, standardCastling);
    pos.hashKey = computeHashKey(pos);
    pos.pawnKey = computePawnKey(pos);
    pos.historyCount = 0;
    pos.ply = 0;
}

}  // namespace

void clearPosition(Position& pos) {
    clearBoardFields(pos);
    pos.hashKey = 0;
    pos.pawnKey = 0;
    pos.sideToMove = White;
    pos.opponent = Black;
    pos.stage = stageOf(0);
    pos.castleRights = 15;
    pos.epFile = 0;
    pos.fiftyCount = 0;
    pos.castleKingSquare[Black] = E8;
    pos.castleKingSquare[White] = E1;
    const i32 rookSquares[4] = {H8, H1, A8, A1};
    for (int k = 0; k < 4; ++k) {
        pos.castleRookSquare[k] = rookSquares[k];
        pos.castlePath[k] = 0;
    }
    pos.historyCount = 0;
    pos.ply = 0;
}

void setStartPosition(Position& pos) {
    clearBoardFields(pos);
    static constexpr int BackRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
    for (int f = 0; f < 8; ++f) {
        putPiece(pos, White, BackRank[f], makeSquare(f, 0));
        putPiece(pos, White, Pawn, makeSquare(f, 1));
        putPiece(pos, Black, Pawn, makeSquare(f, 6));
        putPiece(pos, Black, BackRank[f], makeSquare(f, 7));
    }
    pos.sideToMove = White;
    pos.castleRights = 15;
    pos.epFile = 0;
    pos.fiftyCount = 0;
    const int outermost[4] = {AnyRookFile, AnyRookFile, AnyRookFile, AnyRookFile};
    finishSetUp(pos, outermost);
}

bool readFen(Position& pos, const char* text, bool standardCastling) {
    initAttackTables();  // the check test below; built once
    // Everything is parsed into locals first: a refused text changes nothing.
    u8 pieceOn[64] = {};
    u8 colourAt[64] = {};
    const char* p = text;

    int counter = 0, rank = 7, file = 0;
    // A colour has at most 16 pieces in any game; more would let the move
    // generators overflow their lists (16 pieces x 27 moves stay within them).
    int pieceCount[2] = {0, 0};
    // One king per colour: the incremental king square follows a single king,
    // and make/unmake would move it onto the other one.
    int kingCount[2] = {0, 0};
    for (;;) {
        if (counter >= 64) {
            if (*p != ' ') return false;
            break;
        }
        char ch = *p;
        if (ch == ' ') return false;  // fewer than 64 squares described
        if (ch >= '1' && ch <= '8') {
            int n = ch - '0';
            if (file + n > 8) return false;  // a rank of more than eight squares
            file += n;
            counter += n;
        } else if (ch == '/') {
            // Exactly eight ranks of eight squares: a short rank, or a ninth
            // one, is no board.
            if (file != 8 || rank == 0) return false;
            counter += 8 - file;
            file = 0;
            --rank;
        } else {
            int colour = White;
            int piece = pieceFromLetter(ch, colour);
            if (piece == Empty) return false;
            if (file >= 8) return false;
            if (++pieceCount[colour] > MaxPiecesPerColour) return false;
            if (piece == King && ++kingCount[colour] > 1) return false;
            int sq = makeSquare(file, rank);
            pieceOn[sq] = u8(piece);
            colourAt[sq] = u8(colour);
            ++file;
            ++counter;
        }
        ++p;
    }
    ++p;  // the blank after the board

    int side;
    if (*p == 'w') side = White;
    else if (*p == 'b') side = Black;
    else return false;
    ++p;

    int rights = 0, epFile = 0, fifty = 0;
    int rookFile[4] = {AnyRookFile, AnyRookFile, AnyRookFile, AnyRookFile};
    if (*p == ' ') {
        ++p;
        // Castling field.
        bool more = true;
        if (*p == '-') {
            ++p;
            more = *p == ' ';
        } else if (*p != ' ') {
            // King files for the file-letter form (the last king in square order).
            int kingFile[2] = {-1, -1};
            for (int sq = 0; sq < 64; ++sq)
                if (pieceOn[sq] == King) kingFile[colourAt[sq]] = fileOf(sq);
            int letters = 0;
            for (;;) {
                char ch = *p;
                if (ch == 'K') rights |= WhiteKingside;
                else if (ch == 'Q') rights |= WhiteQueenside;
                else if (ch == 'k') rights |= BlackKingside;
                else if (ch == 'q') rights |= BlackQueenside;
                else if ((ch >= 'A' && ch <= 'H') || (ch >= 'a' && ch <= 'h')) {
                    // Shredder-FEN and X-FEN: the letter is the castling
                    // rook's file (X-FEN uses it for an inner rook); its
                    // side of the king gives the wing.
                    int colour = ch <= 'H' ? White : Black;
                    int f = ch - (colour == White ? 'A' : 'a');
                    if (kingFile[colour] >= 0 && f != kingFile[colour]) {
                        const bool queenside = f < kingFile[colour];
                        if (queenside) rights |= colour == White ? WhiteQueenside : BlackQueenside;
                        else rights |= colour == White ? WhiteKingside : BlackKingside;
                        rookFile[castleSlot(colour, queenside ? 1 : 0)] = f;
                    }
                } else {
                    return false;
                }
                ++p;
                ++letters;
                if (*p == ' ') break;
                if (letters == 4) {
                    more = false;  // the end or anything else: reading stops here
                    break;
                }
            }
        }
        // else: an empty field, the blank right away
        if (more) {
            ++p;
            // En passant field.
            if (*p == '-') {
                ++p;
            } else {
                if (*p < 'a' || *p > 'h') return false;
                int f = *p - 'a';
                ++p;
                if (*p != (side == White ? '6' : '3')) return false;
                ++p;
                epFile = f + 1;
            }
            if (*p == ' ') {
                ++p;
                // Half-move clock: the first one or two digits.
                if (*p >= '0' && *p <= '9') {
                    fifty = *p - '0';
                    ++p;
                    if (*p >= '0' && *p <= '9') fifty = fifty * 10 + (*p - '0');
                }
            }
        }
    }

    // The side that has just moved cannot have left its king attacked: such
    // a position has no legal history, and the side to move would capture
    // the king.
    for (int sq = 0; sq < 64; ++sq)
        if (pieceOn[sq] == King && colourAt[sq] != side && attackedOnBoard(pieceOn, colourAt, sq, side)) return false;

    clearBoardFields(pos);
    for (int sq = 0; sq < 64; ++sq)
        if (pieceOn[sq]) putPiece(pos, colourAt[sq], pieceOn[sq], sq);
    pos.sideToMove = side;
    pos.castleRights = u8(rights);
    pos.epFile = u8(epFile);
    pos.fiftyCount = u8(fifty);
    finishSetUp(pos, rookFile, standardCastling);
    return true;
}

void setupCastling(Position& pos) {
    const int outermost[4] = {AnyRookFile, AnyRookFile, AnyRookFile, AnyRookFile};
    setupCastling(pos, outermost, false);
}

namespace {

void setupCastling(Position& pos, const int rookFile[4], bool standard) {
    pos.castleKingSquare[Black] = pos.kingSquare[Black];
    pos.castleKingSquare[White] = pos.kingSquare[White];

    int rights = pos.castleRights;
    for (int c = Black; c <= White; ++c) {
        int ksq = pos.kingSquare[c];
        // On its back rank, and between its rooks: never on a corner file,
        // in standard chess (e1/e8) as in Chess960 (b..g).
        bool kingHome = (pos.pieces[c][King] & bitOf(ksq)) && rankOf(ksq) == (c == White ? 0 : 7) &&
                        fileOf(ksq) != 0 && fileOf(ksq) != 7;
        if (!kingHome) rights &= c == White ? ~(WhiteKingside | WhiteQueenside) : ~(BlackKingside | BlackQueenside);
    }

    const i32 defaultRook[4] = {H8, H1, A8, A1};
    for (int k = 0; k < 4; ++k) {
        pos.castleRookSquare[k] = defaultRook[k];
        pos.castlePath[k] = 0;
    }

    static constexpr int SlotRight[4] = {BlackKingside, WhiteKingside, BlackQueenside, WhiteQueenside};
    for (int k = 0; k < 4; ++k) {
        if (!(rights & SlotRight[k])) continue;
        int colour = k & 1, queenside = k >> 1;
        int ksq = pos.kingSquare[colour];
        int step = queenside ? -1 : 1;
        int rookSq = -1;
        for (int f = fileOf(ksq) + step; f >= 0 && f < 8; f += step) {
            int sq = makeSquare(f, rankOf(ksq));
            if (rookFile[k] != AnyRookFile && f != rookFile[k]) continue;
            if (pos.pieces[colour][Rook] & bitOf(sq)) rookSq = sq;  // the farthest one wins
        }
        // Standard chess: the king on e1/e8 and the rook in the corner.
        if (standard && (fileOf(ksq) != 4 || fileOf(rookSq) != (queenside ? 0 : 7))) rookSq = -1;
        if (rookSq < 0) {
            rights &= ~SlotRight[k];
            continue;
        }
        pos.castleRookSquare[k] = rookSq;
        int base = colour == White ? 0 : 56;
        int kingTo = base + (queenside ? 2 : 6);
        int rookTo = base + (queenside ? 3 : 5);
        pos.castlePath[k] = (rankSpan(ksq, kingTo) | rankSpan(rookSq, rookTo)) & ~bitOf(ksq) & ~bitOf(rookSq);
    }
    pos.castleRights = u8(rights);
}

}  // namespace

bool writeFen(const Position& pos, char* out) {
    char* p = out;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int sq = makeSquare(file, rank);
            int piece = pos.board[sq];
            if (piece == Empty) {
                ++empty;
                continue;
            }
            if (empty) *p++ = char('0' + empty);
            empty = 0;
            *p++ = (colourOn(pos, sq) == White ? WhitePieceLetters : BlackPieceLetters)[piece & 7];
        }
        if (empty) *p++ = char('0' + empty);
        if (rank) *p++ = '/';
    }
    *p++ = ' ';
    *p++ = pos.sideToMove == White ? 'w' : 'b';
    *p++ = ' ';
    if (pos.castleRights & 15) {
        // X-FEN: K, Q, k, q name the outermost rook of a wing; an inner
        // castling rook (Chess960) is named by its file letter.
        static constexpr int Order[4][2] = {{White, 0}, {White, 1}, {Black, 0}, {Black, 1}};
        for (const auto& [colour, queenside] : Order) {
            const int slot = castleSlot(colour, queenside);
            const int right = colour == White ? (queenside ? WhiteQueenside : WhiteKingside)
                                              : (queenside ? BlackQueenside : BlackKingside);
            if (!(pos.castleRights & right)) continue;
            const int rookSq = pos.castleRookSquare[slot];
            const int step = queenside ? -1 : 1;
            bool outermost = true;
            for (int f = fileOf(rookSq) + step; f >= 0 && f < 8; f += step)
                if (pos.pieces[colour][Rook] & bitOf(makeSquare(f, rankOf(rookSq)))) outermost = false;
            if (outermost) *p++ = (colour == White ? "KQ" : "kq")[queenside];
            else *p++ = char((colour == White ? 'A' : 'a') + fileOf(rookSq));
        }
    } else {
        *p++ = '-';
    }
    *p++ = ' ';
    if (pos.epFile) {
        *p++ = char('a' + (pos.epFile - 1));
        *p++ = pos.sideToMove == White ? '6' : '3';
    } else {
        *p++ = '-';
    }
    *p++ = ' ';
    int fifty = pos.fiftyCount;
    if (fifty >= 100) *p++ = char('0' + fifty / 100);
    if (fifty >= 10) *p++ = char('0' + fifty / 10 % 10);
    *p++ = char('0' + fifty % 10);
    *p++ = ' ';
    *p++ = '0';
    *p = '\0';
    return true;
}
