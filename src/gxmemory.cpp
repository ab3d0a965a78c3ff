// gxmemory.cpp -- large blocks of raw memory: on Linux mapped on their own,
// aligned to and asked to be backed by huge pages; elsewhere operator new.
// And the bound on the memory the process could ever hold.
#include "gxmemory.h"

#include <cstdint>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#endif

namespace {

#if defined(__linux__)

// A mapping of the given size starting on a huge-page boundary: a larger
// one is made and its unaligned ends are given back. Null on failure.
void *MapAligned(std::size_t size)
{
    const std::size_t padded = size + GxLargeBlockBytes;
    if (padded < size) {
        return nullptr;
    }
    void *raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + GxLargeBlockBytes - 1) & ~(GxLargeBlockBytes - 1);
    const std::size_t head = aligned - start;
    if (head > 0) {
        munmap(raw, head);
    }
    if (padded - head > size) {
        munmap(reinterpret_cast<void *>(aligned + size), padded - head - size);
    }
    return reinterpret_cast<void *>(aligned);
}

#endif

} // namespace

std::size_t GxMemoryBound()
{
    unsigned long long bound = std::numeric_limits<std::size_t>::max();
#if defined(__linux__)
    struct sysinfo info;
    if (sysinfo(&info) == 0) {
        const unsigned long long total =
            (static_cast<unsigned long long>(info.totalram) + info.totalswap) * info.mem_unit;
        if (total < bound) {
            bound = total;
        }
    }
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < bound) {
        bound = limit.rlim_cur;
    }
#endif
    return static_cast<std::size_t>(bound);
}

void *GxAllocateLargeBlock(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= GxLargeBlockBytes) {
        // Whole huge pages, so that the block and its last page end
        // together.
        const std::size_t size = GxLargeBlockRoom(bytes);
        if (size >= bytes) {
            if (void *block = MapAligned(size)) {
#if defined(MADV_HUGEPAGE)
                // Only advice: without huge pages the block works the same.
                madvise(block, size, MADV_HUGEPAGE);
#endif
                return block;
            }
        }
        throw std::bad_alloc();
    }
#endif
    return ::operator new(bytes > 0 ? bytes : 1);
}

void GxFreeLargeBlock(void *block, std::size_t bytes) noexcept
{
    if (!block) {
        return;
    }
#if defined(__linux__)
    if (bytes >= GxLargeBlockBytes) {
        munmap(block, GxLargeBlockRoom(bytes));
        return;
    }
#endif
    ::operator delete(block);
}
