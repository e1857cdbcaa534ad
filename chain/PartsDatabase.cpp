#include "PartsDatabase.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <set>

namespace {

using nlohmann::json;

// Thrown inside the parser only; ParsePartsDatabase turns it into its result.
struct Refusal {
    std::string line;
};

[[noreturn]] void Refuse(const std::string &where, const std::string &what)
{
    throw Refusal{where + ": " + what};
}

// "0x" and 1..maxDigits hexadecimal digits.
std::uint64_t HexValue(const json &value, const std::string &where, std::size_t maxDigits)
{
    const std::string digitsLimit = std::to_string(maxDigits);
    const auto refuse = [&] { Refuse(where, "must be a string \"0x\" and 1 to " + digitsLimit + " hex digits"); };
    if (!value.is_string())
        refuse();
    const std::string &text = value.get_ref<const std::string &>();
    if (text.size() < 3 || text.size() > 2 + maxDigits ||
        (text.compare(0, 2, "0x") != 0 && text.compare(0, 2, "0X") != 0))
        refuse();
    std::uint64_t number = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 2, end, number, 16);
    if (error != std::errc() || stop != end)
        refuse();
    return number;
}

std::string Text(const json &value, const std::string &where)
{
    if (!value.is_string() || value.get_ref<const std::string &>().empty())
        Refuse(where, "must be a non-empty string");
    return value.get<std::string>();
}

bool FitsIn(std::uint64_t value, unsigned bits)
{
    return bits >= 64 || value >> bits == 0;
}

PartEntry ReadEntry(const json &item, const std::string &where)
{
    static const std::set<std::string> Keys = {"idcode", "mask",          "vendor",    "part",
                                               "irlen",  "idcode_opcode", "ir_capture"};
    if (!item.is_object())
        Refuse(where, "must be an object");
    for (const auto &[key, value] : item.items())
        if (!Keys.contains(key))
            Refuse(where + "." + key, "unknown key");
    for (const char *key : {"idcode", "mask", "vendor", "part", "irlen", "idcode_opcode"})
        if (!item.contains(key))
            Refuse(where + "." + key, "missing");

    PartEntry entry;
    entry.idcode = static_cast<std::uint32_t>(HexValue(item["idcode"], where + ".idcode", 8));
    if ((entry.idcode & 1u) == 0)
        Refuse(where + ".idcode", "bit 0 of an IDCODE is 1");
    entry.mask = static_cast<std::uint32_t>(HexValue(item["mask"], where + ".mask", 8));
    if (entry.mask == 0)
        Refuse(where + ".mask", "must not be 0 (it would match every device)");
    entry.vendor = Text(item["vendor"], where + ".vendor");
    entry.part = Text(item["part"], where + ".part");
    const json &irlen = item["irlen"];
    if (!irlen.is_number_integer() || irlen.get<std::int64_t>() < MinIrLength ||
        irlen.get<std::int64_t>() > MaxIrLength)
        Refuse(where + ".irlen", "must be an integer from 2 to 64");
    entry.irlen = irlen.get<unsigned>();
    entry.idcodeOpcode = HexValue(item["idcode_opcode"], where + ".idcode_opcode", 16);
    if (!FitsIn(entry.idcodeOpcode, entry.irlen))
        Refuse(where + ".idcode_opcode", "does not fit in irlen bits");
    if (item.contains("ir_capture")) {
        entry.irCapture = HexValue(item["ir_capture"], where + ".ir_capture", 16);
        if (!FitsIn(*entry.irCapture, entry.irlen))
            Refuse(where + ".ir_capture", "does not fit in irlen bits");
        if ((*entry.irCapture & 3u) != 1u)
            Refuse(where + ".ir_capture", "must end in binary 01");
    }
    return entry;
}

// nlohmann's "[json.exception.parse_error.101] parse error at line 2, column 3: ..."
// becomes "line 2, column 3: ...".
std::string ParseErrorText(std::string text)
{
    if (text.rfind("[json.exception.", 0) == 0)
        if (const auto close = text.find("] "); close != std::string::npos)
            text.erase(0, close + 2);
    const std::string_view at = "parse error at ";
    if (text.rfind(at, 0) == 0)
        text.erase(0, at.size());
    return text;
}

} // namespace

std::variant<PartsDatabase, std::string> ParsePartsDatabase(std::string_view text)
{
    try {
        const json document = json::parse(text.begin(), text.end());
        if (!document.is_object())
            Refuse("(top)", "must be an object with \"schema\" and \"parts\"");
        for (const auto &[key, value] : document.items())
            if (key != "schema" && key != "parts")
                Refuse(key, "unknown key");
        if (!document.contains("schema") || document["schema"] != 1)
            Refuse("schema", "must be 1");
        if (!document.contains("parts") || !document["parts"].is_array())
            Refuse("parts", "must be an array");
        PartsDatabase parts;
        const json &items = document["parts"];
        for (std::size_t i = 0; i < items.size(); ++i)
            parts.push_back(ReadEntry(items[i], "parts[" + std::to_string(i) + "]"));
        return parts;
    } catch (const Refusal &refusal) {
        return refusal.line;
    } catch (const json::parse_error &error) {
        return ParseErrorText(error.what());
    } catch (const json::exception &error) {
        return std::string(error.what());
    }
}

const PartEntry *FindPart(const PartsDatabase &parts, std::uint32_t idcode)
{
    for (const PartEntry &entry : parts)
        if ((idcode & entry.mask) == (entry.idcode & entry.mask))
            return &entry;
    return nullptr;
}
