/*
 * Turns configuration text into a list of adapter descriptions. Control runs from ParseSimConfig
 * through readTop and readAdapter to one reader per chain entry, which uses either a BSDL file or
 * the entry's own registers; the board is read last, once the names of the whole chain are known.
 * The readers stop at the first problem by throwing, and ParseSimConfig turns that into an error
 * text with no adapters. LoadSimConfigFile adds reading from disk and resolves relative names
 * against the configuration file's directory.
 */
#include "config/SimConfig.h"

#include "config/BoardConfig.h"
#include "config/BsdlDevice.h"
#include "config/ConfigJson.h"
#include "config/RegularFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>

namespace zeqsim {

namespace {

using namespace configjson;

// Builds each of the eight names and compares exactly, so "Upper1" is refused. No return follows
// the last line because fail does not return.
std::optional<PinRef> readPin(const json &value, const std::string &where)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        for (PinBank bank : {PinBank::Lower, PinBank::Upper})
            for (int pin = 1; pin <= 4; ++pin)
                if (text == (bank == PinBank::Lower ? "lower" : "upper") + std::to_string(pin))
                    return PinRef{bank, pin};
    }
    fail(where, "must be one of \"lower1\"..\"lower4\", \"upper1\"..\"upper4\"");
}

// Needs irLength of at least 1, or the shift below would be by 64; readDevice ensures 2 or more.
std::uint64_t readOpcode(const json &value, const std::string &where, std::size_t irLength)
{
    const std::uint64_t opcode = readRegisterValue(value, where, irLength, "instruction register").toUint64();
    // For a 5-bit register the shift by 59 leaves 31, so opcode 31 is refused.
    if (opcode == ~std::uint64_t{0} >> (64 - irLength))
        fail(where, "the all-ones opcode is BYPASS");
    return opcode;
}

// The device is still being built when it is passed in: its irLength, IDCODE and earlier registers
// must already be set, as the opcode is checked against them.
DataRegisterSpec readRegister(const json &entry, const std::string &where, const DeviceSpec &device)
{
    requireObject(entry, where);
    checkKeys(entry, where, {"opcode", "length", "capture"});
    DataRegisterSpec reg;
    const std::string opcodeWhere = member(where, "opcode");
    reg.opcode = readOpcode(required(entry, where, "opcode"), opcodeWhere, device.irLength);
    // idcodeOpcode means something only when the device has an IDCODE, hence the first test.
    if (device.idcode && reg.opcode == device.idcodeOpcode)
        fail(opcodeWhere, "the IDCODE opcode is taken");
    for (const DataRegisterSpec &other : device.registers)
        if (other.opcode == reg.opcode)
            fail(opcodeWhere, "used twice");
    reg.length = readUint(required(entry, where, "length"), member(where, "length"), 1, MaxRegisterLength);
    const json &capture = required(entry, where, "capture");
    // "last" is the one string with a meaning of its own. Any other goes to the number reader and
    // must fit the length just read.
    if (capture.is_string() && capture.get_ref<const std::string &>() == "last")
        reg.captureLast = true;
    else
        reg.capture = readRegisterValue(capture, member(where, "capture"), reg.length, "register");
    return reg;
}

