// The pin view's picture and table as plain values: where each package pin
// sits (around a quad package, in a ball grid, or in a list), what colour
// class its level gives it, how often each port has changed, and what a
// click on a pin drives next. No Qt: the window only paints these.
#pragma once

#include "BoundaryRegister.h"
#include "BsdlPart.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeqpins {

enum class Shape { Quad, Grid, List };

struct PinPlace {
    std::string pin;         // the package's name: "17", "C4"
    std::size_t port = 0;    // in the part's ports
    int column = 0, row = 0; // cells of the layout's grid
};

struct PinLayout {
    Shape shape = Shape::List;
    int columns = 1, rows = 0;  // the grid the places sit in
    std::vector<PinPlace> pins; // quad: by number; grid: row by row; list: as declared
};

// Numbered pins 1..N (N a multiple of 4, at least 8) go round a quad package
// anticlockwise from pin 1 at the top of the left side; pins that are all a
// row's letters and a column's number make a ball grid; anything else a list.
PinLayout LayoutOf(const BsdlPart &part);

// A BGA's rows skip the letters that read like digits: A..H, J..N, P, R, T,
// U, V, W, Y, then AA, AB, ... Nothing when `letters` is not such a row.
std::optional<int> BallRowIndex(const std::string &letters);

enum class PinClass { Low, High, Driven, NotBoundary };
PinClass ClassOf(std::optional<bool> level, bool driven);
const char *ClassName(PinClass pinClass); // "0", "1", "driven", "not boundary"

// The level each port shows in a captured register (nothing for linkage,
// power and ground), and how many times each has changed since the first.
class PortLevels {
public:
    explicit PortLevels(const BsdlPart &part) : part_(&part), changes_(part.ports.size(), 0) {}

    // Takes a capture; the ports whose level differs from the last one's.
    std::vector<std::size_t> take(const TByteArray &captured);

    const std::vector<std::optional<bool>> &levels() const { return levels_; }
    std::uint64_t changes(std::size_t port) const { return changes_[port]; }
    std::uint64_t samples() const { return samples_; }

private:
    const BsdlPart *part_;
    std::vector<std::optional<bool>> levels_;
    std::vector<std::uint64_t> changes_;
    std::uint64_t samples_ = 0;
};

// What a click on a port drives next: from its safe value to 1, 0, z (when
// its control cell can release it), then 1 again. Nothing for a port that
// cannot be driven at all (an input, linkage).
std::optional<zeqbscan::PinLevel> NextDrive(const BsdlPart &part, const BsdlPort &port,
                                            std::optional<zeqbscan::PinLevel> current);

// The direction's word for the table: "in", "out", "inout", "buffer", "linkage".
const char *DirectionText(const BsdlPort &port);

} // namespace zeqpins
