/*
 * Predicts the status that each JTAG call should answer with and keeps the adapter state those
 * answers depend on. The status methods find the adapter by handle, name or open order, check the
 * arguments in a fixed order and return the first failure, without changing anything. State
 * changes go through the AdapterModel methods, which the caller runs itself once a call is known
 * to succeed. Tests of the form "if (s = ...)" rely on ZEQ_SUCCESS being zero.
 */
#include "LibraryModel.h"

#include <algorithm>
#include <utility>

namespace abuse {

// Resizing first cuts surplus bytes or adds zeros, so the input may have any length. For 10 bits
// the result has 2 bytes and the last is ANDed with (1 << 2) - 1 = 3. Zero bits give an empty
// vector, and back() is not reached because 0 % 8 is 0.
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
    // Loop-back is tested before the chain and TRST, so it decides the answer even with no chain
    // or TRST held.
    if (loopback)
        return Masked(tdi, bits);
    // TRST counts as held while upper bit 0 is low. initialise() sets the pins to 0, so an adapter
    // with trstOnUpper1 gives the idle level until that pin is raised.
    const bool trstHeld = trstOnUpper1 && (upperPins & 1) == 0;
    if (!hasChain || trstHeld)
        return Masked(std::vector<std::uint8_t>(BytesFor(bits), tdoIdle ? 0xFF : 0x00), bits);
    return std::nullopt;
}

void AdapterModel::open(ZEQ_HANDLE h)
{
    // Pins and loop-back keep their old values here; initialise() resets them, and the calls that
    // use them are refused until then.
    handle = h;
    initialised = false;
}

void AdapterModel::close()
{
    handle = 0;
    initialised = false;
    clearSequence();
}

// The queue is left alone, since commands may be added before the adapter is initialised.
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
    // Both totals are checked before either changes, so a refused scan leaves the queue and its
    // counts as they were. Reaching a limit exactly is allowed. A Read adds nothing to writeBytes,
    // and a Write adds nothing to readBytes.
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
    // Closed adapters hold handle 0, so without this test a lookup of 0 would find one of them.
    if (handle == 0)
        return nullptr;
    const auto it =
        std::find_if(adapters.begin(), adapters.end(), [&](const AdapterModel &a) { return a.handle == handle; });
    return it == adapters.end() ? nullptr : &*it;
}

// Takes the lowest open handle as the one opened first, which holds only while new handles keep
// rising.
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
    const auto it =
        std::find_if(adapters.begin(), adapters.end(), [&](const AdapterModel &a) { return a.name == name; });
    return it == adapters.end() ? nullptr : &*it;
}

namespace {

// Checks shared by immediate and queued scans; the order decides which error wins when several
// arguments are bad. Only an immediate scan that returns data has its read pointers checked.
ZEQ_STATUS ScanArgumentsStatus(const ScanCall &scan, bool immediate)
{
    if (scan.bits < ZEQ_MIN_SCAN_BITS || scan.bits > MaxBits)
        return ZEQ_INVALID_NUMBER_BITS;
    if (scan.kind != ScanKind::Read) {
        if (scan.writeDataNull)
            return ZEQ_NULL_WRITE_DATA_BUFFER_POINTER;
        if (scan.byteCount > MaxBytes)
            return ZEQ_INVALID_NUMBER_BYTES;
        // A larger count than needed is accepted: 10 bits need 2 bytes, so 1 is refused and 5
        // passes.
        if (scan.byteCount < BytesFor(scan.bits))
            return ZEQ_NUMBER_BYTES_TOO_SMALL;
    }
    if (immediate && scan.kind != ScanKind::Write) {
        if (scan.readDataNull)
            return ZEQ_NULL_READ_DATA_BUFFER_POINTER;
        if (scan.bytesReadNull)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    }
    if (scan.exitState < ZEQ_TAP_TEST_LOGIC_RESET || scan.exitState > ZEQ_TAP_SHIFT_IR)
        return ZEQ_INVALID_TAP_CONTROLLER_STATE;
    return ZEQ_SUCCESS;
}

// The adapter must have been initialised since it was opened.
ZEQ_STATUS Initialised(const AdapterModel &a)
{
    return a.initialised ? ZEQ_SUCCESS : ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG;
}

} // namespace

ZEQ_STATUS LibraryModel::openStatus(bool handleNull)
{
    if (handleNull)
        return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    return firstClosed() ? ZEQ_SUCCESS : ZEQ_DEVICE_IN_USE;
}

