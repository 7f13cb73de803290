// Placeholder until the FEN checker lands.
#include "tools/suites.h"

void runFenCheck(Application&, const char*) {}
