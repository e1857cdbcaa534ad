#include "HugePages.h"

// Windows' heap has no such setting; large blocks come from VirtualAlloc.
void RestartWithHugePages(char **) {}
