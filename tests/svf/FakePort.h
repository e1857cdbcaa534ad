// A port that writes down every call as one short line, and a device behind
// it that answers each read with what `answer` gives (all ones unless told).
#pragma once

#include "MismatchReport.h"
#include "SvfPort.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zeqsvf::test {

inline const char *ExitName(std::uint32_t exit)
{
    static const char *const Names[] = {"?", "reset", "idle", "pause-dr", "pause-ir", "shift-dr", "shift-ir"};
    return exit <= 6 ? Names[exit] : "?";
}

class FakePort final : public SvfPort {
public:
    std::vector<std::string> calls;
    // Fills the bits read by one scan; gets the TDI sent.
    std::function<void(const std::uint8_t *tdi, std::uint32_t bits, std::uint8_t *tdo)> answer =
        [](const std::uint8_t *, std::uint32_t bits, std::uint8_t *tdo) {
            for (std::uint32_t i = 0; i < (bits + 7) / 8; ++i)
                tdo[i] = 0xFF;
        };

    void scan(bool ir, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit, std::uint8_t *tdo) override
    {
        record("", ir, tdi, bits, exit, tdo);
    }
    void shortScan(bool ir, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit,
                   std::uint8_t *tdo) override
    {
        record("short ", ir, tdi, bits, exit, tdo);
    }
    void tms(const std::uint8_t *levels, std::uint32_t count) override
    {
        std::string line = "tms ";
        for (std::uint32_t k = 0; k < count; ++k)
            line.push_back((levels[k / 8] >> (k % 8)) & 1u ? '1' : '0');
        calls.push_back(line);
    }
    void pulses(std::uint32_t count) override { calls.push_back("pulses " + std::to_string(count)); }
    void setTrst(bool asserted) override { calls.push_back(asserted ? "trst on" : "trst off"); }
    void setDivisor(std::uint32_t divisor) override { calls.push_back("divisor " + std::to_string(divisor)); }
    void flush() override {}

private:
    void record(const char *kind, bool ir, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit,
                std::uint8_t *tdo)
    {
        std::string line = std::string(kind) + (ir ? "ir " : "dr ") + std::to_string(bits);
        // Long values would swamp the record: their length says enough.
        if (bits > 0 && bits <= 64)
            line += " " + HexText(TByteArray(tdi, tdi + (bits + 7) / 8), bits);
        line += std::string(" ") + ExitName(exit);
        if (tdo) {
            line += " read";
            answer(tdi, bits, tdo);
        }
        calls.push_back(line);
    }
};

// Waits recorded instead of waited: time stands still but for the sleeps.
class FakeClock final : public SvfClock {
public:
    std::vector<std::string> *calls = nullptr;
    double time = 100;

    double now() override { return time; }
    void sleepUntil(double when) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "sleep %.3f", when - time);
        if (calls)
            calls->push_back(text);
        time = std::max(time, when);
    }
};

// The text as a stream the player can read twice.
inline std::FILE *Stream(const std::string &text)
{
    std::FILE *file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return file;
}

} // namespace zeqsvf::test