// The instruction length is read first because the capture value and the opcodes are measured
// against it.
DeviceSpec readDevice(const json &entry, const std::string &where)
{
    checkKeys(entry, where, {"name", "ir_length", "ir_capture", "idcode", "idcode_opcode", "registers"});
    DeviceSpec device;
    device.irLength = readUint(required(entry, where, "ir_length"), member(where, "ir_length"), 2, MaxIrLength);
    if (const auto it = entry.find("ir_capture"); it != entry.end()) {
        const std::string at = member(where, "ir_capture");
        device.irCapture = readRegisterValue(*it, at, device.irLength, "instruction register").toUint64();
        // IEEE 1149.1 fixes the two low capture bits at 01. "0b10000001" leaves 1 after the mask
        // and passes; a value ending in 10 leaves 2 and is refused.
        if ((device.irCapture & 3) != 1)
            fail(at, "must end in binary 01");
    }
    const auto idcode = entry.find("idcode");
    const auto opcode = entry.find("idcode_opcode");
    // The two keys come together or not at all, which is what allows *opcode to be used below once
    // idcode is known to exist.
    if (idcode != entry.end() && opcode == entry.end())
        fail(where, "\"idcode\" needs \"idcode_opcode\"");
    if (opcode != entry.end() && idcode == entry.end())
        fail(where, "\"idcode_opcode\" needs \"idcode\"");
    if (idcode != entry.end()) {
        const std::string at = member(where, "idcode");
        device.idcode = static_cast<std::uint32_t>(readRegisterValue(*idcode, at, 32, "IDCODE register").toUint64());
        // Bit 0 tells an IDCODE from the single 0 that a BYPASS register captures, so 0x12345679
        // is accepted and 0x12345678 is not.
        if ((*device.idcode & 1) == 0)
            fail(at, "bit 0 must be 1");
        device.idcodeOpcode = readOpcode(*opcode, member(where, "idcode_opcode"), device.irLength);
    }
    if (const auto it = entry.find("registers"); it != entry.end()) {
        const std::string at = member(where, "registers");
        if (!it->is_array())
            fail(at, "must be an array");
        for (std::size_t i = 0; i < it->size(); ++i)
            device.registers.push_back(readRegister((*it)[i], element(at, i), device));
    }
    return device;
}

// A chain entry: described by a BSDL file or by its registers.
void readChainEntry(const json &entry, const std::string &where, const ConfigFiles &files, AdapterSpec &adapter,
                    std::vector<BoardDevice> &names)
{
    requireObject(entry, where);
    BoardDevice named;
    if (const auto it = entry.find("name"); it != entry.end()) {
        // An unnamed entry keeps an empty name and skips the duplicate check, so a chain may hold
        // several of them. readName refuses an explicit empty name.
        named.name = readName(*it, member(where, "name"), MaxAdapterNameBytes);
        for (const BoardDevice &other : names)
            if (other.name == named.name)
                fail(member(where, "name"), "\"" + named.name + "\" names two devices of the chain");
    }
    // The presence of "bsdl" decides which set of keys the entry may use; each reader refuses the
    // keys of the other.
    if (entry.contains("bsdl")) {
        BsdlDevice device = ReadBsdlDevice(entry, where, files);
        named.bsdl = true;
        named.ports = std::move(device.ports);
        named.packagePins = std::move(device.packagePins);
        adapter.chain.push_back(std::move(device.setup));
    } else {
        adapter.chain.push_back(readDevice(entry, where));
    }
    // Set after the branches, since each one appends a freshly built DeviceSpec.
    adapter.chain.back().name = named.name;
    // Added for entries without BSDL too, so that names and adapter.chain keep the same indices.
    names.push_back(std::move(named));
}

// "remote_bitbang" and its time-out; a remote target has no chain here.
void readRemote(const json &entry, const std::string &where, AdapterSpec &adapter)
{
    const auto remote = entry.find("remote_bitbang");
    const auto timeout = entry.find("timeout_ms");
    // Without a remote target the adapter is left untouched, but a stray time-out is reported
    // rather than ignored.
    if (remote == entry.end()) {
        if (timeout != entry.end())
            fail(where, "\"timeout_ms\" needs \"remote_bitbang\"");
        return;
    }
    if (entry.contains("chain"))
        fail(where, "\"chain\" and \"remote_bitbang\" exclude each other: the chain of a remote_bitbang "
                    "target is wherever that target runs");
    if (entry.contains("tdo_idle"))
        fail(where, "\"tdo_idle\" describes a simulated chain, not a remote_bitbang target");
    const std::string at = member(where, "remote_bitbang");
    if (!remote->is_string())
        fail(at, "must be a string \"HOST:PORT\"");
    adapter.remote = ParseRemoteTarget(remote->get_ref<const std::string &>());
    if (!adapter.remote)
        fail(at, "\"" + remote->get<std::string>() + "\" is not HOST:PORT with a port from 1 to 65535");
    // Has to follow the parsing above, because the time-out is stored inside the target. If the
    // key is left out, the target keeps its own default.
    if (timeout != entry.end())
        adapter.remote->timeoutMs =
            static_cast<std::uint32_t>(readUint(*timeout, member(where, "timeout_ms"), 1, MaxRemoteTimeoutMs));
}

