#include "BsdlRead.h"

#include "BsdlBoundary.h"
#include "BsdlLexer.h"
#include "BsdlStrings.h"
#include "BsdlSyntax.h"

#include <charconv>
#include <map>

namespace {

// Longer than any instruction register or boundary register shipped; a
// larger figure is a fault, not a reason to allocate.
constexpr unsigned MaxInstructionLength = 1024;
constexpr unsigned MaxBoundaryLength = 1u << 20;
constexpr std::size_t MaxPorts = 1u << 20;

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string Joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

class Interpreter {
public:
    Interpreter(const BsdlSource &source, std::string_view package) : source_(source), package_(package) {}

    BsdlPart run()
    {
        part_.entity = source_.entity;
        for (const BsdlUse &use : source_.uses)
            part_.packagesUsed.push_back(use.package);
        for (const BsdlAttribute &attribute : source_.attributes)
            attributes_[attribute.name].push_back(&attribute);
        ports();
        if (const BsdlAttribute *conformance = entityAttribute("COMPONENT_CONFORMANCE"))
            part_.conformance = JoinedString(conformance->value, conformance->line, conformance->name).text;
        tap();
        instructions();
        identification();
        if (const BsdlAttribute *access = entityAttribute("REGISTER_ACCESS"))
            part_.registers = ReadRegisterAccess(JoinedString(access->value, access->line, access->name));
        boundary();
        pinMap();
        return std::move(part_);
    }

private:
    // The one attribute of that name, or null; given twice is a fault.
    const BsdlAttribute *single(const std::string &name) const
    {
        const auto found = attributes_.find(name);
        if (found == attributes_.end())
            return nullptr;
        if (found->second.size() > 1)
            throw BsdlFailure{found->second[1]->line, name + " is given again (first at line " +
                                                          std::to_string(found->second[0]->line) + ")"};
        return found->second.front();
    }

    const BsdlAttribute *entityAttribute(const std::string &name) const
    {
        const BsdlAttribute *attribute = single(name);
        if (attribute && (attribute->targets.size() != 1 || attribute->targets[0].text != Upper(part_.entity)))
            throw BsdlFailure{attribute->line, name + " is not of entity " + part_.entity};
        return attribute;
    }

    unsigned integer(const BsdlAttribute &attribute, unsigned min, unsigned max) const
    {
        const std::string range = " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        if (attribute.value.size() != 1 || attribute.value[0].kind != TokenKind::Number)
            throw BsdlFailure{attribute.line, attribute.name + range};
        const std::string &text = attribute.value[0].text;
        unsigned value = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || stop != text.data() + text.size() || value < min || value > max)
            throw BsdlFailure{attribute.line, attribute.name + " " + text + ":" + range};
        return value;
    }

    void ports()
    {
        for (const BsdlPortDeclaration &declaration : source_.ports) {
            const auto add = [&](const std::string &name) {
                if (!index_.emplace(Upper(name), part_.ports.size()).second)
                    throw BsdlFailure{declaration.line, "port " + name + " is declared again"};
                if (part_.ports.size() >= MaxPorts)
                    throw BsdlFailure{declaration.line, "more than " + std::to_string(MaxPorts) + " ports"};
                part_.ports.push_back({name, declaration.direction, {}, {}, {}, {}});
            };
            if (!declaration.vector) {
                add(declaration.name);
                continue;
            }
            const std::size_t first = part_.ports.size();
            const long step = declaration.left <= declaration.right ? 1 : -1;
            for (long i = declaration.left;; i += step) {
                add(declaration.name + "(" + std::to_string(i) + ")");
                if (i == declaration.right)
                    break;
            }
            vectors_[Upper(declaration.name)] = {first, part_.ports.size() - first};
        }
    }

