#include "BsdlSyntax.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// Wider than any real port vector, narrow enough that a hostile range cannot
// make the reader expand millions of ports.
constexpr long MaxVectorIndex = 1L << 20;

std::string Shown(const Token &token)
{
    switch (token.kind) {
    case TokenKind::End:
        return "the end of the file";
    case TokenKind::String:
        return "a string";
    case TokenKind::Identifier:
        return "'" + token.spelling + "'";
    case TokenKind::Number:
    case TokenKind::Symbol:
        break;
    }
    return "'" + token.text + "'";
}

class SourceParser {
public:
    explicit SourceParser(const std::vector<Token> &tokens) : tokens_(tokens) {}

    BsdlSource parse()
    {
        while (!peek().is("ENTITY")) {
            if (peek().kind == TokenKind::End)
                throw BsdlFailure{1, "no entity: a BSDL file describes one 'entity NAME is ... end NAME;'"};
            ++at_;
        }
        ++at_;
        source_.entityLine = peek().line;
        source_.entity = identifier("the entity's name").spelling;
        expect("IS");
        for (;;) {
            const Token &token = peek();
            if (token.kind == TokenKind::End)
                throw BsdlFailure{token.line, "the file ends before 'end " + source_.entity + ";'"};
            if (token.is("END")) {
                ++at_;
                finish();
                return std::move(source_);
            }
            if (token.is("GENERIC"))
                generic();
            else if (token.is("PORT"))
                ports();
            else if (token.is("USE"))
                use();
            else if (token.is("ATTRIBUTE"))
                attribute();
            else if (token.is("CONSTANT"))
                constant();
            else
                skipStatement();
        }
    }

private:
    const Token &peek() const { return tokens_[at_]; }
    const Token &next()
    {
        const Token &token = tokens_[at_];
        if (token.kind != TokenKind::End)
            ++at_;
        return token;
    }

    [[noreturn]] void fail(const std::string &expected) const
    {
        throw BsdlFailure{peek().line, "expected " + expected + ", found " + Shown(peek())};
    }

    void expect(std::string_view word)
    {
        if (!peek().is(word))
            fail("'" + std::string(word) + "'");
        ++at_;
    }

    const Token &identifier(const std::string &what)
    {
        if (peek().kind != TokenKind::Identifier)
            fail(what);
        return next();
    }

    long integer(const std::string &what)
    {
        const Token &token = peek();
        long value = 0;
        const char *end = token.text.data() + token.text.size();
        if (token.kind != TokenKind::Number)
            fail(what);
        const auto [stop, error] = std::from_chars(token.text.data(), end, value);
        if (error != std::errc() || stop != end || value > MaxVectorIndex)
            throw BsdlFailure{token.line, what + " " + token.text + ": not a whole number up to " +
                                              std::to_string(MaxVectorIndex)};
        ++at_;
        return value;
    }

    // The tokens up to the ";" that ends the statement (outside parentheses).
    std::vector<Token> untilSemicolon(const std::string &what, unsigned line)
    {
        std::vector<Token> value;
        int depth = 0;
        for (;;) {
            const Token &token = peek();
            if (token.kind == TokenKind::End)
                throw BsdlFailure{line, what + " is not ended by ';'"};
            if (token.is(";") && depth == 0) {
                ++at_;
                return value;
            }
            if (token.is("("))
                ++depth;
            else if (token.is(")"))
                depth = std::max(0, depth - 1);
            value.push_back(next());
        }
    }

    void skipStatement()
    {
        const unsigned line = peek().line;
        untilSemicolon("the statement", line);
    }

    // generic (PHYSICAL_PIN_MAP : string := "PKG");  the default is optional.
    void generic()
    {
        const unsigned line = next().line;
        const std::vector<Token> value = untilSemicolon("the generic", line);
        for (std::size_t i = 0; i + 1 < value.size(); ++i)
            if (value[i].is(":=") && value[i + 1].kind == TokenKind::String)
                source_.defaultPackage = value[i + 1].text;
    }

