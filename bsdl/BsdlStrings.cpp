#include "BsdlStrings.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace {

// No register or cell number in a real part comes near this; a larger one
// is a fault, not a reason to allocate.
constexpr unsigned MaxNumber = 1u << 24;

std::string Upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsPunct(char c)
{
    return std::string_view("(),:[]*;&").find(c) != std::string_view::npos;
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Words and punctuation of one attribute string.
class Scanner {
public:
    Scanner(const BsdlText &text, std::string what) : text_(text), what_(std::move(what)) { advance(); }

    bool done() const { return kind_ == Kind::End; }
    bool atPunct(char c) const { return kind_ == Kind::Punct && token_[0] == c; }
    unsigned line() const { return text_.lineAt(start_); }

    [[noreturn]] void fail(const std::string &message) const { throw BsdlFailure{line(), what_ + ": " + message}; }

    bool accept(char c)
    {
        if (!atPunct(c))
            return false;
        advance();
        return true;
    }

    bool acceptWord(std::string_view word)
    {
        if (kind_ != Kind::Word || Upper(token_) != word)
            return false;
        advance();
        return true;
    }

    void expect(char c)
    {
        if (!accept(c))
            fail("expected '" + std::string(1, c) + "', found " + shown());
    }

    std::string word(const std::string &expected)
    {
        if (kind_ != Kind::Word)
            fail("expected " + expected + ", found " + shown());
        std::string word = token_;
        advance();
        return word;
    }

    unsigned number(const std::string &expected)
    {
        const std::string text = word(expected);
        unsigned value = 0;
        const char *end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc() || stop != end || value > MaxNumber)
            throw BsdlFailure{text_.lineAt(previous_), what_ + ": " + text + " is not " + expected};
        return value;
    }

    // A list item ends at ',' or at the end of the string.
    bool nextItem()
    {
        if (done())
            return false;
        expect(',');
        if (done())
            fail("a ',' at the end leaves an empty item");
        return true;
    }

private:
    enum class Kind { Word, Punct, End };

    std::string shown() const
    {
        if (kind_ == Kind::End)
            return "the end of the string";
        return "'" + token_ + "'";
    }

    void advance()
    {
        previous_ = start_;
        const std::string &s = text_.text;
        while (at_ < s.size() && IsSpace(s[at_]))
            ++at_;
        start_ = at_;
        if (at_ >= s.size()) {
            kind_ = Kind::End;
            token_.clear();
        } else if (IsPunct(s[at_])) {
            kind_ = Kind::Punct;
            token_ = std::string(1, s[at_++]);
        } else {
            kind_ = Kind::Word;
            while (at_ < s.size() && !IsSpace(s[at_]) && !IsPunct(s[at_]))
                ++at_;
            token_ = s.substr(start_, at_ - start_);
        }
    }

    const BsdlText &text_;
    std::string what_;
    std::size_t at_ = 0;
    std::size_t start_ = 0;
    std::size_t previous_ = 0;
    Kind kind_ = Kind::End;
    std::string token_;
};

CellFunction FunctionOf(Scanner &scanner, const std::string &word)
{
    static const std::pair<const char *, CellFunction> Names[] = {
        {"INPUT", CellFunction::Input},       {"OUTPUT2", CellFunction::Output2},
        {"OUTPUT3", CellFunction::Output3},   {"CONTROL", CellFunction::Control},
        {"CONTROLR", CellFunction::Controlr}, {"BIDIR", CellFunction::Bidir},
        {"CLOCK", CellFunction::Clock},       {"INTERNAL", CellFunction::Internal},
        {"OBSERVE_ONLY", CellFunction::ObserveOnly}};
    const std::string upper = Upper(word);
    for (const auto &[name, function] : Names)
        if (upper == name)
            return function;
    scanner.fail("cell function " + word +
                 ": INPUT, OUTPUT2, OUTPUT3, CONTROL, CONTROLR, BIDIR, CLOCK, INTERNAL or OBSERVE_ONLY");
}

DisableResult ResultOf(Scanner &scanner, const std::string &word)
{
    static const std::pair<const char *, DisableResult> Names[] = {
        {"Z", DisableResult::Z},         {"WEAK0", DisableResult::Weak0}, {"WEAK1", DisableResult::Weak1},
        {"PULL0", DisableResult::Pull0}, {"PULL1", DisableResult::Pull1}, {"KEEPER", DisableResult::Keeper}};
    const std::string upper = Upper(word);
    for (const auto &[name, result] : Names)
        if (upper == name)
            return result;
    scanner.fail("disable result " + word + ": Z, WEAK0, WEAK1, PULL0, PULL1 or KEEPER");
}

