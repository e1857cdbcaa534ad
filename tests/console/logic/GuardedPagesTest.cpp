// The execute buffer's pages: every promised byte writable and zero at
// first, and the byte after the rounded-up end stops the program.
#include "GuardedPages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr std::uint64_t Promised = 131072;

} // namespace

TEST(GuardedPages, PromisedBytesAreZeroAndWritable)
{
    for (const std::uint64_t writable : {Promised, Promised + 1, std::uint64_t{1}}) {
        const GuardedPages pages = MapGuardedPages(writable);
        ASSERT_NE(pages.base, nullptr) << writable;
        ASSERT_GT(pages.length, writable);
        EXPECT_TRUE(std::all_of(pages.base, pages.base + writable, [](std::uint8_t b) { return b == 0; }));
        pages.base[0] = 1;
        pages.base[writable - 1] = 2;
        EXPECT_EQ(pages.base[writable - 1], 2);
        UnmapGuardedPages(pages);
    }
}

TEST(GuardedPagesDeathTest, TheLastPageCannotBeTouched)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const GuardedPages pages = MapGuardedPages(Promised);
            // Promised is a whole number of pages, so the guard page starts right after it.
            volatile std::uint8_t *end = pages.base + Promised;
            *end = 1;
        },
        "");
}
