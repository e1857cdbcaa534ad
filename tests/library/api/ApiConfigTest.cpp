// The library under a configuration file. Each suite runs in its own process
// with ZEQJTAG_SIM_CONFIG set by ctest (see CMakeLists.txt), since the file
// is read once per process.

#include "ChainHelpers.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using zeqsim::BitVector;

namespace {

std::string configPath()
{
    const char *path = std::getenv("ZEQJTAG_SIM_CONFIG");
    return path ? path : "";
}

// The four calls that report an unusable configuration.
void expectIoErrors()
{
    std::int32_t count = 0;
    char name[50];
    ZEQ_HANDLE h = 0;
    EXPECT_EQ(JTAG_GetNumDevices(&count), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_GetDeviceNameLocID(0, name, 50, &count), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_Open(&h), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_OpenEx("ZW4402D A", 273, &h), ZEQ_IO_ERROR);
    EXPECT_EQ(h, 0);
}

TEST(BadFile, OneLineOnStandardErrorAndIoErrors)
{
    ::testing::internal::CaptureStderr();
    expectIoErrors();
    expectIoErrors();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "libzeqjtag: " + configPath() + ": adapters[0].location: must not be 0\n");
    // The rest of the library still answers.
    std::int32_t hz = 0;
    EXPECT_EQ(JTAG_GetClock(0, &hz), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_Close(1), ZEQ_INVALID_HANDLE);
    EXPECT_EQ(JTAG_AddReadCmd(ZEQ_FALSE, 8, 2), ZEQ_DEVICE_NOT_OPENED);
}

TEST(MissingFile, OneLineOnStandardErrorAndIoErrors)
{
    ::testing::internal::CaptureStderr();
    expectIoErrors();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "libzeqjtag: " + configPath() + ": cannot read the file (No such file or directory)\n");
}

TEST(BadBsdl, TheReadersFileAndLineOnStandardError)
{
    ::testing::internal::CaptureStderr();
    expectIoErrors();
    const std::string line = ::testing::internal::GetCapturedStderr();
    const std::string start = "libzeqjtag: " + configPath() + ": adapters[0].chain[0].bsdl: ";
    EXPECT_EQ(line.substr(0, start.size()), start) << line;
    EXPECT_NE(line.find("broken.bsd:3: "), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

TEST(NoAdapters, NothingToFindOrOpen)
{
    std::int32_t count = -1;
    ASSERT_EQ(JTAG_GetNumDevices(&count), ZEQ_SUCCESS);
    EXPECT_EQ(count, 0);
    char name[50];
    ZEQ_HANDLE h = 0;
    EXPECT_EQ(JTAG_GetDeviceNameLocID(0, name, 50, &count), ZEQ_INVALID_DEVICE_NAME_INDEX);
    EXPECT_EQ(JTAG_Open(&h), ZEQ_DEVICE_NOT_FOUND);
    EXPECT_EQ(JTAG_OpenEx("ZW4402D A", 273, &h), ZEQ_INVALID_DEVICE_NAME);
}

class ExampleFile : public ::testing::Test {
protected:
    ZEQ_HANDLE open(const char *name, std::int32_t location)
    {
        ZEQ_HANDLE h = 0;
        EXPECT_EQ(JTAG_OpenEx(name, location, &h), ZEQ_SUCCESS);
        EXPECT_EQ(JTAG_InitDevice(h, 0), ZEQ_SUCCESS);
        handles.push_back(h);
        return h;
    }
    void TearDown() override
    {
        for (ZEQ_HANDLE h : handles)
            JTAG_Close(h);
    }
    BitVector writeRead(ZEQ_HANDLE h, bool ir, const BitVector &tdi)
    {
        const auto bytes = static_cast<std::uint32_t>((tdi.size() + 7) / 8);
        std::vector<std::uint8_t> out(bytes), in(bytes);
        tdi.toBytes(out.data());
        std::uint32_t count = 0;
        EXPECT_EQ(JTAG_WriteRead(h, ir ? ZEQ_TRUE : ZEQ_FALSE, static_cast<std::uint32_t>(tdi.size()), out.data(),
                                 bytes, in.data(), &count, ZEQ_TAP_RUN_TEST_IDLE),
                  ZEQ_SUCCESS);
        return BitVector::fromBytes(in.data(), tdi.size());
    }

    std::vector<ZEQ_HANDLE> handles;
};

TEST_F(ExampleFile, AdaptersAsDescribed)
{
    std::int32_t count = 0;
    ASSERT_EQ(JTAG_GetNumDevices(&count), ZEQ_SUCCESS);
    EXPECT_EQ(count, 3);
    char name[50];
    std::int32_t location = 0;
    ASSERT_EQ(JTAG_GetDeviceNameLocID(1, name, 50, &location), ZEQ_SUCCESS);
    EXPECT_STREQ(name, "Long register");
    EXPECT_EQ(location, 1);
}

TEST_F(ExampleFile, RegistersByOpcodeThroughTheChain)
{
    const ZEQ_HANDLE h = open("ZW4402D A", 273);
    const TGpioPins high{ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
    ASSERT_EQ(JTAG_SetGPIOs(h, ZEQ_FALSE, nullptr, ZEQ_TRUE, &high), ZEQ_SUCCESS); // TRST released

    // IR path 5 + 6 + 4, the last device's first: 3 selects the fixed
    // 16-bit register there, the others go to BYPASS.
    BitVector ir = BitVector::fromUint(3, 5);
    ir.resize(15, true);
    const BitVector captures = writeRead(h, true, ir);
    EXPECT_EQ(captures, BitVector::fromUint(0b0001'000001'00001, 15));
    EXPECT_EQ(writeRead(h, false, BitVector(18)), BitVector::fromUint(0x1234, 18));

    // 4 selects the 8-bit register that keeps what was written.
    ir = BitVector::fromUint(4, 5);
    ir.resize(15, true);
    writeRead(h, true, ir);
    writeRead(h, false, BitVector::fromUint(0xA5, 10));
    EXPECT_EQ(writeRead(h, false, BitVector(10)).toUint64(), 0xA5u);
}

TEST_F(ExampleFile, FullSizeScanThroughOneLongRegister)
{
    const ZEQ_HANDLE h = open("Long register", 1);
    writeRead(h, true, BitVector::fromUint(1, 2));
    std::mt19937_64 random(524280);
    BitVector pattern;
    for (int i = 0; i < 524280 / 8; ++i)
        zeqtest::append(pattern, random(), 8);
    EXPECT_EQ(writeRead(h, false, pattern), BitVector(524280)); // power-up value
    EXPECT_EQ(writeRead(h, false, BitVector(524280)), pattern);
}

TEST_F(ExampleFile, NoChainReadsTheIdleLevel)
{
    const ZEQ_HANDLE h = open("No chain", 2);
    EXPECT_EQ(writeRead(h, false, BitVector(64, true)), BitVector(64));
}

} // namespace