// NUM (TYPE, PORT, FUNCTION, SAFE [, CCELL, DISVAL, RSLT])
CellEntry ReadCell(Scanner &scanner)
{
    CellEntry entry;
    BsdlCell &cell = entry.cell;
    cell.line = scanner.line();
    cell.number = scanner.number("a cell number");
    scanner.expect('(');
    cell.type = Upper(scanner.word("a cell type such as BC_1"));
    scanner.expect(',');
    if (!scanner.accept('*')) {
        entry.portKey = Upper(scanner.word("a port name or *"));
        if (scanner.accept('(')) {
            entry.portKey += "(" + std::to_string(scanner.number("a vector index")) + ")";
            scanner.expect(')');
        }
    }
    scanner.expect(',');
    cell.function = FunctionOf(scanner, scanner.word("the cell's function"));
    scanner.expect(',');
    const std::string safe = Upper(scanner.word("a safe value (0, 1 or X)"));
    if (safe != "0" && safe != "1" && safe != "X")
        scanner.fail("cell " + std::to_string(cell.number) + ": safe value " + safe + ": 0, 1 or X");
    cell.safe = safe[0];
    if (scanner.accept(',')) {
        cell.controlCell = scanner.number("a control cell number");
        scanner.expect(',');
        const std::string value = scanner.word("a disable value (0 or 1)");
        if (value != "0" && value != "1")
            scanner.fail("cell " + std::to_string(cell.number) + ": disable value " + value + ": 0 or 1");
        cell.disableValue = value == "1" ? 1u : 0u;
        scanner.expect(',');
        cell.disableResult = ResultOf(scanner, scanner.word("a disable result"));
    }
    scanner.expect(')');
    return entry;
}

} // namespace

std::vector<PinMapEntry> ReadPinMap(const BsdlText &text)
{
    Scanner scanner(text, "PIN_MAP_STRING");
    std::vector<PinMapEntry> entries;
    if (scanner.done())
        return entries;
    do {
        PinMapEntry entry;
        entry.line = scanner.line();
        entry.port = Upper(scanner.word("a port name"));
        scanner.expect(':');
        if (scanner.accept('(')) {
            do
                entry.pins.push_back(scanner.word("a pin"));
            while (scanner.accept(','));
            scanner.expect(')');
        } else {
            entry.pins.push_back(scanner.word("a pin"));
        }
        entries.push_back(std::move(entry));
    } while (scanner.nextItem());
    return entries;
}

std::vector<OpcodeEntry> ReadOpcodes(const BsdlText &text)
{
    Scanner scanner(text, "INSTRUCTION_OPCODE");
    std::vector<OpcodeEntry> entries;
    if (scanner.done())
        scanner.fail("no instruction");
    do {
        OpcodeEntry entry;
        entry.line = scanner.line();
        entry.name = Upper(scanner.word("an instruction name"));
        scanner.expect('(');
        do
            entry.opcodes.push_back(Upper(scanner.word("an opcode")));
        while (scanner.accept(','));
        scanner.expect(')');
        entries.push_back(std::move(entry));
    } while (scanner.nextItem());
    return entries;
}

std::vector<std::string> ReadNames(const BsdlText &text, const std::string &what)
{
    Scanner scanner(text, what);
    std::vector<std::string> names;
    if (scanner.done())
        return names;
    do
        names.push_back(Upper(scanner.word("a name")));
    while (scanner.nextItem());
    return names;
}

std::string ReadBitPattern(const BsdlText &text, const std::string &what, std::size_t length)
{
    std::string bits;
    for (std::size_t i = 0; i < text.text.size(); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text.text[i])));
        if (IsSpace(c))
            continue;
        if (c != '0' && c != '1' && c != 'X')
            throw BsdlFailure{text.lineAt(i), what + ": '" + std::string(1, text.text[i]) + "' is not 0, 1 or X"};
        bits += c;
    }
    if (bits.size() != length)
        throw BsdlFailure{text.lineAt(0), what + ": " + std::to_string(bits.size()) + " bits where " +
                                              std::to_string(length) + " belong"};
    return bits;
}

// REG[LENGTH] (INSTRUCTION [CAPTURES PATTERN], ...), BYPASS (INSTRUCTION, ...)
std::vector<BsdlRegisterAccess> ReadRegisterAccess(const BsdlText &text)
{
    Scanner scanner(text, "REGISTER_ACCESS");
    std::vector<BsdlRegisterAccess> registers;
    if (scanner.done())
        return registers;
    do {
        BsdlRegisterAccess access;
        access.reg = Upper(scanner.word("a register name"));
        if (scanner.accept('[')) {
            access.length = scanner.number("a register length");
            scanner.expect(']');
        }
        scanner.expect('(');
        do {
            access.instructions.push_back(Upper(scanner.word("an instruction name")));
            // INSTRUCTION CAPTURES 0000XXXX: what the register captures under it.
            if (scanner.acceptWord("CAPTURES"))
                scanner.word("a capture pattern");
        } while (scanner.accept(','));
        scanner.expect(')');
        registers.push_back(std::move(access));
    } while (scanner.nextItem());
    return registers;
}

std::vector<CellEntry> ReadCells(const BsdlText &text)
{
    Scanner scanner(text, "BOUNDARY_REGISTER");
    std::vector<CellEntry> cells;
    if (scanner.done())
        return cells;
    do
        cells.push_back(ReadCell(scanner));
    while (scanner.nextItem());
    return cells;
}
