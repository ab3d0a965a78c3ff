// gxlargeblock.h -- storage for the large blocks of the library's pools and
// tables: blocks of 2 MB and more are aligned to 2 MB and offered to the
// system for backing by huge pages, so that filling a table for a mesh of
// millions of polygons takes a few page faults per block instead of one per
// 4 KB. Smaller blocks come from the ordinary heap.
#ifndef GXLARGEBLOCK_H
#define GXLARGEBLOCK_H

#include <cstddef>
#include <new>

// Uninitialised storage of the given size (aligned at least as the ordinary
// heap aligns); throws std::bad_alloc as new does when there is none.
void *GxLargeBlockAllocate(std::size_t bytes);
// Frees storage from GxLargeBlockAllocate given the same size (null:
// nothing).
void GxLargeBlockFree(void *block, std::size_t bytes);

// One block from GxLargeBlockAllocate, freed with its owner; movable.
class GxLargeBlock {
public:
    GxLargeBlock() : block(nullptr), size(0) {}
    explicit GxLargeBlock(std::size_t bytes) : block(GxLargeBlockAllocate(bytes)), size(bytes) {}
    GxLargeBlock(GxLargeBlock &&other) noexcept : block(other.block), size(other.size)
    {
        other.block = nullptr;
        other.size = 0;
    }
    GxLargeBlock &operator=(GxLargeBlock &&other) noexcept
    {
        if (this != &other) {
            GxLargeBlockFree(block, size);
            block = other.block;
            size = other.size;
            other.block = nullptr;
            other.size = 0;
        }
        return *this;
    }
    GxLargeBlock(const GxLargeBlock &) = delete;
    GxLargeBlock &operator=(const GxLargeBlock &) = delete;
    ~GxLargeBlock() { GxLargeBlockFree(block, size); }

    void *Get() const { return block; }
    std::size_t Size() const { return size; }

private:
    void *block;
    std::size_t size;
};

// Standard allocator over GxLargeBlockAllocate, for the vectors of large
// tables.
template <class T>
class GxLargeBlockAllocator {
public:
    using value_type = T;

    GxLargeBlockAllocator() = default;
    template <class U>
    GxLargeBlockAllocator(const GxLargeBlockAllocator<U> &)
    {
    }

    T *allocate(std::size_t n) { return static_cast<T *>(GxLargeBlockAllocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) { GxLargeBlockFree(p, n * sizeof(T)); }
};

template <class T, class U>
bool operator==(const GxLargeBlockAllocator<T> &, const GxLargeBlockAllocator<U> &)
{
    return true;
}

template <class T, class U>
bool operator!=(const GxLargeBlockAllocator<T> &, const GxLargeBlockAllocator<U> &)
{
    return false;
}

#endif
