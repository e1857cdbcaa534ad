// The capture of the process's standard error: the text it gives back, line
// by line, and a process that had no standard error at all (a desktop start
// on some systems). The window's use of it is tested through the window.
#include "StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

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

TEST(StandardErrorCapture, WorksWithoutAStandardErrorAndLeavesNoneBehind)
{
    std::fflush(stderr);
    const int saved = dup(2);
    close(2);
    std::string text;
    {
        StandardErrorCapture capture;
        std::fputs("written with no terminal\n", stderr);
        text = capture.finish();
    }
    const bool stillClosed = fcntl(2, F_GETFD) == -1;
    dup2(saved, 2);
    close(saved);
    EXPECT_EQ(text, "written with no terminal\n");
    EXPECT_TRUE(stillClosed);
}

} // namespace
