#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zeqsim {

// The sixteen states of an IEEE 1149.1 TAP controller.
enum class TapState : std::uint8_t {
    TestLogicReset,
    RunTestIdle,
    SelectDrScan,
    CaptureDr,
    ShiftDr,
    Exit1Dr,
    PauseDr,
    Exit2Dr,
    UpdateDr,
    SelectIrScan,
    CaptureIr,
    ShiftIr,
    Exit1Ir,
    PauseIr,
    Exit2Ir,
    UpdateIr,
};

inline constexpr int TapStateCount = 16;

// The state after one rising edge of TCK with this TMS level.
TapState NextTapState(TapState state, bool tms);

std::string_view TapStateName(TapState state);

// The TMS levels of the shortest walk from one state to another, first
// clock first. Towards the six states a scan may end in these walks are
// unique; from the two states a scan leaves (TMS high with the last bit):
//
//   to                Exit1-DR                Exit1-IR
//   Test-Logic-Reset  1111                    1111
//   Run-Test/Idle     10                      10
//   Pause-DR          0                       11010 (Update-IR, Select-DR, Capture-DR, Exit1-DR)
//   Pause-IR          111010 (via Select-IR)  0
//   Shift-DR          010 (Pause, Exit2)      1100 (Update-IR, Select-DR, Capture-DR)
//   Shift-IR          11100 (Update-DR, Select-DR, Select-IR, Capture-IR)  010 (Pause, Exit2)
//
// and towards a scan: Test-Logic-Reset to Shift-DR 0100, to Shift-IR 01100;
// Run-Test/Idle 100 and 1100; a Pause state to its own Shift 10; a state
// already in the Shift state wanted, nothing.
std::vector<bool> TmsPath(TapState from, TapState to);

} // namespace zeqsim
