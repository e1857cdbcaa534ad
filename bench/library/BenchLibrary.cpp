// bench_library [repetitions]: times libzeqjtag's heaviest calls on a
// simulated 16-device chain and prints the figures. A real adapter needs
// 524280 / 6 MHz = 87.4 ms of wire time for a full-size scan.

#include "zeqjtag.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Devices = 16;
constexpr std::uint32_t UserRegisterBits = 32768; // 16 of them: 524288 bits
constexpr std::uint32_t FullScanBits = 524280;

std::string writeConfig()
{
    std::string chain;
    for (int i = 0; i < Devices; ++i) {
        char device[200];
        std::snprintf(device, sizeof device,
                      "%s{\"ir_length\": 8, \"idcode\": %u, \"idcode_opcode\": 9, \"registers\": "
                      "[{\"opcode\": 2, \"length\": %u, \"capture\": \"last\"}]}",
                      i ? ", " : "", 0x0362D093u + (static_cast<unsigned>(i) << 12), UserRegisterBits);
        chain += device;
    }
    const char *dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/bench_library_config.json";
    std::ofstream(path) << "{\"adapters\": [{\"name\": \"Bench\", \"location\": 1, \"chain\": [" << chain << "]}]}\n";
    return path;
}

void check(ZEQ_STATUS status, const char *what)
{
    if (status != ZEQ_SUCCESS) {
        std::fprintf(stderr, "%s failed with status %u\n", what, status);
        std::exit(1);
    }
}

// Milliseconds: the fastest and the median of `repetitions` runs.
void time(const char *label, int repetitions, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s min %9.3f ms   median %9.3f ms\n", label, ms.front(), ms[ms.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string config = writeConfig();
    setenv("ZEQJTAG_SIM_CONFIG", config.c_str(), 1);

    ZEQ_HANDLE h = 0;
    check(JTAG_Open(&h), "JTAG_Open");
    check(JTAG_InitDevice(h, 0), "JTAG_InitDevice");
    std::remove(config.c_str());

    std::vector<std::uint8_t> out(ZEQ_EXECUTE_BUFFER_SIZE), in(ZEQ_EXECUTE_BUFFER_SIZE);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(i * 37);
    std::uint32_t count = 0;
    const std::uint32_t fullBytes = (FullScanBits + 7) / 8;

    std::printf("libzeqjtag, %d devices, %d repetitions each\n", Devices, repetitions);
    time("WriteRead 524280-bit DR, IDCODE path (512 bits)", repetitions, [&] {
        check(JTAG_WriteRead(h, ZEQ_FALSE, FullScanBits, out.data(), fullBytes, in.data(), &count,
                             ZEQ_TAP_TEST_LOGIC_RESET),
              "JTAG_WriteRead");
    });

    // USER register on every device: the data path becomes 524288 bits.
    std::vector<std::uint8_t> user(Devices, 0x02);
    check(JTAG_Write(h, ZEQ_TRUE, Devices * 8, user.data(), Devices, ZEQ_TAP_RUN_TEST_IDLE), "JTAG_Write");
    time("WriteRead 524280-bit DR, user-register path (524288 bits)", repetitions, [&] {
        check(
            JTAG_WriteRead(h, ZEQ_FALSE, FullScanBits, out.data(), fullBytes, in.data(), &count, ZEQ_TAP_RUN_TEST_IDLE),
            "JTAG_WriteRead");
    });
    time("Read 524280-bit DR, user-register path", repetitions,
         [&] { check(JTAG_Read(h, ZEQ_FALSE, FullScanBits, in.data(), &count, ZEQ_TAP_RUN_TEST_IDLE), "JTAG_Read"); });

    // 65535 + 65535 + 2 bytes: the most one execution returns.
    check(JTAG_ClearDeviceCmdSequence(h), "JTAG_ClearDeviceCmdSequence");
    time("Add the three commands of a 131072-byte sequence", repetitions, [&] {
        check(JTAG_ClearDeviceCmdSequence(h), "JTAG_ClearDeviceCmdSequence");
        check(JTAG_AddDeviceWriteReadCmd(h, ZEQ_FALSE, FullScanBits, out.data(), fullBytes, ZEQ_TAP_PAUSE_DR),
              "JTAG_AddDeviceWriteReadCmd");
        check(JTAG_AddDeviceReadCmd(h, ZEQ_FALSE, FullScanBits, ZEQ_TAP_RUN_TEST_IDLE), "JTAG_AddDeviceReadCmd");
        check(JTAG_AddDeviceReadCmd(h, ZEQ_FALSE, 16, ZEQ_TAP_RUN_TEST_IDLE), "JTAG_AddDeviceReadCmd");
    });
    time("ExecuteCmdSequence, 131072 bytes read", repetitions,
         [&] { check(JTAG_ExecuteCmdSequence(h, in.data(), &count), "JTAG_ExecuteCmdSequence"); });
    if (count != ZEQ_EXECUTE_BUFFER_SIZE)
        std::fprintf(stderr, "execute returned %u bytes\n", count);

    check(JTAG_Read(h, ZEQ_FALSE, 8, in.data(), &count, ZEQ_TAP_SHIFT_DR), "JTAG_Read");
    time("GenerateClockPulses 2000000000 in Shift-DR (524288 bits)", repetitions,
         [&] { check(JTAG_GenerateClockPulses(h, 2000000000), "JTAG_GenerateClockPulses"); });
    check(JTAG_Read(h, ZEQ_FALSE, 8, in.data(), &count, ZEQ_TAP_RUN_TEST_IDLE), "JTAG_Read");
    time("GenerateClockPulses 2000000000 in Run-Test/Idle", repetitions,
         [&] { check(JTAG_GenerateClockPulses(h, 2000000000), "JTAG_GenerateClockPulses"); });

    check(JTAG_Close(h), "JTAG_Close");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("wire time of a 524280-bit scan at 6 MHz: 87.380 ms\n");
    return 0;
}
