// A chain entry that names a BSDL file: the device the file describes, with
// the names the board's nets use for its pins.
#pragma once

#include "config/ConfigJson.h"
#include "config/SimConfig.h"
#include "sim/Device.h"

#include <string>
#include <vector>

namespace zeqsim {

struct BsdlDevice {
    DeviceSpec setup;
    // By the pin index of setup.boundary: the port's name and its package
    // pins, all upper case.
    std::vector<std::string> ports;
    std::vector<std::vector<std::string>> packagePins;
};

// Reads {"name", "bsdl", "package", "idcode"}; throws configjson::Fault, a
// file that fails to read with its "FILE:LINE: message".
BsdlDevice ReadBsdlDevice(const configjson::json &entry, const std::string &where, const ConfigFiles &files);

} // namespace zeqsim
