// gxsort.h -- the sorting templates (integer-key quick sort, quick sort for
// any ordered type, stable merge sort), each carrying an optional companion
// array along with its keys; the comparer policies of the sorts and trees;
// the membership test and duplicate removal.
#ifndef GXSORT_H
#define GXSORT_H

#include "gxarray.h"
#include "gxprintf.h"

#include <cstdio>
#include <memory>
#include <type_traits>
#include <utility>

// Orders by the type's own operators.
template <class T>
class GxDefaultComparer {
public:
    // a < b.
    static bool AIsSmallerThanB(const T &a, const T &b) { return a < b; }
    // a > b.
    static bool AIsGreaterThanB(const T &a, const T &b) { return a > b; }
    // a == b, so that a search tree ordered by this comparer can find keys.
    static bool Equal(const T &a, const T &b) { return a == b; }
};

// Orders texts by their Strcmp in descending byte order: A is "smaller"
// when its text compares greater.
template <class S>
class GxStringComparer {
public:
    // The two texts compare equal.
    static bool Equal(const S &a, const S &b) { return S::Strcmp(a.c_str(), b.c_str()) == 0; }
    // a's text compares greater than b's.
    static bool AIsSmallerThanB(const S &a, const S &b) { return S::Strcmp(a.c_str(), b.c_str()) > 0; }
};

namespace GxSortDetail {

// Swaps two keys and, when there is a companion array, its two items.
template <class K, class A>
inline void SwapWithCompanion(K *keys, A *assoc, long i, long j)
{
    std::swap(keys[i], keys[j]);
    if (assoc != nullptr) {
        std::swap(assoc[i], assoc[j]);
    }
}

// (smallest + largest) / 2, truncated toward zero, computed without
// overflow for any two keys with smallest <= largest.
template <class K>
inline K Midpoint(K smallest, K largest)
{
    using U = std::make_unsigned_t<K>;
    const U span = static_cast<U>(static_cast<U>(largest) - static_cast<U>(smallest));
    K mid = static_cast<K>(smallest + static_cast<K>(span / 2));
    if constexpr (std::is_signed_v<K>) {
        // The floor above differs from truncation for a negative odd sum.
        if ((span & 1) != 0 && mid < 0) {
            ++mid;
        }
    }
    return mid;
}

// Gathers every key equal to the smallest key at the front of the range.
template <class K, class A>
void GatherSmallest(long n, K *keys, A *assoc)
{
    K m = keys[0];
    for (long i = 1; i < n; ++i) {
        if (keys[i] < m) {
            m = keys[i];
        }
    }
    long p = 0;
    while (p < n && keys[p] == m) {
        ++p;
    }
    for (long q = n - 1; q > p; --q) {
        if (keys[q] == m) {
            SwapWithCompanion(keys, assoc, q, p);
            while (p < n && keys[p] == m) {
                ++p;
            }
        }
    }
}

} // namespace GxSortDetail

// Sorts n integer keys, all within smallest..largest (both of which occur),
// ascending, permuting assoc alike when it is not null: each range splits at
// the midpoint of its key range, so the depth is bounded by the key bits.
// Not stable. GXOK.
template <class K, class A>
GXRESULT GxQuickSort(long n, K *keys, A *assoc, K smallest, K largest)
{
    if (n <= 1) {
        return GXOK;
    }
    const K mid = GxSortDetail::Midpoint(smallest, largest);
    long nLow = 0;
    K largestLow = smallest;
    K smallestHigh = largest;
    for (long i = 0; i < n; ++i) {
        if (keys[i] > mid) {
            if (keys[i] < smallestHigh) {
                smallestHigh = keys[i];
            }
        } else {
            if (keys[i] > largestLow) {
                largestLow = keys[i];
            }
            GxSortDetail::SwapWithCompanion(keys, assoc, i, nLow);
            ++nLow;
        }
    }
    if (nLow != 0 && nLow != n) {
        GxQuickSort(nLow, keys, assoc, smallest, largestLow);
        GxQuickSort(n - nLow, keys + nLow, assoc != nullptr ? assoc + nLow : nullptr, smallestHigh, largest);
        return GXOK;
    }
    // All keys on one side: they are equal, or two neighbouring values.
    GxSortDetail::GatherSmallest(n, keys, assoc);
    return GXOK;
}

