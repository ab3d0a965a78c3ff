// gxlargeblock.cpp -- large blocks aligned to and offered for huge pages.
#include "gxlargeblock.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The huge-page size of the common 64-bit systems; blocks from this size on
// are large.
const std::size_t hugePage = std::size_t(2) << 20;

} // namespace

void *GxLargeBlockAllocate(std::size_t bytes)
{
    if (bytes < hugePage) {
        return ::operator new(bytes);
    }
    // Whole huge pages, so that the block's last one can be huge as well.
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void *block = ::operator new(rounded, std::align_val_t(hugePage));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: the block is sound whether the system follows it or not.
    madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void GxLargeBlockFree(void *block, std::size_t bytes)
{
    if (!block) {
        return;
    }
    if (bytes < hugePage) {
        ::operator delete(block);
        return;
    }
    ::operator delete(block, std::align_val_t(hugePage));
}
