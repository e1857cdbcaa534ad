/*
 * Re-executes the program with a glibc malloc tunable added to its environment, because glibc
 * reads tunables only at startup; finding the tunable already set stops a second restart.
 */
#include "HugePages.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

// Returns a copy, since a later setenv may invalidate the pointer getenv gave.
std::optional<std::string> Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool HugePagesOffered()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    // The kernel brackets the mode in force, as in "always [madvise] never"; an unreadable file
    // counts as not offered.
    return std::getline(file, modes) && modes.find("[never]") == std::string::npos;
}

} // namespace

void RestartWithHugePages(char **argv)
{
#if defined(__GLIBC__)
    static constexpr char Tunable[] = "glibc.malloc.hugetlb";
    const std::optional<std::string> tunables = Environment("GLIBC_TUNABLES");
    const std::optional<std::string> preload = Environment("LD_PRELOAD");
    if ((tunables && tunables->find(Tunable) != std::string::npos) || (preload && !preload->empty()) ||
        !HugePagesOffered())
        return;
    // Existing tunables stay in front: "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    const std::string value =
        (tunables && !tunables->empty() ? *tunables + ':' : std::string()) + Tunable + "=1";
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: run as started.
    if (tunables)
        setenv("GLIBC_TUNABLES", tunables->c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}
