// The interconnect test's arithmetic, apart from any device: the patterns
// each net is driven with, and what the words received say of the board.
//
// Patterns: the modified counting sequence. Net i gets the code i + 1 in w
// bits, then its complement, so every net's word (2w patterns, pattern p at
// bit p) holds both levels and differs from every other net's. The codes
// keep their top bit 0, so no two nets' words are complements: a short read
// as the wired-AND or wired-OR of its nets is never all 0s or all 1s, and
// never passes for a net stuck. The number of patterns grows with
// log2(nets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeqbscan {

// The code width w for `nets` nets (2 at least); patterns are 2w, at most 64.
unsigned CodeWidth(std::size_t nets);
unsigned PatternCount(std::size_t nets);
// Each net's word; pattern p drives bit p.
std::vector<std::uint64_t> NetWords(std::size_t nets);

// A word read at one pin of a net over every pattern.
struct PinWord {
    std::string label; // "u2.IO5"
    std::uint64_t word = 0;
    bool driver = false; // the driving pin reading itself back
};

enum class FaultKind { Short, StuckAt0, StuckAt1, Open, Unexplained };

struct Fault {
    FaultKind kind = FaultKind::Open;
    std::vector<std::string> nets; // two or more for a short
    std::string pin;               // an open's pin

    // "open: u2.IO5 (net SDA)", "short: SDA, SCL", "stuck at 0: RST"
    std::string text() const;
};

// names and readings per net, in the order of NetWords; readings hold each
// pin of the net that has an input cell. A net reads the word most of its
// pins agree on (the driver's own read-back breaks a tie). A net that reads
// another's word, or one that several nets read together (wired-AND or OR),
// is shorted to them; one that reads a constant, stuck, unless its driver
// reads its own word back (then the driver's pin is open); a pin that reads
// otherwise than its good net, open. Faults in the order of their first net.
std::vector<Fault> Diagnose(const std::vector<std::string> &names, const std::vector<std::vector<PinWord>> &readings);

} // namespace zeqbscan
