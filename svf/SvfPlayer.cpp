#include "SvfPlayer.h"

#include "zeqjtag.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zeqsvf {

namespace {

class SteadyClock final : public SvfClock {
public:
    double now() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void sleepUntil(double when) override
    {
        const double left = when - now();
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
};

std::uint32_t ExitCode(Tap state)
{
    switch (state) {
    case Tap::Reset:
        return ZEQ_TAP_TEST_LOGIC_RESET;
    case Tap::DrPause:
        return ZEQ_TAP_PAUSE_DR;
    case Tap::IrPause:
        return ZEQ_TAP_PAUSE_IR;
    default:
        return ZEQ_TAP_RUN_TEST_IDLE;
    }
}

bool Differs(const ScanJob &job, const TByteArray &read)
{
    for (std::size_t i = 0; i < job.want.size(); ++i)
        if ((read[i] ^ job.want[i]) & job.mask[i])
            return true;
    return false;
}

class Player {
public:
    Player(SvfPort &port, const PlayOptions &options, SvfClock &clock)
        : port_(port), options_(options), clock_(clock), machine_(options.machine)
    {
    }

    // False when a mismatch stops the run.
    bool play(const Statement &statement, PlaySummary &summary)
    {
        machine_.apply(statement, steps_);
        for (const Step &step : steps_) {
            switch (step.kind) {
            case Step::Scan:
                if (!scan(statement, summary))
                    return false;
                break;
            case Step::Pulses:
                for (std::uint64_t left = step.count; left > 0;) {
                    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, MaxPulses));
                    port_.pulses(n);
                    left -= n;
                }
                break;
            case Step::Tms:
                tms(step.tms);
                break;
            case Step::ResetClocks:
                resetClocks(step.count);
                break;
            case Step::MarkTime:
                port_.flush();
                mark_ = clock_.now();
                break;
            case Step::WaitSince:
                port_.flush();
                clock_.sleepUntil(mark_ + step.seconds);
                break;
            case Step::Trst:
                port_.setTrst(step.asserted);
                break;
            case Step::Divisor:
                port_.setDivisor(step.divisor);
                break;
            }
        }
        return true;
    }

private:
    bool scan(const Statement &statement, PlaySummary &summary)
    {
        const ScanJob &job = machine_.job();
        ++summary.scans;
        summary.bits += job.bits;
        std::uint8_t *tdo = nullptr;
        if (job.check) {
            read_.assign(job.want.size(), 0);
            tdo = read_.data();
            ++summary.checks;
        }
        const std::uint32_t exit = ExitCode(job.end);
        if (job.bits < MinScanBits) {
            port_.shortScan(job.instructionRegister, job.tdi.data(), job.bits, exit, tdo);
        } else {
            // Pieces of whole bytes, so each starts at a byte; none shorter than the library takes.
            const std::uint32_t shift = job.instructionRegister ? ZEQ_TAP_SHIFT_IR : ZEQ_TAP_SHIFT_DR;
            for (std::uint32_t at = 0; at < job.bits;) {
                std::uint32_t n = std::min(MaxScanBits, job.bits - at);
                if (job.bits - at - n == 1)
                    n -= 8;
                const bool last = at + n == job.bits;
                port_.scan(job.instructionRegister, job.tdi.data() + at / 8, n, last ? exit : shift,
                           tdo ? tdo + at / 8 : nullptr);
                at += n;
            }
        }
        if (!job.check || !Differs(job, read_))
            return true;
        Mismatch mismatch{statement.at.line, statement.command, job.bits, job.want, read_, job.mask};
        if (options_.mismatch)
            options_.mismatch(mismatch);
        summary.mismatches.push_back(std::move(mismatch));
        return options_.keepGoing;
    }

    // In pieces of whole bytes, as many as one call takes.
    void tms(const std::vector<bool> &levels)
    {
        constexpr std::size_t Piece = 1u << 16;
        TByteArray bytes;
        for (std::size_t at = 0; at < levels.size(); at += Piece) {
            const std::size_t n = std::min(Piece, levels.size() - at);
            bytes.assign((n + 7) / 8, 0);
            for (std::size_t k = 0; k < n; ++k)
                if (levels[at + k])
                    bytes[k / 8] = static_cast<std::uint8_t>(bytes[k / 8] | 1u << (k % 8));
            port_.tms(bytes.data(), static_cast<std::uint32_t>(n));
        }
    }

    void resetClocks(std::uint64_t count)
    {
        constexpr std::uint32_t Piece = 1u << 16;
        const TByteArray ones(Piece / 8, 0xFF);
        for (std::uint64_t left = count; left > 0;) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, Piece));
            port_.tms(ones.data(), n);
            left -= n;
        }
    }

    SvfPort &port_;
    const PlayOptions &options_;
    SvfClock &clock_;
    SvfMachine machine_;
    std::vector<Step> steps_;
    TByteArray read_;
    double mark_ = 0;
};

} // namespace

SvfClock &SystemClock()
{
    static SteadyClock clock;
    return clock;
}

std::optional<SvfError> CheckSvf(std::FILE *stream, const PlayOptions &options, std::uint64_t *statements)
{
    SvfLexer lexer(stream);
    SvfMachine machine(options.machine);
    Statement statement;
    std::vector<Step> steps;
    std::uint64_t count = 0;
    try {
        while (ReadStatement(lexer, statement, options.limits)) {
            machine.apply(statement, steps);
            ++count;
        }
    } catch (const SvfError &error) {
        if (statements)
            *statements = count;
        return error;
    }
    if (statements)
        *statements = count;
    return std::nullopt;
}

PlaySummary PlaySvf(std::FILE *stream, SvfPort &port, const PlayOptions &options, SvfClock &clock)
{
    const double start = clock.now();
    SvfLexer lexer(stream);
    Player player(port, options, clock);
    Statement statement;
    PlaySummary summary;
    std::uint64_t reported = 0;
    while (ReadStatement(lexer, statement, options.limits)) {
        ++summary.statements;
        if (options.statement)
            options.statement(statement.at.line);
        if (!player.play(statement, summary)) {
            summary.stopped = true;
            break;
        }
        // Now and then: every 64 KiB of the file.
        if (options.progress && lexer.offset() - reported >= (1u << 16)) {
            reported = lexer.offset();
            options.progress(reported);
        }
    }
    port.flush();
    if (options.progress && !summary.stopped)
        options.progress(lexer.offset());
    summary.seconds = clock.now() - start;
    return summary;
}

std::vector<std::uint32_t> DifferingBits(const Mismatch &mismatch)
{
    std::vector<std::uint32_t> bits;
    for (std::uint32_t k = 0; k < mismatch.bits; ++k) {
        const auto bit = [&](const TByteArray &v) { return (v[k / 8] >> (k % 8)) & 1u; };
        if (bit(mismatch.mask) && bit(mismatch.read) != bit(mismatch.want))
            bits.push_back(k);
    }
    return bits;
}

} // namespace zeqsvf
