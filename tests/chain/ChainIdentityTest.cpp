// The pure parts of naming a chain: JEP106 names, the parts database, the
// instruction-register measurement and decision, and the BYPASS padding.
#include "ChainPadding.h"
#include "IrLengths.h"
#include "Jep106.h"
#include "PartsDatabase.h"
#include "ScanBits.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

// The IDCODE of a part of bank `bank`, code `code` (version and part zero).
constexpr std::uint32_t IdcodeOf(unsigned bank, unsigned code)
{
    return ((bank - 1) & 0xFu) << 8 | (code & 0x7Fu) << 1 | 1u;
}

TEST(Jep106, EveryLineOfTheDataFileIsFoundUnderItsBankAndCode)
{
    std::ifstream file(ZEQ_JEP106_TSV);
    ASSERT_TRUE(file) << ZEQ_JEP106_TSV;
    std::string line;
    std::getline(file, line);
    EXPECT_NE(line.find(std::string(Jep106Revision())), std::string::npos) << line;
    int names = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        unsigned bank = 0, code = 0;
        char name[256] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%u\t%u\t%255[^\n]", &bank, &code, name), 3) << line;
        EXPECT_EQ(Jep106Name({bank, code}), name) << line;
        ++names;
    }
    EXPECT_GT(names, 1500);
}

// The same code names different makers in different banks: a tool that
// drops the continuation count calls an ARM debug port "Integrated CMOS".
TEST(Jep106, TheBankComesFromTheContinuationCount)
{
    EXPECT_EQ(Jep106CodeOf(0x4BA00477), (Jep106Code{5, 59}));
    EXPECT_EQ(Jep106Name(Jep106CodeOf(0x4BA00477)), "ARM Ltd.");
    EXPECT_EQ(Jep106Name({1, 59}), "Integrated CMOS (Vertex)");
    EXPECT_EQ(Jep106Name(Jep106CodeOf(0x020F30DD)), "Altera");
    EXPECT_EQ(Jep106Name(Jep106CodeOf(0x0362D093)), "Xilinx");
}

TEST(Jep106, FourBitsOfCountReachSixteenBanksOnly)
{
    // Fifteen continuation codes are the most the field holds: bank 16.
    EXPECT_EQ(Jep106CodeOf(0x00000F01 | 0x6E << 1), (Jep106Code{16, 0x6E}));
    // Bank 17 (sixteen continuations) cannot be written: it reads as bank 1.
    EXPECT_EQ(Jep106CodeOf(IdcodeOf(17, 110)), (Jep106Code{1, 110}));
    EXPECT_EQ(Jep106Name(Jep106CodeOf(IdcodeOf(17, 110))), "Altera");
}

TEST(Jep106, UnassignedCodesHaveNoName)
{
    for (const Jep106Code code : {Jep106Code{1, 0}, Jep106Code{1, 127}, Jep106Code{13, 126}, Jep106Code{16, 1}})
        EXPECT_EQ(Jep106Name(code), "") << code.bank << "/" << code.code;
}

const char *const TwoParts = R"({"schema": 1, "parts": [
  {"idcode": "0x4BA00477", "mask": "0x0FFFFFFF", "vendor": "ARM Ltd.", "part": "JTAG-DP",
   "irlen": 4, "idcode_opcode": "0xE", "ir_capture": "0x1"},
  {"idcode": "0x1BA00477", "mask": "0xFFFFFFFF", "vendor": "ARM Ltd.", "part": "first",
   "irlen": 4, "idcode_opcode": "0xE"}]})";

