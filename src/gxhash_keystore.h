// gxhash_keystore.h -- hashed sets of unsigned 32-bit keys (GxKeyStore) and
// of unordered key pairs (GxTwoKeyStore). Also included through gxhash.h.
#ifndef GXHASH_KEYSTORE_H
#define GXHASH_KEYSTORE_H

#include "gxarray.h"
#include "gxhash_base.h"
#include "gxprintf.h"

// The bucket table both key stores share. A stored key is `Words`
// consecutive unsigned words (one for a key, two for a pair kept smaller
// first); its bucket is the sum of its words modulo 2^32, modulo the bucket
// count. A bucket's array exists only while it holds keys. The table
// resizes itself after every insertion and removal by a load-factor rule
// with independent lower and upper bounds.
template <int Words>
class GxKeyStoreTable : protected GxAutoResizing {
public:
    using Bucket = GxArray<unsigned int, 1, long>;

    // Walking position: a bucket and the index of a key's first word there.
    struct KeyPointer {
        long bucket;
        long index;
    };

    // Removes every key, destroying the bucket arrays; the table stays.
    void CleanUp();
    // Same as CleanUp.
    void PrepareTable() { CleanUp(); }
    // Removes every key and drops the bucket table too.
    void CleanUpDeep();

    // Resizing on, with bucket-count bounds (0 = none), or without bounds.
    using GxAutoResizing::EnableAutoResizing;
    // Resizing off.
    void DisableAutoResizing() { autoResizing = GXFALSE; }
    // Rebuilds the store with n buckets (a count below 1 is taken as 1),
    // keys re-entered in walking order.
    void Resize(long n);
    // Growth rule, run after every insertion.
    void CheckResizeGrow();
    // Shrink rule, run after every removal.
    void CheckResizeShrink();

    // Sets p to the position before the first key.
    void NullifyPointer(KeyPointer &p) const
    {
        p.bucket = -1;
        p.index = -Words;
    }
    // Moves p to the next key in bucket order; GXERR when none is left (p
    // then stays past the end and further calls keep answering GXERR).
    GXRESULT FindNextKey(KeyPointer &p) const;
    // GXTRUE when p stands on a key.
    GXBOOL IsPointerValid(const KeyPointer &p) const;

    // Number of keys.
    long GetN() const { return nKey; }
    long GetNumKey() const { return nKey; }
    // Number of buckets (0 = no table).
    long GetNumTable() const { return nTable; }

protected:
    long nTable;
    long nKey;
    Bucket **keyArray;

    // A store with n null buckets (none for n below 1), resizing on.
    explicit GxKeyStoreTable(long n);
    ~GxKeyStoreTable() { CleanUpDeep(); }
    GxKeyStoreTable(const GxKeyStoreTable &) = delete;
    GxKeyStoreTable &operator=(const GxKeyStoreTable &) = delete;

    // Takes the resizing settings and both counts of src (not its table).
    void TakeCountsFrom(const GxKeyStoreTable &src);
    void CopyTableFrom(const GxKeyStoreTable &src);
    void MoveTableFrom(GxKeyStoreTable &src);

    long BucketOf(const unsigned int *words) const;
    // Index of the key's first word in bucket b, or -1.
    long IndexIn(long b, const unsigned int *words) const;
    // Adds a key in stored form: GXERR when present.
    GXRESULT Insert(const unsigned int *words);
    // Removes a key in stored form: GXERR when absent.
    GXRESULT Remove(const unsigned int *words);
    GXBOOL Contains(const unsigned int *words) const;

private:
    // Appends a key's words to bucket b of the current table.
    void AppendTo(long b, const unsigned int *words);
    void RemoveAt(long b, long index);
};

extern template class GxKeyStoreTable<1>;
extern template class GxKeyStoreTable<2>;

// Hashed set of unsigned 32-bit keys.
class GxKeyStore : public GxKeyStoreTable<1> {
public:
    // Forward walk over the keys for range-based loops.
    class const_iterator {
    public:
        const GxKeyStore *store;
        KeyPointer ptr;
        GXBOOL atEnd;

        // Moves to the next key, or to the end.
        const_iterator &operator++();
        // False when both are at the end or both stand on one position.
        bool operator!=(const const_iterator &other) const;
        // The key at the current position.
        unsigned int operator*() const { return store->GetKey(ptr); }
    };

