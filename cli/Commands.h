// Running zeqjtag's commands. Each prints its result in the chosen format;
// a failure throws (Session.h) and main says it in one line.
#pragma once

#include "ChainIdentify.h"
#include "CommandLine.h"
#include "PartsDatabase.h"
#include "Session.h"

#include <memory>
#include <optional>

struct BscanState; // BscanCommand.cpp

// What one run of zeqjtag keeps from command to command (a `run` script's
// lines share it): the adapter, opened at first need, and what is known of
// its chain.
struct Context {
    const GlobalOptions &options;
    PartsDatabase parts;
    std::unique_ptr<AdapterSession> session;
    std::optional<ChainIdentity> chain;
    // The device whose instruction an `ir --device` or `idcode --device`
    // loaded, every other device holding BYPASS; none after anything that
    // changed the instruction registers since.
    std::optional<std::uint32_t> loadedDevice;
    // Each device's boundary-scan instruction (bscan): none until a bscan
    // command, and none again after anything else that loads instructions.
    std::shared_ptr<BscanState> bscan = nullptr;

    ZEQ_HANDLE handle();
    // The chain, identified at first need (the TAPs pass Test-Logic-Reset then).
    const ChainIdentity &identifiedChain();
};

void RunCommand(Context &context, const Command &command);

// How a command ended: its exit status (0, 1 for a failure of the library or
// the chain, 2 for a request wrong for this chain) and, on failure, the one
// line that says why.
struct Outcome {
    int status = 0;
    std::string line;
};
Outcome RunGuarded(Context &context, const Command &command);

// The commands of the chain (ChainCommands.cpp) and of the TAP and pins (ScanCommands.cpp).
void RunChain(Context &context, const Command &command);
void RunIdcode(Context &context, const Command &command);
void RunScan(Context &context, const Command &command);
void RunPins(Context &context, const Command &command);
