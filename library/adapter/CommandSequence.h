#pragma once

#include "sim/BitVector.h"
#include "sim/TapController.h"
#include "zeqjtag.h"

#include <cstddef>
#include <vector>

namespace zeqlib {

enum class ScanKind { Write, Read, WriteRead };

// One scan: from the current state to Shift-IR or Shift-DR, the bits, then
// the exit state. A read shifts ones in.
struct ScanCommand {
    ScanKind kind = ScanKind::Write;
    bool instructionRegister = false;
    zeqsim::BitVector tdi;
    zeqsim::TapState exitState = zeqsim::TapState::RunTestIdle;

    bool returnsData() const { return kind != ScanKind::Write; }
    std::size_t readBytes() const { return returnsData() ? tdi.byteSize() : 0; }
};

// The commands queued on one adapter, run together by Execute.
class CommandSequence {
public:
    // What one Execute may return: the caller's buffer.
    static constexpr std::size_t MaxReadBytes = ZEQ_EXECUTE_BUFFER_SIZE;
    // Bounds the memory that queued write data may take.
    static constexpr std::size_t MaxWriteBytes = 16u << 20;

    // False, and nothing queued, when the command would pass either bound.
    bool add(ScanCommand command);
    void clear();

    bool empty() const { return commands_.empty(); }
    std::size_t readBytes() const { return readBytes_; }
    const std::vector<ScanCommand> &commands() const { return commands_; }

private:
    std::vector<ScanCommand> commands_;
    std::size_t readBytes_ = 0;
    std::size_t writeBytes_ = 0;
};

} // namespace zeqlib
