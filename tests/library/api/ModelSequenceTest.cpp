// A few thousand calls of every entry point in a seeded random order, with
// good and bad arguments, against three adapters; a model of the library
// says what each call must return and write. No call may crash, write past
// what it may fill, or let one adapter's state show in another's answers.
#include "Guarded.h"
#include "LibraryModel.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace abuse;

namespace {

// A fixed seed repeats the same calls on each run, so the step number in a failure message can be
// reached again.
constexpr std::uint32_t Seed = 20240611;
constexpr int Steps = 4000;

// As three_adapters.json describes them.
AdapterModel Adapter(std::string name, std::int32_t location, bool hasChain, bool trstOnUpper1, bool tdoIdle)
{
    AdapterModel a;
    a.name = std::move(name);
    a.location = location;
    a.hasChain = hasChain;
    a.trstOnUpper1 = trstOnUpper1;
    a.tdoIdle = tdoIdle;
    return a;
}

// Holds the random source, the model and the first-failure flag that all calls share. Each call
// method draws its arguments, asks the model for the expected status, makes the library call,
// compares the two and then brings the model up to date. The expected status has to be worked out
// before the model changes, because it depends on the state before the call.
class ModelSequence : public ::testing::Test {
protected:
    // The order matters, since JTAG_Open is expected to take the first closed entry and the device
    // index counts through the same list. A has a plain chain, B has TRST on upper pin 1, and C
    // has no chain and idles low, so its reads outside loop-back give zeros.
    ModelSequence()
        : model({Adapter("ZW4402D A", 273, true, false, true), Adapter("ZW4402D B", 274, true, true, true),
                 Adapter("ZW4402D C", 275, false, false, false)})
    {
    }

    std::mt19937 random{Seed};
    LibraryModel model;
    int step = 0;
    std::string call; // the call being checked, for the failure message
    bool failed = false;

    // The remainder is used rather than a standard distribution, because the standard fixes the
    // output of mt19937 but leaves the distributions to each library. n must not be 0.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); }
    bool chance(std::uint32_t percent) { return below(100) < percent; }

    // Reports only the first difference. After one, the model and the library may be out of step,
    // so later differences would say little. Both arguments must have exactly the same type, which
    // is why callers spell out types for constants.
    template <typename T>
    void same(const char *what, const T &got, const T &expected)
    {
        if (failed || got == expected)
            return;
        failed = true;
        std::ostringstream message;
        message << "step " << step << ", " << call << ": " << what << " differs";
        // The unary plus prints a one-byte value as a number and not as a character. Other types,
        // such as byte vectors, are reported without their values.
        if constexpr (std::is_integral_v<T>)
            message << " (got " << +got << ", expected " << +expected << ")";
        ADD_FAILURE() << message.str();
    }
    void status(ZEQ_STATUS got, ZEQ_STATUS expected) { same("status", got, expected); }

