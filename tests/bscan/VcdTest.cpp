#include "Vcd.h"

#include <gtest/gtest.h>

#include <set>

using namespace zeqbscan;

TEST(Vcd, HeaderThenFirstLevelsThenOnlyChanges)
{
    const std::string text =
        VcdText("PINS6", {"IN0", "D(3)"},
                {{0, {true, false}}, {1000, {true, false}}, {2500, {false, true}}, {4000, {true, true}}});
    EXPECT_EQ(text, "$version zeqjtag bscan watch $end\n"
                    "$timescale 1us $end\n"
                    "$scope module PINS6 $end\n"
                    "$var wire 1 ! IN0 $end\n"
                    "$var wire 1 \" D[3] $end\n"
                    "$upscope $end\n"
                    "$enddefinitions $end\n"
                    "#0\n$dumpvars\n1!\n0\"\n$end\n"
                    "#2500\n0!\n1\"\n"
                    "#4000\n1!\n");
}

TEST(Vcd, IdentifiersStayPrintableAndDistinct)
{
    std::set<std::string> seen;
    for (std::size_t i = 0; i < 20000; ++i) {
        const std::string id = VcdIdentifier(i);
        for (const char c : id)
            ASSERT_TRUE(c >= '!' && c <= '~') << i;
        ASSERT_TRUE(seen.insert(id).second) << i;
    }
}
