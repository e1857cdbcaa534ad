#include "sim/SvfRecorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zeqsim {

namespace {

using S = TapState;

constexpr std::size_t WriteAt = 64 * 1024;

bool IsShift(TapState s)
{
    return s == S::ShiftDr || s == S::ShiftIr;
}

bool IsRun(TapState s)
{
    return s == S::RunTestIdle || s == S::PauseDr || s == S::PauseIr;
}

// In the order of the enumeration.
constexpr std::string_view Names[TapStateCount] = {
    "RESET",    "IDLE",     "DRSELECT",  "DRCAPTURE", "DRSHIFT", "DREXIT1", "DRPAUSE", "DREXIT2",
    "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT",   "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE",
};

std::string_view SvfName(TapState s)
{
    return Names[static_cast<std::size_t>(s)];
}

// The states a walk of TMS levels passes through, each after a space.
void AppendWalk(std::string &text, TapState &at, const std::vector<bool> &tms)
{
    for (const bool level : tms) {
        at = NextTapState(at, level);
        text += ' ';
        text += SvfName(at);
    }
}

} // namespace

std::string SvfHex(const BitVector &bits)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const std::size_t digits = (bits.size() + 3) / 4;
    std::string hex;
    hex.reserve(digits);
    for (std::size_t d = digits; d-- > 0;)
        hex.push_back(Digits[bits.word(4 * d, 4)]);
    return hex;
}

SvfRecorder::SvfRecorder(Writer write, TapState start) : write_(std::move(write)), at_(start) {}

SvfRecorder::~SvfRecorder()
{
    try {
        finish();
    } catch (...) {
        // Out of memory at the very end: the file keeps what was written.
    }
}

std::unique_ptr<SvfRecorder> SvfRecorder::toFile(const std::string &path, const std::string &heading,
                                                 std::string &error, const std::string &who)
{
    std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "wb"), [](std::FILE *f) {
        if (f)
            std::fclose(f);
    });
    if (!file) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Unbuffered: each piece goes out in one write, not split at a buffer's end.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    auto failed = std::make_shared<bool>(false);
    auto recorder = std::make_unique<SvfRecorder>([file, failed, path, who](std::string_view text) {
        // Each piece is whole statements, so a program killed between
        // pieces leaves a file that plays up to its last one.
        if (std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() || *failed)
            return;
        *failed = true;
        std::fprintf(stderr, "%s: the recording %s is incomplete: %s\n", who.c_str(), path.c_str(),
                     std::strerror(errno));
    });
    if (!heading.empty())
        recorder->comment(heading);
    recorder->sync();
    return recorder;
}

void SvfRecorder::emit(std::string_view text)
{
    text_ += text;
    if (text_.size() >= WriteAt) {
        write_(text_);
        text_.clear();
    }
}

void SvfRecorder::comment(std::string_view text)
{
    std::string line = "! ";
    line += text;
    line += '\n';
    emit(line);
}

void SvfRecorder::sessionEnded()
{
    // A scan still in Shift is written so far, ending in its Pause state;
    // the rest goes on from there, as SVF's walk back to Shift continues
    // the same register.
    if (inShift_ && !tooLong_ && !tdi_.empty() && !finished_)
        endScanAt(ir_ ? S::PauseIr : S::PauseDr);
    runs();
    sync();
}

void SvfRecorder::sync()
{
    if (!text_.empty()) {
        write_(text_);
        text_.clear();
    }
}

void SvfRecorder::finish()
{
    if (finished_)
        return;
    if (inShift_) {
        inShift_ = false;
        pending_ = true;
    }
    if (pending_) {
        // Short of Update, the register has not taken the bits yet: a Pause
        // state keeps it so in playback too.
        const bool updated = at_ == S::UpdateDr || at_ == S::UpdateIr || at_ == S::SelectDrScan ||
                             at_ == S::SelectIrScan || at_ == S::CaptureDr || at_ == S::CaptureIr;
        endScanAt(updated ? S::RunTestIdle : (ir_ ? S::PauseIr : S::PauseDr));
    }
    sessionEnded();
    finished_ = true;
}

void SvfRecorder::runs()
{
    if (runCount_ == 0)
        return;
    std::string line = "RUNTEST ";
    line += SvfName(runState_);
    line += ' ';
    line += std::to_string(runCount_);
    line += " TCK;\n";
    runCount_ = 0;
    emit(line);
}

void SvfRecorder::state(TapState stable)
{
    runs();
    std::string line = "STATE ";
    line += SvfName(stable);
    line += ";\n";
    emit(line);
    rest_ = stable;
}

