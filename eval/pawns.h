// Pawn structure and the pawn cache.
#pragma once
#include "board/types.h"

bool allocatePawnTable();
void releasePawnTable();
