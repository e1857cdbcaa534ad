// One device of a chain in boundary scan through the library: the adapter
// chosen and initialised as the console does, the chain identified and its
// parts named, then SAMPLE, EXTEST and BYPASS on the device chosen. No Qt:
// the window's worker thread owns one, and the tests drive one directly.
#pragma once

#include "BsdlPart.h"
#include "ChainIdentity.h"
#include "ChainScans.h"
#include "LibraryBscanPort.h"
#include "PartsDatabase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeqpins {

// What went wrong, in one line for the window or the command line.
struct LinkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct AdapterChoice {
    std::optional<std::string> name;
    std::optional<std::int32_t> location;
    bool openOcd = false; // the console's OpenOCD initialisation: TRST released, the chain reset
};

// The library's adapters (drive/'s list). Throws LinkError.
std::vector<AdapterEntry> Adapters();

struct ChainDevice {
    std::optional<std::uint32_t> idcode; // nothing: BYPASS
    std::string manufacturer;            // "unknown (bank 1, code 5)", "-" for BYPASS
    std::string part;                    // as `zeqjtag chain` names it (PartText)
    std::string bsdlFile;                // the file whose IDCODE matched, or empty
    unsigned irLength = 0;
};

// The BSDL files of a folder as parts database entries (absent folders and
// files that do not read are passed over, with a line each in `notes`).
void AddBsdlFolder(const std::string &folder, PartsDatabase &parts, std::vector<std::string> &notes);

class PinsLink {
public:
    // Opens and initialises the adapter and identifies its chain. Throws LinkError.
    PinsLink(const AdapterChoice &choice, const PartsDatabase &parts);
    ~PinsLink(); // the device back in BYPASS, the adapter closed
    PinsLink(const PinsLink &) = delete;
    PinsLink &operator=(const PinsLink &) = delete;

    const AdapterEntry &adapter() const { return adapter_; }
    const std::vector<ChainDevice> &devices() const { return devices_; }

    // The device (0 nearest TDO) and its BSDL file (the matched one when
    // empty) with the package's pin map by name (empty: the file's own).
    // Checked against the device's length and IDCODE. Throws LinkError.
    void choose(std::size_t device, const std::string &file = {}, const std::string &package = {});
    std::size_t device() const { return device_; }
    const BsdlPart &part() const { return *part_; }
    const std::string &file() const { return file_; }

    // One capture of the device's boundary register. Throws LinkError.
    TByteArray sample();
    // The device drives these (everything else at its safe value). Throws LinkError.
    void drive(const std::vector<zeqbscan::PortDrive> &drives);
    bool driving() const;
    // A capture of another device of the chain (0 nearest TDO) by its part,
    // the chosen one keeping its drive: what the far end of a net sees.
    TByteArray sampleDevice(std::size_t device, const BsdlPart &part);
    // Every device of the chain in BYPASS again.
    void release();

private:
    AdapterEntry adapter_;
    std::int32_t handle_ = 0; // the library's ZEQ_HANDLE
    std::vector<ChainDevice> devices_;
    std::vector<unsigned> irLengths_;
    std::unique_ptr<zeqbscan::BscanChain> chain_;
    std::unique_ptr<LibraryBscanPort> port_;
    std::size_t device_ = 0;
    std::unique_ptr<BsdlPart> part_;
    std::string file_;
};

// Reads a BSDL file with the package chosen. Throws LinkError.
BsdlPart ReadPart(const std::string &file, const std::string &package);

} // namespace zeqpins
