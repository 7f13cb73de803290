// Strength limitation (UCI_Elo, xboard StrengthELO).
#pragma once
#include "board/types.h"

extern i32 strengthElo;      // 1000..2600
extern i32 strengthLimited;  // 1 exactly when strengthElo < 2600

void setStrengthElo(int elo);
int strengthBlend(int score, u64 hashKey);
bool skipForStrength(u64 hashKey, int depth);
