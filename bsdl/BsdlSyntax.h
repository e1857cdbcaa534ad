// The entity of a BSDL file as written: its generic, its ports, its use
// clauses, its attributes and constants, values still as tokens. What the
// values mean is BsdlRead's business; statements it does not know are skipped.
#pragma once

#include "BsdlLexer.h"
#include "BsdlPart.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A string value joined from its "&"-separated pieces; each piece keeps its
// line, so a fault inside a long value is reported where it stands.
struct BsdlText {
    std::string text;
    std::vector<std::pair<std::size_t, unsigned>> pieces; // where a piece starts in text, its line

    unsigned lineAt(std::size_t offset) const;
};

struct BsdlAttribute {
    std::string name;                 // upper case
    std::vector<Token> targets;       // the entity, or the ports of a signal attribute
    std::vector<Token> value;         // between "is" and ";"
    unsigned line = 0;
};

struct BsdlConstant {
    std::string name; // as spelt
    std::string type; // upper case, PIN_MAP_STRING for a package map
    std::vector<Token> value;
    unsigned line = 0;
};

struct BsdlPortDeclaration {
    std::string name; // as spelt
    PortDirection direction = PortDirection::Linkage;
    bool vector = false;
    long left = 0, right = 0; // the range as written: (left to right) or (left downto right)
    unsigned line = 0;
};

struct BsdlUse {
    std::string package; // upper case
    unsigned line = 0;
};

struct BsdlSource {
    std::string entity; // as spelt
    unsigned entityLine = 0;
    std::optional<std::string> defaultPackage; // the generic's PHYSICAL_PIN_MAP default
    std::vector<BsdlPortDeclaration> ports;
    std::vector<BsdlUse> uses;
    std::vector<BsdlAttribute> attributes;
    std::vector<BsdlConstant> constants;
};

// Throws BsdlFailure.
BsdlSource ParseBsdlSource(const std::vector<Token> &tokens);

// A value that must be strings joined by "&"; throws BsdlFailure naming `what` otherwise.
BsdlText JoinedString(const std::vector<Token> &value, unsigned line, const std::string &what);
