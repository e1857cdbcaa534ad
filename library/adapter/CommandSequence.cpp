#include "adapter/CommandSequence.h"

#include <utility>

namespace zeqlib {

bool CommandSequence::add(ScanCommand command)
{
    const std::size_t readBytes = command.readBytes();
    const std::size_t writeBytes = command.kind == ScanKind::Read ? 0 : command.tdi.byteSize();
    if (readBytes > MaxReadBytes - readBytes_ || writeBytes > MaxWriteBytes - writeBytes_)
        return false;
    readBytes_ += readBytes;
    writeBytes_ += writeBytes;
    commands_.push_back(std::move(command));
    return true;
}

void CommandSequence::clear()
{
    commands_.clear();
    readBytes_ = 0;
    writeBytes_ = 0;
}

} // namespace zeqlib
