// What bscan's commands share within one run: the chain's boundary-scan
// state (kept in the Context from line to line), each device's BSDL part,
// and how the room's refusals reach the user.
#pragma once

#include "BsdlPart.h"
#include "ChainScans.h"
#include "Commands.h"
#include "Output.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct LoadedPart {
    std::string file;
    std::string package;
    BsdlPart part;
};

struct BscanState {
    zeqbscan::BscanChain chain;
    std::vector<unsigned> irLengths;
    std::map<std::uint32_t, LoadedPart> parts; // by device number
};

// The state, made at first need: the chain identified, its lengths decided
// (`known`: the lengths of BSDL files named for devices, by device number).
BscanState &State(Context &context, const std::map<std::uint32_t, unsigned> &known = {});

// The device's BSDL: the file named, or the one whose IDCODE the chain's
// part naming matched; read once per run unless another file is named.
// Checked against the device: its instruction-register length, its IDCODE.
// `read`, when given, is the named file's part already read (taken from).
const LoadedPart &PartFor(Context &context, BscanState &state, const std::string &name, std::uint32_t device,
                          const std::optional<std::string> &named, const std::string &package,
                          BsdlPart *read = nullptr);

std::string DeviceText(std::uint32_t device); // "device 3"
// LateUsageError unless the chain has the device.
void CheckDevice(const Context &context, const std::string &name, std::uint32_t device);
Json DeviceDocument(const Command &command, std::uint32_t device, const LoadedPart &loaded);

// The room's refusals (an instruction the part lacks, a chain too long to
// scan) are the user's to fix.
template <typename Action>
auto Guarded(const std::string &name, Action action)
{
    try {
        return action();
    } catch (const std::invalid_argument &error) {
        throw LateUsageError{name + ": " + error.what()};
    } catch (const std::length_error &error) {
        throw LateUsageError{name + ": " + error.what()};
    }
}

void RunBscanWatch(Context &context, const Command &command, BscanState &state, const LoadedPart &loaded);
void RunBscanTest(Context &context, const Command &command);
