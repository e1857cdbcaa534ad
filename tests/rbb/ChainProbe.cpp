// chain_probe ADAPTER: loads the library the way the console does, opens the
// named adapter, initialises it as the console's OpenOCD initialisation does
// (TRST released on upper pin 1), runs one blind interrogation and prints the
// device lines, last device of the chain first. Qt-free, so the Windows build
// can run it under Wine against a server on Linux, and its listing can be
// compared with the same probe's over an in-process chain.
#include "ChainWalk.h"
#include "ZEQJTAGDllInterface.h"

#include <cstdio>
#include <string>

namespace {

int Fail(const char *call, ZEQ_STATUS status)
{
    std::printf("%s failed with status %u\n", call, static_cast<unsigned>(status));
    return 1;
}

ZEQ_HANDLE OpenByName(const std::string &wanted, ZEQ_STATUS &status)
{
    int32_t count = 0;
    if ((status = JTAG_GetNumDevices(&count)) != 0)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        char name[ZEQ_DEVICE_NAME_BUFFER_SIZE] = {};
        int32_t location = 0;
        if ((status = JTAG_GetDeviceNameLocID(static_cast<uint32_t>(i), name, sizeof name, &location)) != 0)
            return 0;
        if (wanted == name) {
            ZEQ_HANDLE handle = 0;
            status = JTAG_OpenEx(name, location, &handle);
            return handle;
        }
    }
    status = ZEQ_INVALID_DEVICE_NAME;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: chain_probe ADAPTER\n", stderr);
        return 2;
    }
    if (!LoadJtagLibrary()) {
        std::puts("Library not loaded");
        return 1;
    }
    ZEQ_STATUS status = 0;
    const ZEQ_HANDLE handle = OpenByName(argv[1], status);
    if (handle == 0)
        return Fail("JTAG_OpenEx", status);
    if ((status = JTAG_InitDevice(handle, 0)) != 0)
        return Fail("JTAG_InitDevice", status);
    const TGpioPins low{}, upper{ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
    if ((status = JTAG_SetGPIOs(handle, ZEQ_FALSE, &low, ZEQ_TRUE, &upper)) != 0)
        return Fail("JTAG_SetGPIOs", status);

    TByteArray reset(ChainScanBytes, 0);
    uint32_t count = 0;
    if ((status = JTAG_Read(handle, ZEQ_FALSE, 2, reset.data(), &count, ZEQ_TAP_TEST_LOGIC_RESET)) != 0)
        return Fail("JTAG_Read", status);
    const TByteArray pattern = ChainScanPattern();
    TByteArray received(ChainScanBytes, 0);
    if ((status =
             JTAG_WriteRead(handle, ZEQ_FALSE, ChainScanBits, pattern.data(), static_cast<uint32_t>(pattern.size()),
                            received.data(), &count, ZEQ_TAP_RUN_TEST_IDLE)) != 0)
        return Fail("JTAG_WriteRead", status);
    const ChainWalkResult walk = WalkChain(std::move(received), count);
    if (!walk.endOfChainFound) {
        std::puts("No end of chain detected");
        return 1;
    }
    for (const std::string &line : walk.lines)
        std::puts(line.c_str());
    JTAG_Close(handle);
    UnloadJtagLibrary();
    return 0;
}
