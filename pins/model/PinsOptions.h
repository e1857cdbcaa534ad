// zeqjtag-pins' command line: which adapter, initialisation, device, BSDL
// file or folder and package to open on. Nothing given: the window asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeqpins {

struct PinsOptions {
    std::optional<std::string> adapter;   // -a NAME
    std::optional<std::int32_t> location; // -l LOCATION
    bool openOcd = false;                 // --init openocd
    std::optional<std::uint32_t> device;  // --device N, from 1 at the TDO end
    std::optional<std::string> bsdl;      // --bsdl FILE
    std::optional<std::string> bsdlDir;   // --bsdl-dir DIR
    std::string package;                  // --package NAME
    bool help = false, version = false;
    // Opened straight on a device: an adapter or a device was named.
    bool direct() const { return adapter || location || device; }
};

// The options, or the error in one line ("--device: needs a number from 1").
struct ParsedOptions {
    PinsOptions options;
    std::string error;
};
ParsedOptions ParsePinsOptions(const std::vector<std::string> &words);

extern const char PinsUsage[];

} // namespace zeqpins
