// How a net of the board resolves, on two one-pin devices built by hand:
// each row says what each pin does and which nets, pulls and faults join
// them, and what the second pin reads.
#include "ChainHelpers.h"
#include "sim/Board.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace zeqsim;

// One pin: cell 0 its output (capturing the pin), cell 1 its control
// (0 disables). EXTEST is 00, SAMPLE 01.
DeviceSpec onePin(PinRelease release)
{
    auto boundary = std::make_shared<BoundarySpec>();
    boundary->cells = {{0, false, false}, {std::nullopt, true, false}};
    boundary->pins = {{0, 1, false, release}};
    DeviceSpec setup;
    setup.irLength = 2;
    setup.instructions = {{0, 3, InstructionSpec::Target::Boundary, 0, PinMode::Extest},
                         {1, 3, InstructionSpec::Target::Boundary, 0, PinMode::System}};
    setup.boundary = boundary;
    return setup;
}

// What a pin does: drive 0 or 1, or release to its disable result.
enum Act { Drive0, Drive1, Release };

struct Row {
    const char *what;
    PinRelease releaseA, releaseB;
    Act a, b;
    BoardSpec board;
    bool expected;
};

BoardSpec oneNet(NetPull pull = NetPull::None)
{
    return {{{"N", {{0, 0}, {1, 0}}, pull, std::nullopt}}, {}, {}, {}};
}

TEST(Board, ANetResolvesStuckThenStrongThenPullThenWeakThenFloating)
{
    const PinRelease Z = PinRelease::Z, W0 = PinRelease::Weak0, W1 = PinRelease::Weak1;
    BoardSpec shorted = {{{"N1", {{0, 0}}, NetPull::None, std::nullopt}, {"N2", {{1, 0}}, NetPull::Down, std::nullopt}},
                         {},
                         {{0, 1}},
                         {}};
    BoardSpec stuck = oneNet();
    stuck.stuck = {{0, false}};
    BoardSpec opened = oneNet(NetPull::Up);
    opened.opens = {{0, 0}};
    BoardSpec sourced = oneNet(NetPull::Down);
    sourced.nets[0].source = NetSource{true, 0};
    const Row rows[] = {
        {"outputs that disagree read 0", Z, Z, Drive1, Drive0, oneNet(), false},
        {"an output beats the pull", Z, Z, Drive1, Release, oneNet(NetPull::Down), true},
        {"the pull beats a weak result", W0, Z, Release, Release, oneNet(NetPull::Up), true},
        {"weak results that disagree read 0", W1, W0, Release, Release, oneNet(), false},
        {"a weak result alone", W1, Z, Release, Release, oneNet(), true},
        {"nothing drives: floating", Z, Z, Release, Release, oneNet(), FloatingLevel},
        {"a source drives", Z, Z, Release, Release, sourced, true},
        {"a source fights an output", Z, Z, Release, Drive0, sourced, false},
        {"a short carries the other net's pull", Z, Z, Release, Release, shorted, false},
        {"a short carries the other net's driver", Z, Z, Drive1, Release, shorted, true},
        {"stuck beats every driver", Z, Z, Drive1, Drive1, stuck, false},
        {"an open pin drives nothing on the net", Z, Z, Drive0, Release, opened, true},
        {"unjoined pins are apart", Z, Z, Drive0, Release, BoardSpec{}, FloatingLevel},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Chain chain({onePin(row.releaseA), onePin(row.releaseB)}, true, row.board);
        chain.resetByTms();
        zeqtest::scan(chain, true, BitVector(4), TapState::RunTestIdle); // EXTEST on both
        // Device 1 (B) is nearest TDO: its two cells go first.
        BitVector cells;
        for (Act act : {row.b, row.a}) {
            cells.pushBack(act == Drive1);
            cells.pushBack(act != Release);
        }
        zeqtest::scan(chain, false, cells, TapState::RunTestIdle);
        const BitVector out = zeqtest::scan(chain, false, cells, TapState::RunTestIdle);
        EXPECT_EQ(out.get(0), row.expected);
    }
}

TEST(Board, ASquareWaveFollowsTheDrCaptures)
{
    BoardSpec board = oneNet();
    board.nets[0].source = NetSource{false, 4};
    Chain chain({onePin(PinRelease::Z), onePin(PinRelease::Z)}, true, board);
    chain.resetByTms();
    zeqtest::scan(chain, true, BitVector::fromUint(0b0101, 4), TapState::RunTestIdle); // SAMPLE on both
    BitVector seen;
    for (int i = 0; i < 8; ++i)
        seen.pushBack(zeqtest::scan(chain, false, BitVector(4), TapState::RunTestIdle).get(0));
    EXPECT_EQ(seen, BitVector::fromUint(0b11001100, 8));
}

// A wave on the wall clock ignores the scans and turns every half period
// (a 2 Hz wave: 250 ms), low first; a scan-counted one ignores the clock.
TEST(Board, AClockedSquareWaveFollowsTheTime)
{
    const NetSource clocked{false, 0, 250'000'000};
    const NetSource counted{false, 4, 0};
    struct Case {
        std::uint64_t scan, nanoseconds;
        bool clockedLevel, countedLevel;
    };
    for (const Case &c : {Case{0, 0, false, false}, Case{7, 249'999'999, false, true},
                          Case{0, 250'000'000, true, false}, Case{3, 499'999'999, true, true},
                          Case{2, 500'000'000, false, true}, Case{0, 750'000'001, true, false}}) {
        EXPECT_EQ(clocked.levelAt(c.scan, c.nanoseconds), c.clockedLevel) << c.nanoseconds;
        EXPECT_EQ(counted.levelAt(c.scan, c.nanoseconds), c.countedLevel) << c.scan;
    }
    EXPECT_TRUE((NetSource{true, 0, 0}.levelAt(5, 5)));
}

} // namespace
