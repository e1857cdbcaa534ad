/*
 * Turns a chain entry that names a BSDL file into the simulator's device description.
 * ReadBsdlDevice checks the entry, loads and parses the file, then maps the parsed part onto the
 * instruction register, IDCODE, instruction list and boundary register. Names are folded to upper
 * case before they are compared or handed to the board. One port index ties the port names, their
 * package pins and the boundary pins together, so the port list has to be filled before boundaryOf
 * runs. A problem found on the way leaves through fail as a Fault.
 */
#include "config/BsdlDevice.h"

#include "BsdlRead.h"
#include "config/RegularFile.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <variant>

namespace zeqsim {

using namespace configjson;

namespace {

// 8 MiB. The limit is handed only to ReadRegularFile; a reader supplied in ConfigFiles is not told
// of it.
inline constexpr std::size_t MaxBsdlFileBytes = 8u << 20;

// BSDL names are case-insensitive, so both sides of a comparison pass through here. The cast to
// unsigned char matters: std::toupper is undefined for negative char values.
std::string upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A cell that gives no disable result counts as Z. The weak and pull results of one level fall
// together, so Pull1 and Weak1 both give PinRelease::Weak1.
PinRelease releaseOf(std::optional<DisableResult> result)
{
    switch (result.value_or(DisableResult::Z)) {
    case DisableResult::Weak0:
    case DisableResult::Pull0:
        return PinRelease::Weak0;
    case DisableResult::Weak1:
    case DisableResult::Pull1:
        return PinRelease::Weak1;
    case DisableResult::Keeper:
        return PinRelease::Keeper;
    case DisableResult::Z:
        break;
    }
    return PinRelease::Z;
}

// Written as a list of exclusions: a cell function not named here counts as capturing its pin.
bool capturesPin(CellFunction function)
{
    return function != CellFunction::Control && function != CellFunction::Controlr &&
           function != CellFunction::Internal;
}

// Input, clock, observe-only and bidirectional cells capture their pin; so
// do output cells (what the pin reads back, which shows a fight on its net);
// control cells capture their update stage; internal cells their safe value.
std::shared_ptr<BoundarySpec> boundaryOf(const BsdlPart &part, const std::vector<std::string> &ports)
{
    auto setup = std::make_shared<BoundarySpec>();
    // Cells are indexed by the number the file gives them, not by their order in it, and pins by
    // port index.
    setup->cells.resize(part.boundaryLength);
    setup->pins.resize(part.ports.size());
    // Expects ports to be in upper case already and folds only the name it looks for. The index it
    // returns is also the index into setup->pins; an unknown port gives no pin.
    const auto pinOf = [&ports](const std::string &port) -> std::optional<std::size_t> {
        const std::string name = upper(port);
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == name)
                return i;
        return std::nullopt;
    };
    for (const BsdlCell &cell : part.boundary) {
        // A number at or beyond the boundary length would index outside cells, so that entry is
        // skipped.
        if (cell.number >= setup->cells.size())
            continue;
        BoundaryCellSpec &target = setup->cells[cell.number];
        // Only a safe value of '1' starts the cell at 1; '0' and 'X' both start it at 0.
        target.initial = cell.safe == '1';
        const auto pin = cell.port.empty() ? std::nullopt : pinOf(cell.port);
        // Several entries may share a cell number, for example an input that also serves as a
        // control cell. An entry that captures a pin wins in either order: it resets captureLatch
        // if the control entry came first, and the else branch leaves the cell alone if it comes
        // later.
        if (pin && capturesPin(cell.function)) {
            target.capturePin = pin;
            target.captureLatch = false;
        } else if (!target.capturePin) {
            target.captureLatch = cell.function == CellFunction::Control || cell.function == CellFunction::Controlr;
        }
        const bool drives = cell.function == CellFunction::Output2 || cell.function == CellFunction::Output3 ||
                            cell.function == CellFunction::Bidir;
        // This links the pin back to the cell that drives it. A later driving entry for the same
        // port replaces an earlier one, and a missing disable value is taken as 0.
        if (pin && drives) {
            BoundaryPinSpec &out = setup->pins[*pin];
            out.outputCell = cell.number;
            out.controlCell = cell.controlCell;
            out.disableValue = cell.disableValue.value_or(0) == 1;
            out.release = releaseOf(cell.disableResult);
        }
    }
    return setup;
}

// Expects the name in upper case. The zero value and mask are placeholders that ReadBsdlDevice
// overwrites for each opcode. An unlisted name, or USERCODE in a part without that register, keeps
// the default InstructionSpec.
InstructionSpec instructionOf(const std::string &name, std::optional<std::size_t> usercode)
{
    using Target = InstructionSpec::Target;
    InstructionSpec setup;
    if (name == "IDCODE")
        setup.target = Target::Idcode;
    else if (name == "USERCODE" && usercode)
        setup = {0, 0, Target::Register, *usercode, PinMode::System};
    else if (name == "SAMPLE" || name == "PRELOAD")
        setup.target = Target::Boundary;
    else if (name == "EXTEST" || name == "EXTEST_PULSE" || name == "EXTEST_TRAIN" || name == "INTEST")
        setup = {0, 0, Target::Boundary, 0, PinMode::Extest};
    else if (name == "CLAMP")
        setup.pins = PinMode::Clamp;
    else if (name == "HIGHZ")
        setup.pins = PinMode::Highz;
    return setup;
}

// Returns an empty string on success and otherwise the reason. A reader supplied in ConfigFiles
// takes the place of the disk.
std::string readFile(const ConfigFiles &files, const std::string &path, std::string &text)
{
    if (files.read)
        return files.read(path, text);
    return ReadRegularFile(path, text, MaxBsdlFileBytes);
}

} // namespace

