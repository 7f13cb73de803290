// Moves as text. Outgoing: coordinate notation for the protocols and the long
// algebraic form for divide and the test suite. Incoming: coordinate texts
// (and O-O, O-O-O) from the GUI, checked against the generated moves before
// they touch the board, then played and recorded in the game record.
#include "board/movetext.h"

#include <cstring>

#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/engine.h"
#include "search/pvline.h"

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

void moveToCoordinate(const Engine& engine, Move m, char* out) {
    const int from = moveFrom(m);
    int to = moveTo(m);
    if (isCastle(m) && !engine.chess960) {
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

void pvToText(const Engine& engine, const PvLine& line, char* out) {
    int length = line.length;
    if (length > PvCapacity) length = PvCapacity;
    char* p = out;
    for (int i = 0; i < length; ++i) {
        if (i > 0) *p++ = ' ';
        moveToCoordinate(engine, line.pairs[i].move, p);
        p += strlen(p);
    }
    *p = '\0';
}

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

// The moves a coordinate text may mean, in order of preference. Only a king
// text can mean more than one: in standard notation "e1g1" is castling, but
// a king set up next to g1 also steps there, and with the king-side rook on
// c1 the castling written "b1c1" shares its text with the c1 step of the
// queen-side wing. The first candidate that is a legal move is played.
struct Candidates {
    Move moves[3];
    int count = 0;
    void add(Move m) {
        if (m != NoMove && count < 3) moves[count++] = m;
    }
};

// Builds the Moves a GUI may mean by from/to (and a promotion) for the side
// to move. They are only candidates: each is checked before it is played.
Candidates buildMove(const Engine& engine, int from, int to, int promotion) {
    const Position& pos = engine.position;
    const int side = pos.sideToMove;
    const int piece = pos.board[from];
    Candidates candidates;
    if (piece == Pawn) {
        Move flags = 0;
        int captured = pos.board[to];
        if (rankOf(from) - rankOf(to) == 2 || rankOf(to) - rankOf(from) == 2) flags |= DoublePushFlag;
        if (pos.board[to] == Empty && fileOf(from) != fileOf(to) && pos.epFile != 0) {
            captured = Pawn;
            flags |= EnPassantFlag;
        }
        candidates.add(encodeMove(from, to, Pawn, captured, promotion, flags));
        return candidates;
    }
    if (piece == King) {
        const int kingSide = castleSlot(side, 0);
        const int queenSide = castleSlot(side, 1);
        Move literal = NoMove;
        if (from == pos.castleKingSquare[side]) {
            // A castling rook of the side on the square: the king taking it.
            auto castleOnto = [&](int rookSquare) -> Move {
                if ((rookSquare == pos.castleRookSquare[kingSide] || rookSquare == pos.castleRookSquare[queenSide]) &&
                    (pos.pieces[side][Rook] & bitOf(rookSquare)))
                    return encodeMove(from, rookSquare, King, 0, promotion, CastleFlag);
                return NoMove;
            };
            // The king taking its rook: castling in Chess960 notation, and in
            // standard notation whenever that rook stands elsewhere than a1/h1.
            literal = castleOnto(to);
            candidates.add(literal);
            if (!engine.chess960) {
                // The king's two-square step names the castling of that wing.
                int rookSquare = -1;
                if (to == (side == White ? G1 : G8)) rookSquare = pos.castleRookSquare[kingSide];
                else if (to == (side == White ? C1 : C8)) rookSquare = pos.castleRookSquare[queenSide];
                const Move stepped = rookSquare >= 0 && rookSquare != to ? castleOnto(rookSquare) : NoMove;
                // Castling with a corner rook is written as this step; with a
                // rook elsewhere it is written as the rook's square, so the
                // step text means the king's own step first when it has one.
                if (stepped != NoMove) {
                    const bool corner = fileOf(rookSquare) == 0 || fileOf(rookSquare) == 7;
                    if (!corner && literal == NoMove) candidates.add(encodeMove(from, to, King, pos.board[to], promotion));
                    candidates.add(stepped);
                }
            }
        }
        // The plain step (never onto the king's own castling rook).
        if (literal == NoMove) candidates.add(encodeMove(from, to, King, pos.board[to], promotion));
        return candidates;
    }
    candidates.add(encodeMove(from, to, piece, pos.board[to], promotion));
    return candidates;
}

// "O-O" / "O-O-O": the king's castling square to the rook of that wing, then
// the same building rules as a coordinate text.
Candidates buildCastleText(const Engine& engine, bool queenside) {
    const Position& pos = engine.position;
    const int side = pos.sideToMove;
    return buildMove(engine, pos.castleKingSquare[side], pos.castleRookSquare[castleSlot(side, queenside ? 1 : 0)], 0);
}

// Plays a candidate move when it is one of the moves the generators produce
// for this position and does not leave the mover's king attacked. Records it
// in the game record, making room first in a long game.
bool tryPlay(Engine& engine, Move m) {
    Position& pos = engine.position;
    if (m == NoMove) return false;
    if (!isPseudoLegal(pos, m)) return false;

    // isPseudoLegal leaves the geometry of pawn, knight and king moves
    // unchecked; matching the generated list refuses impossible jumps and
    // last-rank pawn moves without a promotion.
    MoveEntry list[MoveListCapacity];
    const int count = generateMoves(pos, list, sideToMoveInCheck(pos));
    bool generated = false;
    for (int i = 0; i < count && !generated; ++i) generated = list[i].move == m;
    if (!generated) return false;

    makeRoomForGameMove(engine);
    makeMove(pos, m);
    if (moverLeftInCheck(pos)) {
        unmakeMove(pos, m);
        return false;
    }
    const int recorded = engine.gameMoveCount;
    engine.gameMoves[recorded].move = m;
    engine.bookPly = (recorded < engine.bookPly ? recorded : engine.bookPly) + 1;
    engine.gameMoveCount = recorded + 1;
    engine.bestMove = m;
    return true;
}

// The first candidate that can be played.
bool checkAndPlay(Engine& engine, const Candidates& candidates) {
    for (int i = 0; i < candidates.count; ++i)
        if (tryPlay(engine, candidates.moves[i])) return true;
    return false;
}

}  // namespace

void makeRoomForGameMove(Engine& engine) {
    // Nothing reads further back than the repetition window (at most 255
    // plies: fiftyCount saturates) and the few moves a GUI takes back, so the
    // newest KeptStates saved states and KeptGameMoves record entries are all
    // a game needs. The book is long out of play by then.
    constexpr int StackLimit = HistoryCapacity - MaxPly;
    constexpr int KeptStates = 384;
    constexpr int KeptGameMoves = 256;
    static_assert(KeptStates > 256 && KeptStates < StackLimit && KeptGameMoves < GameRecordCapacity);
    Position& pos = engine.position;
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
    if (engine.gameMoveCount >= GameRecordCapacity) {
        const int drop = engine.gameMoveCount - KeptGameMoves;
        std::memmove(engine.gameMoves, engine.gameMoves + drop, sizeof(GameMove) * KeptGameMoves);
        engine.gameMoveCount = KeptGameMoves;
    }
    if (engine.bookPly > engine.gameMoveCount) engine.bookPly = engine.gameMoveCount;
}

bool playMoveText(Engine& engine, const char* text) {
    if (text == nullptr) return false;
    if (text[0] == 'O') {
        if (strncmp(text, "O-O-O", 5) == 0) return checkAndPlay(engine, buildCastleText(engine, true));
        if (strncmp(text, "O-O", 3) == 0) return checkAndPlay(engine, buildCastleText(engine, false));
        return false;
    }
    const size_t length = strlen(text);
    if (length < 4) return false;
    int from, to;
    if (!readSquares(text, from, to)) return false;
    int promotion = 0;
    if (length == 5) {
        promotion = promotionOfLetter(text[4]);
        if (promotion == 0) return false;
    }
    return checkAndPlay(engine, buildMove(engine, from, to, promotion));
}

bool playMoveList(Engine& engine, const char* text) {
    if (text == nullptr) return false;
    const size_t length = strlen(text);
    size_t i = 0;
    while (i < length && isBlank(text[i])) ++i;
    while (i < length) {
        Candidates m;
        if (strncmp(text + i, "O-O-O", 5) == 0) {
            m = buildCastleText(engine, true);
            i += 5;
        } else if (strncmp(text + i, "O-O", 3) == 0) {
            m = buildCastleText(engine, false);
            i += 3;
        } else {
            int from, to;
            if (length - i < 4 || !readSquares(text + i, from, to)) return false;
            i += 4;
            int promotion = 0;
            if (i < length) {
                promotion = promotionOfLetter(text[i]);
                if (promotion != 0) {
                    // The letter and the separator after it.
                    i += 2;
                    if (i > length) i = length;
                } else if (isBlank(text[i])) {
                    ++i;
                } else {
                    return false;
                }
            }
            m = buildMove(engine, from, to, promotion);
        }
        while (i < length && isBlank(text[i])) ++i;
        if (!checkAndPlay(engine, m)) return false;
    }
    return true;
}
