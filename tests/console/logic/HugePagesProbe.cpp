// Prints the allocator's tunables as each start of this program sees them,
// then restarts as the console does: the test reads how often it started.
#include "HugePages.h"

#include <cstdio>
#include <cstdlib>

int main(int, char **argv)
{
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("start %s\n", tunables ? tunables : "(unset)");
    std::fflush(stdout);
    RestartWithHugePages(argv);
    return 0;
}