    // --- arguments: mostly good, sometimes wrong in one of the ways callers get them wrong
    ZEQ_HANDLE handle()
    {
        // Collected afresh on each draw, so the list follows the model's opens and closes.
        std::vector<ZEQ_HANDLE> open;
        for (const AdapterModel &a : model.adapters)
            if (a.isOpen())
                open.push_back(a.handle);
        // Below 70 picks an open handle. From 70 to 84, or lower when nothing is open, it picks
        // one given out earlier, which may since have been closed. The rest, and all draws before
        // the first open, use odd values.
        const std::uint32_t roll = below(100);
        if (roll < 70 && !open.empty())
            return open[below(static_cast<std::uint32_t>(open.size()))];
        if (roll < 85 && !model.issued.empty())
            return model.issued[below(static_cast<std::uint32_t>(model.issued.size()))];
        const ZEQ_HANDLE odd[] = {0, -1, INT32_MIN, INT32_MAX, static_cast<ZEQ_HANDLE>(random())};
        return odd[below(5)];
    }
    std::uint32_t bits()
    {
        // 80 in 100 draws give 2 to 81 bits, which covers whole and partly filled last bytes. Ten
        // give a wrong count and ten a large one, up to the limit itself.
        const std::uint32_t roll = below(100);
        if (roll < 80)
            return 2 + below(80);
        if (roll < 90) {
            const std::uint32_t wrong[] = {0, 1, MaxBits + 1, 0xFFFFFFFF};
            return wrong[below(4)];
        }
        const std::uint32_t large[] = {544, 4096, 65536, MaxBits};
        return large[below(4)];
    }
    // Sixteen draws in twenty give the exact size and the other four cases one each. For zero
    // bits, exact - 1 wraps round to 0xFFFFFFFF, so a caller must not size a buffer from the
    // result without checking it.
    std::uint32_t byteCount(std::uint32_t bitCount)
    {
        const std::uint32_t exact = BytesFor(bitCount);
        switch (below(20)) {
        case 0:
            return 0;
        case 1:
            return exact - 1;
        case 2:
            return MaxBytes + 1;
        case 3:
            return exact + 3;
        default:
            return exact;
        }
    }
    std::uint32_t exitState()
    {
        // Nine in ten draws lie between 1 and 6; the others sit just outside that range or at the
        // top of the type.
        return chance(90) ? 1 + below(6) : std::vector<std::uint32_t>{0, 7, 0xFFFFFFFF}[below(3)];
    }
    // Whatever is not ZEQ_FALSE counts as true. 0x80000000 has only its top bit set, so it would
    // turn false if it were cut down to a smaller integer.
    ZEQ_BOOL flag() { return std::vector<ZEQ_BOOL>{ZEQ_FALSE, ZEQ_TRUE, 1, 0x80000000u}[below(4)]; }
    std::vector<std::uint8_t> bytes(std::size_t count)
    {
        std::vector<std::uint8_t> data(count);
        for (std::uint8_t &b : data)
            b = static_cast<std::uint8_t>(random());
        return data;
    }

public:
    // --- the calls, public for the table of calls in the test
    void open();
    void close();
    void initialise();
    void clock();
    void loopback();
    void getPins();
    void setPins();
    void scan(ScanKind kind);
    void pulses();
    void clearSequence();
    void add(ScanKind kind);
    void execute();
    void identity();
    void audit();
};

void ModelSequence::open()
{
    // A marker value that shows whether a failed call wrote the handle.
    ZEQ_HANDLE h = 0x5A5A5A5A;
    ZEQ_STATUS expected = ZEQ_SUCCESS;
    AdapterModel *target = nullptr;
    ZEQ_STATUS got;
    if (chance(50)) {
        call = "JTAG_Open";
        const bool nullHandle = chance(5);
        expected = model.openStatus(nullHandle);
        // Looked up before the library call, while the model still shows the adapter as closed.
        target = model.firstClosed();
        got = JTAG_Open(nullHandle ? nullptr : &h);
    } else {
        // Three real names, a prefix of them, an empty name and one that no adapter has. Name and
        // location are drawn apart, so a real name often comes with another adapter's location.
        const std::string names[] = {"ZW4402D A", "ZW4402D B", "ZW4402D C", "ZW4402D", "", "ZW4402D D"};
        const std::string name = names[below(6)];
        const std::int32_t location = chance(80) ? 273 + static_cast<std::int32_t>(below(3)) : 0;
        call = "JTAG_OpenEx(" + name + ", " + std::to_string(location) + ")";
        expected = model.openExStatus(name, location);
        target = model.byName(name);
        got = JTAG_OpenEx(name.c_str(), location, &h);
    }
    status(got, expected);
    // The model opens nothing when it expected a failure, even if the library answered with
    // success.
    if (expected != ZEQ_SUCCESS)
        target = nullptr;
    if (got != ZEQ_SUCCESS) {
        same("handle written on failure", h, ZEQ_HANDLE{0x5A5A5A5A});
        return;
    }
    // Handles are never 0 and never given out twice.
    same("new handle is above all before", h > (model.issued.empty() ? 0 : model.issued.back()), true);
    // The handle comes from the library, so the model can be updated only after the call. Adding
    // it to issued lets handle() offer it again after it is closed.
    if (target) {
        target->open(h);
        model.issued.push_back(h);
    }
}

void ModelSequence::close()
{
    const ZEQ_HANDLE h = handle();
    call = "JTAG_Close(" + std::to_string(h) + ")";
    // Found before the update, because close() sets the handle to 0 and a later lookup would miss
    // it. Null for an unknown handle, and then nothing changes.
    AdapterModel *a = model.byHandle(h);
    status(JTAG_Close(h), model.handleStatus(h));
    if (a)
        a->close();
}

void ModelSequence::initialise()
{
    const ZEQ_HANDLE h = handle();
    // One draw in ten goes past the limit, by 1 to 1000.
    const std::uint32_t divisor = chance(90) ? below(MaxDivisor + 1) : MaxDivisor + 1 + below(1000);
    call = "JTAG_InitDevice";
    AdapterModel *a = model.byHandle(h);
    const ZEQ_STATUS expected = model.initialiseStatus(h, divisor);
    status(JTAG_InitDevice(h, divisor), expected);
    // Success means the model found the handle, so a is not null here. The other methods rely on
    // the same rule.
    if (!expected)
        a->initialise();
}

void ModelSequence::clock()
{
    const std::uint32_t divisor = chance(90) ? below(MaxDivisor + 1) : 0xFFFFFFFF;
    std::int32_t frequency = 0x5A5A5A5A;
    ZEQ_STATUS expected;
    ZEQ_STATUS got;
    // JTAG_GetClock takes no handle, so it is expected to work with no adapter open. JTAG_SetClock
    // needs an open one, but not an initialised one.
    if (chance(50)) {
        call = "JTAG_GetClock";
        expected = model.clockStatus(std::nullopt, divisor);
        got = JTAG_GetClock(divisor, &frequency);
    } else {
        const ZEQ_HANDLE h = handle();
        call = "JTAG_SetClock";
        expected = model.clockStatus(h, divisor);
        got = JTAG_SetClock(h, divisor, &frequency);
    }
    status(got, expected);
    // Divisor 0 gives 6000000, 5 gives 1000000, and 6 gives 857142 because the division drops the
    // remainder. The division runs only on success, which keeps out 0xFFFFFFFF, where divisor + 1
    // would wrap to 0. On failure the marker must still be there.
    same("frequency", frequency, expected ? 0x5A5A5A5A : static_cast<std::int32_t>(6000000 / (divisor + 1)));
}

void ModelSequence::loopback()
{
    const ZEQ_HANDLE h = handle();
    const ZEQ_BOOL on = flag();
    call = "JTAG_SetLoopback";
    AdapterModel *a = model.byHandle(h);
    const ZEQ_STATUS expected = model.loopbackStatus(h);
    status(JTAG_SetLoopback(h, on), expected);
    // Changes the result of later scans, and of commands already queued, since knownTdo() reads
    // this at the time of execution.
    if (!expected)
        a->loopback = on != ZEQ_FALSE;
}

// Packs the four pins into bits 0 to 3, so pins 1 and 3 high give 1 + 4 = 5. Any value but zero
// counts as high, so 0x80000000 and 1 compare equal. Pin 1 must stay in bit 0, where knownTdo()
// looks for TRST.
std::uint8_t Levels(const TGpioPins &p)
{
    return static_cast<std::uint8_t>((p.Pin1 ? 1 : 0) | (p.Pin2 ? 2 : 0) | (p.Pin3 ? 4 : 0) | (p.Pin4 ? 8 : 0));
}

// Compares raw bytes, because Levels would take the marker 0xA5A5A5A5 and a written 1 for the same
// level.
bool SameRecord(const TGpioPins &a, const TGpioPins &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ModelSequence::getPins()
{
    const ZEQ_HANDLE h = handle();
    const ZEQ_BOOL lower = flag(), upper = flag();
    // No field of the marker is zero, so a cleared field shows as clearly as a set one.
    const TGpioPins canary{0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5};
    TGpioPins lowerPins = canary, upperPins = canary;
    // Drawn apart from the flags, so a null record also comes with a bank that is not asked for,
    // which is allowed.
    const bool lowerNull = chance(5), upperNull = chance(5);
    call = "JTAG_GetGPIOs";
    AdapterModel *a = model.byHandle(h);
    const ZEQ_STATUS expected = model.pinsStatus(h, lower, lowerNull, upper, upperNull);
    status(JTAG_GetGPIOs(h, lower, lowerNull ? nullptr : &lowerPins, upper, upperNull ? nullptr : &upperPins),
           expected);
    // A bank not asked for, or any bank after a failure, is not written.
    if (expected || !lower)
        same("lower record untouched", SameRecord(lowerPins, canary), true);
    else
        same("lower pins", Levels(lowerPins), a->lowerPins);
    // The two banks are judged apart, so a call that asks for one must leave the other record
    // alone.
    if (expected || !upper)
        same("upper record untouched", SameRecord(upperPins, canary), true);
    else
        same("upper pins", Levels(upperPins), a->upperPins);
}

void ModelSequence::setPins()
{
    const ZEQ_HANDLE h = handle();
    const ZEQ_BOOL lower = flag(), upper = flag();
    // The braces evaluate their flags from left to right, which keeps the order of random draws
    // fixed.
    const auto record = [&] { return TGpioPins{flag(), flag(), flag(), flag()}; };
    const TGpioPins lowerPins = record(), upperPins = record();
    const bool lowerNull = chance(5), upperNull = chance(5);
    call = "JTAG_SetGPIOs";
    AdapterModel *a = model.byHandle(h);
    const ZEQ_STATUS expected = model.pinsStatus(h, lower, lowerNull, upper, upperNull);
    status(JTAG_SetGPIOs(h, lower, lowerNull ? nullptr : &lowerPins, upper, upperNull ? nullptr : &upperPins),
           expected);
    // A refused call changes neither bank, even when only one of the two pointers was bad.
    if (expected)
        return;
    // A bank that was not asked for keeps its earlier levels.
    if (lower)
        a->lowerPins = Levels(lowerPins);
    // On adapter B this also raises or releases TRST, and so decides whether later reads can be
    // predicted.
    if (upper)
        a->upperPins = Levels(upperPins);
}

// Runs one immediate scan of the given kind and checks the status, the untouched buffers, the byte
// count and, where it is known, the data. The ir flag is passed on but not given to the model, as
// no expected answer depends on it.
void ModelSequence::scan(ScanKind kind)
{
    const ZEQ_HANDLE h = handle();
    const ZEQ_BOOL ir = flag();
    const std::uint32_t bitCount = bits();
    // May be above MaxBytes, or wrapped for zero bits. The data is then sized from the bit count,
    // and the remainder keeps that within MaxBytes even for 0xFFFFFFFF bits.
    const std::uint32_t count = byteCount(bitCount);
    const std::uint32_t state = exitState();
    const bool writes = kind != ScanKind::Read, reads = kind != ScanKind::Write;
    // Exactly the bytes the call is told of, so that a read past them shows.
    const std::vector<std::uint8_t> data = bytes(count <= MaxBytes ? count : BytesFor(bitCount) % (MaxBytes + 1));
    // An array of zero length still has a pointer that is not null, so a count of 0 is not mixed
    // up with the null buffer case.
    const std::unique_ptr<std::uint8_t[]> writeBuffer(new std::uint8_t[data.size()]);
    std::copy(data.begin(), data.end(), writeBuffer.get());
    const std::uint8_t *writeData = chance(5) ? nullptr : writeBuffer.get();
    // A bit count above the limit must be refused, so 16 bytes are enough there to show a stray
    // write.
    Guarded readBuffer(bitCount <= MaxBits ? BytesFor(bitCount) : 16);
    std::uint8_t *readData = chance(5) ? nullptr : readBuffer.data();
    std::uint32_t returned = 0x5A5A5A5A;
    std::uint32_t *returnedPtr = chance(5) ? nullptr : &returned;

    AdapterModel *a = model.byHandle(h);
    // For a Read the model skips the write pointer and count, and for a Write the read pointers,
    // so all kinds can fill in the whole record.
    const ZEQ_STATUS expected =
        model.scanStatus(h, {kind, bitCount, !writeData, count, state, !readData, !returnedPtr});

    ZEQ_STATUS got;
    if (kind == ScanKind::Write) {
        call = "JTAG_Write";
        got = JTAG_Write(h, ir, bitCount, writeData, count, state);
    } else if (kind == ScanKind::Read) {
        call = "JTAG_Read";
        got = JTAG_Read(h, ir, bitCount, readData, returnedPtr, state);
    } else {
        call = "JTAG_WriteRead";
        got = JTAG_WriteRead(h, ir, bitCount, writeData, count, readData, returnedPtr, state);
    }
    call += "(" + std::to_string(bitCount) + " bits, " + std::to_string(count) + " bytes)";
    status(got, expected);
    // Checked on failure as well as on success.
    same("write data left as it was", std::equal(data.begin(), data.end(), writeBuffer.get()), true);
    // A Write ends here even when it succeeds, since it is given no read buffer.
    if (expected || !reads) {
        same("read buffer untouched", readBuffer.untouched(), true);
        same("byte count untouched", returned, std::uint32_t{0x5A5A5A5A});
        return;
    }
    // The count is in whole bytes: 10 bits must report 2.
    same("byte count", returned, BytesFor(bitCount));
    same("nothing past the bytes read", readBuffer.guardIntact(), true);
    const std::vector<std::uint8_t> read = readBuffer.first(BytesFor(bitCount));
    same("unused high bits clear", Masked(read, bitCount), read);
    // A read shifts ones in, so 10 bits in loop-back should come back as FF 03. Write data may be
    // up to 3 bytes longer than needed; knownTdo() cuts it to size.
    const std::vector<std::uint8_t> tdi = writes ? data : std::vector<std::uint8_t>(BytesFor(bitCount), 0xFF);
    // Empty when the answer depends on the chain, and then the data is not compared.
    if (const auto known = a->knownTdo(tdi, bitCount))
        same("bits read", read, *known);
}

void ModelSequence::pulses()
{
    const ZEQ_HANDLE h = handle();
    // MaxPulses is the largest count accepted and the next one must be refused. The call changes
    // nothing in the model.
    const std::uint32_t count = std::vector<std::uint32_t>{0, 1, 1000, MaxPulses, MaxPulses + 1}[below(5)];
    call = "JTAG_GenerateClockPulses";
    status(JTAG_GenerateClockPulses(h, count), model.pulsesStatus(h, count));
}

void ModelSequence::clearSequence()
{
    if (chance(50)) {
        call = "JTAG_ClearCmdSequence";
        // The same lookup decides the status: null here goes with ZEQ_DEVICE_NOT_OPENED.
        AdapterModel *first = model.firstOpened();
        status(JTAG_ClearCmdSequence(), model.clearStatus(std::nullopt));
        if (first)
            first->clearSequence();
        return;
    }
    const ZEQ_HANDLE h = handle();
    call = "JTAG_ClearDeviceCmdSequence";
    // Clearing needs an open adapter but neither set-up nor a filled queue.
    AdapterModel *a = model.byHandle(h);
    status(JTAG_ClearDeviceCmdSequence(h), model.clearStatus(h));
    if (a)
        a->clearSequence();
}

// Adds one command, through the plain call or the one with a handle. The model queues it first,
// because only its queue() can tell whether the bounds are reached.
void ModelSequence::add(ScanKind kind)
{
    const bool plain = chance(40);
    const ZEQ_HANDLE h = plain ? 0 : handle();
    const ZEQ_BOOL ir = flag();
    const std::uint32_t bitCount = bits();
    const std::uint32_t count = byteCount(bitCount);
    const std::uint32_t state = exitState();
    const std::vector<std::uint8_t> data = bytes(count <= MaxBytes ? count : BytesFor(bitCount) % (MaxBytes + 1));
    const std::unique_ptr<std::uint8_t[]> writeBuffer(new std::uint8_t[data.size()]);
    std::copy(data.begin(), data.end(), writeBuffer.get());
    const std::uint8_t *writeData = chance(5) ? nullptr : writeBuffer.get();

    // Has to match the adapter that addStatus() judges: the first opened for the plain calls,
    // otherwise the owner of the handle.
    AdapterModel *a = plain ? model.firstOpened() : model.byHandle(h);
    ZEQ_STATUS expected = model.addStatus(plain ? std::nullopt : std::optional<ZEQ_HANDLE>(h),
                                          {kind, bitCount, !writeData, count, state});
    if (!expected) {
        // A read shifts ones in; a write sends the bytes its bit count needs.
        std::vector<std::uint8_t> tdi(BytesFor(bitCount), 0xFF);
        // A successful status means at least BytesFor(bitCount) bytes are there, so the range is
        // valid. Up to 3 surplus bytes are left out.
        if (kind != ScanKind::Read)
            tdi.assign(data.begin(), data.begin() + BytesFor(bitCount));
        // A refused scan leaves the model's queue unchanged, so only the expected status has to
        // change.
        if (!a->queue({kind, bitCount, std::move(tdi)}))
            expected = ZEQ_COMMAND_SEQUENCE_BUFFER_FULL;
    }

    ZEQ_STATUS got;
    switch (kind) {
    case ScanKind::Write:
        call = plain ? "JTAG_AddWriteCmd" : "JTAG_AddDeviceWriteCmd";
        got = plain ? JTAG_AddWriteCmd(ir, bitCount, writeData, count, state)
                    : JTAG_AddDeviceWriteCmd(h, ir, bitCount, writeData, count, state);
        break;
    case ScanKind::Read:
        call = plain ? "JTAG_AddReadCmd" : "JTAG_AddDeviceReadCmd";
        got = plain ? JTAG_AddReadCmd(ir, bitCount, state) : JTAG_AddDeviceReadCmd(h, ir, bitCount, state);
        break;
    // Stands for WriteRead.
    default:
        call = plain ? "JTAG_AddWriteReadCmd" : "JTAG_AddDeviceWriteReadCmd";
        got = plain ? JTAG_AddWriteReadCmd(ir, bitCount, writeData, count, state)
                    : JTAG_AddDeviceWriteReadCmd(h, ir, bitCount, writeData, count, state);
        break;
    }
    call += "(" + std::to_string(bitCount) + " bits)";
    status(got, expected);
}

void ModelSequence::execute()
{
    const ZEQ_HANDLE h = handle();
    // The call is not told a buffer size, so it gets the full ZEQ_EXECUTE_BUFFER_SIZE. The queue's
    // read bound is the same number, so the largest accepted sequence fits.
    Guarded out(ZEQ_EXECUTE_BUFFER_SIZE);
    std::uint8_t *readData = chance(5) ? nullptr : out.data();
    std::uint32_t returned = 0x5A5A5A5A;
    std::uint32_t *returnedPtr = chance(5) ? nullptr : &returned;
    call = "JTAG_ExecuteCmdSequence";
    AdapterModel *a = model.byHandle(h);
    const ZEQ_STATUS expected = model.executeStatus(h, !readData, !returnedPtr);
    // The model's queue stays as it is after success, so running the same sequence again must give
    // the same byte count.
    status(JTAG_ExecuteCmdSequence(h, readData, returnedPtr), expected);
    if (expected) {
        same("buffer untouched", out.untouched(), true);
        same("byte count untouched", returned, std::uint32_t{0x5A5A5A5A});
        return;
    }
    // A sequence of writes alone succeeds with a count of 0.
    same("byte count", std::size_t{returned}, a->readBytes);
    same("nothing past the bytes read", out.untouchedFrom(a->readBytes), true);
    // Each command's bits from a fresh byte; known when the input comes back
    // or the line idles.
    std::vector<std::uint8_t> expectedData;
    bool known = true;
    for (const QueuedScan &scan : a->sequence) {
        if (!scan.returnsData())
            continue;
        // Uses the pins and loop-back as they are now, not as they were when the command was
        // added. Each result starts on its own byte, so two reads of 10 bits take 4 bytes and not
        // 3.
        const auto tdo = a->knownTdo(scan.tdi, scan.bits);
        // One unknown result is enough to drop the comparison of the whole buffer.
        known = known && tdo;
        if (tdo)
            expectedData.insert(expectedData.end(), tdo->begin(), tdo->end());
    }
    if (known)
        same("bytes read", out.first(a->readBytes), expectedData);
}

void ModelSequence::identity()
{
    std::int32_t count = 0;
    call = "JTAG_GetNumDevices";
    status(JTAG_GetNumDevices(&count), ZEQ_SUCCESS);
    same("device count", count, std::int32_t{3});
    // 0 to 2 name an adapter; 3 and 4 must be refused.
    const std::uint32_t index = below(5);
    // The names have 9 characters, so 9 is one too small for the closing zero and 10 just fits.
    const std::uint32_t size = std::vector<std::uint32_t>{0, 9, 10, 50}[below(4)];
    // Even with size 0 there are guard bytes behind the pointer, so it is not null and a stray
    // write shows.
    Guarded name(size);
    std::int32_t location = 0x5A5A5A5A;
    call = "JTAG_GetDeviceNameLocID(" + std::to_string(index) + ", size " + std::to_string(size) + ")";
    const ZEQ_STATUS expected = model.nameStatus(index, size);
    status(JTAG_GetDeviceNameLocID(index, name.text(), size, &location), expected);
    if (expected) {
        same("name untouched", name.untouched(), true);
        return;
    }
    same("name", std::string(name.text()), model.adapters[index].name);
    same("nothing past the name's zero", name.untouchedFrom(10), true);
    same("location", location, model.adapters[index].location);
}

// Every open, initialised adapter still shows exactly its own pins and queue.
void ModelSequence::audit()
{
    for (AdapterModel &a : model.adapters) {
        // An adapter that is not initialised would refuse both calls below, whatever its state.
        if (!a.isOpen() || !a.initialised)
            continue;
        call = "audit of " + a.name;
        TGpioPins lower{}, upper{};
        status(JTAG_GetGPIOs(a.handle, ZEQ_TRUE, &lower, ZEQ_TRUE, &upper), ZEQ_SUCCESS);
        same("lower pins", Levels(lower), a.lowerPins);
        same("upper pins", Levels(upper), a.upperPins);
        std::vector<std::uint8_t> out(ZEQ_EXECUTE_BUFFER_SIZE);
        std::uint32_t returned = 0;
        // Running the queue does not use it up, so the audit can do this without touching the
        // model.
        status(JTAG_ExecuteCmdSequence(a.handle, out.data(), &returned),
               a.sequence.empty() ? ZEQ_NO_COMMAND_SEQUENCE : ZEQ_SUCCESS);
        // Only the byte count is compared here; execute() checks the data.
        if (!a.sequence.empty())
            same("queued read bytes", std::size_t{returned}, a.readBytes);
    }
}

TEST_F(ModelSequence, SeededRandomCallsAnswerAsTheModelSays)
{
    // The calls and how often each comes, so that adapters stay open most of the time.
    struct Call {
        // Its share of the total, 72: execute, at 6, is picked in about one step in twelve.
        int weight;
        void (*run)(ModelSequence &);
    };
    const Call calls[] = {
        {5, [](ModelSequence &m) { m.open(); }},
        {2, [](ModelSequence &m) { m.close(); }},
        {6, [](ModelSequence &m) { m.initialise(); }},
        {2, [](ModelSequence &m) { m.clock(); }},
        {4, [](ModelSequence &m) { m.loopback(); }},
        {4, [](ModelSequence &m) { m.getPins(); }},
        {4, [](ModelSequence &m) { m.setPins(); }},
        {5, [](ModelSequence &m) { m.scan(ScanKind::Write); }},
        {6, [](ModelSequence &m) { m.scan(ScanKind::Read); }},
        {6, [](ModelSequence &m) { m.scan(ScanKind::WriteRead); }},
        {2, [](ModelSequence &m) { m.pulses(); }},
        {3, [](ModelSequence &m) { m.clearSequence(); }},
        {5, [](ModelSequence &m) { m.add(ScanKind::Write); }},
        {5, [](ModelSequence &m) { m.add(ScanKind::Read); }},
        {5, [](ModelSequence &m) { m.add(ScanKind::WriteRead); }},
        {6, [](ModelSequence &m) { m.execute(); }},
        {2, [](ModelSequence &m) { m.identity(); }},
    };
    int total = 0;
    for (const Call &c : calls)
        total += c.weight;
    // step is a member, so that the failure message can name it. The walk ends at the first
    // difference.
    for (step = 0; step < Steps && !failed; ++step) {
        int roll = static_cast<int>(below(static_cast<std::uint32_t>(total)));
        const Call *pick = calls;
        // Walks the table, taking off each weight passed. A roll of 6 is not below open's 5,
        // leaves 1, and stops at close, whose weight is 2. The roll is below the total, so pick
        // stays inside the table.
        while (roll >= pick->weight)
            roll -= (pick++)->weight;
        pick->run(*this);
        // Runs after steps 99, 199 and so on, 40 times in a full walk.
        if (step % 100 == 99)
            audit();
    }
    // Closes in the library what the walk left open; the model is not updated, as nothing asks it
    // afterwards.
    for (AdapterModel &a : model.adapters) {
        if (a.isOpen()) {
            EXPECT_EQ(JTAG_Close(a.handle), ZEQ_SUCCESS);
        }
    }
    // Seen: the walk reached the parts that matter.
    EXPECT_GE(model.issued.size(), 10u);
}

} // namespace
