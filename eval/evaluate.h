// Static evaluation in centipawns from the side to move's view.
#pragma once

struct Position;

int evaluate(const Position& pos);
// Builds the White square tables mirrored from the Black ones.
void initEvaluationTables();
