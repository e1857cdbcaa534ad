#pragma once

#include "sim/Board.h"
#include "sim/Device.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeqsim {

inline constexpr std::size_t MaxAdapters = 10;
inline constexpr std::size_t MaxAdapterNameBytes = 49;
inline constexpr std::size_t MaxIrLength = 64;
inline constexpr std::size_t MaxRegisterLength = 1u << 20;
inline constexpr std::size_t MaxChainRegisterBits = 1u << 24;
inline constexpr std::size_t MaxConfigFileBytes = 16u << 20;
inline constexpr std::uint32_t DefaultRemoteTimeoutMs = 5000;
inline constexpr std::uint32_t MaxRemoteTimeoutMs = 600000;

enum class PinBank { Lower, Upper };

struct PinRef {
    PinBank bank = PinBank::Upper;
    int pin = 1; // 1..4
};

// A JTAG target served elsewhere over the remote_bitbang protocol.
struct RemoteTarget {
    std::string host; // a name or an address, without brackets
    std::uint16_t port = 0;
    // How long the target may take to answer or to take more bytes.
    std::uint32_t timeoutMs = DefaultRemoteTimeoutMs;
};

// "HOST:PORT", with an IPv6 address in brackets ("[::1]:4444"); port 1..65535.
std::optional<RemoteTarget> ParseRemoteTarget(std::string_view text);
// The same form back, for messages.
std::string RemoteTargetText(const RemoteTarget &target);

// One adapter as the configuration describes it: a simulated chain, or a
// connection to a remote_bitbang target.
struct AdapterSpec {
    std::string name;
    std::int32_t location = 0;
    std::optional<PinRef> trst;
    bool tdoIdle = true;
    std::vector<DeviceSpec> chain; // TDI end first
    std::optional<RemoteTarget> remote;
    // A simulated chain only: the SVF file to record what clients do to it
    // in. A relative path is relative to the configuration file's directory
    // when read from a file, else to the current directory.
    std::string record;
    // A simulated chain only: the nets joining its BSDL devices' pins.
    BoardSpec board;
};

struct SimConfig {
    std::vector<AdapterSpec> adapters;
    std::string error; // empty when the text could be used

    bool ok() const { return error.empty(); }
};

// Where the files a configuration names (BSDL files) are read from.
struct ConfigFiles {
    // What relative names are relative to; empty: the current directory.
    std::string directory;
    // Reads a whole file into text and returns "", or returns why not; null:
    // from the disk, a regular file of at most a few megabytes.
    std::function<std::string(const std::string &path, std::string &text)> read;
};

// Reads the JSON form; on a fault, error says where and what.
SimConfig ParseSimConfig(std::string_view text, const ConfigFiles &files = {});
// The same for a file; error starts with the path.
SimConfig LoadSimConfigFile(const std::string &path);

// The adapters offered when no configuration file is named.
extern const std::string_view DefaultSimConfigText;
std::vector<AdapterSpec> DefaultAdapters();

} // namespace zeqsim