BsdlDevice ReadBsdlDevice(const json &entry, const std::string &where, const ConfigFiles &files)
{
    // The hand-written keys such as "ir_length" and "registers" are refused here, because the BSDL
    // file supplies those facts.
    checkKeys(entry, where, {"name", "bsdl", "package", "idcode"});
    const std::string at = member(where, "bsdl");
    const json &file = required(entry, where, "bsdl");
    if (!file.is_string() || file.get_ref<const std::string &>().empty())
        fail(at, "must be a file name");
    std::string path = file.get<std::string>();
    // A relative name is resolved against the given directory; with no directory it stays relative
    // to the working directory.
    if (!files.directory.empty() && std::filesystem::path(path).is_relative())
        path = (std::filesystem::path(files.directory) / path).string();
    std::string package;
    if (const auto it = entry.find("package"); it != entry.end()) {
        if (!it->is_string() || it->get_ref<const std::string &>().empty())
            fail(member(where, "package"), "must be a package name");
        package = it->get<std::string>();
    }

    // Must start empty, because ReadRegularFile appends to it.
    std::string text;
    if (const std::string why = readFile(files, path, text); !why.empty())
        fail(at, path + ": " + why);
    auto read = ReadBsdl(text, path, package);
    if (const auto *error = std::get_if<BsdlError>(&read))
        fail(at, error->text());
    const BsdlPart &part = std::get<BsdlPart>(read);
    // Checked before the shifts by 64 - irLength below: a length of 0 would shift a 64-bit value
    // by 64, which is undefined.
    if (part.instructionLength < 2 || part.instructionLength > MaxIrLength)
        fail(at, path + ": an instruction register of " + std::to_string(part.instructionLength) +
                     " bits; the simulation takes 2 to " + std::to_string(MaxIrLength));
    // Checked before boundaryOf allocates a cell for each bit.
    if (part.boundaryLength > MaxRegisterLength)
        fail(at, path + ": a boundary register longer than " + std::to_string(MaxRegisterLength) + " bits");

    BsdlDevice device;
    DeviceSpec &setup = device.setup;
    setup.irLength = part.instructionLength;
    // The two low bits are forced to 01, the capture value IEEE 1149.1 fixes: 0b110111 becomes
    // 0b110100 and then 0b110101.
    if (part.instructionCapture)
        setup.irCapture = (PatternValue(*part.instructionCapture).value & ~std::uint64_t{3}) | 1;
    const BsdlInstruction *idcode = part.instruction("IDCODE");
    // Both the register and an opcode to select it are needed. With several opcodes the first is
    // used.
    if (part.idcode && idcode && !idcode->opcodes.empty()) {
        setup.idcode = static_cast<std::uint32_t>(PatternValue(*part.idcode).value) | 1u;
        setup.idcodeOpcode = PatternValue(idcode->opcodes.front()).value;
    } else {
        // Without an IDCODE the opcode becomes all ones, the BYPASS code: for 8 bits, a shift by
        // 56 leaves 0xFF.
        setup.idcodeOpcode = ~std::uint64_t{0} >> (64 - setup.irLength);
    }
    if (const auto it = entry.find("idcode"); it != entry.end()) {
        const std::string idWhere = member(where, "idcode");
        // This check also guards the use of *part.idcode below, since setup.idcode is filled only
        // from it.
        if (!setup.idcode)
            fail(idWhere, path + " describes no IDCODE instruction and register");
        const std::uint32_t value =
            static_cast<std::uint32_t>(readRegisterValue(*it, idWhere, 32, "IDCODE register").toUint64());
        const BitPatternValue pattern = PatternValue(*part.idcode);
        // Only the bits the file fixes are compared. With mask 0x0FFFFFFF and pattern value
        // 0x020F30DD, the value 0x120F30DD is accepted, because its top digit is masked off.
        if ((value & pattern.mask) != pattern.value)
            fail(idWhere, "differs from the file's IDCODE pattern " + *part.idcode + " where it is not X");
        setup.idcode = value;
    }
    std::optional<std::size_t> usercode;
    if (part.usercode) {
        // Taken before the push, so it is the index of the new register. The USERCODE instruction
        // refers to the register by this index.
        usercode = setup.registers.size();
        setup.registers.push_back({0, 32, false, BitVector::fromUint(PatternValue(*part.usercode).value, 32)});
    }
    // Each opcode gets its own entry, so an instruction with two opcodes adds two entries that
    // differ only in value and mask.
    for (const BsdlInstruction &instruction : part.instructions) {
        const InstructionSpec base = instructionOf(upper(instruction.name), usercode);
        for (const std::string &opcode : instruction.opcodes) {
            InstructionSpec entry = base;
            const BitPatternValue pattern = PatternValue(opcode);
            entry.value = pattern.value;
            entry.mask = pattern.mask;
            setup.instructions.push_back(entry);
        }
    }
    // An opcode nothing matches selects BYPASS: always at least one entry, so
    // that the decoding is by these.
    if (setup.instructions.empty())
        setup.instructions.push_back(
            {~std::uint64_t{0} >> (64 - setup.irLength), ~std::uint64_t{0} >> (64 - setup.irLength)});

    // An empty pin list is added even for a port without package pins, which keeps packagePins
    // parallel to ports.
    for (const BsdlPort &port : part.ports) {
        device.ports.push_back(upper(port.name));
        device.packagePins.emplace_back();
        for (const std::string &pin : port.pins)
            device.packagePins.back().push_back(upper(pin));
    }
    // Needs device.ports complete, since cells find their pins by searching it. A part without
    // boundary cells leaves the boundary unset.
    if (part.boundaryLength > 0)
        setup.boundary = boundaryOf(part, device.ports);
    return device;
}

} // namespace zeqsim
