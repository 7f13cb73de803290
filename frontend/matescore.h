// Mate scores in moves, as every search output shows them. The search scores
// mating at ply p as MateScore - p and being mated at ply p as p - MateScore.
#pragma once
#include "board/types.h"

inline bool isMateScore(int score) { return score >= MateThreshold || score <= -MateThreshold; }

// For a mate score: N when the side to move mates in N moves, -N when it is
// mated in N moves (0 when it is mated on the board).
inline int mateInMoves(int score) { return score > 0 ? (MateScore - score) / 2 + 1 : -((score + MateScore) / 2); }