void SvfRecorder::endScanAt(TapState stable)
{
    pending_ = false;
    runs();
    const char *const kind = ir_ ? "IR" : "DR";
    if (tooLong_) {
        comment(std::string("S") + kind + " of more than " + std::to_string(MaxScanBits) + " bits left out");
    } else if (tdi_.empty()) {
        // Capture straight to Exit1 as a STATE path: players skip an SDR 0,
        // and this is the walk one would take.
        const TapState capture = ir_ ? S::CaptureIr : S::CaptureDr;
        std::string text = "STATE";
        TapState at = rest_;
        AppendWalk(text, at, TmsPath(rest_, capture));
        AppendWalk(text, at, {true});
        AppendWalk(text, at, TmsPath(at, stable));
        text += ";\n";
        emit(text);
    } else {
        TapState &end = ir_ ? endIr_ : endDr_;
        std::string text;
        if (end != stable) {
            text += std::string("END") + kind + " " + std::string(SvfName(stable)) + ";\n";
            end = stable;
        }
        text += std::string("S") + kind + " " + std::to_string(tdi_.size()) + " TDI (" + SvfHex(tdi_) + ") TDO (" +
                SvfHex(tdo_) + ");\n";
        emit(text);
    }
    tdi_ = BitVector();
    tdo_ = BitVector();
    tooLong_ = false;
    rest_ = stable;
}

void SvfRecorder::beginScan(bool ir, bool capture)
{
    // From Update straight on to Capture: SVF rests in between.
    if (pending_)
        endScanAt(S::RunTestIdle);
    // SVF's walk from a Pause state into its own Shift state resumes the
    // scan; a fresh one of the same register has to start from IDLE.
    if (capture && rest_ == (ir ? S::PauseIr : S::PauseDr))
        state(S::RunTestIdle);
    inShift_ = true;
    ir_ = ir;
    tooLong_ = false;
    tdi_ = BitVector();
    tdo_ = BitVector();
}

bool SvfRecorder::scanRoom(std::uint64_t more)
{
    if (!inShift_ || tooLong_)
        return false;
    if (more > MaxScanBits - tdi_.size()) {
        tooLong_ = true;
        tdi_ = BitVector();
        tdo_ = BitVector();
        return false;
    }
    return true;
}

void SvfRecorder::enter(TapState from, TapState to)
{
    if (from == to) {
        if (IsRun(to)) {
            if (runCount_ > 0 && runState_ != to)
                runs();
            runState_ = to;
            ++runCount_;
        }
        return;
    }
    // The run is over: its statement is complete.
    runs();
    switch (to) {
    case S::CaptureDr:
    case S::CaptureIr:
        beginScan(to == S::CaptureIr, true);
        break;
    case S::ShiftDr:
    case S::ShiftIr:
        if (from != S::CaptureDr && from != S::CaptureIr)
            beginScan(to == S::ShiftIr, false);
        break;
    case S::Exit1Dr:
    case S::Exit1Ir:
        if (inShift_) {
            inShift_ = false;
            pending_ = true;
        }
        break;
    case S::PauseDr:
    case S::PauseIr:
        if (pending_)
            endScanAt(to);
        else
            rest_ = to;
        break;
    case S::RunTestIdle:
    case S::TestLogicReset:
        if (pending_)
            endScanAt(to);
        else if (rest_ != to)
            state(to);
        break;
    default:
        break;
    }
}

void SvfRecorder::clocked(TapState from, bool tms, bool tdi, bool tdo)
{
    if (finished_)
        return;
    if (IsShift(from) && scanRoom(1)) {
        tdi_.pushBack(tdi);
        tdo_.pushBack(tdo);
    }
    const TapState to = NextTapState(from, tms);
    enter(from, to);
    at_ = to;
}

void SvfRecorder::shifted(TapState, const BitVector &tdi, const BitVector &tdo)
{
    if (finished_ || !scanRoom(tdo.size()))
        return;
    tdi_.append(tdi, 0, tdo.size());
    tdo_.append(tdo);
}

void SvfRecorder::shiftedLevel(TapState, std::uint64_t count, bool tdi, const BitVector &tdoFirst)
{
    if (finished_ || !scanRoom(count))
        return;
    const std::size_t size = tdi_.size() + static_cast<std::size_t>(count);
    tdi_.resize(size, tdi);
    tdo_.append(tdoFirst);
    tdo_.resize(size, tdi);
}

void SvfRecorder::idled(TapState in, std::uint64_t count)
{
    if (finished_ || !IsRun(in))
        return;
    if (runCount_ > 0 && runState_ != in)
        runs();
    runState_ = in;
    runCount_ += count;
}

void SvfRecorder::resetHeld(bool held)
{
    if (finished_)
        return;
    if (held) {
        if (inShift_) {
            inShift_ = false;
            pending_ = true;
        }
        // Held before Update: the register never took the bits.
        if (pending_)
            endScanAt(at_ == S::Exit1Dr || at_ == S::Exit1Ir || IsShift(at_) ? (ir_ ? S::PauseIr : S::PauseDr)
                                                                           : S::RunTestIdle);
    }
    runs();
    emit(held ? "TRST ON;\n" : "TRST OFF;\n");
    at_ = S::TestLogicReset;
    rest_ = S::TestLogicReset;
}

} // namespace zeqsim
