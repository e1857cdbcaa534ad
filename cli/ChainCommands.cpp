// chain and idcode: the devices of a chain, named and measured.
#include "Commands.h"

#include "ChainPadding.h"
#include "Files.h"
#include "IdcodeDecoder.h"
#include "IdcodeRead.h"
#include "Output.h"

#include <array>

namespace {

const char *const Heading = "Blind interrogation: First detected device is the device at the end of the chain";
const char *const NoEndLine = "  Error: No end of chain detected (check target/power)";
const char *const NoEnd = "no end of chain detected (check target/power; a TRST held low? --init openocd releases "
                          "the one on upper pin 1)";

std::string SourceName(IrLengthSource source)
{
    switch (source) {
    case IrLengthSource::Database:
        return "database";
    case IrLengthSource::Derived:
        return "derived";
    case IrLengthSource::Undecided:
        break;
    }
    return {};
}

// A length the database gave came from a BSDL file when the part did.
std::string LengthSourceName(IrLengthSource source, const PartEntry *part)
{
    if (source == IrLengthSource::Database && part && !part->source.empty())
        return "bsdl";
    return SourceName(source);
}

std::string CaptureBits(std::uint64_t capture, unsigned length)
{
    std::string bits;
    for (unsigned i = length; i-- > 0;)
        bits += (capture >> i) & 1u ? '1' : '0';
    return bits;
}

// The window's own blind interrogation and its lines.
void PrintConsoleChain(Context &context)
{
    BlindScan scan = BlindInterrogationScan(context.handle(), ZEQ_TAP_RUN_TEST_IDLE);
    context.chain.reset();
    context.loadedDevice.reset();
    PrintLine(Heading);
    const ChainWalkResult walk = WalkChain(std::move(scan.received), scan.receivedCount);
    if (!walk.endOfChainFound) {
        PrintLine(NoEndLine);
        throw ChainFailure{NoEnd};
    }
    PrintLines(walk.lines);
    PrintLine("");
}

// "device 2, device 4": the devices whose captured instruction bits are not
// what the database or the standard's trailing 01 say; empty when none.
std::string FailedCaptureDevices(const ChainIdentity &chain)
{
    std::string list;
    for (std::size_t i = 0; i < chain.deviceCount(); ++i)
        if (chain.ir.devices[i].captureOk == false)
            list += (list.empty() ? "device " : ", device ") + std::to_string(i + 1);
    return list;
}

Json ChainJson(const Context &context, const ChainIdentity &chain)
{
    const AdapterEntry &adapter = context.session->adapter();
    Json document = JsonDocument("chain");
    document["adapter"] = {{"name", adapter.name}, {"location", adapter.location}};
    document["ir_total"] = chain.irTotal ? Json(*chain.irTotal) : Json(nullptr);
    document["irlen_decided"] = chain.ir.decided;
    document["irlen_note"] = chain.ir.decided ? Json(nullptr) : Json(chain.ir.why);
    document["devices"] = Json::array();
    for (std::size_t i = 0; i < chain.deviceCount(); ++i) {
        const std::optional<std::uint32_t> &idcode = chain.walk.registers[i];
        const IrDeviceFinding &ir = chain.ir.devices[i];
        Json device;
        device["position"] = i + 1;
        device["idcode"] = idcode ? Json(Hex32(*idcode)) : Json(nullptr);
        device["manufacturer"] = idcode ? ManufacturerJson(*idcode) : Json(nullptr);
        device["part"] = chain.parts[i] ? Json(chain.parts[i]->part) : Json(nullptr);
        device["irlen"] = ir.irlen ? Json(*ir.irlen) : Json(nullptr);
        device["irlen_source"] = ir.source == IrLengthSource::Undecided
                                     ? Json(nullptr)
                                     : Json(LengthSourceName(ir.source, chain.parts[i]));
        device["bsdl_file"] = chain.parts[i] && !chain.parts[i]->source.empty() ? Json(chain.parts[i]->source)
                                                                                 : Json(nullptr);
        device["ir_capture_ok"] = ir.captureOk ? Json(*ir.captureOk) : Json(nullptr);
        document["devices"].push_back(device);
    }
    return document;
}

std::vector<std::string> ChainText(const Context &context, const ChainIdentity &chain)
{
    const AdapterEntry &adapter = context.session->adapter();
    const std::size_t count = chain.deviceCount();
    std::vector<std::string> lines = {adapter.name + " (location " + std::to_string(adapter.location) +
                                      "): " + std::to_string(count) + (count == 1 ? " device" : " devices") +
                                      ", numbered from the TDO end"};
    std::vector<std::vector<std::string>> rows = {{"#", "IDCODE", "manufacturer", "part", "IR", "IR capture"}};
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::uint32_t> &idcode = chain.walk.registers[i];
        const IrDeviceFinding &ir = chain.ir.devices[i];
        std::string irText =
            ir.irlen ? std::to_string(*ir.irlen) + " (" + LengthSourceName(ir.source, chain.parts[i]) + ")" : "?";
        std::string capture = "-";
        if (ir.capture && ir.irlen)
            capture = CaptureBits(*ir.capture, *ir.irlen) + (*ir.captureOk ? " ok" : " UNEXPECTED");
        rows.push_back({std::to_string(i + 1), idcode ? Hex32(*idcode) : "BYPASS",
                        idcode ? ManufacturerText(*idcode) : "-", PartText(chain.parts[i]), irText,
                        capture});
    }
    for (const std::string &line : Columns(rows))
        lines.push_back("  " + line);
    const std::string failed = FailedCaptureDevices(chain);
    if (chain.ir.decided)
        lines.push_back("instruction registers: " + std::to_string(*chain.irTotal) +
                        " bits in all, every length known" +
                        (failed.empty() ? "" : "; the capture check failed on " + failed));
    else
        lines.push_back("instruction-register lengths not decided: " + chain.ir.why);
    return lines;
}

