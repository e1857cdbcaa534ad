// The blind interrogation's walk over any received bytes and any reported
// count, against a bit-level reading of the same walk: the bytes from the
// offset on are the received bits not yet used (zeros past the end), so each
// word is simply the next 32 of them.
#include "ChainWalk.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Expected {
    bool endFound = false;
    std::vector<std::string> firstLines; // per device: its first line, then its IDCODE line if any
    std::size_t devices = 0;
};

Expected ReferenceWalk(const TByteArray &bytes, std::size_t n)
{
    const auto bit = [&](std::size_t k) { return k < 8 * n && (bytes[k / 8] >> (k % 8)) & 1; };
    Expected expected;
    std::size_t words = 0; // identification words read, each 4 bytes of offset
    std::size_t used = 0;  // bits used
    char line[96];
    while (4 * words + 4 <= n) {
        std::uint32_t word = 0;
        for (unsigned b = 0; b < 32; ++b)
            word |= static_cast<std::uint32_t>(bit(used + b)) << b;
        if (word == 0x000000FF) {
            expected.endFound = true;
            break;
        }
        const int number = static_cast<int>(expected.devices) + 1;
        if (word & 1) {
            std::snprintf(line, sizeof line, "  Device %2.2d:", number);
            expected.firstLines.emplace_back(line);
            std::snprintf(line, sizeof line, "    IDCODE returned: $%8.8X == %%", static_cast<unsigned>(word));
            expected.firstLines.emplace_back(line);
            ++words;
            used += 32;
        } else {
            std::snprintf(line, sizeof line, "  Device %2.2d has no identification (bypass detected)", number);
            expected.firstLines.emplace_back(line);
            used += 1;
        }
        ++expected.devices;
        if (used > 8 * n)
            break;
    }
    return expected;
}

// The walk's lines cut down to what ReferenceWalk predicts: each device's
// first line and the start of its IDCODE line.
std::vector<std::string> FirstLines(const std::vector<std::string> &lines, std::size_t &devices)
{
    std::vector<std::string> kept;
    devices = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.rfind("  Device ", 0) == 0) {
            ++devices;
            kept.push_back(line);
        } else if (line.rfind("    IDCODE returned: $", 0) == 0) {
            kept.push_back(line.substr(0, line.find('%') + 1));
        }
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes are the count the library reported, the rest the bytes it wrote.
    const std::uint32_t count = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    const TByteArray received(data + 4, data + size);
    const std::size_t n = std::min<std::size_t>({count, received.size(), ChainScanBytes});

    const ChainWalkResult walk = WalkChain(received, count);
    std::size_t devices = 0;
    const std::vector<std::string> firstLines = FirstLines(walk.lines, devices);
    // Every register is at least one received bit: a listing that reached
    // the end marker never names more devices than bits came in. Without the
    // marker the device whose bit overran the count was collected too, but
    // nothing collected is shown then.
    FUZZ_CHECK(devices <= 8 * n + (walk.endOfChainFound ? 0 : 1));

    const Expected expected = ReferenceWalk(received, n);
    FUZZ_CHECK(walk.endOfChainFound == expected.endFound);
    FUZZ_CHECK(devices == expected.devices);
    FUZZ_CHECK(firstLines == expected.firstLines);
    // Five lines per identification word, one per bypass.
    const std::size_t words = (firstLines.size() - devices);
    FUZZ_CHECK(walk.lines.size() == 5 * words + (devices - words));

    // Bytes past the ones received are never looked at.
    if (received.size() == n)
        return 0;
    TByteArray changed = received;
    for (std::size_t i = n; i < changed.size(); ++i)
        changed[i] = static_cast<std::uint8_t>(~changed[i]);
    const ChainWalkResult again = WalkChain(changed, count);
    FUZZ_CHECK(again.endOfChainFound == walk.endOfChainFound && again.lines == walk.lines);
    return 0;
}
