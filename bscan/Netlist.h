// The interconnect test's netlist, a JSON file:
//   {"devices": {"u1": {"device": 1, "bsdl": "FILE", "package": "..."}, ...},
//    "nets": [{"name": "SDA", "pins": ["u1.PA0", "u2.IO5"]}, ...]}
// read, then checked against each device's BSDL into the plan the test
// drives: per net the pin that drives and the pins that read.
#pragma once

#include "BsdlPart.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zeqbscan {

struct NetlistDevice {
    std::string ref;          // "u1"
    std::uint32_t device = 0; // 1-based, nearest TDO first
    std::string bsdl;         // as written: relative to the netlist's folder
    std::string package;      // empty: the file's own choice
};

struct NetPin {
    std::string text; // "u1.PA0"
    std::string ref;
    std::string port; // a port name, or a pin of the package
};

struct Net {
    std::string name;
    std::vector<NetPin> pins;
};

struct Netlist {
    std::vector<NetlistDevice> devices; // in the file's order
    std::vector<Net> nets;
};

// The JSON alone; a fault is one line saying where ("nets[2].pins[0]: ...").
std::variant<Netlist, std::string> ParseNetlist(std::string_view text);

struct PlannedPin {
    std::size_t device = 0; // index into Netlist::devices
    const BsdlPort *port = nullptr;
    std::string label;  // as the netlist writes it
    bool reads = false; // has an input cell
};

struct PlannedNet {
    std::string name;
    std::vector<PlannedPin> pins;
    std::size_t driver = 0; // index into pins
    // Pins besides the driver that could drive: released (z) while it does.
    std::vector<std::size_t> released;
};

struct BoardPlan {
    std::vector<PlannedNet> nets;
};

// parts[i] is the part of netlist.devices[i]. Every pin must exist (a port,
// or a pin of the package the ports carry), belong to one net only, and each
// net needs a pin that drives and another that reads; a net with two outputs
// that cannot be released to z cannot be tested. The fault as one line.
std::variant<BoardPlan, std::string> PlanBoard(const Netlist &netlist, const std::vector<const BsdlPart *> &parts);

} // namespace zeqbscan
