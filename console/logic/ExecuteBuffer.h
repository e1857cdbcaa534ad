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

#include "GuardedPages.h"
#include "zeqjtag.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

class ExecuteBuffer {
public:
    static constexpr std::size_t Size = ZEQ_EXECUTE_BUFFER_SIZE;

    ExecuteBuffer()
    {
        for (const std::uint64_t writable : {ReportableBytes, std::uint64_t{Size}}) {
            pages_ = MapGuardedPages(writable);
            if (pages_.base)
                return;
        }
        throw std::bad_alloc();
    }
    ~ExecuteBuffer() { UnmapGuardedPages(pages_); }
    ExecuteBuffer(const ExecuteBuffer &) = delete;
    ExecuteBuffer &operator=(const ExecuteBuffer &) = delete;

    std::uint8_t *data() { return pages_.base; }
    // The bytes the library may fill.
    std::span<std::uint8_t> writable() { return {pages_.base, Size}; }

private:
    static constexpr std::uint64_t ReportableBytes = std::uint64_t{1} << 32;

    GuardedPages pages_;
};
