#include "BsdlJson.h"

namespace {

using Json = nlohmann::ordered_json;

Json Optional(const std::optional<unsigned> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json Optional(const std::optional<std::string> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

Json BsdlPartJson(const BsdlPart &part)
{
    Json document;
    document["entity"] = part.entity;
    document["package"] = Optional(part.package);
    document["package_maps"] = part.packageMaps;
    document["packages_used"] = part.packagesUsed;
    document["conformance"] = Optional(part.conformance);
    document["instruction_length"] = part.instructionLength;
    document["instructions"] = Json::object();
    document["private_instructions"] = Json::array();
    for (const BsdlInstruction &instruction : part.instructions) {
        document["instructions"][instruction.name] = instruction.opcodes;
        if (instruction.isPrivate)
            document["private_instructions"].push_back(instruction.name);
    }
    document["instruction_capture"] = Optional(part.instructionCapture);
    document["idcode_register"] = Optional(part.idcode);
    document["usercode_register"] = Optional(part.usercode);
    const BsdlTap &tap = part.tap;
    const auto pin = [](const std::string &port) { return port.empty() ? Json(nullptr) : Json(port); };
    document["tap"] = {{"tdi", pin(tap.tdi)}, {"tdo", pin(tap.tdo)},   {"tms", pin(tap.tms)},
                       {"tck", pin(tap.tck)}, {"trst", pin(tap.trst)}, {"max_tck_hz", nullptr}};
    if (tap.maxTckHz)
        document["tap"]["max_tck_hz"] = *tap.maxTckHz;
    document["registers"] = Json::array();
    for (const BsdlRegisterAccess &access : part.registers)
        document["registers"].push_back(
            {{"register", access.reg}, {"length", Optional(access.length)}, {"instructions", access.instructions}});
    document["boundary_length"] = part.boundaryLength;
    document["boundary"] = Json::array();
    for (const BsdlCell &cell : part.boundary) {
        Json entry;
        entry["cell"] = cell.number;
        entry["type"] = cell.type;
        entry["port"] = cell.port.empty() ? Json(nullptr) : Json(cell.port);
        entry["function"] = std::string(FunctionName(cell.function));
        entry["safe"] = std::string(1, cell.safe);
        entry["control_cell"] = Optional(cell.controlCell);
        entry["disable_value"] = Optional(cell.disableValue);
        entry["disable_result"] =
            cell.disableResult ? Json(std::string(DisableResultName(*cell.disableResult))) : Json(nullptr);
        document["boundary"].push_back(entry);
    }
    document["ports"] = Json::object();
    for (const BsdlPort &port : part.ports)
        document["ports"][port.name] = {{"direction", std::string(DirectionName(port.direction))},
                                        {"pins", port.pins},
                                        {"input_cell", Optional(port.inputCell)},
                                        {"output_cell", Optional(port.outputCell)},
                                        {"control_cell", Optional(port.controlCell)}};
    return document;
}
