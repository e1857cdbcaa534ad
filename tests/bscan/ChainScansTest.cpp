#include "ChainScans.h"
#include "Parts.h"
#include "ScanBits.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zeqbscan;

namespace {

std::string Text(const TByteArray &bits, std::uint32_t count)
{
    std::string text;
    for (std::uint32_t k = 0; k < count; ++k)
        text += ScanBit(bits, k) ? '1' : '0';
    return text;
}

// Records every scan as text, bit 0 (nearest TDO) first; reads back `reply`
// when one is set, else what it was given.
struct RecordingPort final : BscanPort {
    struct Scan {
        bool ir;
        std::string bits;
    };
    std::vector<Scan> scans;
    std::string reply;

    TByteArray scan(bool instructionRegister, const TByteArray &bits, std::uint32_t count) override
    {
        scans.push_back({instructionRegister, Text(bits, count)});
        if (reply.empty())
            return bits;
        TByteArray read((count + 7) / 8, 0);
        for (std::uint32_t k = 0; k < count && k < reply.size(); ++k)
            SetScanBit(read, k, reply[k] == '1');
        return read;
    }
};

} // namespace

// Device 0 is MINI (IR 3, boundary 6), device 1 PINS6 (IR 4, boundary 18),
// device 2 a part known only by its IR length of 5.
TEST(ChainScans, EachScanCarriesEveryDevicesInstructionAndDrive)
{
    const BsdlPart mini = Mini();
    const BsdlPart pins6 = Pins6();
    RecordingPort port;
    BscanChain chain({3, 4, 5});

    Extest(port, chain, 1, pins6, {{pins6.port("OUT0"), PinLevel::High}});
    const std::string drive = "011000000000000110";
    ASSERT_EQ(port.scans.size(), 3u);
    EXPECT_TRUE(port.scans[0].ir);
    EXPECT_EQ(port.scans[0].bits, "111"
                                  "1000"
                                  "11111"); // PRELOAD (0001) at device 1, BYPASS elsewhere
    EXPECT_FALSE(port.scans[1].ir);
    EXPECT_EQ(port.scans[1].bits, "0" + drive + "0");
    EXPECT_EQ(port.scans[2].bits, "111"
                                  "0000"
                                  "11111"); // EXTEST
    EXPECT_EQ(chain.mode(1), Mode::Extest);

    // Device 0 samples while device 1 keeps EXTEST and its drive.
    port.scans.clear();
    Sample(port, chain, 0, mini);
    ASSERT_EQ(port.scans.size(), 2u);
    EXPECT_EQ(port.scans[0].bits, "010"
                                  "0000"
                                  "11111");
    EXPECT_EQ(port.scans[1].bits, "010110" + drive + "0");

    // A second sample needs no instruction scan; a new drive of a device in
    // EXTEST needs none either.
    port.scans.clear();
    Sample(port, chain, 0, mini);
    Extest(port, chain, 1, pins6, {{pins6.port("OUT0"), PinLevel::Low}});
    ASSERT_EQ(port.scans.size(), 2u);
    EXPECT_FALSE(port.scans[0].ir);
    EXPECT_FALSE(port.scans[1].ir);
    EXPECT_EQ(port.scans[1].bits, "010110"
                                  "001000000000000110"
                                  "0");

    // Sampled while it drives, device 1 stays in EXTEST: one data scan, its drive kept.
    port.scans.clear();
    Sample(port, chain, 1, pins6);
    ASSERT_EQ(port.scans.size(), 1u);
    EXPECT_EQ(port.scans[0].bits, "010110"
                                  "001000000000000110"
                                  "0");
    EXPECT_EQ(chain.mode(1), Mode::Extest);

    port.scans.clear();
    Release(port, chain, 1);
    ASSERT_EQ(port.scans.size(), 1u);
    EXPECT_EQ(port.scans[0].bits, "010"
                                  "1111"
                                  "11111");
}

TEST(ChainScans, ASampleIsTheDevicesOwnWindowOfTheReadBack)
{
    const BsdlPart pins6 = Pins6();
    RecordingPort port;
    BscanChain chain({5, 4, 3});
    port.reply = std::string("1") + "100000000000000101" + "1";
    const TByteArray captured = Sample(port, chain, 1, pins6);
    EXPECT_EQ(Text(captured, 18), "100000000000000101");
}

TEST(ChainScans, RefusalsBeforeAnythingIsScanned)
{
    const BsdlPart mini = Mini();
    RecordingPort port;
    BscanChain chain({3});
    BsdlPart noExtest = mini;
    noExtest.instructions.erase(noExtest.instructions.begin() + 1); // EXTEST
    EXPECT_THROW(Extest(port, chain, 0, noExtest, {}), std::invalid_argument);
    EXPECT_TRUE(port.scans.empty());

    BsdlPart huge = mini;
    huge.boundaryLength = 524280; // with a bypass bit, one past the library's longest scan
    BscanChain two({3, 3});
    EXPECT_THROW(Sample(port, two, 0, huge), std::length_error);

    EXPECT_EQ(Text(ComposeInstructions({2, 3}, {{}, {0x5}}), 5), "11101");
}
