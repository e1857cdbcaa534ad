#include "Interconnect.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace zeqbscan {

unsigned CodeWidth(std::size_t nets)
{
    unsigned width = 2;
    while (width < 32 && ((std::uint64_t{1} << (width - 1)) - 1) < nets)
        ++width;
    return width;
}

unsigned PatternCount(std::size_t nets)
{
    return 2 * CodeWidth(nets);
}

std::vector<std::uint64_t> NetWords(std::size_t nets)
{
    const unsigned width = CodeWidth(nets);
    const std::uint64_t codeMask = (std::uint64_t{1} << width) - 1;
    std::vector<std::uint64_t> words;
    for (std::size_t i = 0; i < nets; ++i) {
        const std::uint64_t code = (i + 1) & codeMask;
        words.push_back(code | ((~code & codeMask) << width));
    }
    return words;
}

std::string Fault::text() const
{
    switch (kind) {
    case FaultKind::Open:
        return "open: " + pin + " (net " + nets.front() + ")";
    case FaultKind::Short: {
        std::string line = "short: ";
        for (std::size_t i = 0; i < nets.size(); ++i)
            line += (i ? ", " : "") + nets[i];
        return line;
    }
    case FaultKind::StuckAt0:
        return "stuck at 0: " + nets.front();
    case FaultKind::StuckAt1:
        return "stuck at 1: " + nets.front();
    case FaultKind::Unexplained:
        break;
    }
    return "fault: " + nets.front() + " reads a pattern no single fault explains";
}

namespace {

std::uint64_t NetReading(const std::vector<PinWord> &pins, std::uint64_t expected)
{
    std::map<std::uint64_t, std::size_t> votes;
    for (const PinWord &pin : pins)
        ++votes[pin.word];
    std::size_t best = 0;
    for (const auto &[word, count] : votes)
        best = std::max(best, count);
    for (const PinWord &pin : pins)
        if (pin.driver && votes[pin.word] == best)
            return pin.word;
    for (const PinWord &pin : pins)
        if (votes[pin.word] == best)
            return pin.word;
    return expected; // a net without a pin to read
}

struct Groups {
    std::vector<std::size_t> parent;
    explicit Groups(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    std::size_t find(std::size_t i) { return parent[i] == i ? i : parent[i] = find(parent[i]); }
    void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

} // namespace

std::vector<Fault> Diagnose(const std::vector<std::string> &names, const std::vector<std::vector<PinWord>> &readings)
{
    const std::size_t count = names.size();
    const std::vector<std::uint64_t> expected = NetWords(count);
    const unsigned patterns = PatternCount(count);
    const std::uint64_t all = patterns >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << patterns) - 1;

    std::vector<std::uint64_t> read(count);
    std::vector<bool> faulty(count);
    for (std::size_t i = 0; i < count; ++i) {
        read[i] = NetReading(readings[i], expected[i]) & all;
        faulty[i] = read[i] != expected[i];
    }

    Groups groups(count);
    std::vector<bool> shorted(count);
    std::map<std::uint64_t, std::size_t> firstReading;
    for (std::size_t b = 0; b < count; ++b) {
        // A constant is a net stuck, never a short: no short reads all 0s or all 1s.
        if (!faulty[b] || read[b] == 0 || read[b] == all)
            continue;
        if (auto [at, fresh] = firstReading.emplace(read[b], b); !fresh) {
            groups.join(b, at->second);
            shorted[b] = shorted[at->second] = true;
        }
        for (std::size_t a = 0; a < count; ++a) {
            if (a == b)
                continue;
            const bool explained = read[b] == expected[a] || read[b] == (expected[a] & expected[b]) ||
                                   read[b] == (expected[a] | expected[b]);
            if (explained && (read[b] == expected[a] || faulty[a])) {
                groups.join(b, a);
                shorted[a] = shorted[b] = true;
            }
        }
    }

    // Each fault keyed by its first net, so they come in the nets' order.
    std::vector<std::pair<std::size_t, Fault>> found;
    std::vector<bool> reported(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (shorted[i] && !reported[i]) {
            Fault fault{FaultKind::Short, {}, {}};
            for (std::size_t j = i; j < count; ++j)
                if (shorted[j] && groups.find(j) == groups.find(i)) {
                    fault.nets.push_back(names[j]);
                    reported[j] = true;
                }
            found.emplace_back(i, std::move(fault));
        } else if (faulty[i] && !shorted[i]) {
            // The driver reads its own word back while the net holds still:
            // the driver's pin is cut off the net, not the net stuck.
            const auto cutDriver = std::find_if(readings[i].begin(), readings[i].end(), [&](const PinWord &pin) {
                return pin.driver && (pin.word & all) == expected[i];
            });
            const bool still = read[i] == 0 || read[i] == all;
            if (still && cutDriver != readings[i].end()) {
                found.emplace_back(i, Fault{FaultKind::Open, {names[i]}, cutDriver->label});
                continue;
            }
            const FaultKind kind = read[i] == 0     ? FaultKind::StuckAt0
                                   : read[i] == all ? FaultKind::StuckAt1
                                                    : FaultKind::Unexplained;
            found.emplace_back(i, Fault{kind, {names[i]}, {}});
        } else if (!faulty[i]) {
            for (const PinWord &pin : readings[i])
                if ((pin.word & all) != expected[i])
                    found.emplace_back(i, Fault{FaultKind::Open, {names[i]}, pin.label});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<Fault> faults;
    for (auto &[net, fault] : found)
        faults.push_back(std::move(fault));
    return faults;
}

} // namespace zeqbscan
