// Any text as a parts database. A refused text says why in one line; every
// entry of an accepted one keeps the rules (length 2..64, opcode and capture
// within it, capture ending in 01, an IDCODE with bit 0 set, a mask not 0),
// is found by its own IDCODE, and reads back the same when written out again.
#include "FuzzCheck.h"
#include "PartsDatabase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

namespace {

std::string Hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "\"0x%llX\"", static_cast<unsigned long long>(value));
    return text;
}

// A JSON string: the text as it came, with quotes, backslashes and control
// characters escaped.
std::string Quoted(const std::string &text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string Written(const PartsDatabase &parts)
{
    std::string text = R"({"schema": 1, "parts": [)";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartEntry &e = parts[i];
        text += (i ? ", " : "") + std::string("{\"idcode\": ") + Hex(e.idcode) + ", \"mask\": " + Hex(e.mask) +
                ", \"vendor\": " + Quoted(e.vendor) + ", \"part\": " + Quoted(e.part) +
                ", \"irlen\": " + std::to_string(e.irlen) + ", \"idcode_opcode\": " + Hex(e.idcodeOpcode);
        if (e.irCapture)
            text += ", \"ir_capture\": " + Hex(*e.irCapture);
        text += "}";
    }
    return text + "]}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto parsed = ParsePartsDatabase(std::string_view(reinterpret_cast<const char *>(data), size));
    if (const auto *refusal = std::get_if<std::string>(&parsed)) {
        FUZZ_CHECK(!refusal->empty());
        return 0;
    }
    const PartsDatabase &parts = std::get<PartsDatabase>(parsed);
    for (const PartEntry &e : parts) {
        FUZZ_CHECK(e.irlen >= MinIrLength && e.irlen <= MaxIrLength);
        FUZZ_CHECK(e.irlen == 64 || (e.idcodeOpcode >> e.irlen) == 0);
        FUZZ_CHECK(!e.irCapture || ((*e.irCapture & 3u) == 1u && (e.irlen == 64 || (*e.irCapture >> e.irlen) == 0)));
        FUZZ_CHECK((e.idcode & 1u) == 1u && e.mask != 0 && !e.vendor.empty() && !e.part.empty());
        const PartEntry *found = FindPart(parts, e.idcode);
        FUZZ_CHECK(found != nullptr && (e.idcode & found->mask) == (found->idcode & found->mask));
    }
    const auto again = ParsePartsDatabase(Written(parts));
    FUZZ_CHECK(std::holds_alternative<PartsDatabase>(again));
    FUZZ_CHECK(std::get<PartsDatabase>(again) == parts);
    return 0;
}
