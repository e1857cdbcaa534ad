#include "Output.h"

#include <algorithm>
#include <cstdio>

Json JsonDocument(const std::string &command)
{
    Json document;
    document["schema"] = JsonSchema;
    document["command"] = command;
    return document;
}

void PrintJson(const Json &document)
{
    PrintLine(document.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void PrintLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintLines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        PrintLine(line);
}

std::string Hex32(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string ScanHex(const TByteArray &bytes, std::uint32_t bitCount)
{
    static const char Digits[] = "0123456789ABCDEF";
    const std::uint32_t digits = std::max<std::uint32_t>(1, (bitCount + 3) / 4);
    std::string text = "0x";
    for (std::uint32_t d = digits; d-- > 0;) {
        unsigned value = 0;
        for (unsigned b = 0; b < 4; ++b) {
            const std::uint32_t k = d * 4 + b;
            if (k < bitCount && k / 8 < bytes.size() && (bytes[k / 8] >> (k % 8)) & 1u)
                value |= 1u << b;
        }
        text += Digits[value];
    }
    return text;
}

std::string ScanText(TByteArray bytes, std::uint32_t bitCount)
{
    std::string text;
    BytesToBitString(text, bitCount, bytes);
    return text;
}

Json ManufacturerJson(std::uint32_t idcode)
{
    const Jep106Code code = Jep106CodeOf(idcode);
    const std::string_view name = Jep106Name(code);
    Json manufacturer;
    manufacturer["bank"] = code.bank;
    manufacturer["code"] = code.code;
    manufacturer["name"] = name.empty() ? std::string("unknown") : std::string(name);
    return manufacturer;
}

std::vector<std::string> Columns(const std::vector<std::vector<std::string>> &rows)
{
    std::vector<std::size_t> widths;
    for (const auto &row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    std::vector<std::string> lines;
    for (const auto &row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        lines.push_back(line);
    }
    return lines;
}
