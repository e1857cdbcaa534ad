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

inline constexpr std::uint32_t MaxBits = ZEQ_MAX_SCAN_BITS;
inline constexpr std::uint32_t MaxBytes = ZEQ_MAX_SCAN_BYTES;
inline constexpr std::uint32_t MaxDivisor = ZEQ_MAX_CLOCK_DIVISOR;
inline constexpr std::uint32_t MaxPulses = ZEQ_MAX_CLOCK_PULSES;
inline constexpr std::size_t MaxSequenceReadBytes = ZEQ_EXECUTE_BUFFER_SIZE;
inline constexpr std::size_t MaxSequenceWriteBytes = 16u << 20;

constexpr std::uint32_t BytesFor(std::uint32_t bits)
{
    return static_cast<std::uint32_t>((bits + 7ull) / 8);
}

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

// One scan call's arguments, as far as its status depends on them. A queued
// scan has no read buffer or count.
struct ScanCall {
    ScanKind kind = ScanKind::Write;
    std::uint32_t bits = 0;
    bool writeDataNull = false;
    std::uint32_t byteCount = 0;
    std::uint32_t exitState = 0;
    bool readDataNull = false;
    bool bytesReadNull = false;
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

    // What each entry point must return, its checks in the library's order;
    // ZEQ_SUCCESS when they all pass. A handle argument of nullopt stands for
    // the plain call without one (JTAG_GetClock, the plain sequence calls).
    ZEQ_STATUS openStatus(bool handleNull);
    ZEQ_STATUS openExStatus(const std::string &name, std::int32_t location);
    ZEQ_STATUS handleStatus(ZEQ_HANDLE handle); // Close, ClearDeviceCmdSequence
    ZEQ_STATUS initialiseStatus(ZEQ_HANDLE handle, std::uint32_t divisor);
    ZEQ_STATUS clockStatus(std::optional<ZEQ_HANDLE> handle, std::uint32_t divisor);
    ZEQ_STATUS loopbackStatus(ZEQ_HANDLE handle);
    ZEQ_STATUS pinsStatus(ZEQ_HANDLE handle, bool lower, bool lowerNull, bool upper, bool upperNull);
    ZEQ_STATUS scanStatus(ZEQ_HANDLE handle, const ScanCall &scan);
    ZEQ_STATUS pulsesStatus(ZEQ_HANDLE handle, std::uint32_t count);
    ZEQ_STATUS clearStatus(std::optional<ZEQ_HANDLE> handle);
    // Up to the queue's bound, which AdapterModel::queue decides.
    ZEQ_STATUS addStatus(std::optional<ZEQ_HANDLE> handle, const ScanCall &scan);
    ZEQ_STATUS executeStatus(ZEQ_HANDLE handle, bool readDataNull, bool bytesReadNull);
    ZEQ_STATUS nameStatus(std::uint32_t index, std::uint32_t size) const;
};

} // namespace abuse
