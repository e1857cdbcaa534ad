#include "BscanState.h"

#include "BsdlCommand.h"

using namespace zeqbscan;

namespace {

// The chain's lengths: the ones the chain's part naming decided, else those
// and the lengths of the BSDL files named for devices (`known`, by device
// number), one left over derived from the measured total.
std::vector<unsigned> IrLengthsOf(const ChainIdentity &chain, const std::map<std::uint32_t, unsigned> &known)
{
    if (chain.ir.decided)
        return DecidedIrLengths(chain);
    std::vector<std::optional<unsigned>> lengths;
    std::size_t unknown = 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < chain.ir.devices.size(); ++i) {
        std::optional<unsigned> length = chain.ir.devices[i].irlen;
        if (const auto named = known.find(static_cast<std::uint32_t>(i + 1)); named != known.end())
            length = named->second;
        lengths.push_back(length);
        unknown += !length;
        sum += length.value_or(0);
    }
    if (chain.irTotal && unknown == 1 && sum < *chain.irTotal)
        for (auto &length : lengths)
            if (!length)
                length = *chain.irTotal - sum;
    std::vector<unsigned> decided;
    unsigned total = 0;
    for (const auto &length : lengths) {
        if (!length)
            throw ChainFailure{"the instruction-register lengths are not decided: " + chain.ir.why +
                               " (--bsdl-dir names the parts by their BSDL files)"};
        decided.push_back(*length);
        total += *length;
    }
    if (chain.irTotal && total != *chain.irTotal)
        throw ChainFailure{"the BSDL files' instruction-register lengths do not add up to the " +
                           std::to_string(*chain.irTotal) + " bits measured"};
    return decided;
}

} // namespace

BscanState &State(Context &context, const std::map<std::uint32_t, unsigned> &known)
{
    if (!context.bscan) {
        const ChainIdentity &chain = context.identifiedChain();
        if (!chain.walk.endOfChainFound)
            throw ChainFailure{"no end of chain detected (check target/power)"};
        std::vector<unsigned> lengths = IrLengthsOf(chain, known);
        context.bscan = std::make_shared<BscanState>(BscanState{BscanChain(lengths), lengths, {}});
    }
    return *context.bscan;
}

std::string DeviceText(std::uint32_t device)
{
    return "device " + std::to_string(device);
}

void CheckDevice(const Context &context, const std::string &name, std::uint32_t device)
{
    const std::size_t count = context.chain->deviceCount();
    if (device < 1 || device > count)
        throw LateUsageError{name + ": --device " + std::to_string(device) + ": the chain has " +
                             std::to_string(count) + (count == 1 ? " device" : " devices")};
}

const LoadedPart &PartFor(Context &context, BscanState &state, const std::string &name, std::uint32_t device,
                          const std::optional<std::string> &named, const std::string &package, BsdlPart *read)
{
    CheckDevice(context, name, device);
    const ChainIdentity &chain = *context.chain;
    const std::optional<std::uint32_t> &idcode = chain.walk.registers[device - 1];
    std::string file;
    if (named) {
        file = *named;
    } else {
        const PartEntry *entry = chain.parts[device - 1];
        if (!entry || entry->source.empty())
            throw LateUsageError{
                name + ": " + DeviceText(device) + " (" + (idcode ? Hex32(*idcode) : "BYPASS") +
                ") has no BSDL file in --bsdl-dir or the user's BSDL folder; name one with --bsdl FILE"};
        file = entry->source;
    }
    const auto cached = state.parts.find(device);
    if (cached != state.parts.end() && cached->second.file == file && cached->second.package == package)
        return cached->second;
    BsdlPart part = read && named ? std::move(*read) : ReadBsdlFile(file, package);
    if (part.instructionLength != state.irLengths[device - 1])
        throw LateUsageError{name + ": " + file + " describes a " + std::to_string(part.instructionLength) +
                             "-bit instruction register; " + DeviceText(device) + "'s is " +
                             std::to_string(state.irLengths[device - 1]) + " bits"};
    if (idcode && part.idcode) {
        const BitPatternValue expected = PatternValue(*part.idcode);
        if ((*idcode & expected.mask) != (expected.value & expected.mask))
            throw LateUsageError{name + ": " + DeviceText(device) + "'s IDCODE " + Hex32(*idcode) + " is not " +
                                 part.entity + "'s (" + file + ")"};
    }
    if (part.boundaryLength == 0)
        throw LateUsageError{name + ": " + file + " has no boundary register"};
    state.parts.erase(device);
    return state.parts.emplace(device, LoadedPart{file, package, std::move(part)}).first->second;
}

Json DeviceDocument(const Command &command, std::uint32_t device, const LoadedPart &loaded)
{
    Json document = JsonDocument(command.name);
    document["device"] = device;
    document["part"] = loaded.part.entity;
    document["bsdl"] = loaded.file;
    return document;
}
