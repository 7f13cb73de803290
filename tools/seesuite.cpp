// Placeholder until the exchange speed run lands.
#include "tools/suites.h"

void runSeeSuite(Application&, const char*) {}
