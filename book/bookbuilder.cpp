// Placeholder until the book builder lands.
#include "book/bookbuilder.h"

int buildBook(Engine&, const char*, const char*, int, int) { return 1; }
