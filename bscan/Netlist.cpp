#include "Netlist.h"

#include "BoundaryRegister.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace zeqbscan {

namespace {

using Json = nlohmann::ordered_json;

struct Refusal {
    std::string line;
};

const Json &Member(const Json &object, const char *key, const std::string &where)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw Refusal{where + ": no \"" + key + "\""};
    return *it;
}

std::string Text(const Json &value, const std::string &where)
{
    if (!value.is_string() || value.get_ref<const std::string &>().empty())
        throw Refusal{where + ": not a non-empty text"};
    return value.get<std::string>();
}

Netlist Read(std::string_view text)
{
    const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded())
        throw Refusal{"not JSON"};
    if (!document.is_object())
        throw Refusal{"not a JSON object"};
    Netlist netlist;
    const Json &devices = Member(document, "devices", "the netlist");
    if (!devices.is_object() || devices.empty())
        throw Refusal{"devices: an object naming at least one device"};
    std::set<std::uint32_t> numbers;
    for (const auto &[ref, entry] : devices.items()) {
        const std::string where = "devices." + ref;
        if (ref.empty() || ref.find('.') != std::string::npos)
            throw Refusal{where + ": a device's name is not empty and has no '.'"};
        if (!entry.is_object())
            throw Refusal{where + ": not an object"};
        NetlistDevice device;
        device.ref = ref;
        const Json &number = Member(entry, "device", where);
        if (!number.is_number_unsigned() || number.get<std::uint64_t>() < 1 || number.get<std::uint64_t>() > 524280)
            throw Refusal{where + ".device: a device number (1 and up)"};
        device.device = number.get<std::uint32_t>();
        if (!numbers.insert(device.device).second)
            throw Refusal{where + ".device: device " + std::to_string(device.device) + " is named twice"};
        device.bsdl = Text(Member(entry, "bsdl", where), where + ".bsdl");
        if (const auto package = entry.find("package"); package != entry.end())
            device.package = Text(*package, where + ".package");
        netlist.devices.push_back(std::move(device));
    }
    const Json &nets = Member(document, "nets", "the netlist");
    if (!nets.is_array() || nets.empty())
        throw Refusal{"nets: a list of at least one net"};
    std::set<std::string> names;
    for (std::size_t i = 0; i < nets.size(); ++i) {
        const std::string where = "nets[" + std::to_string(i) + "]";
        if (!nets[i].is_object())
            throw Refusal{where + ": not an object"};
        Net net;
        net.name = Text(Member(nets[i], "name", where), where + ".name");
        if (!names.insert(net.name).second)
            throw Refusal{where + ": net " + net.name + " is named twice"};
        const Json &pins = Member(nets[i], "pins", where);
        if (!pins.is_array())
            throw Refusal{where + ".pins: not a list"};
        for (std::size_t k = 0; k < pins.size(); ++k) {
            const std::string at = where + ".pins[" + std::to_string(k) + "]";
            NetPin pin;
            pin.text = Text(pins[k], at);
            const std::size_t dot = pin.text.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == pin.text.size())
                throw Refusal{at + ": " + pin.text + " is not DEVICE.PIN"};
            pin.ref = pin.text.substr(0, dot);
            pin.port = pin.text.substr(dot + 1);
            if (!devices.contains(pin.ref))
                throw Refusal{at + ": " + pin.text + ": no device " + pin.ref + " in devices"};
            net.pins.push_back(std::move(pin));
        }
        netlist.nets.push_back(std::move(net));
    }
    return netlist;
}

PlannedNet PlanNet(const Netlist &netlist, const std::vector<const BsdlPart *> &parts, const Net &net,
                   std::set<std::pair<std::size_t, const BsdlPort *>> &taken)
{
    std::map<std::string, std::size_t> refs;
    for (std::size_t d = 0; d < netlist.devices.size(); ++d)
        refs[netlist.devices[d].ref] = d;
    PlannedNet planned{net.name, {}, 0, {}};
    std::vector<std::size_t> drivers;
    std::vector<std::size_t> fixed; // outputs that cannot be released to z
    for (const NetPin &pin : net.pins) {
        const std::size_t device = refs.at(pin.ref);
        const BsdlPart &part = *parts[device];
        const BsdlPort *port = FindPort(part, pin.port);
        if (!port)
            throw Refusal{"net " + net.name + ": " + pin.text + ": " + part.entity + " has no port or pin " + pin.port};
        if (!taken.insert({device, port}).second)
            throw Refusal{"net " + net.name + ": " + pin.text + " is in another net too"};
        const std::size_t index = planned.pins.size();
        planned.pins.push_back({device, port, pin.text, port->inputCell.has_value()});
        if (!DriveProblem(part, *port, PinLevel::Low)) {
            drivers.push_back(index);
            if (DriveProblem(part, *port, PinLevel::Z))
                fixed.push_back(index);
        }
    }
    if (drivers.empty())
        throw Refusal{"net " + net.name + ": no pin can drive it"};
    if (fixed.size() > 1)
        throw Refusal{"net " + net.name + ": " + planned.pins[fixed[0]].label + " and " + planned.pins[fixed[1]].label +
                      " both drive it and neither can be released to z"};
    // The driver: an output that cannot let go if there is one, else one that
    // cannot read, so that the most pins are left to read.
    std::size_t driver = drivers.front();
    if (!fixed.empty())
        driver = fixed.front();
    else
        for (const std::size_t d : drivers)
            if (!planned.pins[d].reads) {
                driver = d;
                break;
            }
    planned.driver = driver;
    for (const std::size_t d : drivers)
        if (d != driver)
            planned.released.push_back(d);
    bool reader = false;
    for (std::size_t i = 0; i < planned.pins.size(); ++i)
        reader = reader || (i != driver && planned.pins[i].reads);
    if (!reader)
        throw Refusal{"net " + net.name + ": no pin besides " + planned.pins[driver].label + " can read it"};
    return planned;
}

} // namespace

std::variant<Netlist, std::string> ParseNetlist(std::string_view text)
{
    try {
        return Read(text);
    } catch (const Refusal &refusal) {
        return refusal.line;
    } catch (const nlohmann::json::exception &error) {
        return std::string(error.what());
    }
}

std::variant<BoardPlan, std::string> PlanBoard(const Netlist &netlist, const std::vector<const BsdlPart *> &parts)
{
    try {
        BoardPlan plan;
        std::set<std::pair<std::size_t, const BsdlPort *>> taken;
        for (const Net &net : netlist.nets)
            plan.nets.push_back(PlanNet(netlist, parts, net, taken));
        return plan;
    } catch (const Refusal &refusal) {
        return refusal.line;
    }
}

} // namespace zeqbscan
