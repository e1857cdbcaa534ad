// The board the devices of a chain sit on: nets joining their pins, with a
// pull, an outside source, and faults (an open pin, shorted nets, a stuck
// net). The board decides what level each pin senses from what every pin
// and source on its net drives.
#pragma once

#include "sim/Device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeqsim {

// A pin: a device's place in the chain and the pin's place in that device's
// boundary description.
struct BoardPin {
    std::size_t device = 0;
    std::size_t pin = 0;
    friend bool operator==(const BoardPin &, const BoardPin &) = default;
};

enum class NetPull : std::uint8_t { None, Up, Down };

// A driver outside the chain: a fixed level, or a square wave that starts
// low and changes level every half period, counted either in the chain's DR
// captures (each DR scan one), so a run is the same every time, or on the
// wall clock from the chain's start, so a live view sees it at any scan rate.
struct NetSource {
    bool level = false;
    std::uint64_t periodScans = 0;           // 0: not counted in scans; else at least 2
    std::uint64_t halfPeriodNanoseconds = 0; // 0: not on the clock

    bool levelAt(std::uint64_t scan, std::uint64_t nanoseconds) const
    {
        if (periodScans != 0)
            return (scan % periodScans) >= periodScans / 2;
        if (halfPeriodNanoseconds != 0)
            return (nanoseconds / halfPeriodNanoseconds) % 2 == 1;
        return level;
    }
};

struct NetSpec {
    std::string name;
    std::vector<BoardPin> pins;
    NetPull pull = NetPull::None;
    std::optional<NetSource> source;
};

struct StuckNet {
    std::size_t net = 0;
    bool level = false;
};

struct BoardSpec {
    std::vector<NetSpec> nets;
    std::vector<BoardPin> opens;                             // cut from their nets
    std::vector<std::pair<std::size_t, std::size_t>> shorts; // nets, by index
    std::vector<StuckNet> stuck;

    bool empty() const { return nets.empty() && opens.empty(); }
};

// What a pin reads when nothing at all drives its net.
inline constexpr bool FloatingLevel = true;

class Board {
public:
    // Every pin of every device with a boundary register belongs to one
    // group of joined pins: its net's (shorts merged), or its own.
    Board(const BoardSpec &setup, const std::vector<Device> &devices);

    // Works out each group's level from what drives it now and tells every
    // pin; `scan` is the DR capture count and `nanoseconds` the time since
    // the chain began, which the square waves follow.
    void resolve(std::vector<Device> &devices, std::uint64_t scan, std::uint64_t nanoseconds = 0);

private:
    struct Group {
        std::vector<BoardPin> pins;
        std::vector<bool> pulls;
        std::vector<NetSource> sources;
        std::optional<bool> stuck;
        bool last = FloatingLevel; // what a keeper holds
    };

    bool level(const Group &group, const std::vector<Device> &devices, std::uint64_t scan,
               std::uint64_t nanoseconds) const;

    std::vector<Group> groups_;
};

} // namespace zeqsim