// The jtag newtap lines that declare the chain to OpenOCD, TDO end first.
std::vector<std::string> OpenOcdLines(const Context &context, const ChainIdentity &chain)
{
    const std::vector<unsigned> lengths = DecidedIrLengths(chain);
    const AdapterEntry &adapter = context.session->adapter();
    std::vector<std::string> lines = {"# " + adapter.name + " (location " + std::to_string(adapter.location) +
                                      "), TDO end first"};
    for (std::size_t i = 0; i < chain.deviceCount(); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "jtag newtap chip%zu tap -irlen %u", i + 1, lengths[i]);
        std::string text = line;
        if (const auto &idcode = chain.walk.registers[i]) {
            std::snprintf(line, sizeof line, " -expected-id 0x%08x", static_cast<unsigned>(*idcode));
            text += line;
        }
        const PartEntry *part = chain.parts[i];
        if (part && part->irCapture && lengths[i] <= 32) {
            // A BSDL capture with X bits masks them out.
            const std::uint64_t mask = ((std::uint64_t{1} << lengths[i]) - 1) & part->irCaptureMask;
            std::snprintf(line, sizeof line, " -ircapture 0x%llx -irmask 0x%llx",
                          static_cast<unsigned long long>(*part->irCapture & mask),
                          static_cast<unsigned long long>(mask));
            text += line;
        }
        lines.push_back(text);
    }
    return lines;
}

} // namespace

void RunChain(Context &context, const Command &command)
{
    if (context.options.format == OutputFormat::Console)
        return PrintConsoleChain(context);
    context.chain.reset();
    const ChainIdentity &chain = context.identifiedChain();
    if (!chain.walk.endOfChainFound)
        throw ChainFailure{NoEnd};
    if (command.emitOpenOcd)
        PrintLines(OpenOcdLines(context, chain));
    else if (context.options.format == OutputFormat::Json)
        PrintJson(ChainJson(context, chain));
    else
        PrintLines(ChainText(context, chain));
    // A failed check is not a success, whatever was printed.
    if (const std::string failed = FailedCaptureDevices(chain); !failed.empty())
        throw ChainFailure{"the instruction-register capture check failed on " + failed};
}

