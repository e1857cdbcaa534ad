// POSIX: an anonymous mapping without reserved swap, so that only the pages
// actually written take memory, and mprotect for the last page.
#include "GuardedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <limits>

GuardedPages MapGuardedPages(std::uint64_t writable)
{
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t rounded = (writable + page - 1) / page * page;
    if (rounded + page > std::numeric_limits<std::size_t>::max())
        return {};
    const auto length = static_cast<std::size_t>(rounded + page);
    void *mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return {};
    auto *base = static_cast<std::uint8_t *>(mapping);
    if (mprotect(base + rounded, static_cast<std::size_t>(page), PROT_NONE) != 0) {
        munmap(base, length);
        return {};
    }
    return {base, length};
}

void UnmapGuardedPages(const GuardedPages &pages)
{
    if (pages.base)
        munmap(pages.base, pages.length);
}
