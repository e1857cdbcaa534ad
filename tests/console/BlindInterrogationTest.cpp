// Blind interrogation through the window, over the recording fake.
#include "ConsoleFixture.h"
#include "SelectorComboBox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using Args = std::vector<std::int64_t>;

constexpr std::int64_t False = ZEQ_FALSE;

const std::string Heading = "Blind interrogation: First detected device is the device at the end of the chain";
const std::string NoEnd = "  Error: No end of chain detected (check target/power)";

// 68 received bytes beginning with the given ones.
Bytes Received(Bytes start)
{
    // Zeros fill the rest, as when the line goes low behind the marker.
    start.resize(68, 0x00);
    return start;
}

// One device 0x12345679, then the end marker.
const Bytes OneDevice = Received({0x79, 0x56, 0x34, 0x12, 0xFF});

// 0x12345679 splits into version 1, part 0x2345, manufacturer 0x33C (bits 11 to 1, 01100111100)
// and a lowest bit of 1. The empty last entry is the blank line logged after a device with a code.
const Lines OneDeviceListing = {
    "  Device 01:",
    "    IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1",
    "      Manufacturer : $     33C == %                      01100111100",
    "      Part number  : $ 2345    == %     0010001101000101",
    "      Version      : $1        == %0001",
    "",
};

class BlindInterrogation : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // Set before opening, so that the device gets handle 23 and the argument checks can look
        // for it.
        fake.nextHandle = 23;
        openFirstDevice();
    }

    // The reset read answers nothing of interest; the scan answers `scan`.
    Lines interrogate(Bytes scan, std::optional<std::uint32_t> reportedCount = {})
    {
        // Queued in the order of the calls: the 2-bit reset read first, then the scan.
        fake.readAnswers.push_back({{0x03}, {}});
        fake.readAnswers.push_back({std::move(scan), reportedCount});
        // Taken just before the click, so only this run's lines come back when a test interrogates
        // several times.
        const std::size_t from = mark();
        click(window->btnBlindInterrogation);
        return logSince(from);
    }
};

Lines WithHeading(const Lines &lines)
{
    Lines all{Heading};
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

TEST_F(BlindInterrogation, ResetsThenScansTheWholePathAndListsTheDevice)
{
    EXPECT_EQ(interrogate(OneDevice), WithHeading(OneDeviceListing));

    ASSERT_EQ(fake.callNames(), (Lines{"JTAG_Read", "JTAG_WriteRead"}));
    EXPECT_EQ(fake.calls[0].args, (Args{23, False, 2, ZEQ_TAP_TEST_LOGIC_RESET}));
    // 68 bytes are 544 bits. The data shifted in is 0xFF and then zeros, so eight ones come out
    // behind the last device and mark the end.
    EXPECT_EQ(fake.calls[1].args, (Args{23, False, 544, 68, ZEQ_TAP_RUN_TEST_IDLE}));
    EXPECT_EQ(fake.calls[1].data, Received({0xFF}));
}

TEST_F(BlindInterrogation, OnlyTheScanFollowsTheChosenTapState)
{
    window->cmbTapState->selectItem(2);
    interrogate(OneDevice);

    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].args.back(), ZEQ_TAP_TEST_LOGIC_RESET);
    EXPECT_EQ(fake.calls[1].args.back(), ZEQ_TAP_PAUSE_DR);
}

TEST_F(BlindInterrogation, FailedResetReadStopsBeforeTheScan)
{
    fake.status["JTAG_Read"] = ZEQ_IO_ERROR;
    click(window->btnBlindInterrogation);
    EXPECT_EQ(lastLine(), "JTAG_Read error: ZEQ_IO_ERROR");
    EXPECT_EQ(fake.callNames(), Lines{"JTAG_Read"});
}

TEST_F(BlindInterrogation, FailedScanLogsNoHeading)
{
    fake.status["JTAG_WriteRead"] = ZEQ_FAILED_TO_COMPLETE_COMMAND;
    EXPECT_EQ(interrogate(OneDevice), Lines{"JTAG_WriteRead error: ZEQ_FAILED_TO_COMPLETE_COMMAND"});
}

TEST_F(BlindInterrogation, WithoutTheEndMarkerNoDeviceIsListed)
{
    struct Case {
        const char *what;
        Bytes scan;
        std::optional<std::uint32_t> count;
    };
    // Eight ones alone are not enough: an all-ones scan has no end, nor have seven bytes, which
    // leave just 24 bits behind the 32-bit code.
    const Case cases[] = {
        {"data line low", Received({}), {}},
        {"data line high", Bytes(68, 0xFF), {}},
        // A device was read, but its marker lies past the bytes received.
        {"marker not received", OneDevice, 7},
        {"fewer than four bytes", OneDevice, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(interrogate(c.scan, c.count), (Lines{Heading, NoEnd}));
    }
}

TEST_F(BlindInterrogation, ReceivedCountAboveTheScanIsCappedAtItsLength)
{
    EXPECT_EQ(interrogate(OneDevice, 1000), WithHeading(OneDeviceListing));
    // With no marker to stop at, only the cap keeps the search within the 68 bytes.
    EXPECT_EQ(interrogate(Received({}), 1000), (Lines{Heading, NoEnd}));
}

// A bypass register gives a single 0, which moves what follows up one bit: 0x12345679 becomes
// 0x2468ACF2, lowest byte first F2 AC 68 24, and 0xFF becomes FE 01. That bit must go before the
// next code is read.
TEST_F(BlindInterrogation, BypassDeviceIsListedAndItsBitDropped)
{
    // A bypass register at the end of the chain, then 0x12345679.
    const Lines lines = interrogate(Received({0xF2, 0xAC, 0x68, 0x24, 0xFE, 0x01}));
    Lines expected = WithHeading({"  Device 01 has no identification (bypass detected)"});
    for (const std::string &line : OneDeviceListing)
        expected.push_back(line == "  Device 01:" ? "  Device 02:" : line);
    EXPECT_EQ(lines, expected);
}

} // namespace
