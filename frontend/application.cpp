// Build constants shared by the banner, the UCI identification and the tools.
#include "frontend/application.h"

const char* const VersionText = "1.8";
#ifdef QUORLE_32BIT
const char* const ArchitectureText = "32 bits";
#else
const char* const ArchitectureText = "64 bits";
#endif
