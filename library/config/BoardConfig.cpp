#include "config/BoardConfig.h"

#include <cctype>
#include <optional>

namespace zeqsim {

using namespace configjson;

namespace {

inline constexpr std::size_t MaxNetNameBytes = 200;

std::string upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string inQuotes(const std::string &text)
{
    return "\"" + text + "\"";
}

class BoardReader {
public:
    explicit BoardReader(const std::vector<BoardDevice> &devices) : devices_(devices) {}

    void readNets(const json &list, const std::string &where);
    void readFaults(const json &list, const std::string &where);
    BoardSpec take() { return std::move(board_); }

private:
    // "DEVICE.PORT": the device's name up to the last dot, then a port name
    // ("D(3)" for an element) or else a pin of the device's package.
    BoardPin readPin(const json &value, const std::string &where) const;
    std::size_t readNetName(const json &value, const std::string &where) const;
    NetSource readSource(const json &value, const std::string &where) const;
    std::optional<std::size_t> netOf(const BoardPin &pin) const;

    const std::vector<BoardDevice> &devices_;
    BoardSpec board_;
};

BoardPin BoardReader::readPin(const json &value, const std::string &where) const
{
    if (!value.is_string())
        fail(where, "must be a string \"DEVICE.PORT\"");
    const std::string &text = value.get_ref<const std::string &>();
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        fail(where, inQuotes(text) + " is not DEVICE.PORT");
    const std::string device = text.substr(0, dot);
    const std::string port = upper(text.substr(dot + 1));
    for (std::size_t d = 0; d < devices_.size(); ++d) {
        const BoardDevice &entry = devices_[d];
        if (entry.name != device)
            continue;
        if (!entry.bsdl)
            fail(where, "device " + inQuotes(device) + " has no BSDL file, so no pins");
        for (std::size_t p = 0; p < entry.ports.size(); ++p)
            if (entry.ports[p] == port)
                return {d, p};
        for (std::size_t p = 0; p < entry.packagePins.size(); ++p)
            for (const std::string &pin : entry.packagePins[p])
                if (pin == port)
                    return {d, p};
        fail(where, "device " + inQuotes(device) + " has no port or package pin " + inQuotes(text.substr(dot + 1)));
    }
    fail(where, "no device of the chain is named " + inQuotes(device));
}

std::size_t BoardReader::readNetName(const json &value, const std::string &where) const
{
    if (!value.is_string())
        fail(where, "must be the name of a net");
    const std::string &name = value.get_ref<const std::string &>();
    for (std::size_t n = 0; n < board_.nets.size(); ++n)
        if (board_.nets[n].name == name)
            return n;
    fail(where, "no net is named " + inQuotes(name));
}

std::optional<std::size_t> BoardReader::netOf(const BoardPin &pin) const
{
    for (std::size_t n = 0; n < board_.nets.size(); ++n)
        for (const BoardPin &other : board_.nets[n].pins)
            if (other == pin)
                return n;
    return std::nullopt;
}

NetSource BoardReader::readSource(const json &value, const std::string &where) const
{
    requireObject(value, where);
    checkKeys(value, where, {"level", "square"});
    const auto level = value.find("level");
    const auto square = value.find("square");
    if ((level == value.end()) == (square == value.end()))
        fail(where, "needs exactly one of \"level\" and \"square\"");
    NetSource source;
    if (level != value.end()) {
        source.level = readLevel(*level, member(where, "level"));
        return source;
    }
    const std::string at = member(where, "square");
    requireObject(*square, at);
    checkKeys(*square, at, {"period_scans", "hz"});
    const auto scans = square->find("period_scans");
    const auto hz = square->find("hz");
    if ((scans == square->end()) == (hz == square->end()))
        fail(at, "needs exactly one of \"period_scans\" and \"hz\"");
    if (scans != square->end()) {
        source.periodScans = readUint(*scans, member(at, "period_scans"), 2, std::uint64_t{1} << 32);
        return source;
    }
    // 1 mHz to 1 MHz: a half period between 500 ns and 500 s.
    if (!hz->is_number() || hz->get<double>() < 0.001 || hz->get<double>() > 1e6)
        fail(member(at, "hz"), "must be a number from 0.001 to 1000000");
    source.halfPeriodNanoseconds = static_cast<std::uint64_t>(5e8 / hz->get<double>() + 0.5);
    return source;
}

void BoardReader::readNets(const json &list, const std::string &where)
{
    if (!list.is_array())
        fail(where, "must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = element(where, i);
        const json &entry = list[i];
        requireObject(entry, at);
        checkKeys(entry, at, {"name", "pins", "pull", "source"});
        NetSpec net;
        net.name = readName(required(entry, at, "name"), member(at, "name"), MaxNetNameBytes);
        for (const NetSpec &other : board_.nets)
            if (other.name == net.name)
                fail(member(at, "name"), inQuotes(net.name) + " names two nets");
        const std::string pinsAt = member(at, "pins");
        const json &pins = required(entry, at, "pins");
        if (!pins.is_array())
            fail(pinsAt, "must be an array");
        for (std::size_t k = 0; k < pins.size(); ++k) {
            const std::string pinAt = element(pinsAt, k);
            const BoardPin pin = readPin(pins[k], pinAt);
            if (const auto other = netOf(pin))
                fail(pinAt, pins[k].get<std::string>() + " is already on net " + inQuotes(board_.nets[*other].name));
            for (const BoardPin &same : net.pins)
                if (same == pin)
                    fail(pinAt, pins[k].get<std::string>() + " is named twice");
            net.pins.push_back(pin);
        }
        if (const auto it = entry.find("pull"); it != entry.end()) {
            if (*it == "up")
                net.pull = NetPull::Up;
            else if (*it == "down")
                net.pull = NetPull::Down;
            else if (*it != "none")
                fail(member(at, "pull"), "must be \"up\", \"down\" or \"none\"");
        }
        if (const auto it = entry.find("source"); it != entry.end())
            net.source = readSource(*it, member(at, "source"));
        board_.nets.push_back(std::move(net));
    }
}

void BoardReader::readFaults(const json &list, const std::string &where)
{
    if (!list.is_array())
        fail(where, "must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = element(where, i);
        const json &entry = list[i];
        requireObject(entry, at);
        if (const auto open = entry.find("open"); open != entry.end()) {
            checkKeys(entry, at, {"open"});
            const BoardPin pin = readPin(*open, member(at, "open"));
            if (!netOf(pin))
                fail(member(at, "open"), open->get<std::string>() + " is on no net");
            board_.opens.push_back(pin);
        } else if (const auto shorted = entry.find("short"); shorted != entry.end()) {
            checkKeys(entry, at, {"short"});
            const std::string shortAt = member(at, "short");
            if (!shorted->is_array() || shorted->size() < 2)
                fail(shortAt, "must be an array of two or more net names");
            const std::size_t first = readNetName((*shorted)[0], element(shortAt, 0));
            for (std::size_t k = 1; k < shorted->size(); ++k)
                board_.shorts.emplace_back(first, readNetName((*shorted)[k], element(shortAt, k)));
        } else if (const auto stuck = entry.find("stuck"); stuck != entry.end()) {
            checkKeys(entry, at, {"stuck", "value"});
            const std::size_t net = readNetName(*stuck, member(at, "stuck"));
            board_.stuck.push_back({net, readLevel(required(entry, at, "value"), member(at, "value"))});
        } else {
            fail(at, "needs one of \"open\", \"short\" and \"stuck\"");
        }
    }
}

} // namespace

BoardSpec ReadBoard(const json &adapter, const std::string &where, const std::vector<BoardDevice> &devices)
{
    BoardReader reader(devices);
    if (const auto it = adapter.find("nets"); it != adapter.end())
        reader.readNets(*it, member(where, "nets"));
    if (const auto it = adapter.find("faults"); it != adapter.end())
        reader.readFaults(*it, member(where, "faults"));
    return reader.take();
}

} // namespace zeqsim
