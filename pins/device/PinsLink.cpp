/*
 * Opens an adapter, identifies its chain and runs boundary scans on one chosen device. The
 * constructor either completes all of this up to the chain's scan state or closes the handle and
 * throws. choose must succeed before sample or drive, which use the part it stores. Library calls
 * go through Guard, so callers see LinkError for a refused one. chain_ keeps each device's mode,
 * and release uses it to find what has to go back to BYPASS.
 */
#include "PinsLink.h"

#include "BsdlPartEntry.h"
#include "BsdlRead.h"
#include "Jep106.h"
#include "LibraryCall.h"
#include "StatusCodeName.h"
#include "TapStates.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zeqpins {

namespace {

// Going through char8_t makes the path read as UTF-8 on Windows too, where plain char strings are
// taken in the system's code page.
std::filesystem::path PathOf(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Gives the entry point, the status name and the number; a status without a name reads like
// "JTAG_OpenEx: status (5)".
std::string FailureText(const LibraryFailure &failure)
{
    const std::string_view name = StatusCodeName(failure.status);
    return std::string(failure.entryPoint) + ": " + (name.empty() ? "status" : std::string(name)) + " (" +
           std::to_string(failure.status) + ")";
}

// Runs a step of library calls; a refused call becomes LinkError.
template <typename Step>
auto Guard(Step step)
{
    // Exceptions of other types pass through unchanged.
    try {
        return step();
    } catch (const LibraryFailure &failure) {
        throw LinkError(FailureText(failure));
    } catch (const std::invalid_argument &error) {
        throw LinkError(error.what());
    } catch (const std::length_error &error) {
        throw LinkError(error.what());
    }
}

// Nothing means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadText(const std::string &file)
{
    std::ifstream in(PathOf(file), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<AdapterEntry> Adapters()
{
    return Guard([] { return ListAdapters(); });
}

void AddBsdlFolder(const std::string &folder, PartsDatabase &parts, std::vector<std::string> &notes)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    if (folder.empty() || !fs::is_directory(PathOf(folder), failure))
        return;
    std::vector<fs::path> files;
    // The error_code forms do not throw: an error while listing ends the loop, and the files found
    // so far are still read.
    for (fs::directory_iterator it(PathOf(folder), failure), end; !failure && it != end; it.increment(failure)) {
        std::string extension = Utf8Of(it->path().extension());
        // The unsigned char matters, since tolower is undefined for negative values.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".bsd" || extension == ".bsdl" || extension == ".bsm")
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting gives the entries and notes the same order on each
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path &path : files) {
        const std::string name = Utf8Of(path);
        const auto text = ReadText(name);
        if (!text) {
            notes.push_back(name + ": cannot be read");
            continue;
        }
        auto read = ReadBsdl(*text, name);
        if (const auto *refusal = std::get_if<BsdlError>(&read))
            notes.push_back(refusal->text());
        else if (auto entry = PartEntryOf(std::get<BsdlPart>(read), name))
            parts.push_back(std::move(*entry));
    }
}

// Unlike AddBsdlFolder, which notes a bad file and goes on, this throws.
BsdlPart ReadPart(const std::string &file, const std::string &package)
{
    const auto text = ReadText(file);
    if (!text)
        throw LinkError(file + ": cannot be read");
    auto read = ReadBsdl(*text, file, package);
    if (const auto *refusal = std::get_if<BsdlError>(&read))
        throw LinkError(refusal->text());
    return std::get<BsdlPart>(std::move(read));
}

PinsLink::PinsLink(const AdapterChoice &choice, const PartsDatabase &parts)
{
    const std::vector<AdapterEntry> adapters = Adapters();
    // A choice left unset matches any adapter, so with neither name nor location the first one
    // listed is taken.
    const auto chosen = std::find_if(adapters.begin(), adapters.end(), [&](const AdapterEntry &a) {
        return (!choice.name || a.name == *choice.name) && (!choice.location || a.location == *choice.location);
    });
    if (chosen == adapters.end())
        throw LinkError(adapters.empty() ? "the library lists no adapters" : "the library lists no such adapter");
    adapter_ = *chosen;
    Guard([&] { Check("JTAG_OpenEx", JTAG_OpenEx(adapter_.name.c_str(), adapter_.location, &handle_)); });
    // The destructor does not run when a constructor throws, so from here on the handle must be
    // closed by hand.
    try {
        Guard([&] {
            Check("JTAG_InitDevice", JTAG_InitDevice(handle_, 0));
            if (choice.openOcd) {
                std::this_thread::sleep_for(std::chrono::milliseconds(TrstSettleMilliseconds));
                const TGpioPins lower{};
                const TGpioPins upper{ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
                Check("JTAG_SetGPIOs", JTAG_SetGPIOs(handle_, ZEQ_FALSE, &lower, ZEQ_TRUE, &upper));
                // The reset comes last, so identification below starts from a chain already reset.
                ResetChain(handle_);
            }
        });
        const ChainIdentity chain = Guard([&] { return IdentifyChain(handle_, parts); });
        if (!chain.walk.endOfChainFound)
            throw LinkError("no end of chain detected (check target/power)");
        // The loop below reads each irlen without a test and relies on this check.
        if (!chain.ir.decided)
            throw LinkError("the instruction-register lengths are not decided: " + chain.ir.why);
        for (std::size_t i = 0; i < chain.deviceCount(); ++i) {
            const auto &idcode = chain.walk.registers[i];
            // Null when no part was found; the device then has no BSDL file, and choose needs one
            // given.
            const PartEntry *entry = chain.parts[i];
            irLengths_.push_back(*chain.ir.devices[i].irlen);
            devices_.push_back({idcode, idcode ? ManufacturerText(*idcode) : "-", PartText(entry),
                                entry ? entry->source : "", irLengths_.back()});
        }
        chain_ = std::make_unique<zeqbscan::BscanChain>(irLengths_);
        port_ = std::make_unique<LibraryBscanPort>(handle_);
    } catch (...) {
        JTAG_Close(handle_);
        throw;
    }
}

// release may throw, and an exception leaving a destructor ends the program. It has to come before
// the close, as it still needs the handle.
PinsLink::~PinsLink()
{
    try {
        release();
    } catch (...) {
        // Closing goes on whatever the chain says.
    }
    JTAG_Close(handle_);
}

// Nothing is stored until the checks and the release have passed, so a refused file leaves the
// earlier choice in place.
void PinsLink::choose(std::size_t device, const std::string &file, const std::string &package)
{
    if (device >= devices_.size())
        throw LinkError("the chain has " + std::to_string(devices_.size()) + " devices");
    const std::string path = file.empty() ? devices_[device].bsdlFile : file;
    if (path.empty())
        throw LinkError("device " + std::to_string(device + 1) + " has no BSDL file in the BSDL folders; choose one");
    auto part = std::make_unique<BsdlPart>(ReadPart(path, package));
    // A wrong length would shift the instruction bits of the other devices in the chain out of
    // place.
    if (part->instructionLength != irLengths_[device])
        throw LinkError(path + " describes a " + std::to_string(part->instructionLength) +
                        "-bit instruction register; the device's is " + std::to_string(irLengths_[device]) + " bits");
    if (devices_[device].idcode && part->idcode) {
        const BitPatternValue expected = PatternValue(*part->idcode);
        // Bits outside the mask are not compared. With mask 0x0FFFFFFF, IDCODEs that differ only
        // in the top four bits both match.
        if ((*devices_[device].idcode & expected.mask) != (expected.value & expected.mask))
            throw LinkError("the device's IDCODE is not " + part->entity + "'s (" + path + ")");
    }
    if (part->boundaryLength == 0)
        throw LinkError(path + " has no boundary register");
    // Done while the old device is still the chosen one, so its pins are given back before another
    // is used.
    release();
    device_ = device;
    // The old part is destroyed here; references from part() and pointers to its ports end with
    // it.
    part_ = std::move(part);
    file_ = path;
}

TByteArray PinsLink::sample()
{
    return Guard([&] { return zeqbscan::Sample(*port_, *chain_, device_, *part_); });
}

void PinsLink::drive(const std::vector<zeqbscan::PortDrive> &drives)
{
    Guard([&] { zeqbscan::Extest(*port_, *chain_, device_, *part_, drives); });
}

// Takes the part from the caller and leaves device_ and part_ alone, so the chosen device stays
// chosen.
TByteArray PinsLink::sampleDevice(std::size_t device, const BsdlPart &part)
{
    if (device >= devices_.size())
        throw LinkError("the chain has " + std::to_string(devices_.size()) + " devices");
    return Guard([&] { return zeqbscan::Sample(*port_, *chain_, device, part); });
}

bool PinsLink::driving() const
{
    return chain_ && chain_->mode(device_) == zeqbscan::Mode::Extest;
}

void PinsLink::release()
{
    if (!chain_)
        return;
    // Devices already in BYPASS are skipped, so a second call causes no scans.
    for (std::size_t device = 0; device < chain_->size(); ++device)
        if (chain_->mode(device) != zeqbscan::Mode::Bypass)
            Guard([&] { zeqbscan::Release(*port_, *chain_, device); });
}

} // namespace zeqpins