TEST(PartsDatabase, AMaskDecidesWhatMatchesAndTheFirstMatchWins)
{
    const auto parsed = ParsePartsDatabase(TwoParts);
    ASSERT_TRUE(std::holds_alternative<PartsDatabase>(parsed)) << std::get<std::string>(parsed);
    const PartsDatabase &parts = std::get<PartsDatabase>(parsed);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].irCapture, 0x1u);
    EXPECT_EQ(parts[1].irCapture, std::nullopt);
    ASSERT_NE(FindPart(parts, 0x3BA00477), nullptr);
    EXPECT_EQ(FindPart(parts, 0x3BA00477)->part, "JTAG-DP"); // another version
    EXPECT_EQ(FindPart(parts, 0x1BA00477)->part, "JTAG-DP"); // the earlier entry
    EXPECT_EQ(FindPart(parts, 0x4BA00479), nullptr);
}

TEST(PartsDatabase, TheShippedFileReads)
{
    std::ifstream file(ZEQ_PARTS_JSON);
    std::stringstream text;
    text << file.rdbuf();
    const auto parsed = ParsePartsDatabase(text.str());
    ASSERT_TRUE(std::holds_alternative<PartsDatabase>(parsed)) << std::get<std::string>(parsed);
    EXPECT_GE(std::get<PartsDatabase>(parsed).size(), 4u);
}

TEST(PartsDatabase, AFileWithOneBadEntryIsRefusedWholeWithWhereAndWhat)
{
    const std::string good = R"("idcode": "0x4BA00477", "mask": "0xFFFFFFFF", "vendor": "V", "part": "P")";
    const auto entry = [&](const std::string &rest) {
        return R"({"schema": 1, "parts": [{)" + good + R"(, "irlen": 4, "idcode_opcode": "0xE"}, {)" + rest + "}]}";
    };
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"", "line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
             "literal"},
        {R"({"schema": 2, "parts": []})", "schema: must be 1"},
        {R"({"schema": 1, "parts": [], "extra": 1})", "extra: unknown key"},
        {entry(good + R"(, "irlen": 1, "idcode_opcode": "0x1")"), "parts[1].irlen: must be an integer from 2 to 64"},
        {entry(good + R"(, "irlen": 65, "idcode_opcode": "0x1")"), "parts[1].irlen: must be an integer from 2 to 64"},
        {entry(good + R"(, "irlen": 4, "idcode_opcode": "0x10")"),
         "parts[1].idcode_opcode: does not fit in irlen bits"},
        {entry(good + R"(, "irlen": 4, "idcode_opcode": "0xE", "ir_capture": "0x3")"),
         "parts[1].ir_capture: must end in binary 01"},
        {entry(good + R"(, "irlen": 4, "idcode_opcode": "0xE", "irlenn": 4)"), "parts[1].irlenn: unknown key"},
        {entry(good + R"(, "idcode_opcode": "0xE")"), "parts[1].irlen: missing"},
        {entry(R"("idcode": "0x4BA00476", "mask": "0xFFFFFFFF", "vendor": "V", "part": "P", "irlen": 4,
                  "idcode_opcode": "0xE")"),
         "parts[1].idcode: bit 0 of an IDCODE is 1"},
        {entry(R"("idcode": "0x14BA00477", "mask": "0xFFFFFFFF", "vendor": "V", "part": "P", "irlen": 4,
                  "idcode_opcode": "0xE")"),
         "parts[1].idcode: must be a string \"0x\" and 1 to 8 hex digits"},
        {entry(R"("idcode": "0x4BA00477", "mask": "0x0", "vendor": "V", "part": "P", "irlen": 4,
                  "idcode_opcode": "0xE")"),
         "parts[1].mask: must not be 0 (it would match every device)"},
        {entry(R"("idcode": "0x4BA00477", "mask": "0xFFFFFFFF", "vendor": "", "part": "P", "irlen": 4,
                  "idcode_opcode": "0xE")"),
         "parts[1].vendor: must be a non-empty string"},
    };
    for (const auto &c : cases) {
        const auto parsed = ParsePartsDatabase(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_EQ(std::get<std::string>(parsed), c.line) << c.text;
    }
}

