// ir, dr and pins: the registers of the chain, whole or one device of it,
// and the general-purpose pins.
#include "Commands.h"

#include "ChainPadding.h"
#include "Output.h"

namespace {

// The scan as the library takes it, and where the user's bits sit in it.
PaddedScan ScanFor(Context &context, const Command &command)
{
    const bool instruction = command.kind == CommandKind::Ir;
    if (!command.device) {
        if (instruction) {
            context.loadedDevice.reset();
            context.chain.reset(); // what is known of the chain's instructions no longer holds
        }
        return {command.bits.bitCount, command.bits.bytes, 0};
    }
    const std::uint32_t device = *command.device;
    if (!instruction && context.loadedDevice != device) {
        const std::string n = std::to_string(device);
        const std::string loaded = context.loadedDevice
                                       ? "the instruction registers hold device " +
                                             std::to_string(*context.loadedDevice) + "'s instruction"
                                       : "the other devices are not in BYPASS";
        throw LateUsageError{"dr --device " + n + ": " + loaded + "; load device " + n +
                             "'s instruction with ir --device " + n + " first (in the same run script)"};
    }
    const ChainIdentity &chain = context.identifiedChain();
    if (!chain.walk.endOfChainFound)
        throw ChainFailure{"no end of chain detected (check target/power)"};
    const std::size_t count = chain.deviceCount();
    if (device > count)
        throw LateUsageError{command.name + ": --device " + std::to_string(device) + ": the chain has " +
                             std::to_string(count) + (count == 1 ? " device" : " devices")};
    if (!instruction)
        return PadDataScan(count, device - 1, command.bits.bitCount, command.bits.bytes);
    const std::vector<unsigned> lengths = DecidedIrLengths(chain);
    if (command.bits.bitCount != lengths[device - 1])
        throw LateUsageError{"ir: device " + std::to_string(device) + " has a " + std::to_string(lengths[device - 1]) +
                             "-bit instruction register; " + std::to_string(command.bits.bitCount) + " bits given"};
    return PadInstructionScan(lengths, device - 1, command.bits.bitCount, command.bits.bytes);
}

} // namespace

void RunScan(Context &context, const Command &command)
{
    const bool instruction = command.kind == CommandKind::Ir;
    const PaddedScan scan = ScanFor(context, command);
    if (scan.bitCount < ZEQ_MIN_SCAN_BITS || scan.bitCount > ZEQ_MAX_SCAN_BITS)
        throw LateUsageError{command.name + ": a scan of " + std::to_string(scan.bitCount) +
                             " bits; the library takes 2 to 524280"};
    const ZEQ_HANDLE handle = context.handle();
    const ZEQ_BOOL reg = instruction ? ZEQ_TRUE : ZEQ_FALSE;
    const auto byteCount = static_cast<std::uint32_t>(scan.bytes.size());
    TByteArray readBack;
    if (command.read) {
        readBack.assign(scan.bytes.size(), 0);
        std::uint32_t bytesRead = 0;
        Check("JTAG_WriteRead", JTAG_WriteRead(handle, reg, scan.bitCount, scan.bytes.data(), byteCount,
                                               readBack.data(), &bytesRead, command.endState));
    } else {
        Check("JTAG_Write", JTAG_Write(handle, reg, scan.bitCount, scan.bytes.data(), byteCount, command.endState));
    }
    if (instruction && command.device)
        context.loadedDevice = *command.device;
    if (command.endState == ZEQ_TAP_TEST_LOGIC_RESET)
        context.loadedDevice.reset();

    const std::uint32_t bits = command.bits.bitCount;
    Json document = JsonDocument(command.name);
    document["device"] = command.device ? Json(*command.device) : Json(nullptr);
    document["bits"] = bits;
    if (!command.read) {
        if (context.options.format == OutputFormat::Json)
            PrintJson(document);
        else
            PrintLine(command.name + ": " + std::to_string(bits) + " bits written");
        return;
    }
    const TByteArray read = ScanWindow(readBack, scan.offset, bits);
    if (context.options.format == OutputFormat::Json) {
        document["read"] = ScanText(read, bits);
        document["read_hex"] = ScanHex(read, bits);
        PrintJson(document);
    } else {
        PrintLine(ScanText(read, bits) + " (" + ScanHex(read, bits) + ")");
    }
}

void RunPins(Context &context, const Command &command)
{
    const ZEQ_HANDLE handle = context.handle();
    TGpioPins banks[2] = {};
    Check("JTAG_GetGPIOs", JTAG_GetGPIOs(handle, ZEQ_TRUE, &banks[0], ZEQ_TRUE, &banks[1]));
    if (!command.pins.empty()) {
        bool touched[2] = {false, false};
        for (const PinSetting &setting : command.pins) {
            ZEQ_BOOL *pins[4] = {&banks[setting.upper].Pin1, &banks[setting.upper].Pin2, &banks[setting.upper].Pin3,
                                 &banks[setting.upper].Pin4};
            *pins[setting.pin] = setting.high ? ZEQ_TRUE : ZEQ_FALSE;
            touched[setting.upper] = true;
        }
        Check("JTAG_SetGPIOs", JTAG_SetGPIOs(handle, touched[0] ? ZEQ_TRUE : ZEQ_FALSE, &banks[0],
                                             touched[1] ? ZEQ_TRUE : ZEQ_FALSE, &banks[1]));
    }
    Json document = JsonDocument("pins");
    std::string text;
    const char *const bankNames[2] = {"lower", "upper"};
    for (int bank = 0; bank < 2; ++bank) {
        const ZEQ_BOOL values[4] = {banks[bank].Pin1, banks[bank].Pin2, banks[bank].Pin3, banks[bank].Pin4};
        Json list = Json::array();
        for (int pin = 0; pin < 4; ++pin) {
            const int high = values[pin] != 0;
            list.push_back(high);
            text += (text.empty() ? "" : " ") + std::string(bankNames[bank]) + std::to_string(pin + 1) + "=" +
                    std::to_string(high);
        }
        document[bankNames[bank]] = list;
    }
    if (context.options.format == OutputFormat::Json)
        PrintJson(document);
    else
        PrintLine(text);
}
