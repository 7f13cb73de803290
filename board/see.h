// Static exchange evaluation.
#pragma once
#include "board/position.h"

constexpr i32 ExchangeValue[PieceTypeCount] = {0, 100, 325, 325, 500, 975, 5000, 0};

int see(const Position& pos, Move m);