    // A store of n buckets (none for n below 1), resizing on, no bounds.
    explicit GxKeyStore(long n) : GxKeyStoreTable<1>(n) {}
    // An independent copy of src.
    GxKeyStore(const GxKeyStore &src) : GxKeyStoreTable<1>(0) { CopyFrom(src); }
    // Takes src's keys over; src is left without table.
    GxKeyStore(GxKeyStore &&src) noexcept : GxKeyStoreTable<1>(0) { MoveFrom(src); }

    // Replaces the whole content with a copy of src's.
    void CopyFrom(const GxKeyStore &src) { CopyTableFrom(src); }
    // Takes src's content over; src is left empty without table, usable.
    void MoveFrom(GxKeyStore &src) { MoveTableFrom(src); }
    GxKeyStore &operator=(const GxKeyStore &src)
    {
        CopyFrom(src);
        return *this;
    }
    GxKeyStore &operator=(GxKeyStore &&src) noexcept
    {
        MoveFrom(src);
        return *this;
    }

    // Empties every bucket array but keeps it.
    void CleanUpThin();

    // Adds the key: GXOK, or GXERR when it is already present.
    GXRESULT Add(unsigned int key) { return Insert(&key); }
    GXRESULT AddKey(unsigned int key) { return Insert(&key); }
    // Removes the key: GXOK, or GXERR when it is absent.
    GXRESULT Delete(unsigned int key) { return Remove(&key); }
    GXRESULT DeleteKey(unsigned int key) { return Remove(&key); }
    // GXTRUE when the key is present.
    GXBOOL IsIncluded(unsigned int key) const { return Contains(&key); }
    // Number of keys.
    long size() const { return nKey; }

    // The key at a valid position.
    unsigned int GetKey(const KeyPointer &p) const { return (*keyArray[p.bucket])[p.index]; }

    // Walk over all keys: ascending bucket, then order inside the bucket.
    const_iterator begin() const;
    const_iterator end() const;
};

// Hashed set of unordered pairs of unsigned 32-bit keys: (a, b) and (b, a)
// are the same pair, stored smaller key first.
class GxTwoKeyStore : public GxKeyStoreTable<2> {
public:
    // A store of n buckets (none for n below 1), resizing on, no bounds.
    explicit GxTwoKeyStore(int n) : GxKeyStoreTable<2>(n) {}
    // An independent copy of src.
    GxTwoKeyStore(const GxTwoKeyStore &src) : GxKeyStoreTable<2>(0) { CopyFrom(src); }
    // Takes src's pairs over; src is left without table.
    GxTwoKeyStore(GxTwoKeyStore &&src) noexcept : GxKeyStoreTable<2>(0) { MoveFrom(src); }

    // Replaces the whole content with a copy of src's.
    void CopyFrom(const GxTwoKeyStore &src) { CopyTableFrom(src); }
    // Takes src's content over; src is left empty without table, usable.
    void MoveFrom(GxTwoKeyStore &src) { MoveTableFrom(src); }
    GxTwoKeyStore &operator=(const GxTwoKeyStore &src)
    {
        CopyFrom(src);
        return *this;
    }
    GxTwoKeyStore &operator=(GxTwoKeyStore &&src) noexcept
    {
        MoveFrom(src);
        return *this;
    }

    // Adds the pair: GXOK, or GXERR when present in either order.
    GXRESULT AddKey(unsigned int a, unsigned int b)
    {
        const unsigned int pair[2] = {a < b ? a : b, a < b ? b : a};
        return Insert(pair);
    }
    GXRESULT AddKey(const unsigned int key[2]) { return AddKey(key[0], key[1]); }
    // Removes the pair given in either order: GXOK, or GXERR when absent.
    GXRESULT DeleteKey(unsigned int a, unsigned int b)
    {
        const unsigned int pair[2] = {a < b ? a : b, a < b ? b : a};
        return Remove(pair);
    }
    GXRESULT DeleteKey(const unsigned int key[2]) { return DeleteKey(key[0], key[1]); }
    // GXTRUE when the pair is present in either order.
    GXBOOL IsIncluded(unsigned int a, unsigned int b) const
    {
        const unsigned int pair[2] = {a < b ? a : b, a < b ? b : a};
        return Contains(pair);
    }
    GXBOOL IsIncluded(const unsigned int key[2]) const { return IsIncluded(key[0], key[1]); }

    // The pair at a valid position, smaller key first.
    GxStaticArray<unsigned int, 2> GetKey(const KeyPointer &p) const
    {
        const Bucket &bucket = *keyArray[p.bucket];
        GxStaticArray<unsigned int, 2> pair;
        pair[0] = bucket[p.index];
        pair[1] = bucket[p.index + 1];
        return pair;
    }
};

#endif
