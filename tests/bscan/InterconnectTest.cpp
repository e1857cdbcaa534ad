#include "Interconnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace zeqbscan;

TEST(Interconnect, EveryNetsWordIsItsOwnAndHoldsBothLevels)
{
    for (const std::size_t nets : {1u, 2u, 3u, 6u, 7u, 200u, 1000u}) {
        const std::vector<std::uint64_t> words = NetWords(nets);
        const unsigned patterns = PatternCount(nets);
        const std::uint64_t all = (std::uint64_t{1} << patterns) - 1;
        ASSERT_EQ(words.size(), nets);
        std::set<std::uint64_t> seen;
        for (const std::uint64_t word : words) {
            EXPECT_NE(word, 0u) << nets;
            EXPECT_NE(word, all) << nets;
            EXPECT_TRUE(seen.insert(word).second) << nets << " nets: a word twice";
            // No net's word is another's complement, so no short reads as a constant.
            EXPECT_FALSE(seen.count(~word & all)) << nets;
        }
    }
    // log2 growth: 200 nets take 18 patterns, five times as many 22.
    EXPECT_EQ(PatternCount(2), 6u);
    EXPECT_EQ(PatternCount(200), 18u);
    EXPECT_EQ(PatternCount(1000), 22u);
}

namespace {

// A board for the diagnosis: nets N0.. each with a driver that reads itself
// back and `receivers` receivers, a pull-up where nothing drives, and
// faults as the board's hardware would show them.
struct Board {
    std::size_t nets = 5;
    std::size_t receivers = 2;
    std::vector<std::string> opens = {};                                // "u2.N3"
    std::vector<std::vector<std::size_t>> andShorts = {};               // read the wired-AND
    std::vector<std::pair<std::size_t, std::size_t>> strongShorts = {}; // second reads the first
    std::vector<std::pair<std::size_t, bool>> stuck = {};
};

std::vector<std::string> Diagnosed(const Board &board)
{
    const std::vector<std::uint64_t> words = NetWords(board.nets);
    const std::uint64_t all = (std::uint64_t{1} << PatternCount(board.nets)) - 1;
    std::vector<std::uint64_t> level = words;
    for (const auto &group : board.andShorts) {
        std::uint64_t wired = all;
        for (const std::size_t net : group)
            wired &= words[net];
        for (const std::size_t net : group)
            level[net] = wired;
    }
    for (const auto &[strong, weak] : board.strongShorts)
        level[weak] = words[strong];
    for (const auto &[net, high] : board.stuck)
        level[net] = high ? all : 0;

    std::vector<std::string> names;
    std::vector<std::vector<PinWord>> readings;
    for (std::size_t n = 0; n < board.nets; ++n) {
        names.push_back("N" + std::to_string(n));
        std::vector<PinWord> pins = {{"u1.N" + std::to_string(n), level[n], true}};
        for (std::size_t r = 0; r < board.receivers; ++r) {
            const std::string label = "u" + std::to_string(r + 2) + ".N" + std::to_string(n);
            const bool open = std::find(board.opens.begin(), board.opens.end(), label) != board.opens.end();
            pins.push_back({label, open ? all : level[n], false});
        }
        // A driver cut off its net reads its own drive; the net floats to the pull-up.
        if (std::find(board.opens.begin(), board.opens.end(), pins[0].label) != board.opens.end())
            for (std::size_t p = 1; p < pins.size(); ++p)
                pins[p].word = all;
        readings.push_back(std::move(pins));
    }
    std::vector<std::string> lines;
    for (const Fault &fault : Diagnose(names, readings))
        lines.push_back(fault.text());
    return lines;
}

} // namespace

TEST(Interconnect, DiagnosisNamesEachFault)
{
    struct Row {
        const char *what;
        Board board;
        std::vector<std::string> faults;
    };
    const std::vector<Row> rows = {
        {"a good board", {}, {}},
        {"an open receiver", {.opens = {"u3.N2"}}, {"open: u3.N2 (net N2)"}},
        {"a wired-AND short", {.andShorts = {{1, 3}}}, {"short: N1, N3"}},
        {"a short one driver wins", {.strongShorts = {{4, 0}}}, {"short: N0, N4"}},
        {"three nets shorted", {.andShorts = {{0, 2, 4}}}, {"short: N0, N2, N4"}},
        {"an open driver", {.opens = {"u1.N2"}}, {"open: u1.N2 (net N2)"}},
        {"stuck at 0", {.stuck = {{3, false}}}, {"stuck at 0: N3"}},
        {"stuck at 1", {.stuck = {{0, true}}}, {"stuck at 1: N0"}},
        {"two nets stuck at 0 are no short", {.stuck = {{1, false}, {2, false}}}, {"stuck at 0: N1", "stuck at 0: N2"}},
        {"an open and a stuck net at once",
         {.opens = {"u2.N1"}, .stuck = {{4, true}}},
         {"open: u2.N1 (net N1)", "stuck at 1: N4"}},
        {"a short and an open at once",
         {.opens = {"u3.N4"}, .andShorts = {{0, 1}}},
         {"short: N0, N1", "open: u3.N4 (net N4)"}},
        {"one net, one receiver, open", {.nets = 1, .receivers = 1, .opens = {"u2.N0"}}, {"open: u2.N0 (net N0)"}},
        {"200 nets: a short, an open and a stuck net",
         {.nets = 200, .opens = {"u2.N150"}, .andShorts = {{17, 170}}, .stuck = {{199, false}}},
         {"short: N17, N170", "open: u2.N150 (net N150)", "stuck at 0: N199"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Diagnosed(row.board), row.faults) << row.what;
}
