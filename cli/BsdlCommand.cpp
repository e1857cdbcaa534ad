#include "BsdlCommand.h"

#include "BsdlJson.h"
#include "BsdlRead.h"
#include "Files.h"
#include "Session.h"

#include <cstdio>

namespace {

std::string Number(const std::optional<unsigned> &value)
{
    return value ? std::to_string(*value) : "-";
}

// "XXXX 0011011000101101 00001001001 1": version, part number, manufacturer, the 1.
std::string IdcodeGroups(const std::string &pattern)
{
    return pattern.substr(0, 4) + " " + pattern.substr(4, 16) + " " + pattern.substr(20, 11) + " " +
           pattern.substr(31);
}

std::string IdcodeLine(const std::string &pattern)
{
    const BitPatternValue id = PatternValue(pattern);
    std::string line = IdcodeGroups(pattern) + "  " + Hex32(static_cast<std::uint32_t>(id.value));
    if (id.mask != 0xFFFFFFFFu)
        line += " mask " + Hex32(static_cast<std::uint32_t>(id.mask));
    // The manufacturer when its eleven bits are all given.
    if ((id.mask & 0xFFEu) == 0xFFEu)
        line += "  " + ManufacturerText(static_cast<std::uint32_t>(id.value));
    return line;
}

std::string TapLine(const BsdlTap &tap)
{
    const auto pin = [](const char *role, const std::string &port) {
        return std::string(role) + " " + (port.empty() ? "-" : port);
    };
    std::string line = pin("TDI", tap.tdi) + ", " + pin("TDO", tap.tdo) + ", " + pin("TMS", tap.tms) + ", " +
                       pin("TCK", tap.tck) + ", " + pin("TRST", tap.trst);
    if (tap.maxTckHz) {
        char text[48];
        std::snprintf(text, sizeof text, " (TCK up to %g MHz)", *tap.maxTckHz / 1e6);
        line += text;
    }
    return line;
}

void AddInstructions(const BsdlPart &part, std::vector<std::string> &lines)
{
    std::string heading = "instruction register: " + std::to_string(part.instructionLength) + " bits";
    if (part.instructionCapture)
        heading += ", captures " + *part.instructionCapture;
    lines.push_back(heading);
    std::vector<std::vector<std::string>> rows;
    for (const BsdlInstruction &instruction : part.instructions) {
        // Eight opcodes a line; an instruction of many opcodes goes on below.
        for (std::size_t i = 0; i < instruction.opcodes.size(); i += 8) {
            std::string opcodes;
            for (std::size_t k = i; k < instruction.opcodes.size() && k < i + 8; ++k)
                opcodes += (k > i ? " " : "") + instruction.opcodes[k];
            std::string note;
            if (i == 0 && instruction.isPrivate)
                note = "private";
            if (i == 0 && instruction.opcodes.size() > 8)
                note += (note.empty() ? "" : ", ") + std::to_string(instruction.opcodes.size()) + " opcodes";
            rows.push_back({i == 0 ? instruction.name : "", opcodes, note});
        }
    }
    for (std::string line : Columns(rows)) {
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back("  " + line);
    }
}

void AddPorts(const BsdlPart &part, std::vector<std::string> &lines)
{
    std::vector<std::vector<std::string>> rows = {{"port", "dir", "pins", "input", "output", "control"}};
    std::size_t linkage = 0;
    for (const BsdlPort &port : part.ports) {
        if (port.direction == PortDirection::Linkage) {
            ++linkage;
            continue;
        }
        std::string pins;
        for (const std::string &pin : port.pins)
            pins += (pins.empty() ? "" : ",") + pin;
        rows.push_back({port.name, std::string(DirectionName(port.direction)), pins.empty() ? "-" : pins,
                        Number(port.inputCell), Number(port.outputCell), Number(port.controlCell)});
    }
    lines.push_back("ports: " + std::to_string(part.ports.size() - linkage) + " signals and " +
                    std::to_string(linkage) + " linkage (power, analog, unscanned)");
    for (const std::string &line : Columns(rows))
        lines.push_back("  " + line);
}

} // namespace

BsdlPart ReadBsdlFile(const std::string &path, const std::string &package)
{
    std::string why;
    const auto text = path == "-" ? ReadStream(stdin, why) : ReadRegularFile(path, why);
    if (!text)
        throw LateUsageError{path + ": " + why};
    auto read = ReadBsdl(*text, path, package);
    if (const auto *error = std::get_if<BsdlError>(&read))
        throw LateUsageError{error->text()};
    return std::get<BsdlPart>(std::move(read));
}

Json BsdlJson(const BsdlPart &part, const std::string &file)
{
    Json document = JsonDocument("bsdl");
    document["file"] = file;
    document.update(BsdlPartJson(part));
    return document;
}

std::vector<std::string> BsdlText(const BsdlPart &part, const std::string &file)
{
    std::vector<std::string> lines = {part.entity + " (" + file + ")"};
    std::vector<std::vector<std::string>> facts;
    std::string all;
    for (const std::string &name : part.packageMaps)
        all += (all.empty() ? "" : ", ") + name;
    std::string package = part.package ? *part.package : "-";
    if (part.packageMaps.size() > 1)
        package = part.package ? *part.package + " (of " + all + ")"
                               : "none chosen, so no pins (the file maps " + all + "; --package NAME)";
    facts.push_back({"package", package});
    std::string uses;
    for (const std::string &name : part.packagesUsed)
        uses += (uses.empty() ? "" : ", ") + name;
    facts.push_back({"uses", uses.empty() ? "-" : uses});
    facts.push_back({"TAP", TapLine(part.tap)});
    facts.push_back({"IDCODE", part.idcode ? IdcodeLine(*part.idcode) : "none (BYPASS after reset)"});
    if (part.usercode)
        facts.push_back({"USERCODE", IdcodeGroups(*part.usercode)});
    facts.push_back({"boundary", std::to_string(part.boundaryLength) + " cells"});
    for (const std::string &line : Columns(facts))
        lines.push_back("  " + line);
    AddInstructions(part, lines);
    AddPorts(part, lines);
    return lines;
}

void RunBsdl(const GlobalOptions &options, const Command &command)
{
    const BsdlPart part = ReadBsdlFile(command.file, command.package.value_or(""));
    if (options.format == OutputFormat::Json)
        PrintJson(BsdlJson(part, command.file));
    else
        PrintLines(BsdlText(part, command.file));
}
