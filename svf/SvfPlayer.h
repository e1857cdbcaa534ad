// Plays an SVF file in two passes over the same stream: the first reads
// and checks every statement without touching the adapter, the second
// plays them. A check that fails stops the second pass at its own
// statement, before any later statement reaches the device (unless told
// to keep going).
#pragma once

#include "SvfMachine.h"
#include "SvfParser.h"
#include "SvfPort.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace zeqsvf {

struct Mismatch {
    std::uint64_t line = 0;
    Command command = Command::Sdr;
    std::uint32_t bits = 0; // the whole scan, padding included
    TByteArray want, read, mask;
};

struct PlaySummary {
    std::uint64_t statements = 0;
    std::uint64_t scans = 0;
    std::uint64_t bits = 0;
    std::uint64_t checks = 0;
    double seconds = 0;
    std::vector<Mismatch> mismatches;
    bool stopped = false; // at the first mismatch
};

struct PlayOptions {
    MachineOptions machine;
    ParserLimits limits;
    bool keepGoing = false;
    // Called now and then with the bytes of the file played so far.
    std::function<void(std::uint64_t)> progress;
    // Called as each mismatch is found.
    std::function<void(const Mismatch &)> mismatch;
    // Called with each statement's line before it plays, so that a failed
    // call can be placed.
    std::function<void(std::uint64_t)> statement;
};

// Pass 1: every statement read and checked. The first error, or nothing;
// `statements` counts those read.
std::optional<SvfError> CheckSvf(std::FILE *stream, const PlayOptions &options, std::uint64_t *statements = nullptr);

// Pass 2, on a file that passed CheckSvf: plays it from where the stream stands.
PlaySummary PlaySvf(std::FILE *stream, SvfPort &port, const PlayOptions &options, SvfClock &clock = SystemClock());

// The bits where read and want differ under mask.
std::vector<std::uint32_t> DifferingBits(const Mismatch &mismatch);

} // namespace zeqsvf
