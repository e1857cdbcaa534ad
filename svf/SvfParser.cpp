#include "SvfParser.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zeqsvf {

namespace {

struct Name {
    std::string_view word;
    Command command;
};

constexpr std::array<Name, 12> Commands = {{{"SIR", Command::Sir},
                                            {"SDR", Command::Sdr},
                                            {"HIR", Command::Hir},
                                            {"HDR", Command::Hdr},
                                            {"TIR", Command::Tir},
                                            {"TDR", Command::Tdr},
                                            {"ENDIR", Command::EndIr},
                                            {"ENDDR", Command::EndDr},
                                            {"RUNTEST", Command::RunTest},
                                            {"STATE", Command::State},
                                            {"TRST", Command::Trst},
                                            {"FREQUENCY", Command::Frequency}}};

std::string Quoted(const Token &token)
{
    switch (token.kind) {
    case Token::Word:
        return token.text;
    case Token::Open:
        return "'('";
    case Token::Close:
        return "')'";
    case Token::Semicolon:
        return "';'";
    case Token::End:
        break;
    }
    return "the end of the file";
}

[[noreturn]] void Fail(const Token &token, const std::string &what)
{
    throw SvfError{token.at, what};
}

std::optional<double> Real(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// A count or length: decimal digits, or a real that is a whole number.
std::optional<std::uint64_t> Whole(std::string_view text, std::uint64_t max)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size())
        return value <= max ? std::optional(value) : std::nullopt;
    const auto real = Real(text);
    if (!real || *real != std::floor(*real) || *real > static_cast<double>(max))
        return std::nullopt;
    return static_cast<std::uint64_t>(*real);
}

class Parser {
public:
    Parser(SvfLexer &lexer, Statement &statement, const ParserLimits &limits)
        : lexer_(lexer), s_(statement), limits_(limits)
    {
    }

    bool read()
    {
        const Token first = lexer_.next();
        if (first.kind == Token::End)
            return false;
        if (first.kind != Token::Word)
            Fail(first, "a statement cannot start with " + Quoted(first));
        s_.at = first.at;
        if (first.text == "PIOMAP" || first.text == "PIO")
            Fail(first, first.text + " (parallel vectors) cannot be played through a JTAG adapter");
        const Name *name = nullptr;
        for (const Name &entry : Commands)
            if (entry.word == first.text)
                name = &entry;
        if (!name)
            Fail(first, "unknown statement " + first.text);
        s_.command = name->command;
        switch (s_.command) {
        case Command::Sir:
        case Command::Sdr:
        case Command::Hir:
        case Command::Hdr:
        case Command::Tir:
        case Command::Tdr:
            scan();
            break;
        case Command::EndIr:
        case Command::EndDr:
            s_.state = stableState(word("a stable state"));
            semicolon(lexer_.next());
            break;
        case Command::RunTest:
            runTest();
            break;
        case Command::State:
            state();
            break;
        case Command::Trst:
            trst();
            break;
        case Command::Frequency:
            frequency();
            break;
        }
        return true;
    }

private:
    Token word(const std::string &what)
    {
        Token token = lexer_.next();
        if (token.kind != Token::Word)
            Fail(token, "expected " + what + ", not " + Quoted(token));
        return token;
    }

    void semicolon(const Token &token)
    {
        if (token.kind != Token::Semicolon)
            Fail(token, "expected ';' to end the " + std::string(CommandName(s_.command)) + " statement, not " +
                            Quoted(token));
    }

    Tap anyState(const Token &token)
    {
        const auto state = TapFromName(token.text);
        if (!state)
            Fail(token, token.text + " is not a TAP state");
        return *state;
    }

    Tap stableState(const Token &token)
    {
        const Tap state = anyState(token);
        if (!IsStable(state))
            Fail(token, token.text + " is not a stable state (RESET, IDLE, DRPAUSE, IRPAUSE)");
        return state;
    }

