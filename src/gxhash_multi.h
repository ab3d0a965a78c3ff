// gxhash_multi.h -- the multi hash table from a key of a fixed number of
// unsigned words to an array of values. Also included through gxhash.h.
#ifndef GXHASH_MULTI_H
#define GXHASH_MULTI_H

#include <type_traits>
#include <utility>
#include <vector>

#include "gxarray.h"
#include "gxhash_base.h"
#include "gxmemory.h"
#include "gxprintf.h"

// Key handling shared by fixed-length-key tables: ordering, summing and
// comparing keys of KeyLength words.
template <int KeyLength>
class GxFixedLengthHashBase {
public:
    GXBOOL orderSensitive;

    // Keys are order-insensitive: their words are sorted before use.
    GxFixedLengthHashBase() : orderSensitive(GXFALSE) {}

    // Writes the stored form of key `in` to `out`: unchanged when the table
    // is order-sensitive, else in ascending order. GXOK.
    GXRESULT OrderKey(unsigned int out[], const unsigned int in[]) const
    {
        for (int i = 0; i < KeyLength; ++i)
            out[i] = in[i];
        if (orderSensitive == GXTRUE)
            return GXOK;
        for (int i = 1; i < KeyLength; ++i) {
            unsigned int w = out[i];
            int j = i;
            for (; j > 0 && w < out[j - 1]; --j)
                out[j] = out[j - 1];
            out[j] = w;
        }
        return GXOK;
    }
    // Sum of the key's words modulo 2^32.
    unsigned int KeySum(const unsigned int key[]) const
    {
        unsigned int sum = 0;
        for (int i = 0; i < KeyLength; ++i)
            sum += key[i];
        return sum;
    }
    // GXTRUE when all words are equal.
    GXBOOL SameKey(const unsigned int a[], const unsigned int b[]) const
    {
        for (int i = 0; i < KeyLength; ++i) {
            if (a[i] != b[i])
                return GXFALSE;
        }
        return GXTRUE;
    }
};

// The bucket headers of a table with very many buckets, in one large block
// (see gxmemory.h) instead of one heap block: filling millions of them then
// costs a few huge-page faults rather than one fault per 4 KB. Offers the
// members of GxArray the table uses on its bucket headers, with the same
// meaning; running out of memory throws std::bad_alloc.
template <class T, class SizeType>
class GxLargeBlockBucketArray {
public:
    // The count.
    SizeType GetN() const { return static_cast<SizeType>(items.size()); }
    // Item i, unchecked.
    T &operator[](SizeType i) { return items[static_cast<std::size_t>(i)]; }
    const T &operator[](SizeType i) const { return items[static_cast<std::size_t>(i)]; }
    // Destroys every item and frees the storage.
    void ClearDeep() { std::vector<T, GxLargeBlockAllocator<T>>().swap(items); }
    // n items, the first ones kept and new ones default-built; GXOK.
    GXRESULT Resize(SizeType n)
    {
        items.resize(static_cast<std::size_t>(n));
        return GXOK;
    }
    // Takes src's items over and leaves src empty.
    GxLargeBlockBucketArray &MoveFrom(GxLargeBlockBucketArray &src)
    {
        if (&src != this) {
            items = std::move(src.items);
            src.ClearDeep();
        }
        return *this;
    }

private:
    std::vector<T, GxLargeBlockAllocator<T>> items;
};

// A bucket of a table with very many buckets: GxArray's members the table
// uses, with the same meaning. Its entries lie in a heap block of its own,
// except that an entry added to an empty bucket may be given a slot of the
// table's entry slab instead (see ReserveEntries): a table of millions of
// one-entry buckets then costs no heap block per bucket. Any change beyond
// dropping that entry first moves it into a heap block of its own.
template <class E, class SizeType>
class GxSlabBucket {
public:
    GxSlabBucket() : slot(nullptr) {}
    GxSlabBucket(GxSlabBucket &&src) noexcept : own(std::move(src.own)), slot(src.slot) { src.slot = nullptr; }
    GxSlabBucket(const GxSlabBucket &) = delete;
    GxSlabBucket &operator=(const GxSlabBucket &) = delete;

