// Any text as an SVF file: checked, and when it passes, played against a
// port that records nothing and a device that reads all ones. A refusal
// names a line and column inside the text and says why in one line; a file
// that passes plays through without a fault, every statement counted, and
// every mismatch at a line of the text.
#include "FuzzCheck.h"
#include "SvfPlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

class NullPort final : public zeqsvf::SvfPort {
public:
    void scan(bool, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit, std::uint8_t *tdo) override
    {
        FUZZ_CHECK(bits >= zeqsvf::MinScanBits && bits <= zeqsvf::MaxScanBits && tdi && exit >= 1 && exit <= 6);
        if (tdo)
            std::memset(tdo, 0xFF, (bits + 7) / 8);
    }
    void shortScan(bool, const std::uint8_t *, std::uint32_t bits, std::uint32_t exit, std::uint8_t *tdo) override
    {
        FUZZ_CHECK(bits < zeqsvf::MinScanBits && exit >= 1 && exit <= 4);
        if (tdo && bits)
            *tdo = 0xFF;
    }
    void tms(const std::uint8_t *levels, std::uint32_t count) override { FUZZ_CHECK(levels && count > 0); }
    void pulses(std::uint32_t count) override { FUZZ_CHECK(count >= 1 && count <= zeqsvf::MaxPulses); }
    void setTrst(bool) override {}
    void setDivisor(std::uint32_t divisor) override { FUZZ_CHECK(divisor <= zeqsvf::MaxDivisor); }
    void flush() override {}
};

// Sleeps that would take real time only move this clock on.
class NullClock final : public zeqsvf::SvfClock {
public:
    double now() override { return time; }
    void sleepUntil(double when) override { time = when > time ? when : time; }
    double time = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::tmpfile(), std::fclose);
    FUZZ_CHECK(file);
    if (size > 0)
        FUZZ_CHECK(std::fwrite(data, 1, size, file.get()) == size);
    std::rewind(file.get());
    std::size_t lines = 1;
    for (std::size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';

    zeqsvf::PlayOptions options;
    options.machine.extension = size % 2 == 0; // with and without libzeqjtag's extension
    options.machine.trstPin = size % 3 == 0;
    options.machine.frequencyOf = [](std::uint32_t divisor) { return std::optional<std::int32_t>(6000000 / (divisor + 1)); };
    options.limits.maxBits = 1u << 16; // the values are held whole
    options.keepGoing = true;
    std::uint64_t statements = 0;
    if (const auto error = zeqsvf::CheckSvf(file.get(), options, &statements)) {
        FUZZ_CHECK(error->at.line >= 1 && error->at.line <= lines && error->at.column >= 1);
        FUZZ_CHECK(!error->what.empty() && error->what.find('\n') == std::string::npos);
        return 0;
    }
    std::rewind(file.get());
    NullPort port;
    NullClock clock;
    const zeqsvf::PlaySummary summary = zeqsvf::PlaySvf(file.get(), port, options, clock);
    FUZZ_CHECK(summary.statements == statements && !summary.stopped);
    FUZZ_CHECK(summary.checks <= summary.scans);
    for (const zeqsvf::Mismatch &mismatch : summary.mismatches)
        FUZZ_CHECK(mismatch.line >= 1 && mismatch.line <= lines && !zeqsvf::DifferingBits(mismatch).empty());
    return 0;
}
