// Placeholder until the evaluation suite lands.
#include "tools/suites.h"

void runEvalSuite(Application&, const char*) {}