    void tap()
    {
        const std::pair<const char *, std::string BsdlTap::*> Pins[] = {{"TAP_SCAN_IN", &BsdlTap::tdi},
                                                                        {"TAP_SCAN_OUT", &BsdlTap::tdo},
                                                                        {"TAP_SCAN_MODE", &BsdlTap::tms},
                                                                        {"TAP_SCAN_CLOCK", &BsdlTap::tck},
                                                                        {"TAP_SCAN_RESET", &BsdlTap::trst}};
        for (const auto &[name, member] : Pins) {
            const BsdlAttribute *attribute = single(name);
            if (!attribute)
                continue;
            const Token &target = attribute->targets.front();
            const auto port = index_.find(target.text);
            if (attribute->targets.size() != 1 || port == index_.end())
                throw BsdlFailure{attribute->line, std::string(name) + " is of " + target.spelling +
                                                       ", which the port list does not declare"};
            part_.tap.*member = part_.ports[port->second].name;
        }
        // TAP_SCAN_CLOCK of TCK : signal is (25.0e6, BOTH);
        if (const BsdlAttribute *clock = single("TAP_SCAN_CLOCK"))
            for (const Token &token : clock->value)
                if (token.kind == TokenKind::Number) {
                    double hz = 0;
                    const char *end = token.text.data() + token.text.size();
                    const auto [stop, error] = std::from_chars(token.text.data(), end, hz);
                    if (error != std::errc() || stop != end || !(hz > 0))
                        throw BsdlFailure{token.line, "TAP_SCAN_CLOCK: " + token.text + " is not a frequency"};
                    part_.tap.maxTckHz = hz;
                    break;
                }
    }

    void instructions()
    {
        const BsdlAttribute *length = entityAttribute("INSTRUCTION_LENGTH");
        if (!length)
            throw BsdlFailure{source_.entityLine, "no INSTRUCTION_LENGTH"};
        part_.instructionLength = integer(*length, 1, MaxInstructionLength);
        const BsdlAttribute *opcodes = entityAttribute("INSTRUCTION_OPCODE");
        if (!opcodes)
            throw BsdlFailure{source_.entityLine, "no INSTRUCTION_OPCODE"};
        for (OpcodeEntry &entry : ReadOpcodes(JoinedString(opcodes->value, opcodes->line, opcodes->name))) {
            for (const std::string &opcode : entry.opcodes) {
                if (opcode.size() != part_.instructionLength ||
                    opcode.find_first_not_of("01X") != std::string::npos)
                    throw BsdlFailure{entry.line, "INSTRUCTION_OPCODE: " + entry.name + " (" + opcode + ") is not " +
                                                      std::to_string(part_.instructionLength) +
                                                      " bits of 0, 1 and X (INSTRUCTION_LENGTH)"};
            }
            // An instruction listed twice keeps all its opcodes.
            BsdlInstruction *known = nullptr;
            for (BsdlInstruction &instruction : part_.instructions)
                if (instruction.name == entry.name)
                    known = &instruction;
            if (known)
                known->opcodes.insert(known->opcodes.end(), entry.opcodes.begin(), entry.opcodes.end());
            else
                part_.instructions.push_back({entry.name, std::move(entry.opcodes), false});
        }
        if (const BsdlAttribute *capture = entityAttribute("INSTRUCTION_CAPTURE"))
            part_.instructionCapture = ReadBitPattern(JoinedString(capture->value, capture->line, capture->name),
                                                      capture->name, part_.instructionLength);
        if (const BsdlAttribute *hidden = entityAttribute("INSTRUCTION_PRIVATE"))
            for (const std::string &name :
                 ReadNames(JoinedString(hidden->value, hidden->line, hidden->name), hidden->name)) {
                BsdlInstruction *instruction = nullptr;
                for (BsdlInstruction &entry : part_.instructions)
                    if (entry.name == name)
                        instruction = &entry;
                if (!instruction)
                    throw BsdlFailure{hidden->line, "INSTRUCTION_PRIVATE names " + name +
                                                        ", which INSTRUCTION_OPCODE does not list"};
                instruction->isPrivate = true;
            }
    }

    void identification()
    {
        if (const BsdlAttribute *idcode = entityAttribute("IDCODE_REGISTER"))
            part_.idcode = ReadBitPattern(JoinedString(idcode->value, idcode->line, idcode->name), idcode->name, 32);
        if (const BsdlAttribute *usercode = entityAttribute("USERCODE_REGISTER"))
            part_.usercode =
                ReadBitPattern(JoinedString(usercode->value, usercode->line, usercode->name), usercode->name, 32);
    }

