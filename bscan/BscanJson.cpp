#include "BscanJson.h"

namespace zeqbscan {

nlohmann::ordered_json PortsJson(const std::vector<PortReading> &readings)
{
    nlohmann::ordered_json ports = nlohmann::ordered_json::array();
    for (const PortReading &reading : readings)
        ports.push_back({{"name", reading.port->name},
                         {"direction", std::string(DirectionName(reading.port->direction))},
                         {"pins", reading.port->pins},
                         {"value", reading.level ? 1 : 0}});
    return ports;
}

} // namespace zeqbscan