// The one place that reads an adapter entry.
AdapterSpec readAdapter(const json &entry, const std::string &where, const ConfigFiles &files)
{
    requireObject(entry, where);
    checkKeys(
        entry, where,
        {"name", "location", "trst", "tdo_idle", "chain", "remote_bitbang", "timeout_ms", "record", "nets", "faults"});
    AdapterSpec adapter;
    adapter.name = readName(required(entry, where, "name"), member(where, "name"), MaxAdapterNameBytes);
    const std::string locationWhere = member(where, "location");
    // The upper bound of INT32_MAX makes the narrowing cast lossless.
    adapter.location =
        static_cast<std::int32_t>(readUint(required(entry, where, "location"), locationWhere, 0, INT32_MAX));
    // Zero is let through by the range above and refused here, to give it a message of its own.
    if (adapter.location == 0)
        fail(locationWhere, "must not be 0");
    if (const auto it = entry.find("trst"); it != entry.end())
        adapter.trst = readPin(*it, member(where, "trst"));
    if (const auto it = entry.find("tdo_idle"); it != entry.end()) {
        adapter.tdoIdle = readLevel(*it, member(where, "tdo_idle"));
    }
    // Comes before "record", "chain" and "nets", whose checks below depend on adapter.remote. It
    // also refuses a chain beside a remote target, so the chain branch sees only simulated
    // adapters.
    readRemote(entry, where, adapter);
    if (const auto it = entry.find("record"); it != entry.end()) {
        const std::string at = member(where, "record");
        if (adapter.remote)
            fail(at, "a remote_bitbang target is recorded where it runs (zeqjtag-rbb-server --record)");
        if (!it->is_string() || it->get_ref<const std::string &>().empty())
            fail(at, "must be a file name");
        // Kept as written. LoadSimConfigFile makes a relative name relative to the configuration
        // file; text parsed directly keeps it unchanged.
        adapter.record = it->get<std::string>();
    }
    if (const auto it = entry.find("chain"); it != entry.end()) {
        const std::string at = member(where, "chain");
        if (!it->is_array())
            fail(at, "must be an array");
        // Counts data register and boundary bits over the whole chain. Instruction, BYPASS and
        // IDCODE bits are left out, so a chain whose only extra register is 32 bits long counts
        // 32.
        std::size_t bits = 0;
        std::vector<BoardDevice> names;
        for (std::size_t i = 0; i < it->size(); ++i) {
            readChainEntry((*it)[i], element(at, i), files, adapter, names);
            for (const DataRegisterSpec &reg : adapter.chain.back().registers)
                bits += reg.length;
            if (const auto &boundary = adapter.chain.back().boundary)
                bits += boundary->cells.size();
            // Tested after each device, so an oversized chain stops before the rest of its
            // entries, and any BSDL files they name, are read.
            if (bits > MaxChainRegisterBits)
                fail(at, "more than " + std::to_string(MaxChainRegisterBits) + " register bits in all");
        }
        // Runs after the loop because a net may join pins of any devices in the chain. It is
        // called even when the entry has neither "nets" nor "faults".
        adapter.board = ReadBoard(entry, where, names);
    } else if (entry.contains("nets") || entry.contains("faults")) {
        fail(where, adapter.remote ? "\"nets\" and \"faults\" describe a simulated board, not a remote_bitbang target"
                                   : "\"nets\" and \"faults\" need a \"chain\" of BSDL devices");
    }
    return adapter;
}

std::vector<AdapterSpec> readTop(const json &top, const ConfigFiles &files)
{
    requireObject(top, "the top level");
    checkKeys(top, "the top level", {"adapters"});
    const json &list = required(top, "the top level", "adapters");
    if (!list.is_array())
        fail("adapters", "must be an array");
    // Checked before any entry is read.
    if (list.size() > MaxAdapters)
        fail("adapters", "more than " + std::to_string(MaxAdapters) + " adapters");
    std::vector<AdapterSpec> adapters;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = element("adapters", i);
        adapters.push_back(readAdapter(list[i], where, files));
        // Each adapter is compared with those before it, so the error is placed at the later one
        // and points to the earlier: adapters[1].name is already the name of adapters[0].
        for (std::size_t j = 0; j < i; ++j)
            if (adapters[j].name == adapters[i].name)
                fail(member(where, "name"),
                     "\"" + adapters[i].name + "\" is already the name of " + element("adapters", j));
    }
    return adapters;
}

