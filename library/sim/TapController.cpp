#include "sim/TapController.h"

#include <array>
#include <deque>

namespace zeqsim {

namespace {

using S = TapState;

struct Transition {
    TapState onLow;
    TapState onHigh;
};

// Indexed by state, in the order of the enumeration.
constexpr std::array<Transition, TapStateCount> Transitions = {{
    {S::RunTestIdle, S::TestLogicReset}, // Test-Logic-Reset
    {S::RunTestIdle, S::SelectDrScan},   // Run-Test/Idle
    {S::CaptureDr, S::SelectIrScan},     // Select-DR-Scan
    {S::ShiftDr, S::Exit1Dr},            // Capture-DR
    {S::ShiftDr, S::Exit1Dr},            // Shift-DR
    {S::PauseDr, S::UpdateDr},           // Exit1-DR
    {S::PauseDr, S::Exit2Dr},            // Pause-DR
    {S::ShiftDr, S::UpdateDr},           // Exit2-DR
    {S::RunTestIdle, S::SelectDrScan},   // Update-DR
    {S::CaptureIr, S::TestLogicReset},   // Select-IR-Scan
    {S::ShiftIr, S::Exit1Ir},            // Capture-IR
    {S::ShiftIr, S::Exit1Ir},            // Shift-IR
    {S::PauseIr, S::UpdateIr},           // Exit1-IR
    {S::PauseIr, S::Exit2Ir},            // Pause-IR
    {S::ShiftIr, S::UpdateIr},           // Exit2-IR
    {S::RunTestIdle, S::SelectDrScan},   // Update-IR
}};

constexpr std::array<std::string_view, TapStateCount> Names = {
    "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR",     "Shift-DR",   "Exit1-DR",
    "Pause-DR",         "Exit2-DR",      "Update-DR",      "Select-IR-Scan", "Capture-IR", "Shift-IR",
    "Exit1-IR",         "Pause-IR",      "Exit2-IR",       "Update-IR",
};

std::size_t index(TapState state)
{
    return static_cast<std::size_t>(state);
}

} // namespace

TapState NextTapState(TapState state, bool tms)
{
    const Transition &t = Transitions[index(state)];
    return tms ? t.onHigh : t.onLow;
}

std::string_view TapStateName(TapState state)
{
    return Names[index(state)];
}

std::vector<bool> TmsPath(TapState from, TapState to)
{
    // Breadth-first over the 16 states; every state reaches every other.
    struct Step {
        TapState previous;
        bool tms;
        bool seen;
    };
    std::array<Step, TapStateCount> steps{};
    std::deque<TapState> queue{from};
    steps[index(from)].seen = true;
    while (!queue.empty() && !steps[index(to)].seen) {
        const TapState state = queue.front();
        queue.pop_front();
        for (bool tms : {false, true}) {
            const TapState next = NextTapState(state, tms);
            if (!steps[index(next)].seen) {
                steps[index(next)] = {state, tms, true};
                queue.push_back(next);
            }
        }
    }
    std::vector<bool> path;
    for (TapState state = to; state != from; state = steps[index(state)].previous)
        path.insert(path.begin(), steps[index(state)].tms);
    return path;
}

} // namespace zeqsim