    // The count.
    SizeType GetN() const { return slot ? 1 : own.GetN(); }
    // Entry i, unchecked.
    E &operator[](SizeType i) { return slot ? *slot : own[i]; }
    const E &operator[](SizeType i) const { return slot ? *slot : own[i]; }
    // One more entry, whose value is unspecified.
    GXRESULT Increment()
    {
        LeaveSlab();
        return own.Increment();
    }
    // Appends the entry, moved.
    GXRESULT Append(E &&entry)
    {
        LeaveSlab();
        return own.Append(std::move(entry));
    }
    // Removes entry i, the last one taking its place; GXERR when there is
    // no entry i.
    GXRESULT DeleteBySwapping(SizeType i)
    {
        if (!slot)
            return own.DeleteBySwapping(i);
        if (i != 0)
            return GXERR;
        DropSlot();
        return GXOK;
    }
    // No entries and no storage.
    GXRESULT ClearDeep()
    {
        if (slot)
            DropSlot();
        return own.ClearDeep();
    }
    // An empty bucket takes `place`, a slab slot, as its one entry.
    void TakeSlot(E *place) { slot = place; }

private:
    GxArray<E, 0, SizeType> own;
    E *slot; // the slab slot holding the one entry, or null

    void LeaveSlab()
    {
        if (!slot)
            return;
        own.Append(std::move(*slot));
        DropSlot();
    }
    // The slot stays the slab's, emptied of any heap storage.
    void DropSlot()
    {
        slot->values.ClearDeep();
        slot = nullptr;
    }
};

// Map from a key of KeyLength unsigned words to one or more values. An
// entry (key and its values) lives in bucket (sum of the key words) modulo
// the bucket count; a bucket's entries are searched linearly. The load
// counted for resizing is the number of values, not of entries. Removal
// never shifts: the last entry (value) fills the gap. Bucket counts below 1
// are taken as 1. Counts are long unless SizeType says otherwise. With
// LargeBuckets the bucket headers lie in a large block (for tables sized for
// millions of keys); the table behaves the same either way.
template <class T, int KeyLength, int MinimumLength, class SizeType = long, bool LargeBuckets = false>
class GxFixedLengthToMultiHashTable : public GxFixedLengthHashBase<KeyLength>, public GxAutoResizing {
public:
    using ValueArray = GxArray<T, MinimumLength, SizeType>;

    struct HashElement {
        unsigned int key[KeyLength];
        ValueArray values;
    };
    using Bucket =
        std::conditional_t<LargeBuckets, GxSlabBucket<HashElement, SizeType>, GxArray<HashElement, 0, SizeType>>;
    using BucketArray =
        std::conditional_t<LargeBuckets, GxLargeBlockBucketArray<Bucket, SizeType>, GxArray<Bucket, 0, SizeType>>;

    long hashSize;
    long nElem;
    BucketArray buckets;
    const char *tableLabel;

    // An empty, order-insensitive table of hashSize buckets, resizing on
    // without bounds.
    explicit GxFixedLengthToMultiHashTable(long hashSize) : hashSize(0), nElem(0), tableLabel("")
    {
        PrepareTable(hashSize);
    }
    GxFixedLengthToMultiHashTable(const GxFixedLengthToMultiHashTable &) = delete;
    GxFixedLengthToMultiHashTable &operator=(const GxFixedLengthToMultiHashTable &) = delete;

    // Destroys every entry and makes n empty buckets; GXOK.
    GXRESULT PrepareTable(long n)
    {
        if (n < 1)
            n = 1;
        buckets.ClearDeep();
        ReleaseSlab();
        buckets.Resize(static_cast<SizeType>(n));
        hashSize = n;
        nElem = 0;
        return GXOK;
    }
    // Destroys every entry, releasing the buckets' storage; the bucket
    // count stays. GXOK.
    GXRESULT PrepareTable()
    {
        for (SizeType b = 0; b < buckets.GetN(); ++b)
            buckets[b].ClearDeep();
        ReleaseSlab();
        nElem = 0;
        return GXOK;
    }
    // Same as PrepareTable().
    GXRESULT CleanUp() { return PrepareTable(); }

    // Adds one value under the key (an equal value may be stored twice),
    // then the growth rule; GXERR with a message for a wrong key length.
    GXRESULT AddElement(int nKeyGiven, const unsigned int key[], const T &value)
    {
        unsigned int ordered[KeyLength];
        if (!PrepareKey("AddElement", nKeyGiven, key, ordered))
            return GXERR;
        const long b = BucketOf(ordered);
        HashElement *entry = EntryIn(b, ordered);
        if (!entry)
            entry = AppendEntry(b, ordered);
        if (!entry) {
            GxErrOut("GxFixedLengthToMultiHashTable::AddElement()\n");
            GxErrOut("  Out of memory warning.\n");
            return GXERR;
        }
        entry->values.Append(value);
        ++nElem;
        CheckAutoResizingGrow();
        return GXOK;
    }

