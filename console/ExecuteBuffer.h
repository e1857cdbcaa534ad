// The read buffer of JTAG_ExecuteCmdSequence, which is given no length: the
// library is bound to return at most 131072 bytes, and reports how many it
// returned. So that a library that breaks the promise cannot write over the
// console's memory, the buffer opens a reservation of address space as large
// as any count a 32-bit byte count can report, followed by a page that may
// not be touched. Only the pages actually written take memory, and fresh
// pages read 0. Where the system refuses that much address space, the
// buffer is followed by the untouchable page alone: a library writing past
// it then stops the program instead of corrupting it.
#pragma once

#include "BitStringCodec.h"
#include "zeqjtag.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

class ExecuteBuffer {
public:
    static constexpr std::size_t Size = ZEQ_EXECUTE_BUFFER_SIZE;

    ExecuteBuffer()
    {
        const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        for (const std::uint64_t writable : {ReportableBytes, std::uint64_t{Size}}) {
            const std::uint64_t rounded = (writable + page - 1) / page * page;
            if (rounded + page > std::numeric_limits<std::size_t>::max())
                continue;
            const auto length = static_cast<std::size_t>(rounded + page);
            void *mapping =
                mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (mapping == MAP_FAILED)
                continue;
            base_ = static_cast<std::uint8_t *>(mapping);
            length_ = length;
            if (mprotect(base_ + rounded, static_cast<std::size_t>(page), PROT_NONE) == 0)
                return;
            munmap(base_, length_);
        }
        throw std::bad_alloc();
    }
    ~ExecuteBuffer() { munmap(base_, length_); }
    ExecuteBuffer(const ExecuteBuffer &) = delete;
    ExecuteBuffer &operator=(const ExecuteBuffer &) = delete;

    std::uint8_t *data() { return base_; }
    // The bytes the library may fill, for formatting.
    TByteArray bytes() const { return TByteArray(base_, base_ + Size); }

private:
    static constexpr std::uint64_t ReportableBytes = std::uint64_t{1} << 32;

    std::uint8_t *base_ = nullptr;
    std::size_t length_ = 0;
};
