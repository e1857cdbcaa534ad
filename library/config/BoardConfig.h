// An adapter's "nets" and "faults": the board that joins the pins of its
// chain's BSDL devices.
#pragma once

#include "config/ConfigJson.h"
#include "sim/Board.h"

#include <string>
#include <vector>

namespace zeqsim {

// What the nets may name of one chain entry: nothing for a device without a
// BSDL file.
struct BoardDevice {
    std::string name; // empty: unnamed
    bool bsdl = false;
    std::vector<std::string> ports;                    // upper case, by pin index
    std::vector<std::vector<std::string>> packagePins; // upper case, per pin
};

// Reads the adapter entry's "nets" and "faults"; throws configjson::Fault.
BoardSpec ReadBoard(const configjson::json &adapter, const std::string &where, const std::vector<BoardDevice> &devices);

} // namespace zeqsim
