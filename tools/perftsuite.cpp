// Placeholder until the perft suite lands.
#include "tools/suites.h"

int runPerftSuite(Application&, const char*, int) { return 1; }
