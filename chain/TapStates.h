#pragma once
// The TAP states a scan can end in, in the order of the library's state
// codes (ZEQ_TAP_TEST_LOGIC_RESET first): the window's selector lists the
// full names, the command line takes either name. And how long an adapter
// that was just initialised is left before its pins release TRST.
#include "zeqjtag.h"

#include <array>
#include <cstdint>

struct TapStateName {
    const char *full;
    const char *shortName;
};

inline constexpr std::array<TapStateName, 6> TapStateNames = {{{"Test-Logic-Reset", "reset"},
                                                               {"Run-Test/Idle", "idle"},
                                                               {"Pause-DR", "pause-dr"},
                                                               {"Pause-IR", "pause-ir"},
                                                               {"Shift-DR", "shift-dr"},
                                                               {"Shift-IR", "shift-ir"}}};

constexpr std::uint32_t TapStateCode(std::size_t index)
{
    return static_cast<std::uint32_t>(ZEQ_TAP_TEST_LOGIC_RESET + index);
}

inline constexpr unsigned TrstSettleMilliseconds = 50;