// Sorts n integer keys ascending, permuting assoc alike when it is not null.
// Not stable; needs no scratch memory. GXOK.
template <class K, class A>
GXRESULT GxQuickSort(long n, K *keys, A *assoc)
{
    if (n < 2) {
        return GXOK;
    }
    K smallest = keys[0];
    K largest = keys[0];
    for (long i = 1; i < n; ++i) {
        if (keys[i] < smallest) {
            smallest = keys[i];
        }
        if (keys[i] > largest) {
            largest = keys[i];
        }
    }
    return GxQuickSort(n, keys, assoc, smallest, largest);
}

// Sorts n items ascending by their operator <, permuting assoc alike when it
// is not null; with watch GXTRUE it traces its ranges on the standard
// output ("All Equal", "Next: %d,%d"). The item type's default value (the
// null handle) is never chosen as a fallback pivot. GXOK.
template <class T, class A>
GXRESULT GxQuickSortAny(long n, T *items, A *assoc, GXBOOL watch)
{
    if (n <= 1) {
        return GXOK;
    }
    const T nullItem{};
    T pivot = items[n / 2];
    long nLess = 0;
    for (;;) {
        nLess = 0;
        bool differs = false;
        T firstDiff{};
        for (long i = 0; i < n; ++i) {
            if (!differs && items[i] != pivot) {
                differs = true;
                firstDiff = items[i];
            }
            if (items[i] < pivot) {
                if (i != nLess) {
                    GxSortDetail::SwapWithCompanion(items, assoc, i, nLess);
                }
                ++nLess;
            }
        }
        if (!differs) {
            if (watch == GXTRUE) {
                std::puts("All Equal");
            }
            return GXOK;
        }
        if (nLess != 0 || !(firstDiff != nullItem)) {
            break;
        }
        pivot = firstDiff;
    }
    if (nLess == 0) {
        for (long i = 1; i < n; ++i) {
            if (items[i] < items[0]) {
                GxSortDetail::SwapWithCompanion(items, assoc, i, 0);
            }
        }
        nLess = 1;
    }
    if (watch == GXTRUE) {
        std::printf("Next: %d,%d\n", static_cast<int>(nLess), static_cast<int>(n - nLess));
    }
    GxQuickSortAny(nLess, items, assoc, watch);
    GxQuickSortAny(n - nLess, items + nLess, assoc != nullptr ? assoc + nLess : nullptr, watch);
    return GXOK;
}

// Sorts positions from..to-1 stably by Cmp, alternating between keys and
// keyBuf (and assoc and assocBuf) instead of copying back at every level;
// result tells which of keys and keyBuf holds the sorted run, the companion
// items lying at the same positions of the matching array. GXOK.
template <class K, class A = int, class Cmp = GxDefaultComparer<K>>
GXRESULT GxMergeSortMain(K *&result, K *keys, A *assoc, K *keyBuf, A *assocBuf, long from, long to)
{
    const long n = to - from;
    result = keys;
    if (n <= 1) {
        return GXOK;
    }
    if (n == 2) {
        if (Cmp::AIsGreaterThanB(keys[from], keys[from + 1])) {
            GxSortDetail::SwapWithCompanion(keys, assoc, from, from + 1);
        }
        return GXOK;
    }
    const long mid = (from + to) / 2;
    K *left = nullptr;
    K *right = nullptr;
    GxMergeSortMain<K, A, Cmp>(left, keys, assoc, keyBuf, assocBuf, from, mid);
    GxMergeSortMain<K, A, Cmp>(right, keys, assoc, keyBuf, assocBuf, mid, to);
    const bool leftInKeys = left == keys;
    K *srcKeys = leftInKeys ? keys : keyBuf;
    A *srcAssoc = leftInKeys ? assoc : assocBuf;
    K *dstKeys = leftInKeys ? keyBuf : keys;
    A *dstAssoc = leftInKeys ? assocBuf : assoc;
    if (right != left) {
        for (long i = mid; i < to; ++i) {
            srcKeys[i] = dstKeys[i];
            if (srcAssoc != nullptr) {
                srcAssoc[i] = dstAssoc[i];
            }
        }
    }
    long a = from;
    long b = mid;
    long out = from;
    auto take = [&](long i) {
        dstKeys[out] = srcKeys[i];
        if (dstAssoc != nullptr) {
            dstAssoc[out] = srcAssoc[i];
        }
        ++out;
    };
    while (a < mid && b < to) {
        if (Cmp::AIsGreaterThanB(srcKeys[a], srcKeys[b])) {
            take(b++);
        } else {
            take(a++);
        }
    }
    while (a < mid) {
        take(a++);
    }
    while (b < to) {
        take(b++);
    }
    result = dstKeys;
    return GXOK;
}