    void scan()
    {
        ScanFields &f = s_.scan;
        f.hasTdi = f.hasTdo = f.hasMask = f.hasSmask = false;
        const Token length = word("a length in bits");
        const auto bits = Whole(length.text, limits_.maxBits);
        if (!bits)
            Fail(length, length.text + " is not a length (0 to " + std::to_string(limits_.maxBits) + " bits)");
        f.length = static_cast<std::uint32_t>(*bits);
        for (;;) {
            const Token token = lexer_.next();
            if (token.kind == Token::Semicolon)
                return;
            if (token.kind != Token::Word)
                Fail(token, "expected TDI, TDO, MASK, SMASK or ';', not " + Quoted(token));
            bool *given = nullptr;
            TByteArray *value = nullptr;
            if (token.text == "TDI") {
                given = &f.hasTdi;
                value = &f.tdi;
            } else if (token.text == "TDO") {
                given = &f.hasTdo;
                value = &f.tdo;
            } else if (token.text == "MASK") {
                given = &f.hasMask;
                value = &f.mask;
            } else if (token.text == "SMASK") {
                given = &f.hasSmask;
                value = &f.smask;
            } else {
                Fail(token, "expected TDI, TDO, MASK, SMASK or ';', not " + token.text);
            }
            if (*given)
                Fail(token, token.text + " is given twice");
            const Token open = lexer_.next();
            if (open.kind != Token::Open)
                Fail(open, "expected '(' and a hex value after " + token.text);
            lexer_.readHex(f.length, *value);
            *given = true;
        }
    }

    void runTest()
    {
        RunTestFields &r = s_.runTest;
        r = {};
        Token token = word("a run state, a count or a time");
        if (const auto state = TapFromName(token.text)) {
            r.runState = stableState(token);
            token = word("a count or a time");
        }
        const Token number = token;
        const Token unit = word("TCK, SCK or SEC");
        if (unit.text == "TCK" || unit.text == "SCK") {
            const auto count = Whole(number.text, UINT64_C(1) << 62);
            if (!count)
                Fail(number, number.text + " is not a clock count");
            r.count = *count;
            r.clock = unit.text == "TCK" ? ClockKind::Tck : ClockKind::Sck;
            token = lexer_.next();
            if (token.kind == Token::Word && token.text != "ENDSTATE" && token.text != "MAXIMUM") {
                const Token sec = word("SEC");
                r.minSeconds = seconds(token, sec);
                token = lexer_.next();
            }
        } else if (unit.text == "SEC") {
            r.minSeconds = seconds(number, unit);
            token = lexer_.next();
        } else {
            Fail(unit, "expected TCK, SCK or SEC, not " + unit.text);
        }
        if (token.kind == Token::Word && token.text == "MAXIMUM") {
            if (!r.minSeconds)
                Fail(token, "MAXIMUM needs a minimum time before it");
            const Token value = word("a time");
            r.maxSeconds = seconds(value, word("SEC"));
            if (*r.maxSeconds < *r.minSeconds)
                Fail(value, "the maximum time is shorter than the minimum");
            token = lexer_.next();
        }
        if (token.kind == Token::Word && token.text == "ENDSTATE") {
            r.endState = stableState(word("a stable state"));
            token = lexer_.next();
        }
        semicolon(token);
    }

    double seconds(const Token &value, const Token &unit)
    {
        if (unit.text != "SEC")
            Fail(unit, "expected SEC, not " + unit.text);
        const auto real = Real(value.text);
        if (!real)
            Fail(value, value.text + " is not a time in seconds");
        return *real;
    }

    void state()
    {
        s_.path.clear();
        Token token = word("a TAP state");
        Token last = token;
        while (token.kind == Token::Word) {
            s_.path.push_back(anyState(token));
            last = token;
            token = lexer_.next();
        }
        semicolon(token);
        stableState(last);
    }

    void trst()
    {
        const Token mode = word("ON, OFF, Z or ABSENT");
        if (mode.text == "ON")
            s_.trst = TrstMode::On;
        else if (mode.text == "OFF")
            s_.trst = TrstMode::Off;
        else if (mode.text == "Z")
            s_.trst = TrstMode::Z;
        else if (mode.text == "ABSENT")
            s_.trst = TrstMode::Absent;
        else
            Fail(mode, "expected ON, OFF, Z or ABSENT, not " + mode.text);
        semicolon(lexer_.next());
    }

    void frequency()
    {
        s_.hertz.reset();
        Token token = lexer_.next();
        if (token.kind == Token::Word) {
            const auto hertz = Real(token.text);
            if (!hertz || *hertz <= 0)
                Fail(token, token.text + " is not a frequency");
            const Token unit = word("HZ");
            if (unit.text != "HZ")
                Fail(unit, "expected HZ, not " + unit.text);
            s_.hertz = *hertz;
            token = lexer_.next();
        }
        semicolon(token);
    }

    SvfLexer &lexer_;
    Statement &s_;
    const ParserLimits &limits_;
};

} // namespace

std::string_view CommandName(Command command)
{
    for (const Name &entry : Commands)
        if (entry.command == command)
            return entry.word;
    return "?";
}

bool ReadStatement(SvfLexer &lexer, Statement &statement, const ParserLimits &limits)
{
    return Parser(lexer, statement, limits).read();
}

} // namespace zeqsvf
