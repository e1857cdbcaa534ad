// The library's configuration reader over any text. A text it refuses gives
// an error and no adapters; a text it accepts gives adapters that the entry
// points serve as the console uses them: each is named and located, opens by
// that name and location, initialises, answers the blind interrogation's two
// scans, and closes. Where the chain can be walked, the walk lists it; the
// instruction registers capture as configured, and a lone device gives its
// IDCODE to the console's way of reading it. A chain entry's BSDL file is
// served from memory, and only the one named "part.bsd": the input would
// otherwise read any file it names.
#include "ChainWalk.h"
#include "FuzzCheck.h"
#include "api/AdapterSetup.h"
#include "config/SimConfig.h"
#include "zeqjtag.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A small part with a bidirectional pin, an input, an open-drain output and
// every instruction the boards use.
const char *const PartText = R"BSDL(entity PART is
  generic (PHYSICAL_PIN_MAP : string := "P8");
  port (TCK, TMS, TDI : in bit; TDO : out bit; A : inout bit; B : in bit; D : out bit);
  use STD_1149_1_2001.all;
  attribute PIN_MAP of PART : entity is PHYSICAL_PIN_MAP;
  constant P8 : PIN_MAP_STRING := "TCK:1, TMS:2, TDI:3, TDO:4, A:5, B:6, D:7";
  attribute TAP_SCAN_IN of TDI : signal is true;
  attribute TAP_SCAN_OUT of TDO : signal is true;
  attribute TAP_SCAN_MODE of TMS : signal is true;
  attribute TAP_SCAN_CLOCK of TCK : signal is (1.0e6, BOTH);
  attribute INSTRUCTION_LENGTH of PART : entity is 3;
  attribute INSTRUCTION_OPCODE of PART : entity is
    "BYPASS (111), EXTEST (000), SAMPLE (001), IDCODE (010), HIGHZ (011), CLAMP (100)";
  attribute INSTRUCTION_CAPTURE of PART : entity is "001";
  attribute IDCODE_REGISTER of PART : entity is "XXXX0000000000000001000000000001";
  attribute BOUNDARY_LENGTH of PART : entity is 4;
  attribute BOUNDARY_REGISTER of PART : entity is
    "0 (BC_7, A, bidir, X, 1, 0, KEEPER), 1 (BC_1, *, control, 0), " &
    "2 (BC_1, B, input, X), 3 (BC_1, D, output2, 1, 3, 1, WEAK1)";
end PART;
)BSDL";

std::string ServePart(const std::string &path, std::string &text)
{
    if (path != "part.bsd")
        return "not served to the fuzzer";
    text = PartText;
    return {};
}

// What the walk lists for a chain held in Test-Logic-Reset, last device
// first, or nothing when the walk cannot see the whole chain.
bool ExpectedListing(const zeqsim::AdapterSpec &adapter, std::vector<std::string> &lines)
{
    std::size_t words = 0, bits = 0;
    for (const zeqsim::DeviceSpec &device : adapter.chain) {
        // A device whose IDCODE is the end marker ends the walk early.
        if (device.idcode && *device.idcode == 0x000000FF)
            return false;
        words += device.idcode ? 1 : 0;
        bits += device.idcode ? 32 : 1;
    }
    // TRST is low after initialising, and an empty chain passes nothing on.
    if (adapter.trst || adapter.chain.empty() || words > 16 || bits + 8 > ChainScanBits)
        return false;
    char line[96];
    int number = 0;
    for (auto it = adapter.chain.rbegin(); it != adapter.chain.rend(); ++it) {
        ++number;
        if (it->idcode) {
            std::snprintf(line, sizeof line, "  Device %2.2d:", number);
            lines.emplace_back(line);
            std::snprintf(line, sizeof line, "    IDCODE returned: $%8.8X == %%", static_cast<unsigned>(*it->idcode));
            lines.emplace_back(line);
        } else {
            std::snprintf(line, sizeof line, "  Device %2.2d has no identification (bypass detected)", number);
            lines.emplace_back(line);
        }
    }
    return true;
}

std::vector<std::string> FirstLines(const std::vector<std::string> &lines)
{
    std::vector<std::string> kept;
    for (const std::string &line : lines) {
        if (line.rfind("  Device ", 0) == 0)
            kept.push_back(line);
        else if (line.rfind("    IDCODE returned: $", 0) == 0)
            kept.push_back(line.substr(0, line.find('%') + 1));
    }
    return kept;
}

std::uint64_t Bits(const std::vector<std::uint8_t> &bytes, std::size_t from, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < count; ++k)
        value |= static_cast<std::uint64_t>((bytes[(from + k) / 8] >> ((from + k) % 8)) & 1) << k;
    return value;
}

