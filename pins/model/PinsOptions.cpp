#include "PinsOptions.h"

#include <charconv>

namespace zeqpins {

const char PinsUsage[] = "usage: zeqjtag-pins [-a NAME | -l LOCATION] [--init plain|openocd] [--device N]\n"
                         "                    [--bsdl FILE | --bsdl-dir DIR] [--package NAME]\n";

namespace {

template <typename Number>
bool ReadNumber(const std::string &text, Number &value)
{
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end;
}

} // namespace

ParsedOptions ParsePinsOptions(const std::vector<std::string> &words)
{
    ParsedOptions parsed;
    PinsOptions &o = parsed.options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == "-h" || word == "--help") {
            o.help = true;
            continue;
        }
        if (word == "--version") {
            o.version = true;
            continue;
        }
        static const char *const Valued[] = {"-a", "-l", "--init", "--device", "--bsdl", "--bsdl-dir", "--package"};
        bool known = false;
        for (const char *name : Valued)
            known = known || word == name;
        if (!known) {
            parsed.error = word + ": not an option of zeqjtag-pins";
            return parsed;
        }
        if (i + 1 >= words.size()) {
            parsed.error = word + ": needs a value";
            return parsed;
        }
        const std::string &value = words[++i];
        if (word == "-a") {
            o.adapter = value;
        } else if (word == "-l") {
            std::int32_t location = 0;
            if (!ReadNumber(value, location)) {
                parsed.error = "-l: needs a number";
                return parsed;
            }
            o.location = location;
        } else if (word == "--init") {
            if (value != "plain" && value != "openocd") {
                parsed.error = "--init: plain or openocd";
                return parsed;
            }
            o.openOcd = value == "openocd";
        } else if (word == "--device") {
            std::uint32_t device = 0;
            if (!ReadNumber(value, device) || device == 0) {
                parsed.error = "--device: needs a number from 1";
                return parsed;
            }
            o.device = device;
        } else if (word == "--bsdl") {
            o.bsdl = value;
        } else if (word == "--bsdl-dir") {
            o.bsdlDir = value;
        } else {
            o.package = value;
        }
    }
    if (o.adapter && o.location)
        parsed.error = "-a and -l: name the adapter one way";
    else if (o.bsdl && o.bsdlDir)
        parsed.error = "--bsdl and --bsdl-dir: give one";
    return parsed;
}

} // namespace zeqpins