// What a chain whose captures are `captures` (device nearest TDO first,
// each {value, length}) sends back for the measuring pattern.
TByteArray MeasureReadBack(const std::vector<std::pair<std::uint64_t, unsigned>> &captures, std::uint32_t bits)
{
    const TByteArray pattern = IrMeasurePattern(bits);
    TByteArray out(pattern.size(), 0);
    std::size_t k = 0;
    for (const auto &[value, length] : captures)
        for (unsigned i = 0; i < length && k < bits; ++i, ++k)
            SetScanBit(out, k, (value >> i) & 1u);
    for (std::size_t i = 0; k < bits; ++i, ++k)
        SetScanBit(out, k, ScanBit(pattern, i));
    return out;
}

TEST(IrLengths, TheMeasuredTotalIsExactWhateverTheCapturesHold)
{
    const std::uint32_t bits = IrMeasureBits(3);
    EXPECT_EQ(bits, 2 * 3 * MaxIrBitsPerDevice + 2);
    // Captures ending in ones and zeros, and one of all ones but its 01.
    const std::vector<std::pair<std::uint64_t, unsigned>> captures = {
        {0b110001, 6}, {0b0101010101, 10}, {0xFFFFFFFFFFFFFFFDu, 64}};
    EXPECT_EQ(MeasuredIrTotal(MeasureReadBack(captures, bits), bits), 80u);
    EXPECT_EQ(MeasuredIrTotal(MeasureReadBack({}, bits), bits), 0u); // no device: the 0 comes straight back
}

TEST(IrLengths, AStuckDataLineOrAChainLongerThanTheScanMeasuresNothing)
{
    const std::uint32_t bits = IrMeasureBits(1);
    EXPECT_EQ(MeasuredIrTotal(TByteArray(ZEQ_BytesForBits(bits), 0xFF), bits), std::nullopt);
    EXPECT_EQ(MeasuredIrTotal(TByteArray(ZEQ_BytesForBits(bits), 0x00), bits), std::nullopt);
    // Three 64-bit registers where the scan was sized for one.
    const std::vector<std::pair<std::uint64_t, unsigned>> captures(3, {0b01, 64});
    EXPECT_EQ(MeasuredIrTotal(MeasureReadBack(captures, bits), bits), std::nullopt);
    // A library that returned fewer bytes than the scan: only those count.
    TByteArray shortRead = MeasureReadBack({{0b01, 2}}, bits);
    shortRead.resize(1);
    EXPECT_EQ(MeasuredIrTotal(shortRead, bits), std::nullopt);
}

TByteArray Captured(const std::vector<std::pair<std::uint64_t, unsigned>> &captures)
{
    return MeasureReadBack(captures, 512);
}

TEST(IrLengths, OneUnknownLengthIsDerivedAndEveryCaptureChecked)
{
    // ZW4402D B: database lengths 10, ?, 6, 4 and 28 bits measured.
    const std::vector<IrExpectation> devices = {{10, std::nullopt}, {}, {6, std::nullopt}, {4, 0x1}};
    const IrFindings findings =
        DecideIrLengths(devices, 28, Captured({{0b1, 10}, {0b10000001, 8}, {0b000001, 6}, {0b0001, 4}}));
    ASSERT_TRUE(findings.decided) << findings.why;
    EXPECT_EQ(findings.devices[1].irlen, 8u);
    EXPECT_EQ(findings.devices[1].source, IrLengthSource::Derived);
    EXPECT_EQ(findings.devices[0].source, IrLengthSource::Database);
    for (const IrDeviceFinding &device : findings.devices)
        EXPECT_EQ(device.captureOk, true);
    EXPECT_EQ(findings.devices[1].capture, 0b10000001u);
}

TEST(IrLengths, ACaptureThatBreaksItsEntryOrTheTrailing01IsFlagged)
{
    const std::vector<IrExpectation> devices = {{4, 0x5}, {6, std::nullopt}};
    const IrFindings findings = DecideIrLengths(devices, 10, Captured({{0b0001, 4}, {0b000011, 6}}));
    ASSERT_TRUE(findings.decided);
    EXPECT_EQ(findings.devices[0].captureOk, false); // 0001 where the database says 0101
    EXPECT_EQ(findings.devices[1].captureOk, false); // ends in 11
}