// An instruction scan brings out every device's capture value, the TDO end
// first. A lone device then reads its IDCODE as the console's Read IDCODE
// does: its opcode into the instruction register, 32 bits out of the data
// register.
void CheckInstructionRegisters(const zeqsim::AdapterSpec &adapter, ZEQ_HANDLE handle)
{
    std::size_t irBits = 0;
    for (const zeqsim::DeviceSpec &device : adapter.chain)
        irBits += device.irLength;
    if (irBits > 524280)
        return;
    std::vector<std::uint8_t> captured((irBits + 7) / 8);
    std::uint32_t received = 0;
    FUZZ_CHECK(JTAG_Read(handle, ZEQ_TRUE, static_cast<std::uint32_t>(irBits), captured.data(), &received,
                         ZEQ_TAP_RUN_TEST_IDLE) == ZEQ_SUCCESS);
    std::size_t at = 0;
    for (auto it = adapter.chain.rbegin(); it != adapter.chain.rend(); ++it) {
        FUZZ_CHECK(Bits(captured, at, it->irLength) == it->irCapture);
        at += it->irLength;
    }

    const zeqsim::DeviceSpec &device = adapter.chain.front();
    if (adapter.chain.size() != 1 || !device.idcode)
        return;
    std::uint8_t opcode[8];
    for (unsigned i = 0; i < 8; ++i)
        opcode[i] = static_cast<std::uint8_t>(device.idcodeOpcode >> (8 * i));
    const auto length = static_cast<std::uint32_t>(device.irLength);
    FUZZ_CHECK(JTAG_Write(handle, ZEQ_TRUE, length, opcode, (length + 7) / 8, ZEQ_TAP_RUN_TEST_IDLE) == ZEQ_SUCCESS);
    std::vector<std::uint8_t> word(4);
    FUZZ_CHECK(JTAG_Read(handle, ZEQ_FALSE, 32, word.data(), &received, ZEQ_TAP_RUN_TEST_IDLE) == ZEQ_SUCCESS);
    FUZZ_CHECK(Bits(word, 0, 32) == *device.idcode);
}

void Serve(const zeqsim::AdapterSpec &adapter, std::uint32_t index)
{
    char name[ZEQ_DEVICE_NAME_BUFFER_SIZE];
    std::memset(name, 0x7F, sizeof name);
    std::int32_t location = 0;
    FUZZ_CHECK(JTAG_GetDeviceNameLocID(index, name, sizeof name, &location) == ZEQ_SUCCESS);
    FUZZ_CHECK(std::memchr(name, 0, sizeof name) != nullptr);
    FUZZ_CHECK(name == adapter.name && !adapter.name.empty());
    FUZZ_CHECK(location == adapter.location && location != 0);
    // A remote_bitbang adapter would connect wherever the input says.
    if (adapter.remote)
        return;

    ZEQ_HANDLE handle = 0;
    FUZZ_CHECK(JTAG_OpenEx(name, location, &handle) == ZEQ_SUCCESS && handle != 0);
    FUZZ_CHECK(JTAG_InitDevice(handle, 0) == ZEQ_SUCCESS);

    std::uint8_t reset[ChainScanBytes];
    std::uint32_t received = 0;
    FUZZ_CHECK(JTAG_Read(handle, ZEQ_FALSE, 2, reset, &received, ZEQ_TAP_TEST_LOGIC_RESET) == ZEQ_SUCCESS);
    FUZZ_CHECK(received == 1);
    const TByteArray pattern = ChainScanPattern();
    TByteArray scan(ChainScanBytes + 1, 0xA5);
    FUZZ_CHECK(JTAG_WriteRead(handle, ZEQ_FALSE, ChainScanBits, pattern.data(), ChainScanBytes, scan.data(), &received,
                              ZEQ_TAP_RUN_TEST_IDLE) == ZEQ_SUCCESS);
    FUZZ_CHECK(received == ChainScanBytes && scan.back() == 0xA5);
    scan.pop_back();

    std::vector<std::string> expected;
    if (ExpectedListing(adapter, expected)) {
        const ChainWalkResult walk = WalkChain(scan, received);
        FUZZ_CHECK(walk.endOfChainFound);
        FUZZ_CHECK(FirstLines(walk.lines) == expected);
    }
    if (!adapter.trst && !adapter.chain.empty())
        CheckInstructionRegisters(adapter, handle);

    FUZZ_CHECK(JTAG_Close(handle) == ZEQ_SUCCESS);
    FUZZ_CHECK(JTAG_Close(handle) == ZEQ_INVALID_HANDLE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zeqsim::SimConfig config =
        zeqsim::ParseSimConfig(std::string_view(reinterpret_cast<const char *>(data), size), {{}, ServePart});
    if (!config.ok()) {
        FUZZ_CHECK(config.adapters.empty());
        return 0;
    }
    FUZZ_CHECK(config.adapters.size() <= zeqsim::MaxAdapters);
    // A recording would write wherever the input says: the chains are served without.
    std::vector<zeqsim::AdapterSpec> adapters = config.adapters;
    for (zeqsim::AdapterSpec &adapter : adapters)
        adapter.record.clear();
    zeqlib::ServeAdapters(adapters);

    std::int32_t count = -1;
    FUZZ_CHECK(JTAG_GetNumDevices(&count) == ZEQ_SUCCESS);
    FUZZ_CHECK(count == static_cast<std::int32_t>(config.adapters.size()));
    for (std::uint32_t i = 0; i < config.adapters.size(); ++i)
        Serve(config.adapters[i], i);
    char name[ZEQ_DEVICE_NAME_BUFFER_SIZE];
    std::int32_t location = 0;
    FUZZ_CHECK(JTAG_GetDeviceNameLocID(static_cast<std::uint32_t>(count), name, sizeof name, &location) ==
               ZEQ_INVALID_DEVICE_NAME_INDEX);
    return 0;
}