// Stable sort of n keys (and assoc alike, when not null) with caller-given
// scratch arrays of n items (assocBuf needed only with assoc). GXOK.
template <class K, class A = int, class Cmp = GxDefaultComparer<K>>
GXRESULT GxMergeSortWithBuffer(long n, K *keys, A *assoc, K *keyBuf, A *assocBuf)
{
    K *result = keys;
    GxMergeSortMain<K, A, Cmp>(result, keys, assoc, keyBuf, assocBuf, 0, n);
    if (result == keyBuf) {
        for (long i = 0; i < n; ++i) {
            keys[i] = keyBuf[i];
        }
        if (assoc != nullptr) {
            for (long i = 0; i < n; ++i) {
                assoc[i] = assocBuf[i];
            }
        }
    }
    return GXOK;
}

// Stable sort of n keys by Cmp, permuting assoc alike when it is not null;
// allocates its scratch arrays once per call. GXOK.
template <class K, class A = int, class Cmp = GxDefaultComparer<K>>
GXRESULT GxMergeSort(long n, K *keys, A *assoc)
{
    if (n <= 1) {
        return GXOK;
    }
    std::unique_ptr<K[]> keyBuf(new K[n]);
    std::unique_ptr<A[]> assocBuf(assoc != nullptr ? new A[n] : nullptr);
    return GxMergeSortWithBuffer<K, A, Cmp>(n, keys, assoc, keyBuf.get(), assocBuf.get());
}

// Stable sort of n keys by Cmp. GXOK.
template <class K, class A = int, class Cmp = GxDefaultComparer<K>>
GXRESULT GxMergeSort(long n, K *keys)
{
    return GxMergeSort<K, A, Cmp>(n, keys, static_cast<A *>(nullptr));
}

// Stable ascending sort of n keys, assoc permuted alike when not null. GXOK.
template <class K, class A = int>
GXRESULT GxSimpleMergeSort(long n, K *keys, A *assoc)
{
    return GxMergeSort<K, A, GxDefaultComparer<K>>(n, keys, assoc);
}

// Stable ascending sort of n keys. GXOK.
template <class K, class A = int>
GXRESULT GxSimpleMergeSort(long n, K *keys)
{
    return GxMergeSort<K, A, GxDefaultComparer<K>>(n, keys);
}

// GXTRUE when value == items[i] for some i below n.
template <class T>
GXBOOL GxIsIncluded(long n, const T *items, const T &value)
{
    for (long i = 0; i < n; ++i) {
        if (value == items[i]) {
            return GXTRUE;
        }
    }
    return GXFALSE;
}

// The same, storing the position of the first match in index (left
// unchanged when there is none).
template <class T>
GXBOOL GxIsIncluded(long &index, long n, const T *items, const T &value)
{
    for (long i = 0; i < n; ++i) {
        if (value == items[i]) {
            index = i;
            return GXTRUE;
        }
    }
    return GXFALSE;
}

// Removes repeated values (sorting first, then removing each item equal to
// its predecessor by swapping in the last item); returns the number
// removed. The order of the remaining items is not kept.
template <class T, int N, class S>
long GxRemoveDuplicateInUnorderedArray(GxArray<T, N, S> &array)
{
    GxSimpleMergeSort(static_cast<long>(array.GetN()), array.GetEditableArray());
    long removed = 0;
    for (long i = static_cast<long>(array.GetN()) - 1; i >= 1; --i) {
        if (array[i] == array[i - 1]) {
            array.DeleteBySwapping(i);
            ++removed;
        }
    }
    return removed;
}

#endif
