// gxhash_base.h -- what every keyed container shares: the "no key" value,
// the bucket of a key, and the automatic-resizing switch with its bucket
// bounds and load-factor rules.
#ifndef GXHASH_BASE_H
#define GXHASH_BASE_H

#include "gxprintf.h"

// The "no key" value; also the raw index of a null edit-array handle.
constexpr unsigned int GXNULLHASHKEY = 0x7fffffff;

// Bucket of a 32-bit key (or sum of key words) among n >= 1 buckets: the
// key modulo n. Every key is below a count that does not fit 32 bits, so the
// division can always be done in 32 bits, which is markedly cheaper.
inline long GxBucketOfKey(unsigned int key, long n)
{
    return n <= 0xffffffffL ? static_cast<long>(key % static_cast<unsigned int>(n)) : static_cast<long>(key);
}

// The automatic-resizing switch and bucket-count bounds of a keyed
// container, and the load-factor rules it resizes by. Only the value GXTRUE
// turns resizing on; a bound of 0 is no bound.
class GxAutoResizing {
public:
    GXBOOL autoResizing;
    long autoResizingMin;
    long autoResizingMax;

    // Resizing on, without bounds.
    GxAutoResizing() : autoResizing(GXTRUE), autoResizingMin(0), autoResizingMax(0) {}

    // Resizing on, with bucket-count bounds (0 = none).
    void EnableAutoResizing(long min, long max)
    {
        autoResizing = GXTRUE;
        autoResizingMin = min;
        autoResizingMax = max;
    }
    // Resizing on, without bounds.
    void EnableAutoResizing() { EnableAutoResizing(0, 0); }

protected:
    // Growth after an insertion: when `unbounded`, one bucket per item once
    // the items pass four per bucket; otherwise doubling up to the upper
    // bound. The new bucket count, or -1 when the table keeps its size
    // (always with resizing off).
    long GrownBucketCount(bool unbounded, long nBucket, long nItem) const
    {
        if (autoResizing != GXTRUE || nBucket * 4 >= nItem)
            return -1;
        if (unbounded)
            return nItem;
        if (nBucket >= autoResizingMax)
            return -1;
        return nBucket * 2 < autoResizingMax ? nBucket * 2 : autoResizingMax;
    }
    // Shrinking after a removal: when `unbounded`, one bucket per item (at
    // least one) once the items fall below a quarter of the buckets;
    // otherwise halving down to the lower bound once fewer items than
    // buckets remain. The new bucket count (0 only from one bucket without a
    // lower bound), or -1 when the table keeps its size (always with
    // resizing off).
    long ShrunkBucketCount(bool unbounded, long nBucket, long nItem) const
    {
        if (autoResizing != GXTRUE)
            return -1;
        if (unbounded)
            return nItem < nBucket / 4 ? (nItem > 1 ? nItem : 1) : -1;
        if (autoResizingMin >= nBucket || nItem >= nBucket)
            return -1;
        return nBucket / 2 > autoResizingMin ? nBucket / 2 : autoResizingMin;
    }
};

#endif
