#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

// Large tables are filled front to back once: ask for huge pages, which
// spares the system a fault per 4 KiB page. Only a hint; nothing changes
// where the system does not take it.
inline void pkgAdviseLarge(const void* data, size_t bytes)
{
    constexpr uintptr_t Huge = 2 * 1024 * 1024;
    const auto begin = (reinterpret_cast<uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(Huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
