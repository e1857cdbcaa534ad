#include "BoardTest.h"

#include <stdexcept>

namespace zeqbscan {

std::vector<std::vector<PortDrive>> PatternDrives(const BoardPlan &plan, std::size_t deviceCount, int pattern)
{
    std::vector<std::vector<PortDrive>> drives(deviceCount);
    if (pattern < 0)
        return drives;
    const std::vector<std::uint64_t> words = NetWords(plan.nets.size());
    for (std::size_t n = 0; n < plan.nets.size(); ++n) {
        const PlannedNet &net = plan.nets[n];
        const PlannedPin &driver = net.pins[net.driver];
        for (const std::size_t r : net.released)
            drives[net.pins[r].device].push_back({net.pins[r].port, PinLevel::Z});
        const bool high = (words[n] >> pattern) & 1u;
        drives[driver.device].push_back({driver.port, high ? PinLevel::High : PinLevel::Low});
    }
    return drives;
}

namespace {

void Load(BscanChain &chain, const std::vector<BoardDevice> &devices, const BoardPlan &plan, int pattern, Mode mode)
{
    const auto drives = PatternDrives(plan, devices.size(), pattern);
    for (std::size_t d = 0; d < devices.size(); ++d) {
        const BsdlPart &part = *devices[d].part;
        TByteArray bits = PreloadBits(part, drives[d]);
        if (mode == Mode::Extest) {
            chain.setHeld(devices[d].chainIndex, std::move(bits));
            continue;
        }
        const auto opcode = PreloadOpcode(part);
        if (!opcode)
            throw std::invalid_argument(part.entity + " has no SAMPLE/PRELOAD instruction");
        chain.set(devices[d].chainIndex, Mode::Preload, *opcode, part.boundaryLength, std::move(bits));
    }
}

void Record(const std::vector<TByteArray> &captured, const std::vector<BoardDevice> &devices, const BoardPlan &plan,
            unsigned pattern, std::vector<std::vector<PinWord>> &readings)
{
    for (std::size_t n = 0; n < plan.nets.size(); ++n) {
        std::size_t at = 0;
        for (std::size_t p = 0; p < plan.nets[n].pins.size(); ++p) {
            const PlannedPin &pin = plan.nets[n].pins[p];
            if (!pin.reads)
                continue;
            const std::optional<bool> level = PortLevel(*pin.port, captured[devices[pin.device].chainIndex]);
            if (level && *level)
                readings[n][at].word |= std::uint64_t{1} << pattern;
            ++at;
        }
    }
}

} // namespace

BoardResult RunBoardTest(BscanPort &port, BscanChain &chain, const std::vector<BoardDevice> &devices,
                         const BoardPlan &plan)
{
    BoardResult result;
    result.patterns = PatternCount(plan.nets.size());
    std::vector<std::string> names;
    std::vector<std::vector<PinWord>> readings;
    for (const PlannedNet &net : plan.nets) {
        names.push_back(net.name);
        std::vector<PinWord> pins;
        for (std::size_t p = 0; p < net.pins.size(); ++p)
            if (net.pins[p].reads)
                pins.push_back({net.pins[p].label, 0, p == net.driver});
        readings.push_back(std::move(pins));
    }
    const std::size_t scansBefore = chain.scans();
    const auto releaseAll = [&] {
        for (const BoardDevice &device : devices)
            chain.setBypass(device.chainIndex);
        chain.loadInstructions(port);
    };
    try {
        Load(chain, devices, plan, 0, Mode::Preload);
        chain.loadInstructions(port);
        chain.scanData(port);
        for (const BoardDevice &device : devices) {
            const auto extest = ExtestOpcode(*device.part);
            if (!extest)
                throw std::invalid_argument(device.part->entity + " has no EXTEST instruction");
            const std::uint32_t length = device.part->boundaryLength;
            chain.set(device.chainIndex, Mode::Extest, *extest, length, PreloadBits(*device.part));
        }
        Load(chain, devices, plan, 0, Mode::Extest);
        chain.loadInstructions(port);
        // Each scan captures what the pattern before it drove, and drives the next.
        for (unsigned p = 1; p <= result.patterns; ++p) {
            Load(chain, devices, plan, p < result.patterns ? static_cast<int>(p) : -1, Mode::Extest);
            Record(chain.scanData(port), devices, plan, p - 1, readings);
        }
    } catch (...) {
        try {
            releaseAll();
        } catch (...) {
        }
        throw;
    }
    releaseAll();
    result.scans = chain.scans() - scansBefore;
    result.faults = Diagnose(names, readings);
    return result;
}

} // namespace zeqbscan
