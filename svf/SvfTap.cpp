#include "SvfTap.h"

#include <array>
#include <deque>

namespace zeqsvf {

namespace {

struct Edge {
    Tap onLow;
    Tap onHigh;
};

// In the order of the enumeration.
constexpr std::array<Edge, 16> Edges = {{
    {Tap::Idle, Tap::Reset},        {Tap::Idle, Tap::DrSelect},     {Tap::DrCapture, Tap::IrSelect},
    {Tap::DrShift, Tap::DrExit1},   {Tap::DrShift, Tap::DrExit1},   {Tap::DrPause, Tap::DrUpdate},
    {Tap::DrPause, Tap::DrExit2},   {Tap::DrShift, Tap::DrUpdate},  {Tap::Idle, Tap::DrSelect},
    {Tap::IrCapture, Tap::Reset},   {Tap::IrShift, Tap::IrExit1},   {Tap::IrShift, Tap::IrExit1},
    {Tap::IrPause, Tap::IrUpdate},  {Tap::IrPause, Tap::IrExit2},   {Tap::IrShift, Tap::IrUpdate},
    {Tap::Idle, Tap::DrSelect},
}};

constexpr std::array<std::string_view, 16> Names = {
    "RESET",   "IDLE",    "DRSELECT", "DRCAPTURE", "DRSHIFT", "DREXIT1", "DRPAUSE", "DREXIT2",
    "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT", "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE",
};

std::size_t Index(Tap state)
{
    return static_cast<std::size_t>(state);
}

} // namespace

std::string_view TapName(Tap state)
{
    return Names[Index(state)];
}

std::optional<Tap> TapFromName(std::string_view upperName)
{
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == upperName)
            return static_cast<Tap>(i);
    return std::nullopt;
}

bool IsStable(Tap state)
{
    return state == Tap::Reset || state == Tap::Idle || state == Tap::DrPause || state == Tap::IrPause;
}

Tap NextTap(Tap state, bool tms)
{
    return tms ? Edges[Index(state)].onHigh : Edges[Index(state)].onLow;
}

std::optional<bool> TmsBetween(Tap from, Tap to)
{
    if (NextTap(from, false) == to)
        return false;
    if (NextTap(from, true) == to)
        return true;
    return std::nullopt;
}

std::vector<bool> DefaultPath(Tap from, Tap to)
{
    if (to == Tap::Reset)
        return std::vector<bool>(5, true);
    // Breadth first over 16 states; between stable states the walk is unique.
    struct Step {
        Tap previous = Tap::Reset;
        bool tms = false;
        bool seen = false;
    };
    std::array<Step, 16> steps{};
    std::deque<Tap> queue{from};
    steps[Index(from)].seen = true;
    while (!queue.empty() && !steps[Index(to)].seen) {
        const Tap state = queue.front();
        queue.pop_front();
        for (const bool tms : {false, true}) {
            const Tap next = NextTap(state, tms);
            if (!steps[Index(next)].seen) {
                steps[Index(next)] = {state, tms, true};
                queue.push_back(next);
            }
        }
    }
    std::vector<bool> path;
    for (Tap state = to; state != from; state = steps[Index(state)].previous)
        path.insert(path.begin(), steps[Index(state)].tms);
    return path;
}

} // namespace zeqsvf
