// Shared words of the whole engine: squares, colours, pieces, castling rights,
// scores. Includes nothing of ours.
#pragma once
#include <cstdint>

using Bitboard = uint64_t;
using u8 = uint8_t;
using u32 = uint32_t;
using u64 = uint64_t;
using i32 = int32_t;
using i64 = int64_t;

// a1 = 0, b1 = 1, ..., h1 = 7, a2 = 8, ..., h8 = 63.
enum Square : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
constexpr int SquareCount = 64;

inline constexpr int fileOf(int sq) { return sq & 7; }
inline constexpr int rankOf(int sq) { return sq >> 3; }
inline constexpr int makeSquare(int file, int rank) { return rank * 8 + file; }

// Arrays indexed by colour put Black first.
enum Colour : int { Black = 0, White = 1 };
constexpr int ColourCount = 2;

enum PieceType : int { Empty = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };
constexpr int PieceTypeCount = 8;  // entry 7 exists in every per-piece table and is always 0

// Indexed by piece type; index 0 is the blank printed for an empty square.
constexpr const char* WhitePieceLetters = " PNBRQK";
constexpr const char* BlackPieceLetters = " pnbrqk";

enum CastleRight : int { WhiteKingside = 1, WhiteQueenside = 2, BlackKingside = 4, BlackQueenside = 8 };

// Castling slot k = wing * 2 + colour (wing 0 = kingside, 1 = queenside):
// 0 Black kingside, 1 White kingside, 2 Black queenside, 3 White queenside.
inline constexpr int castleSlot(int colour, int queenside) { return queenside * 2 + colour; }

// Scores are centipawns from the side to move's view.
constexpr int MateScore = 32000;
constexpr int DrawScore = 0;
constexpr int MateThreshold = 31744;  // beyond this a score means mate (0x7C00)

// Depths are counted in quarter plies.
constexpr int OnePly = 4;
constexpr int MaxPly = 128;  // per-ply arrays; ply never exceeds 127

// Transposition-table and search-output bound kinds.
enum Bound : int { ExactBound = 0, UpperBound = 1, LowerBound = 2 };

// Search limits, see the time manager.
enum TimeMode : int { DepthMode = 0, NodeMode = 1, MoveTimeMode = 3, ClockMode = 5, InfiniteMode = 7 };

// Why a search stopped.
enum StopCode : int { StopNone = 0, StopRequested = 1, StopWhilePondering = 2, StopAbort = 3 };
