#include "Vcd.h"

namespace zeqbscan {

std::string VcdIdentifier(std::size_t index)
{
    constexpr std::size_t base = '~' - '!' + 1;
    std::string id;
    do {
        id += static_cast<char>('!' + index % base);
        index /= base;
    } while (index-- > 0);
    return id;
}

namespace {

std::string WireName(const std::string &port)
{
    std::string name;
    for (const char c : port)
        name += c == '(' ? '[' : c == ')' ? ']' : (c == ' ' || c == '\t') ? '_' : c;
    return name;
}

} // namespace

std::string VcdText(const std::string &scope, const std::vector<std::string> &signals,
                    const std::vector<VcdSample> &samples)
{
    std::string text =
        "$version zeqjtag bscan watch $end\n$timescale 1us $end\n$scope module " + WireName(scope) + " $end\n";
    for (std::size_t i = 0; i < signals.size(); ++i)
        text += "$var wire 1 " + VcdIdentifier(i) + " " + WireName(signals[i]) + " $end\n";
    text += "$upscope $end\n$enddefinitions $end\n";
    const std::vector<bool> *last = nullptr;
    for (const VcdSample &sample : samples) {
        std::string changes;
        for (std::size_t i = 0; i < signals.size() && i < sample.levels.size(); ++i)
            if (!last || i >= last->size() || (*last)[i] != sample.levels[i])
                changes += (sample.levels[i] ? "1" : "0") + VcdIdentifier(i) + "\n";
        if (!last)
            text += "#" + std::to_string(sample.microseconds) + "\n$dumpvars\n" + changes + "$end\n";
        else if (!changes.empty())
            text += "#" + std::to_string(sample.microseconds) + "\n" + changes;
        last = &sample.levels;
    }
    return text;
}

} // namespace zeqbscan