    // The values of the key, or null when it has no entry (or, with a
    // message, when the key length is wrong).
    ValueArray *FindElement(int nKeyGiven, const unsigned int key[])
    {
        const GxFixedLengthToMultiHashTable *self = this;
        return const_cast<ValueArray *>(self->FindElement(nKeyGiven, key));
    }
    const ValueArray *FindElement(int nKeyGiven, const unsigned int key[]) const
    {
        unsigned int ordered[KeyLength];
        if (!PrepareKey("FindElement", nKeyGiven, key, ordered))
            return nullptr;
        const HashElement *entry = FindEntry(KeyLength, ordered);
        return entry ? &entry->values : nullptr;
    }
    // GXTRUE when the key holds at least one value.
    GXBOOL CheckKeyExist(int nKeyGiven, const unsigned int key[]) const
    {
        const ValueArray *values = FindElement(nKeyGiven, key);
        return (values && values->GetN() > 0) ? GXTRUE : GXFALSE;
    }

    // Removes the key's entry with all its values, then the shrink rule;
    // GXERR without a message when the key has no entry.
    GXRESULT DeleteKey(int nKeyGiven, const unsigned int key[])
    {
        unsigned int ordered[KeyLength];
        if (!PrepareKey("DeleteKey", nKeyGiven, key, ordered))
            return GXERR;
        long b, i;
        if (FindEntryIndex(b, i, KeyLength, ordered) != GXOK)
            return GXERR;
        nElem -= buckets[b][i].values.GetN();
        buckets[b].DeleteBySwapping(static_cast<SizeType>(i));
        CheckAutoResizingShrink();
        return GXOK;
    }

    // Removes the first value equal to `value` under the key (the entry
    // goes with its last value), then the shrink rule; GXERR with a message
    // when there is no such value.
    GXRESULT DeleteElement(int nKeyGiven, const unsigned int key[], const T &value)
    {
        unsigned int ordered[KeyLength];
        if (!PrepareKey("DeleteElement", nKeyGiven, key, ordered))
            return GXERR;
        long b, i;
        SizeType at = -1;
        if (FindEntryIndex(b, i, KeyLength, ordered) == GXOK)
            at = IndexOfValue(buckets[b][i].values, value);
        if (at < 0) {
            GxErrOut("GxFixedLengthToMultiHashTable::DeleteElement()\n");
            GxErrOut("  Objective not found.\n");
            return GXERR;
        }
        RemoveValue(b, i, at);
        return GXOK;
    }

    // Removes the value at position `at` of the (ordered) key's values as
    // DeleteElement does (the last value takes its place, the entry goes
    // with its last value, then the shrink rule), for a caller that already
    // knows where the value is; GXERR, silently, when there is no such key
    // or position.
    GXRESULT DeleteValueAt(const unsigned int key[], SizeType at)
    {
        long b, i;
        if (FindEntryIndex(b, i, KeyLength, key) != GXOK || at < 0 || at >= buckets[b][i].values.GetN())
            return GXERR;
        RemoveValue(b, i, at);
        return GXOK;
    }

    // Rebuilds the table with n buckets, entries re-placed in bucket order;
    // runs no resize rule. GXOK.
    GXRESULT Resize(long n)
    {
        BucketArray old;
        old.MoveFrom(buckets);
        // The old buckets' slab slots stay put until the entries are moved.
        [[maybe_unused]] auto oldSlab = std::move(slab);
        PrepareTable(n);
        for (SizeType b = 0; b < old.GetN(); ++b) {
            Bucket &from = old[b];
            for (SizeType i = 0; i < from.GetN(); ++i) {
                HashElement &entry = from[i];
                nElem += entry.values.GetN();
                buckets[BucketOf(entry.key)].Append(std::move(entry));
            }
        }
        return GXOK;
    }

    // With LargeBuckets, on an empty table: room for n entries that an
    // empty bucket takes as its first one, in one large block, until the
    // table is emptied or rebuilt; nothing else changes. Otherwise nothing.
    void ReserveEntries(long n)
    {
        if constexpr (LargeBuckets) {
            if (nElem == 0 && n > 0 && slab.capacity() == 0)
                slab.reserve(static_cast<std::size_t>(n));
        }
    }

    // Position of an entry with the (ordered) key: GXOK, or (-1, -1) and
    // GXERR.
    GXRESULT FindEntryIndex(long &bucket, long &index, int, const unsigned int key[]) const
    {
        const long b = BucketOf(key);
        const long i = IndexIn(b, key);
        bucket = i < 0 ? -1 : b;
        index = i;
        return i < 0 ? GXERR : GXOK;
    }
    // The entry with the (ordered) key, or null.
    HashElement *FindEntry(int nKeyGiven, const unsigned int key[])
    {
        const GxFixedLengthToMultiHashTable *self = this;
        return const_cast<HashElement *>(self->FindEntry(nKeyGiven, key));
    }
    const HashElement *FindEntry(int nKeyGiven, const unsigned int key[]) const
    {
        long b, i;
        if (FindEntryIndex(b, i, nKeyGiven, key) != GXOK)
            return nullptr;
        return &buckets[b][i];
    }
    // Appends a new entry with the (ordered) key and no values to the end
    // of its bucket and returns it.
    HashElement *CreateEntry(int, const unsigned int key[]) { return AppendEntry(BucketOf(key), key); }