    // port (A, B : inout bit; D : out bit_vector (0 to 7); ...);
    void ports()
    {
        ++at_;
        expect("(");
        for (;;) {
            std::vector<const Token *> names = {&identifier("a port name")};
            while (peek().is(",")) {
                ++at_;
                names.push_back(&identifier("a port name"));
            }
            expect(":");
            const Token &mode = identifier("a port mode (in, out, inout, buffer or linkage)");
            BsdlPortDeclaration declaration;
            if (mode.text == "IN")
                declaration.direction = PortDirection::In;
            else if (mode.text == "OUT")
                declaration.direction = PortDirection::Out;
            else if (mode.text == "INOUT")
                declaration.direction = PortDirection::Inout;
            else if (mode.text == "BUFFER")
                declaration.direction = PortDirection::Buffer;
            else if (mode.text == "LINKAGE")
                declaration.direction = PortDirection::Linkage;
            else
                throw BsdlFailure{mode.line, "port mode " + Shown(mode) + ": in, out, inout, buffer or linkage"};
            const Token &type = identifier("bit or bit_vector");
            if (type.text == "BIT_VECTOR") {
                declaration.vector = true;
                expect("(");
                declaration.left = integer("a vector bound");
                const Token &direction = identifier("'to' or 'downto'");
                if (direction.text != "TO" && direction.text != "DOWNTO")
                    throw BsdlFailure{direction.line, "expected 'to' or 'downto', found " + Shown(direction)};
                declaration.right = integer("a vector bound");
                if ((direction.text == "TO") != (declaration.left <= declaration.right))
                    throw BsdlFailure{direction.line, "the range " + std::to_string(declaration.left) + " " +
                                                          direction.spelling + " " +
                                                          std::to_string(declaration.right) + " is empty"};
                expect(")");
            } else if (type.text != "BIT") {
                throw BsdlFailure{type.line, "port type " + Shown(type) + ": bit or bit_vector"};
            }
            for (const Token *name : names) {
                declaration.name = name->spelling;
                declaration.line = name->line;
                source_.ports.push_back(declaration);
            }
            if (peek().is(";")) {
                ++at_;
                continue;
            }
            expect(")");
            expect(";");
            return;
        }
    }

    // use STD_1149_1_2001.all;  (or LIBRARY.PACKAGE.all)
    void use()
    {
        const unsigned line = next().line;
        const std::vector<Token> value = untilSemicolon("the use clause", line);
        std::vector<std::string> names;
        for (const Token &token : value)
            if (token.kind == TokenKind::Identifier)
                names.push_back(token.text);
        if (!names.empty() && names.back() == "ALL")
            names.pop_back();
        if (names.empty())
            throw BsdlFailure{line, "a use clause names no package"};
        source_.uses.push_back({names.back(), line});
    }

    // attribute NAME of TARGET[, TARGET] : entity|signal is VALUE;
    // or a declaration, attribute NAME : TYPE;  which says nothing of the part.
    void attribute()
    {
        const unsigned line = next().line;
        BsdlAttribute attribute;
        attribute.line = line;
        attribute.name = identifier("an attribute name").text;
        if (!peek().is("OF")) {
            untilSemicolon("the attribute declaration", line);
            return;
        }
        ++at_;
        attribute.targets.push_back(identifier("what the attribute is of"));
        while (peek().is(",")) {
            ++at_;
            attribute.targets.push_back(identifier("what the attribute is of"));
        }
        expect(":");
        identifier("entity or signal");
        expect("IS");
        attribute.value = untilSemicolon("attribute " + attribute.name, line);
        source_.attributes.push_back(std::move(attribute));
    }

    // constant NAME : PIN_MAP_STRING := "..." & "...";
    void constant()
    {
        const unsigned line = next().line;
        BsdlConstant constant;
        constant.line = line;
        constant.name = identifier("a constant's name").spelling;
        expect(":");
        constant.type = identifier("the constant's type").text;
        expect(":=");
        constant.value = untilSemicolon("constant " + constant.name, line);
        source_.constants.push_back(std::move(constant));
    }

    // end [entity] [NAME];
    void finish()
    {
        if (peek().is("ENTITY"))
            ++at_;
        if (peek().kind == TokenKind::Identifier) {
            const Token &name = next();
            if (name.text != Upper(source_.entity))
                throw BsdlFailure{name.line, "'end " + name.spelling + "' closes entity " + source_.entity};
        }
        expect(";");
    }

    static std::string Upper(std::string text)
    {
        for (char &c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return text;
    }

    const std::vector<Token> &tokens_;
    std::size_t at_ = 0;
    BsdlSource source_;
};

} // namespace

unsigned BsdlText::lineAt(std::size_t offset) const
{
    if (pieces.empty())
        return 0;
    // The last piece that starts at or before offset.
    auto after = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                  [](std::size_t value, const auto &piece) { return value < piece.first; });
    return after == pieces.begin() ? pieces.front().second : std::prev(after)->second;
}

BsdlSource ParseBsdlSource(const std::vector<Token> &tokens)
{
    return SourceParser(tokens).parse();
}

BsdlText JoinedString(const std::vector<Token> &value, unsigned line, const std::string &what)
{
    BsdlText joined;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Token &token = value[i];
        const bool wantString = i % 2 == 0;
        if (wantString ? token.kind != TokenKind::String : !token.is("&"))
            throw BsdlFailure{token.line, what + ": expected " + (wantString ? "a string" : "'&'") + ", found " +
                                              Shown(token)};
        if (wantString) {
            joined.pieces.emplace_back(joined.text.size(), token.line);
            joined.text += token.text;
        }
    }
    if (value.empty() || value.size() % 2 == 0)
        throw BsdlFailure{value.empty() ? line : value.back().line, what + ": expected a string"};
    return joined;
}
