// Address space for a buffer whose end a faulty writer must not pass: the
// writable bytes, rounded up to whole pages, then one page that may not be
// touched. Fresh pages read 0. One implementation per platform, in platform/.
#pragma once

#include <cstddef>
#include <cstdint>

struct GuardedPages {
    std::uint8_t *base = nullptr; // null when the system refused
    std::size_t length = 0;       // the whole mapping, the untouchable page included
};

GuardedPages MapGuardedPages(std::uint64_t writable);
void UnmapGuardedPages(const GuardedPages &pages);