    // Growth rule: unbounded, one bucket per value once the load passes
    // four; bounded, doubling up to the upper bound. GXOK.
    GXRESULT CheckAutoResizingGrow()
    {
        const long n = GrownBucketCount(autoResizingMax == 0, hashSize, nElem);
        if (n >= 0)
            Resize(n);
        return GXOK;
    }
    // The bucket count the growth rule leads to when `more` values are
    // added one at a time, each under a new or existing key, with nothing
    // removed in between; the table itself is not changed.
    long BucketCountAfterAdding(long more) const
    {
        long n = hashSize;
        for (long load = nElem + 1; load <= nElem + more; ++load) {
            const long grown = GrownBucketCount(autoResizingMax == 0, n, load);
            if (grown >= 0)
                n = grown;
        }
        return n;
    }
    // Whether the resizing rules leave the bucket count alone while the
    // value count stays within [low, high]: no removal down to low shrinks
    // the table and no insertion up to high grows it.
    bool KeepsBucketCountWithin(long low, long high) const
    {
        return ShrunkBucketCount(autoResizingMin == 0, hashSize, low) < 0 &&
               GrownBucketCount(autoResizingMax == 0, hashSize, high) < 0;
    }
    // Shrink rule: unbounded, one bucket per value once the load falls
    // below a quarter; bounded, halving down to the lower bound. GXOK.
    GXRESULT CheckAutoResizingShrink()
    {
        const long n = ShrunkBucketCount(autoResizingMin == 0, hashSize, nElem);
        if (n >= 0)
            Resize(n);
        return GXOK;
    }

private:
    long BucketOf(const unsigned int key[]) const { return GxBucketOfKey(this->KeySum(key), hashSize); }

    // Position of the entry with the (ordered) key in bucket b, or -1.
    long IndexIn(long b, const unsigned int key[]) const
    {
        const Bucket &entries = buckets[b];
        for (SizeType i = 0; i < entries.GetN(); ++i) {
            if (this->SameKey(entries[i].key, key) == GXTRUE)
                return static_cast<long>(i);
        }
        return -1;
    }
    HashElement *EntryIn(long b, const unsigned int key[])
    {
        const long i = IndexIn(b, key);
        return i < 0 ? nullptr : &buckets[b][i];
    }
    // Appends an entry with the (ordered) key and no values to bucket b.
    HashElement *AppendEntry(long b, const unsigned int key[])
    {
        Bucket &entries = buckets[b];
        if constexpr (LargeBuckets) {
            // The slab never reallocates: slots stay where buckets point.
            if (entries.GetN() == 0 && slab.size() < slab.capacity()) {
                slab.emplace_back();
                entries.TakeSlot(&slab.back());
            } else {
                entries.Increment();
            }
        } else {
            entries.Increment();
        }
        HashElement &entry = entries[entries.GetN() - 1];
        for (int w = 0; w < KeyLength; ++w)
            entry.key[w] = key[w];
        entry.values.Clear();
        return &entry;
    }

    // Checks the key length (message on mismatch) and orders the key.
    bool PrepareKey(const char *function, int nKeyGiven, const unsigned int key[], unsigned int ordered[]) const
    {
        if (nKeyGiven != KeyLength) {
            GxErrOut("GxFixedLengthToMultiHashTable::%s()\n", function);
            GxErrOut("  Key length does not match.\n");
            return false;
        }
        this->OrderKey(ordered, key);
        return true;
    }

    void RemoveValue(long b, long i, SizeType at)
    {
        ValueArray &values = buckets[b][i].values;
        values.DeleteBySwapping(at);
        if (values.GetN() == 0)
            buckets[b].DeleteBySwapping(static_cast<SizeType>(i));
        --nElem;
        CheckAutoResizingShrink();
    }

    // Frees the entry slab; no bucket may hold a slot of it any more.
    void ReleaseSlab()
    {
        if constexpr (LargeBuckets)
            std::vector<HashElement, GxLargeBlockAllocator<HashElement>>().swap(slab);
    }

    // With LargeBuckets, the slots buckets take their first entry from.
    struct NoSlab {};
    std::conditional_t<LargeBuckets, std::vector<HashElement, GxLargeBlockAllocator<HashElement>>, NoSlab> slab;

    static SizeType IndexOfValue(const ValueArray &values, const T &value)
    {
        for (SizeType i = 0; i < values.GetN(); ++i) {
            if (values[i] == value)
                return i;
        }
        return -1;
    }
};

#endif