    void boundary()
    {
        const BsdlAttribute *length = entityAttribute("BOUNDARY_LENGTH");
        const BsdlAttribute *cells = entityAttribute("BOUNDARY_REGISTER");
        if (!length && !cells)
            return;
        if (!length || !cells)
            throw BsdlFailure{(length ? length : cells)->line,
                              std::string(length ? "BOUNDARY_LENGTH without BOUNDARY_REGISTER"
                                                 : "BOUNDARY_REGISTER without BOUNDARY_LENGTH")};
        part_.boundaryLength = integer(*length, 0, MaxBoundaryLength);
        BuildBoundary(part_, index_, ReadCells(JoinedString(cells->value, cells->line, cells->name)), source_.uses,
                      cells->line);
    }

    // The package map chosen, its pins given to the ports.
    void pinMap()
    {
        std::vector<const BsdlConstant *> maps;
        for (const BsdlConstant &constant : source_.constants)
            if (constant.type == "PIN_MAP_STRING") {
                maps.push_back(&constant);
                part_.packageMaps.push_back(constant.name);
            }
        const BsdlConstant *chosen = nullptr;
        const auto named = [&](std::string_view name) -> const BsdlConstant * {
            for (const BsdlConstant *map : maps)
                if (Upper(map->name) == Upper(name))
                    return map;
            return nullptr;
        };
        const std::string available =
            maps.empty() ? "the file maps no package" : "the file maps " + Joined(part_.packageMaps);
        if (!package_.empty()) {
            chosen = named(package_);
            if (!chosen)
                throw BsdlFailure{0, "no package " + std::string(package_) + ": " + available};
        } else if (source_.defaultPackage) {
            chosen = named(*source_.defaultPackage);
            if (!chosen && !maps.empty())
                throw BsdlFailure{source_.entityLine, "the generic names package " + *source_.defaultPackage +
                                                          ", but " + available};
        } else if (maps.size() == 1) {
            chosen = maps.front();
        }
        // Several maps and none named: the ports carry no pins until one is chosen.
        if (!chosen)
            return;
        part_.package = chosen->name;
        std::map<std::string, unsigned> mapped;
        for (PinMapEntry &entry : ReadPinMap(JoinedString(chosen->value, chosen->line, "PIN_MAP_STRING"))) {
            if (const auto [first, fresh] = mapped.emplace(entry.port, entry.line); !fresh)
                throw BsdlFailure{entry.line, "PIN_MAP_STRING maps port " + entry.port + " again (first at line " +
                                                  std::to_string(first->second) + ")"};
            if (const auto vector = vectors_.find(entry.port); vector != vectors_.end()) {
                const auto [first, size] = vector->second;
                if (entry.pins.size() != size)
                    throw BsdlFailure{entry.line, "PIN_MAP_STRING gives port " + entry.port + ", of " +
                                                      std::to_string(size) + " bits, " +
                                                      std::to_string(entry.pins.size()) +
                                                      (entry.pins.size() == 1 ? " pin" : " pins")};
                for (std::size_t i = 0; i < size; ++i)
                    part_.ports[first + i].pins = {entry.pins[i]};
                continue;
            }
            const auto port = index_.find(entry.port);
            if (port == index_.end())
                throw BsdlFailure{entry.line, "PIN_MAP_STRING maps port " + entry.port +
                                                  ", which the port list does not declare"};
            part_.ports[port->second].pins = std::move(entry.pins);
        }
    }

    const BsdlSource &source_;
    std::string_view package_;
    BsdlPart part_;
    PortIndex index_;
    std::map<std::string, std::pair<std::size_t, std::size_t>> vectors_; // a vector's first element and size
    std::map<std::string, std::vector<const BsdlAttribute *>> attributes_;
};

} // namespace

std::variant<BsdlPart, BsdlError> ReadBsdl(std::string_view text, const std::string &file, std::string_view package)
{
    try {
        const std::vector<Token> tokens = LexBsdl(text);
        const BsdlSource source = ParseBsdlSource(tokens);
        return Interpreter(source, package).run();
    } catch (const BsdlFailure &failure) {
        return BsdlError{file, failure.line, failure.message};
    }
}
