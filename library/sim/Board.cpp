/*
 * Joins shorted nets into groups once, in the constructor, then settles one level per group at
 * each resolve(). Pins left without a net get a group of their own. resolve() asks the boundary
 * registers what their pins drive, hands the level back through sense() and keeps it for keepers.
 * Groups hold device indices, so resolve() needs the same devices in the same order as the
 * constructor saw.
 */
#include "sim/Board.h"

#include <numeric>

namespace zeqsim {

namespace {

// Finds the net that stands for a set of shorted nets, pointing visited nets at their grandparents
// to shorten later walks. With 0→1→2→3, a search from 0 points 0 at 2 and returns 3.
std::size_t findRoot(std::vector<std::size_t> &parent, std::size_t net)
{
    while (parent[net] != net)
        net = parent[net] = parent[parent[net]];
    return net;
}

} // namespace

Board::Board(const BoardSpec &setup, const std::vector<Device> &devices)
{
    std::vector<std::size_t> parent(setup.nets.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    // Shorts chain: 0-1 and 1-2 make one group of three nets. Pairs naming a net that does not
    // exist are skipped.
    for (const auto &[a, b] : setup.shorts)
        if (a < parent.size() && b < parent.size())
            parent[findRoot(parent, a)] = findRoot(parent, b);

    // Which group each pin ends up in; pins left over get one each.
    std::vector<std::vector<std::optional<std::size_t>>> groupOf(devices.size());
    // A device without a boundary register keeps an empty list, so the range check below rejects
    // its pins.
    for (std::size_t d = 0; d < devices.size(); ++d)
        if (const BoundaryRegister *boundary = devices[d].boundary())
            groupOf[d].resize(boundary->pinCount());
    const auto isOpen = [&setup](const BoardPin &pin) {
        for (const BoardPin &open : setup.opens)
            if (open == pin)
                return true;
        return false;
    };

    std::vector<std::optional<std::size_t>> groupOfRoot(setup.nets.size());
    for (std::size_t n = 0; n < setup.nets.size(); ++n) {
        const std::size_t root = findRoot(parent, n);
        if (!groupOfRoot[root]) {
            groupOfRoot[root] = groups_.size();
            groups_.emplace_back();
        }
        Group &group = groups_[*groupOfRoot[root]];
        const NetSpec &net = setup.nets[n];
        if (net.pull != NetPull::None)
            group.pulls.push_back(net.pull == NetPull::Up);
        if (net.source)
            group.sources.push_back(*net.source);
        for (const BoardPin &pin : net.pins) {
            // A skipped open pin keeps no group here, so the last loop gives it its own, cut off
            // from the net's drivers.
            if (isOpen(pin) || pin.device >= groupOf.size() || pin.pin >= groupOf[pin.device].size())
                continue;
            group.pins.push_back(pin);
            groupOf[pin.device][pin.pin] = *groupOfRoot[root];
        }
    }
    // Runs once every net has a group. One stuck net fixes its whole shorted group, and the last
    // entry wins.
    for (const StuckNet &stuck : setup.stuck)
        if (stuck.net < setup.nets.size())
            groups_[*groupOfRoot[findRoot(parent, stuck.net)]].stuck = stuck.level;

    for (std::size_t d = 0; d < groupOf.size(); ++d)
        for (std::size_t p = 0; p < groupOf[d].size(); ++p)
            if (!groupOf[d][p]) {
                groups_.emplace_back();
                groups_.back().pins.push_back({d, p});
            }
}

void Board::resolve(std::vector<Device> &devices, std::uint64_t scan, std::uint64_t nanoseconds)
{
    // Group order does not matter, since what a pin drives does not depend on what pins sense.
    for (Group &group : groups_) {
        const bool value = level(group, devices, scan, nanoseconds);
        group.last = value;
        for (const BoardPin &pin : group.pins)
            devices[pin.device].boundary()->sense(pin.pin, value);
    }
}

// A stuck net reads its level; else the strong drivers (outputs, sources), 0
// winning where they disagree (as push-pull outputs fighting mostly read);
// else the net's pull; else likewise the weak disable results; else a
// keeper's last level; else the floating level.
bool Board::level(const Group &group, const std::vector<Device> &devices, std::uint64_t scan,
                  std::uint64_t nanoseconds) const
{
    if (group.stuck)
        return *group.stuck;
    // Levels start at 1 and are ANDed, so a single 0 wins; the flags tell whether anyone drove at
    // all.
    bool strong = false, strongLevel = true;
    bool weak = false, weakLevel = true;
    bool keeper = false;
    for (const NetSource &source : group.sources) {
        strong = true;
        strongLevel = strongLevel && source.levelAt(scan, nanoseconds);
    }
    for (const BoardPin &pin : group.pins) {
        const PinDrive drive = devices[pin.device].boundary()->drive(pin.pin);
        switch (drive.strength) {
        case PinDrive::Strength::Strong:
            strong = true;
            strongLevel = strongLevel && drive.level;
            break;
        case PinDrive::Strength::Weak:
            weak = true;
            weakLevel = weakLevel && drive.level;
            break;
        case PinDrive::Strength::Keeper:
            keeper = true;
            break;
        case PinDrive::Strength::None:
            break;
        }
    }
    if (strong)
        return strongLevel;
    // The board's resistor is stronger than the devices' own weak pulls.
    if (!group.pulls.empty()) {
        bool pulled = true;
        for (bool pull : group.pulls)
            pulled = pulled && pull;
        return pulled;
    }
    if (weak)
        return weakLevel;
    // last still holds the previous resolve's level, whatever set it then.
    return keeper ? group.last : FloatingLevel;
}

} // namespace zeqsim
