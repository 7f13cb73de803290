// Placeholder until the EPD test suite lands.
#include "tools/suites.h"

int runTestSuite(Application&, const char*, float) { return 1; }
