// What libzeqjtag should answer, kept beside it while a random sequence of
// calls runs: each adapter's handle, set-up, pins, loop-back and queued
// commands, and the order in which the library checks its arguments.
#pragma once

#include "zeqjtag.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace abuse {

inline constexpr std::uint32_t MaxBits = 524280;
inline constexpr std::uint32_t MaxBytes = 65535;
inline constexpr std::uint32_t MaxDivisor = 65535;
inline constexpr std::uint32_t MaxPulses = 2000000000;
inline constexpr std::size_t MaxSequenceReadBytes = ZEQ_EXECUTE_BUFFER_SIZE;
inline constexpr std::size_t MaxSequenceWriteBytes = 16u << 20;

constexpr std::uint32_t BytesFor(std::uint32_t bits) { return static_cast<std::uint32_t>((bits + 7ull) / 8); }

// bits bits of data, the unused high bits of the last byte cleared.
std::vector<std::uint8_t> Masked(std::vector<std::uint8_t> data, std::uint32_t bits);

enum class ScanKind { Write, Read, WriteRead };

struct QueuedScan {
    ScanKind kind = ScanKind::Write;
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> tdi; // what goes in: the write data, or ones for a read

    bool returnsData() const { return kind != ScanKind::Write; }
};

struct AdapterModel {
    std::string name;
    std::int32_t location = 0;
    bool hasChain = true;
    bool trstOnUpper1 = false;
    bool tdoIdle = true;

    ZEQ_HANDLE handle = 0; // 0: closed
    bool initialised = false;
    bool loopback = false;
    std::uint8_t lowerPins = 0;
    std::uint8_t upperPins = 0;
    std::vector<QueuedScan> sequence;
    std::size_t readBytes = 0;
    std::size_t writeBytes = 0;

    bool isOpen() const { return handle != 0; }
    // TDO for this input, when it does not depend on the chain's state: the
    // input itself in loop-back, the idle level with no chain or TRST held.
    std::optional<std::vector<std::uint8_t>> knownTdo(const std::vector<std::uint8_t> &tdi, std::uint32_t bits) const;

    void open(ZEQ_HANDLE h);
    void close();
    void initialise();
    // False when the queue would pass its bounds; nothing is queued then.
    bool queue(QueuedScan scan);
    void clearSequence();
};

class LibraryModel {
public:
    explicit LibraryModel(std::vector<AdapterModel> adapters) : adapters(std::move(adapters)) {}

    std::vector<AdapterModel> adapters;
    // Every handle the library has given out, newest last.
    std::vector<ZEQ_HANDLE> issued;

    AdapterModel *byHandle(ZEQ_HANDLE handle);
    // Where the plain sequence calls go: the adapter opened first among those open.
    AdapterModel *firstOpened();
    AdapterModel *firstClosed();
    AdapterModel *byName(const std::string &name);
};

// The library's argument checks, in its order; 0 when they all pass.
ZEQ_STATUS BitsStatus(std::uint32_t bits);
ZEQ_STATUS WriteDataStatus(std::uint32_t bits, const void *data, std::uint32_t byteCount);
ZEQ_STATUS ExitStateStatus(std::uint32_t state);

} // namespace abuse