ZEQ_STATUS LibraryModel::openExStatus(const std::string &name, std::int32_t location)
{
    const AdapterModel *a = byName(name);
    if (!a)
        return ZEQ_INVALID_DEVICE_NAME;
    if (a->location != location)
        return ZEQ_INVALID_LOCATION_ID;
    return a->isOpen() ? ZEQ_DEVICE_IN_USE : ZEQ_SUCCESS;
}

ZEQ_STATUS LibraryModel::handleStatus(ZEQ_HANDLE handle)
{
    return byHandle(handle) ? ZEQ_SUCCESS : ZEQ_INVALID_HANDLE;
}

ZEQ_STATUS LibraryModel::initialiseStatus(ZEQ_HANDLE handle, std::uint32_t divisor)
{
    if (const ZEQ_STATUS s = handleStatus(handle))
        return s;
    return divisor > MaxDivisor ? ZEQ_INVALID_CLOCK_DIVISOR : ZEQ_SUCCESS;
}

ZEQ_STATUS LibraryModel::clockStatus(std::optional<ZEQ_HANDLE> handle, std::uint32_t divisor)
{
    if (handle)
        if (const ZEQ_STATUS s = handleStatus(*handle))
            return s;
    return divisor > MaxDivisor ? ZEQ_INVALID_CLOCK_DIVISOR : ZEQ_SUCCESS;
}

ZEQ_STATUS LibraryModel::loopbackStatus(ZEQ_HANDLE handle)
{
    const AdapterModel *a = byHandle(handle);
    if (!a)
        return ZEQ_INVALID_HANDLE;
    return Initialised(*a);
}

ZEQ_STATUS LibraryModel::pinsStatus(ZEQ_HANDLE handle, bool lower, bool lowerNull, bool upper, bool upperNull)
{
    const AdapterModel *a = byHandle(handle);
    if (!a)
        return ZEQ_INVALID_HANDLE;
    // A null pointer matters only for a bank that was asked for.
    if ((lower && lowerNull) || (upper && upperNull))
        return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    return Initialised(*a);
}

ZEQ_STATUS LibraryModel::scanStatus(ZEQ_HANDLE handle, const ScanCall &scan)
{
    const AdapterModel *a = byHandle(handle);
    if (!a)
        return ZEQ_INVALID_HANDLE;
    if (const ZEQ_STATUS s = ScanArgumentsStatus(scan, true))
        return s;
    // Set-up is checked last, so a bad argument on an uninitialised adapter gives the argument's
    // error.
    return Initialised(*a);
}

ZEQ_STATUS LibraryModel::pulsesStatus(ZEQ_HANDLE handle, std::uint32_t count)
{
    const AdapterModel *a = byHandle(handle);
    if (!a)
        return ZEQ_INVALID_HANDLE;
    if (count < ZEQ_MIN_CLOCK_PULSES || count > MaxPulses)
        return ZEQ_INVALID_NUMBER_CLOCK_PULSES;
    return Initialised(*a);
}

ZEQ_STATUS LibraryModel::clearStatus(std::optional<ZEQ_HANDLE> handle)
{
    if (!handle)
        return firstOpened() ? ZEQ_SUCCESS : ZEQ_DEVICE_NOT_OPENED;
    return handleStatus(*handle);
}

// Does not ask for an initialised adapter, unlike scanStatus and executeStatus.
ZEQ_STATUS LibraryModel::addStatus(std::optional<ZEQ_HANDLE> handle, const ScanCall &scan)
{
    if (const ZEQ_STATUS s = clearStatus(handle))
        return s;
    return ScanArgumentsStatus(scan, false);
}

ZEQ_STATUS LibraryModel::executeStatus(ZEQ_HANDLE handle, bool readDataNull, bool bytesReadNull)
{
    const AdapterModel *a = byHandle(handle);
    if (!a)
        return ZEQ_INVALID_HANDLE;
    if (readDataNull)
        return ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER;
    if (bytesReadNull)
        return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    if (const ZEQ_STATUS s = Initialised(*a))
        return s;
    return a->sequence.empty() ? ZEQ_NO_COMMAND_SEQUENCE : ZEQ_SUCCESS;
}

ZEQ_STATUS LibraryModel::nameStatus(std::uint32_t index, std::uint32_t size) const
{
    if (index >= adapters.size())
        return ZEQ_INVALID_DEVICE_NAME_INDEX;
    // The size must leave room for the closing zero: a name of 9 characters needs 10.
    return size < adapters[index].name.size() + 1 ? ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL : ZEQ_SUCCESS;
}

} // namespace abuse
