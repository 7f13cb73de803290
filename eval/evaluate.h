// Static evaluation in centipawns from the side to move's view.
#pragma once
#include "board/types.h"

struct Position;
struct Strength;

// At full strength.
int evaluate(const Position& pos);
// At the given level: below full strength the score is blended with noise.
int evaluate(const Position& pos, const Strength& strength);
// At full strength without the evaluation cache: every call does the whole
// work (the evaluation speed figure).
int evaluateUncached(const Position& pos);
// Builds the White square tables mirrored from the Black ones, and the KPK bitbase.
void initEvaluationTables();

// The parts of one evaluation, White's view unless marked otherwise; for the
// "eval" style diagnostics and the tests. Filled only up to the point where a
// known ending ends the evaluation.
struct EvalTrace {
    bool exact;           // a known ending gave the final value
    i32 scale;            // out of 32
    i32 base;             // adjusted material difference with tempo
    i32 patternMg;        // middle-game-only patterns
    i32 pawnMg, pawnEg;   // cached pawn structure
    i32 passedMg, passedEg;
    i32 pieceMg[ColourCount], pieceEg[ColourCount];  // each colour's own view
    i32 kingMg[ColourCount], kingEg[ColourCount];    // each colour's own view
    i32 mg, eg;           // the two complete sums
    i32 blended;          // after blending and scaling, before the strength blend
    i32 value;            // what evaluate returns
};
int evaluate(const Position& pos, EvalTrace& trace);
