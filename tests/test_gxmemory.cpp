// test_gxmemory.cpp -- large raw blocks and their standard allocator: every
// byte of a block is usable, blocks are aligned as operator new aligns, and
// vectors over the allocator keep their items across growth.
#include "gxmemory.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Sizes below, at and above the size from which blocks are mapped, and one
// that is not a whole number of huge pages.
const std::size_t sizes[] = {1, 4096, GxLargeBlockBytes - 1, GxLargeBlockBytes, 3 * GxLargeBlockBytes + 4321};

} // namespace

TEST(GxLargeBlock, EveryByteIsUsableAndAligned)
{
    for (std::size_t n : sizes) {
        unsigned char *p = static_cast<unsigned char *>(GxAllocateLargeBlock(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << n;
        // A byte in every 4 KiB page and the last byte, written then read.
        for (std::size_t i = 0; i < n; i += 4096) {
            p[i] = static_cast<unsigned char>(i / 4096 + 1);
        }
        p[n - 1] = 0xa5;
        for (std::size_t i = 0; i + 1 < n; i += 4096) {
            ASSERT_EQ(p[i], static_cast<unsigned char>(i / 4096 + 1)) << n << " at " << i;
        }
        EXPECT_EQ(p[n - 1], 0xa5) << n;
        GxFreeLargeBlock(p, n);
    }
    GxFreeLargeBlock(nullptr, GxLargeBlockBytes); // no block, nothing to free
}

TEST(GxLargeBlock, VectorKeepsItemsAcrossGrowth)
{
    std::vector<std::uint64_t, GxLargeBlockAllocator<std::uint64_t>> v;
    const std::size_t n = 3 * GxLargeBlockBytes / sizeof(std::uint64_t) + 17;
    for (std::size_t i = 0; i < n; ++i) {
        v.push_back(i * 2654435761ull);
    }
    std::uint64_t sum = 0, expected = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += v[i];
        expected += i * 2654435761ull;
    }
    EXPECT_EQ(sum, expected);
    v.resize(5);
    v.shrink_to_fit();
    EXPECT_EQ(v[4], 4 * 2654435761ull);
    EXPECT_TRUE(GxLargeBlockAllocator<int>() == GxLargeBlockAllocator<std::uint64_t>());
}

// The holder frees its block once, whichever holder it was moved to last.
TEST(GxLargeBlock, HolderHandsItsBlockOnWhenMoved)
{
    std::vector<GxLargeBlock> held;
    for (std::size_t n : sizes) {
        GxLargeBlock b(n);
        ASSERT_NE(b.Get(), nullptr) << n;
        EXPECT_EQ(b.Size(), n);
        static_cast<unsigned char *>(b.Get())[n - 1] = 0x5a;
        void *before = b.Get();
        held.push_back(std::move(b));
        EXPECT_EQ(b.Get(), nullptr);
        EXPECT_EQ(b.Size(), 0u);
        EXPECT_EQ(held.back().Get(), before);
    }
    GxLargeBlock last(std::move(held.back()));
    held.pop_back();
    held.front() = std::move(last);
    EXPECT_EQ(last.Get(), nullptr);
    EXPECT_EQ(held.front().Size(), sizes[4]);
    EXPECT_EQ(static_cast<unsigned char *>(held.front().Get())[sizes[4] - 1], 0x5a);
    EXPECT_EQ(GxLargeBlock().Get(), nullptr);
}
