// Placeholder until quorle.ini reading lands.
#include "frontend/config.h"

void readConfiguration(Application&) {}
