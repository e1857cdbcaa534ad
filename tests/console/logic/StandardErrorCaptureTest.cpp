// The capture of the process's standard error: the text it gives back, line
// by line, and a process that had no standard error at all (a desktop start
// on some systems). The window's use of it is tested through the window.
#include "StandardErrorCapture.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace {

bool DescriptorIsOpen(int descriptor)
{
#ifdef _WIN32
    return _get_osfhandle(descriptor) != -1;
#else
    return fcntl(descriptor, F_GETFD) != -1;
#endif
}

TEST(StandardErrorLines, OneEntryPerLineWithoutItsEnd)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"one\n", {"one"}},
        {"one\r\ntwo\n", {"one", "two"}},
        {"no end", {"no end"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\n", {""}},
        {"lone\rcarriage\n", {"lone\rcarriage"}},
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
    };
    for (const auto &[text, lines] : cases)
        EXPECT_EQ(StandardErrorLines(text), lines) << text;
}

// Far more than a pipe holds, so that text written where nothing reads
// would stop the writer for good.
TEST(StandardErrorCapture, WorksWithoutAStandardErrorAndLeavesNoneBehind)
{
    const std::string line = "written with no terminal\n";
    std::string many;
    while (many.size() < 256 * 1024)
        many += line;
    std::fflush(stderr);
    const int saved = dup(2);
    close(2);
    std::string text;
    {
        StandardErrorCapture capture;
        std::fputs(many.c_str(), stderr);
        text = capture.finish();
    }
    const bool stillClosed = !DescriptorIsOpen(2);
    dup2(saved, 2);
    close(saved);
    EXPECT_EQ(text, many);
    EXPECT_TRUE(stillClosed);
}

} // namespace
