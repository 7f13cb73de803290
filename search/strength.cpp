// Placeholder until strength limitation lands.
#include "search/strength.h"

i32 strengthElo = 2600;
i32 strengthLimited = 0;

void setStrengthElo(int) {}
int strengthBlend(int score, u64) { return score; }
bool skipForStrength(u64, int) { return false; }