// A BSDL file's capture "1X01": the X bit may be either, the others must hold.
TEST(IrLengths, CaptureBitsOutsideTheMaskAreNotChecked)
{
    const std::vector<IrExpectation> devices = {{4, 0b1001, 0b1011}, {4, 0b1001, 0b1011}, {4, 0b1001, 0b1011}};
    const IrFindings findings =
        DecideIrLengths(devices, 12, Captured({{0b1101, 4}, {0b1001, 4}, {0b0101, 4}}));
    ASSERT_TRUE(findings.decided);
    EXPECT_EQ(findings.devices[0].captureOk, true);
    EXPECT_EQ(findings.devices[1].captureOk, true);
    EXPECT_EQ(findings.devices[2].captureOk, false); // its first bit is 0 where the file says 1
}

TEST(IrLengths, WhatCannotBeDecidedIsSaidNotGuessed)
{
    const TByteArray captured = Captured({{0b01, 5}, {0b01, 7}, {0b01, 4}});
    const struct {
        std::vector<IrExpectation> devices;
        std::optional<std::uint32_t> total;
        std::string why;
    } cases[] = {
        {{{5, std::nullopt}, {}, {}},
         16,
         "the chain's instruction registers measure 16 bits; the known lengths add up to 5, leaving 11 bits for 2 "
         "devices of unknown length (device 2, device 3)"},
        {{{5, std::nullopt}, {7, std::nullopt}, {5, std::nullopt}},
         16,
         "the chain's instruction registers measure 16 bits, but the database's lengths add up to 17"},
        {{{5, std::nullopt}, {10, std::nullopt}, {}},
         16,
         "the chain's instruction registers measure 16 bits; the known lengths add up to 15, leaving too few bits "
         "for device 3"},
        {{{5, std::nullopt}, {}, {}}, std::nullopt, "the chain's instruction-register length could not be measured"},
    };
    for (const auto &c : cases) {
        const IrFindings findings = DecideIrLengths(c.devices, c.total, captured);
        EXPECT_FALSE(findings.decided);
        EXPECT_EQ(findings.why, c.why);
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            EXPECT_EQ(findings.devices[i].irlen, c.devices[i].irlen) << i; // nothing invented
            EXPECT_NE(findings.devices[i].source, IrLengthSource::Derived);
        }
    }
    // Up to the first unknown length a device's place is known: its capture is checked.
    const IrFindings partly = DecideIrLengths(cases[0].devices, 16, captured);
    EXPECT_EQ(partly.devices[0].captureOk, true);
    EXPECT_EQ(partly.devices[1].captureOk, std::nullopt);
}

TEST(ChainPadding, TheDeviceGetsItsBitsAndEveryOtherOneBypass)
{
    // Lengths 3, 4, 2 from the TDO end; device 2 gets 0101 (bit 0 = 1).
    const PaddedScan ir = PadInstructionScan({3, 4, 2}, 1, 4, TByteArray{0x05});
    EXPECT_EQ(ir.bitCount, 9u);
    EXPECT_EQ(ir.offset, 3u);
    EXPECT_EQ(ir.bytes, (TByteArray{0b10101111, 0b1}));

    // Five devices in BYPASS but device 4, whose data register takes 0x0F/8.
    const PaddedScan dr = PadDataScan(5, 3, 8, TByteArray{0x0F});
    EXPECT_EQ(dr.bitCount, 12u);
    EXPECT_EQ(dr.offset, 3u);
    EXPECT_EQ(dr.bytes, (TByteArray{0b01111000, 0b0000}));
    EXPECT_EQ(ScanWindow(dr.bytes, dr.offset, 8), TByteArray{0x0F});
    EXPECT_EQ(ScanWindow(TByteArray{0xF0, 0x0F}, 4, 8), TByteArray{0xFF});
}

} // namespace
