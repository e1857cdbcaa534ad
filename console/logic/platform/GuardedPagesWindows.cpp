// Windows: committed pages are backed only once touched (the commit charge
// is taken at once, so a large request may be refused), and VirtualProtect
// for the last page.
#include "GuardedPages.h"

#include <windows.h>

#include <limits>

GuardedPages MapGuardedPages(std::uint64_t writable)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::uint64_t page = info.dwPageSize;
    const std::uint64_t rounded = (writable + page - 1) / page * page;
    if (rounded + page > std::numeric_limits<std::size_t>::max())
        return {};
    const auto length = static_cast<std::size_t>(rounded + page);
    void *mapping = VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (mapping == nullptr)
        return {};
    auto *base = static_cast<std::uint8_t *>(mapping);
    DWORD previous = 0;
    if (!VirtualProtect(base + rounded, static_cast<std::size_t>(page), PAGE_NOACCESS, &previous)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return {};
    }
    return {base, length};
}

void UnmapGuardedPages(const GuardedPages &pages)
{
    if (pages.base)
        VirtualFree(pages.base, 0, MEM_RELEASE);
}
