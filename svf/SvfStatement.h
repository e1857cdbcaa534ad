// One SVF statement as the file states it, before any value is remembered
// from earlier statements.
#pragma once

#include "ByteArray.h"
#include "SvfLexer.h"
#include "SvfTap.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zeqsvf {

enum class Command { Sir, Sdr, Hir, Hdr, Tir, Tdr, EndIr, EndDr, RunTest, State, Trst, Frequency };

std::string_view CommandName(Command command);

// SIR, SDR and the padding statements: a length and the values given.
struct ScanFields {
    std::uint32_t length = 0;
    bool hasTdi = false;
    bool hasTdo = false;
    bool hasMask = false;
    bool hasSmask = false;
    TByteArray tdi, tdo, mask, smask;
};

enum class ClockKind { None, Tck, Sck };

struct RunTestFields {
    std::optional<Tap> runState;
    std::uint64_t count = 0;
    ClockKind clock = ClockKind::None;
    std::optional<double> minSeconds;
    std::optional<double> maxSeconds;
    std::optional<Tap> endState;
};

enum class TrstMode { On, Off, Z, Absent };

struct Statement {
    Command command = Command::Sir;
    Position at;             // of the command word
    ScanFields scan;         // SIR, SDR, HIR, HDR, TIR, TDR
    Tap state = Tap::Idle;   // ENDIR, ENDDR
    RunTestFields runTest;   // RUNTEST
    std::vector<Tap> path;   // STATE: the states in order, the last one stable
    TrstMode trst = TrstMode::Off;
    std::optional<double> hertz; // FREQUENCY; none: full speed
};

} // namespace zeqsvf
