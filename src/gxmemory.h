// gxmemory.h -- large blocks of raw memory for bulk storage (the segments of
// the item stores, the tables of the STL reader) and a standard allocator
// over them. Filling big fresh memory is dominated by first-touch page
// faults, so on Linux a block of at least GxLargeBlockBytes is mapped on its
// own and asked to be backed by huge pages; smaller blocks, and every block
// elsewhere, come from plain operator new. Also the bound on what the
// process could ever hold, and arrays of a caller's size that are refused
// instead of thrown for when they cannot be had.
#ifndef GXMEMORY_H
#define GXMEMORY_H

#include <cstddef>
#include <new>

// Size from which a block is mapped on its own (one huge page).
constexpr std::size_t GxLargeBlockBytes = std::size_t(1) << 21;

// The bytes a block asked for with at least `bytes` bytes takes in any
// case: from GxLargeBlockBytes on, whole large blocks (which huge pages
// fill whole once touched), so a caller may as well use them all.
constexpr std::size_t GxLargeBlockRoom(std::size_t bytes)
{
    return bytes < GxLargeBlockBytes ? bytes : (bytes + GxLargeBlockBytes - 1) & ~(GxLargeBlockBytes - 1);
}

// Uninitialised memory for bytes bytes, aligned at least as operator new
// aligns; throws std::bad_alloc when none can be had.
void *GxAllocateLargeBlock(std::size_t bytes);
// Frees a block of GxAllocateLargeBlock, given with the same size.
void GxFreeLargeBlock(void *block, std::size_t bytes) noexcept;

// The most memory the process could ever hold: the machine's memory and
// swap, or the process's address-space limit when that is lower (the
// largest size where neither can be read).
std::size_t GxMemoryBound();

// n default-constructed items from new[], or null, with nothing allocated,
// when their bytes pass GxMemoryBound or the allocation is refused. The
// bound is tested first, so that a count no machine could hold is turned
// away before any allocator sees it (some, such as AddressSanitizer's, stop
// the program on such a request instead of failing it).
template <class T>
T *GxNewArrayOrNull(std::size_t n)
{
    if (n > GxMemoryBound() / sizeof(T)) {
        return nullptr;
    }
    return new (std::nothrow) T[n];
}

// One block of GxAllocateLargeBlock, freed with its owner; movable, for
// the chunks of pools that hand out their room piece by piece.
class GxLargeBlock {
public:
    GxLargeBlock() noexcept : block(nullptr), size(0) {}
    // A block of at least bytes bytes (see GxLargeBlockRoom).
    explicit GxLargeBlock(std::size_t bytes) : block(GxAllocateLargeBlock(bytes)), size(bytes) {}
    GxLargeBlock(GxLargeBlock &&other) noexcept : block(other.block), size(other.size)
    {
        other.block = nullptr;
        other.size = 0;
    }
    GxLargeBlock &operator=(GxLargeBlock &&other) noexcept
    {
        if (this != &other) {
            GxFreeLargeBlock(block, size);
            block = other.block;
            size = other.size;
            other.block = nullptr;
            other.size = 0;
        }
        return *this;
    }
    GxLargeBlock(const GxLargeBlock &) = delete;
    GxLargeBlock &operator=(const GxLargeBlock &) = delete;
    ~GxLargeBlock() { GxFreeLargeBlock(block, size); }

    // The block (null for none) and the size it was asked with.
    void *Get() const noexcept { return block; }
    std::size_t Size() const noexcept { return size; }

private:
    void *block;
    std::size_t size;
};

// A standard allocator over GxAllocateLargeBlock, for big vectors that are
// sized once and filled at random.
template <class T>
class GxLargeBlockAllocator {
public:
    using value_type = T;

    GxLargeBlockAllocator() noexcept {}
    template <class U>
    GxLargeBlockAllocator(const GxLargeBlockAllocator<U> &) noexcept
    {
    }

    // Room for n items, uninitialised.
    T *allocate(std::size_t n) { return static_cast<T *>(GxAllocateLargeBlock(n * sizeof(T))); }
    // Frees the room of n items given by allocate(n).
    void deallocate(T *p, std::size_t n) noexcept { GxFreeLargeBlock(p, n * sizeof(T)); }

    // Any two allocators free each other's blocks.
    template <class U>
    bool operator==(const GxLargeBlockAllocator<U> &) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const GxLargeBlockAllocator<U> &) const noexcept
    {
        return false;
    }
};

#endif
