// The console restarts itself once with glibc's hugetlb tunable, keeping the
// tunables it was given, and never where the user set that tunable or a tool
// is preloaded.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool HugePagesOffered()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(file, modes) && modes.find("[never]") == std::string::npos;
}

std::string StartsOfProbe(const std::string &environment)
{
    // In the sanitized build AddressSanitizer refuses to start behind a
    // preloaded library unless told that this is meant.
    const char *sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0";
    const std::string command = "env -u GLIBC_TUNABLES -u LD_PRELOAD 'ASAN_OPTIONS=" + asan + "' " + environment +
                                " " ZEQ_HUGE_PAGES_PROBE;
    std::string output;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe))
            output += chunk.data();
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

struct StartCase {
    const char *environment;
    const char *starts;
};

TEST(HugePages, RestartsOnceKeepingTheGivenTunables)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "glibc only";
#endif
    if (!HugePagesOffered())
        GTEST_SKIP() << "transparent huge pages are off on this machine";
    const StartCase cases[] = {
        {"", "start (unset)\nstart glibc.malloc.hugetlb=1\n"},
        {"GLIBC_TUNABLES=", "start \nstart glibc.malloc.hugetlb=1\n"},
        {"GLIBC_TUNABLES=glibc.malloc.check=0",
         "start glibc.malloc.check=0\nstart glibc.malloc.check=0:glibc.malloc.hugetlb=1\n"},
        // The user's own choice stands, whatever its value.
        {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "start glibc.malloc.hugetlb=0\n"},
        // A preloaded tool (valgrind's) would lose sight of a new image.
        {"LD_PRELOAD=libm.so.6", "start (unset)\n"},
        {"LD_PRELOAD=", "start (unset)\nstart glibc.malloc.hugetlb=1\n"},
    };
    for (const StartCase &c : cases)
        EXPECT_EQ(StartsOfProbe(c.environment), c.starts) << c.environment;
}

} // namespace