namespace {

std::string PartNumberHex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

struct IdcodeRead {
    std::uint32_t device = 1; // 1-based
    std::uint32_t word = 0;
};

// The console's Read IDCODE: the instruction into a chain of one device,
// then 32 data bits.
std::uint32_t ReadSingleIdcode(ZEQ_HANDLE handle, const ScanBits &opcode)
{
    Check("JTAG_Write", JTAG_Write(handle, ZEQ_TRUE, opcode.bitCount, opcode.bytes.data(),
                                   static_cast<std::uint32_t>(opcode.bytes.size()), ZEQ_TAP_RUN_TEST_IDLE));
    std::array<std::uint8_t, 4> word{};
    std::uint32_t bytesRead = 0;
    Check("JTAG_Read", JTAG_Read(handle, ZEQ_FALSE, 32, word.data(), &bytesRead, ZEQ_TAP_RUN_TEST_IDLE));
    return LittleEndianWord(word.data());
}

// One device of a longer chain, the others in BYPASS.
IdcodeRead ReadIdcodeOf(Context &context, const Command &command)
{
    const ChainIdentity &chain = context.identifiedChain();
    if (!chain.walk.endOfChainFound)
        throw ChainFailure{NoEnd};
    const std::size_t count = chain.deviceCount();
    if (count == 0)
        throw ChainFailure{"the chain has no device"};
    if (!command.device && count > 1)
        throw LateUsageError{"idcode: the chain has " + std::to_string(count) + " devices; say which with --device N"};
    const std::uint32_t device = command.device.value_or(1);
    if (device > count)
        throw LateUsageError{"idcode: --device " + std::to_string(device) + ": the chain has " + std::to_string(count) +
                             (count == 1 ? " device" : " devices")};
    const std::vector<unsigned> lengths = DecidedIrLengths(chain);
    const unsigned irlen = lengths[device - 1];

    ScanBits opcode;
    if (command.irlen) {
        if (*command.irlen != irlen)
            throw LateUsageError{"idcode: device " + std::to_string(device) + " has a " + std::to_string(irlen) +
                                 "-bit instruction register, not " + std::to_string(*command.irlen)};
        opcode = *ParseOpcode(*command.opcode, irlen);
    } else {
        const PartEntry *part = chain.parts[device - 1];
        if (!chain.walk.registers[device - 1])
            throw ChainFailure{"device " + std::to_string(device) + " has no IDCODE (BYPASS only)"};
        if (!part)
            throw ChainFailure{"device " + std::to_string(device) + ": " + Hex32(*chain.walk.registers[device - 1]) +
                               " is not in the parts database; give --irlen and --opcode"};
        opcode.bitCount = irlen;
        opcode.bytes.assign(ZEQ_BytesForBits(irlen), 0);
        for (unsigned k = 0; k < irlen; ++k)
            if ((part->idcodeOpcode >> k) & 1u)
                opcode.bytes[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    }

    const ZEQ_HANDLE handle = context.handle();
    const PaddedScan instruction = PadInstructionScan(lengths, device - 1, opcode.bitCount, opcode.bytes);
    Check("JTAG_Write", JTAG_Write(handle, ZEQ_TRUE, instruction.bitCount, instruction.bytes.data(),
                                   static_cast<std::uint32_t>(instruction.bytes.size()), ZEQ_TAP_RUN_TEST_IDLE));
    context.loadedDevice = device;
    const std::uint32_t dataBits = static_cast<std::uint32_t>(count - 1) + 32;
    TByteArray readBack(ZEQ_BytesForBits(dataBits), 0);
    std::uint32_t bytesRead = 0;
    Check("JTAG_Read", JTAG_Read(handle, ZEQ_FALSE, dataBits, readBack.data(), &bytesRead, ZEQ_TAP_RUN_TEST_IDLE));
    const TByteArray word = ScanWindow(readBack, device - 1, 32);
    return {device, LittleEndianWord(word.data())};
}

} // namespace

void RunIdcode(Context &context, const Command &command)
{
    IdcodeRead read;
    if (command.irlen && !command.device) {
        read.word = ReadSingleIdcode(context.handle(), *ParseOpcode(*command.opcode, *command.irlen));
        context.chain.reset();
        context.loadedDevice.reset();
    } else {
        read = ReadIdcodeOf(context, command);
    }
    const Idcode id = DecodeIdcode(read.word);
    if (context.options.format == OutputFormat::Console) {
        PrintLines(IdcodeReportLines(read.word));
    } else if (context.options.format == OutputFormat::Json) {
        Json document = JsonDocument("idcode");
        document["device"] = read.device;
        document["idcode"] = Hex32(read.word);
        document["valid"] = id.valid;
        document["manufacturer"] = id.valid ? ManufacturerJson(read.word) : Json(nullptr);
        const PartEntry *part = id.valid ? FindPart(context.parts, read.word) : nullptr;
        document["part"] = part ? Json(part->part) : Json(nullptr);
        document["part_number"] = id.partNumber.value;
        document["version"] = id.version.value;
        PrintJson(document);
    } else if (id.valid) {
        const PartEntry *part = FindPart(context.parts, read.word);
        PrintLine("device " + std::to_string(read.device) + ": IDCODE " + Hex32(read.word) + "  " +
                  ManufacturerText(read.word) + "  part number 0x" + PartNumberHex(id.partNumber.value) + ", version " +
                  std::to_string(id.version.value) + (part ? "  " + part->part : ""));
    }
    if (!id.valid)
        throw ChainFailure{"no valid IDCODE was returned: " + Hex32(read.word)};
}