// nlohmann's "[json.exception.parse_error.101] parse error at line 2, column 3: ..."
// becomes "line 2, column 3: ...".
std::string parseErrorText(const char *what)
{
    std::string text = what;
    // rfind with position 0 tests for a prefix. Text that lacks either prefix passes through
    // unchanged, so different wording from the library still reaches the user.
    if (text.rfind("[json.exception.", 0) == 0)
        if (const auto close = text.find("] "); close != std::string::npos)
            text.erase(0, close + 2);
    const std::string_view at = "parse error at ";
    if (text.rfind(at, 0) == 0)
        text.erase(0, at.size());
    return text;
}

} // namespace

std::optional<RemoteTarget> ParseRemoteTarget(std::string_view text)
{
    // The last colon separates the port, which lets a bracketed IPv6 address keep its own:
    // "[::1]:3335" splits into "[::1]" and "3335", and the host becomes "::1".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find_first_of("[]:") != std::string_view::npos)
        return std::nullopt; // an IPv6 address needs its brackets
    // The explicit length of 5 keeps the zero byte in the set; a plain literal would end before
    // it. Empty brackets are caught here too, as they leave an empty host.
    if (host.empty() || host.find_first_of(std::string_view(" \t\r\n\0", 5)) != std::string_view::npos)
        return std::nullopt;
    // At most five digits, so the value stays at or below 99999 before the range check.
    if (port.empty() || port.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    const char *const end = port.data() + port.size();
    const auto [stop, error] = std::from_chars(port.data(), end, value);
    // stop != end refuses trailing text such as "80a". Leading zeros are accepted within the five
    // digits.
    if (error != std::errc() || stop != end || value < 1 || value > 65535)
        return std::nullopt;
    return RemoteTarget{std::string(host), static_cast<std::uint16_t>(value)};
}

std::string RemoteTargetText(const RemoteTarget &target)
{
    // A colon in the host marks an IPv6 address. Putting the brackets back gives text that
    // ParseRemoteTarget can read again.
    const bool v6 = target.host.find(':') != std::string::npos;
    return (v6 ? "[" + target.host + "]" : target.host) + ":" + std::to_string(target.port);
}

SimConfig ParseSimConfig(std::string_view text, const ConfigFiles &files)
{
    SimConfig config;
    try {
        const json top = json::parse(text.begin(), text.end());
        config.adapters = readTop(top, files);
    } catch (const Fault &fault) {
        config.error = fault.message;
    } catch (const json::parse_error &e) {
        config.error = parseErrorText(e.what());
    } catch (const std::exception &e) {
        config.error = e.what();
    }
    // A failed configuration carries no adapters, so callers cannot pick up a partly read list.
    if (!config.ok())
        config.adapters.clear();
    return config;
}

SimConfig LoadSimConfigFile(const std::string &path)
{
    SimConfig config;
    std::string text;
    config.error = ReadRegularFile(path, text, MaxConfigFileBytes);
    // The directory lets BSDL names be found beside the configuration file, and the empty reader
    // means they come from disk. A path without a directory gives an empty one, which leaves such
    // names relative to the working directory, where the file itself was found.
    if (config.ok())
        config = ParseSimConfig(text, {std::filesystem::path(path).parent_path().string(), {}});
    // Covers both a file that could not be read and text that was refused. In either case the
    // adapter list is empty and the loop below does nothing.
    if (!config.ok())
        config.error = path + ": " + config.error;
    // A recording named relative to the file goes beside it, wherever the
    // program using it was started.
    for (AdapterSpec &adapter : config.adapters)
        if (!adapter.record.empty() && std::filesystem::path(adapter.record).is_relative())
            adapter.record = (std::filesystem::path(path).parent_path() / adapter.record).string();
    return config;
}

} // namespace zeqsim
