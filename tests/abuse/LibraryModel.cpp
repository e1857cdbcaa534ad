#include "LibraryModel.h"

#include <algorithm>
#include <utility>

namespace abuse {

std::vector<std::uint8_t> Masked(std::vector<std::uint8_t> data, std::uint32_t bits)
{
    data.resize(BytesFor(bits));
    if (bits % 8 != 0)
        data.back() &= static_cast<std::uint8_t>((1u << (bits % 8)) - 1);
    return data;
}

std::optional<std::vector<std::uint8_t>> AdapterModel::knownTdo(const std::vector<std::uint8_t> &tdi,
                                                                 std::uint32_t bits) const
{
    if (loopback)
        return Masked(tdi, bits);
    const bool trstHeld = trstOnUpper1 && (upperPins & 1) == 0;
    if (!hasChain || trstHeld)
        return Masked(std::vector<std::uint8_t>(BytesFor(bits), tdoIdle ? 0xFF : 0x00), bits);
    return std::nullopt;
}

void AdapterModel::open(ZEQ_HANDLE h)
{
    handle = h;
    initialised = false;
}

void AdapterModel::close()
{
    handle = 0;
    initialised = false;
    clearSequence();
}

void AdapterModel::initialise()
{
    initialised = true;
    loopback = false;
    lowerPins = 0;
    upperPins = 0;
}

bool AdapterModel::queue(QueuedScan scan)
{
    const std::size_t read = scan.returnsData() ? BytesFor(scan.bits) : 0;
    const std::size_t written = scan.kind != ScanKind::Read ? BytesFor(scan.bits) : 0;
    if (readBytes + read > MaxSequenceReadBytes || writeBytes + written > MaxSequenceWriteBytes)
        return false;
    readBytes += read;
    writeBytes += written;
    sequence.push_back(std::move(scan));
    return true;
}

void AdapterModel::clearSequence()
{
    sequence.clear();
    readBytes = 0;
    writeBytes = 0;
}

AdapterModel *LibraryModel::byHandle(ZEQ_HANDLE handle)
{
    if (handle == 0)
        return nullptr;
    const auto it = std::find_if(adapters.begin(), adapters.end(), [&](const AdapterModel &a) { return a.handle == handle; });
    return it == adapters.end() ? nullptr : &*it;
}

AdapterModel *LibraryModel::firstOpened()
{
    AdapterModel *first = nullptr;
    for (AdapterModel &a : adapters)
        if (a.isOpen() && (!first || a.handle < first->handle))
            first = &a;
    return first;
}

AdapterModel *LibraryModel::firstClosed()
{
    const auto it = std::find_if(adapters.begin(), adapters.end(), [](const AdapterModel &a) { return !a.isOpen(); });
    return it == adapters.end() ? nullptr : &*it;
}

AdapterModel *LibraryModel::byName(const std::string &name)
{
    const auto it = std::find_if(adapters.begin(), adapters.end(), [&](const AdapterModel &a) { return a.name == name; });
    return it == adapters.end() ? nullptr : &*it;
}

ZEQ_STATUS BitsStatus(std::uint32_t bits)
{
    return bits < 2 || bits > MaxBits ? ZEQ_INVALID_NUMBER_BITS : ZEQ_SUCCESS;
}

ZEQ_STATUS WriteDataStatus(std::uint32_t bits, const void *data, std::uint32_t byteCount)
{
    if (!data)
        return ZEQ_NULL_WRITE_DATA_BUFFER_POINTER;
    if (byteCount > MaxBytes)
        return ZEQ_INVALID_NUMBER_BYTES;
    if (byteCount < BytesFor(bits))
        return ZEQ_NUMBER_BYTES_TOO_SMALL;
    return ZEQ_SUCCESS;
}

ZEQ_STATUS ExitStateStatus(std::uint32_t state)
{
    return state < ZEQ_TAP_TEST_LOGIC_RESET || state > ZEQ_TAP_SHIFT_IR ? ZEQ_INVALID_TAP_CONTROLLER_STATE : ZEQ_SUCCESS;
}

} // namespace abuse
