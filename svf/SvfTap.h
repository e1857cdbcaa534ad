// The sixteen TAP states under their SVF names, one clock of the controller,
// and the paths the player takes between the four stable states.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zeqsvf {

enum class Tap : std::uint8_t {
    Reset,
    Idle,
    DrSelect,
    DrCapture,
    DrShift,
    DrExit1,
    DrPause,
    DrExit2,
    DrUpdate,
    IrSelect,
    IrCapture,
    IrShift,
    IrExit1,
    IrPause,
    IrExit2,
    IrUpdate,
};

// The SVF name ("DRPAUSE"); upper case.
std::string_view TapName(Tap state);
// A name as a file writes it, already upper-cased.
std::optional<Tap> TapFromName(std::string_view upperName);

// RESET, IDLE, DRPAUSE and IRPAUSE: where TMS can hold the controller.
bool IsStable(Tap state);

Tap NextTap(Tap state, bool tms);

// The TMS level that takes `from` to `to` in one clock, if one does.
std::optional<bool> TmsBetween(Tap from, Tap to);

// The shortest TMS walk between two states, first clock first. Between the
// stable states these are the walks SVF names as its defaults, and RESET is
// reached by five clocks with TMS high from wherever the controller is.
std::vector<bool> DefaultPath(Tap from, Tap to);

} // namespace zeqsvf
