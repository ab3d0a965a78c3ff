// gxhash_keystore.cpp -- the out-of-line members of the key stores declared
// in gxhash_keystore.h: bucket table management, resize rules, walking and
// the iterator of GxKeyStore. (The other keyed containers of gxhash.h are
// templates that live wholly in their headers.)
#include "gxhash_keystore.h"

template <int Words>
GxKeyStoreTable<Words>::GxKeyStoreTable(long n) : nTable(0), nKey(0), keyArray(nullptr)
{
    if (n >= 1) {
        // The trailing () zero-initialises every pointer, so each bucket starts null. A count
        // below 1 leaves the store without a table until Insert or Resize makes one.
        keyArray = new Bucket *[n]();
        nTable = n;
    }
}

template <int Words>
void GxKeyStoreTable<Words>::CleanUp()
{
    for (long b = 0; b < nTable; ++b) {
        // Deleting a null bucket does nothing, so empty slots need no check. The pointer array
        // itself is kept.
        delete keyArray[b];
        keyArray[b] = nullptr;
    }
    nKey = 0;
}

template <int Words>
void GxKeyStoreTable<Words>::CleanUpDeep()
{
    if (!keyArray)
        return;
    CleanUp();
    delete[] keyArray;
    keyArray = nullptr;
    nTable = 0;
}

template <int Words>
void GxKeyStoreTable<Words>::CopyTableFrom(const GxKeyStoreTable &src)
{
    // A self-copy would otherwise destroy the very buckets it is about to copy.
    if (&src == this)
        return;
    CleanUpDeep();
    // After this, nTable and nKey already equal src's, so the new table is sized from them. A src
    // without a table yields a store without one.
    TakeCountsFrom(src);
    if (nTable <= 0)
        return;
    keyArray = new Bucket *[nTable]();
    for (long b = 0; b < nTable; ++b) {
        // Null buckets stay null, keeping the rule that a bucket array exists only while it holds
        // keys.
        if (src.keyArray[b]) {
            keyArray[b] = new Bucket;
            *keyArray[b] = *src.keyArray[b];
        }
    }
}

template <int Words>
void GxKeyStoreTable<Words>::MoveTableFrom(GxKeyStoreTable &src)
{
    if (&src == this)
        return;
    CleanUpDeep();
    TakeCountsFrom(src);
    // The pointer array changes owner. Zeroing src means its destructor frees nothing, and it
    // stays usable as an empty store.
    keyArray = src.keyArray;
    src.nTable = 0;
    src.nKey = 0;
    src.keyArray = nullptr;
}

template <int Words>
void GxKeyStoreTable<Words>::TakeCountsFrom(const GxKeyStoreTable &src)
{
    GxAutoResizing::operator=(src);
    nTable = src.nTable;
    nKey = src.nKey;
}

template <int Words>
long GxKeyStoreTable<Words>::BucketOf(const unsigned int *words) const
{
    // Unsigned addition wraps modulo 2^32; the stored pair {3, 5} sums to 8.
    unsigned int sum = 0;
    for (int w = 0; w < Words; ++w)
        sum += words[w];
    return GxBucketOfKey(sum, nTable);
}

template <int Words>
long GxKeyStoreTable<Words>::IndexIn(long b, const unsigned int *words) const
{
    const Bucket *bucket = keyArray[b];
    if (!bucket)
        return -1;
    const long n = bucket->GetN();
    // Keys sit at offsets 0, Words, 2*Words and so on. With Words 2 and a bucket of length 4,
    // offsets 0 and 2 are compared.
    for (long i = 0; i + Words <= n; i += Words) {
        int w = 0;
        while (w < Words && (*bucket)[i + w] == words[w])
            ++w;
        if (w == Words)
            return i;
    }
    return -1;
}

template <int Words>
void GxKeyStoreTable<Words>::AppendTo(long b, const unsigned int *words)
{
    if (!keyArray[b])
        keyArray[b] = new Bucket;
    for (int w = 0; w < Words; ++w)
        keyArray[b]->Append(words[w]);
}

template <int Words>
GXRESULT GxKeyStoreTable<Words>::Insert(const unsigned int *words)
{
    // A store without a table gets one bucket first, since BucketOf and IndexIn need at least one.
    if (nTable == 0)
        Resize(1);
    long b = BucketOf(words);
    // A duplicate is rejected before anything changes, so nKey and the table are left as they
    // were.
    if (IndexIn(b, words) >= 0)
        return GXERR;
    AppendTo(b, words);
    ++nKey;
    // This runs after nKey is raised and may rebuild the table, which moves the key just added.
    CheckResizeGrow();
    return GXOK;
}

template <int Words>
void GxKeyStoreTable<Words>::RemoveAt(long b, long index)
{
    Bucket &bucket = *keyArray[b];
    // The bucket's last key is copied over the removed one and the tail words are dropped, so
    // nothing shifts. Removing the last key copies it onto itself.
    const long last = bucket.GetN() - Words;
    for (int w = 0; w < Words; ++w)
        bucket[index + w] = bucket[last + w];
    for (int w = 0; w < Words; ++w)
        bucket.DeleteLast();
    // An emptied bucket is freed; FindNextKey and IsPointerValid treat a null bucket as holding no
    // keys.
    if (bucket.GetN() == 0) {
        delete keyArray[b];
        keyArray[b] = nullptr;
    }
}

template <int Words>
GXRESULT GxKeyStoreTable<Words>::Remove(const unsigned int *words)
{
    if (nTable == 0)
        return GXERR;
    long b = BucketOf(words);
    long index = IndexIn(b, words);
    if (index < 0)
        return GXERR;
    RemoveAt(b, index);
    --nKey;
    CheckResizeShrink();
    return GXOK;
}

template <int Words>
GXBOOL GxKeyStoreTable<Words>::Contains(const unsigned int *words) const
{
    if (nTable == 0)
        return GXFALSE;
    return IndexIn(BucketOf(words), words) >= 0 ? GXTRUE : GXFALSE;
}

template <int Words>
void GxKeyStoreTable<Words>::Resize(long n)
{
    if (n < 1)
        n = 1;
    // The old table stays alive while its keys are read. nTable already holds the new count, so
    // BucketOf places each key in the new table.
    Bucket **old = keyArray;
    const long oldTable = nTable;
    keyArray = new Bucket *[n]();
    nTable = n;
    for (long b = 0; b < oldTable; ++b) {
        const Bucket *bucket = old[b];
        if (!bucket)
            continue;
        const long len = bucket->GetN();
        for (long i = 0; i + Words <= len; i += Words)
            AppendTo(BucketOf(&(*bucket)[i]), &(*bucket)[i]);
        delete bucket;
    }
    delete[] old;
}

template <int Words>
void GxKeyStoreTable<Words>::CheckResizeGrow()
{
    // The first argument tells whether the table has no upper bound. A negative result means the
    // count stays.
    const long n = GrownBucketCount(autoResizingMax == 0, nTable, nKey);
    if (n >= 0)
        Resize(n);
}

template <int Words>
void GxKeyStoreTable<Words>::CheckResizeShrink()
{
    const long n = ShrunkBucketCount(autoResizingMin == 0, nTable, nKey);
    if (n >= 0)
        Resize(n);
}

template <int Words>
GXRESULT GxKeyStoreTable<Words>::FindNextKey(KeyPointer &p) const
{
    if (nKey == 0)
        return GXERR;
    // A pointer before the first key starts at bucket 0, index 0. If that bucket is null, the loop
    // below moves on.
    if (p.bucket < 0) {
        p.bucket = 0;
        p.index = 0;
        if (IsPointerValid(p) == GXTRUE)
            return GXOK;
    }
    while (p.bucket < nTable) {
        // Steps to the next key in the bucket. On falling off, the next bucket is tried with index
        // -Words, so the following step lands on 0.
        p.index += Words;
        if (IsPointerValid(p) == GXTRUE)
            return GXOK;
        p.bucket += 1;
        p.index = -Words;
    }
    // Past the last bucket, p.bucket equals nTable, so later calls skip the loop and return GXERR
    // again.
    return GXERR;
}

template <int Words>
GXBOOL GxKeyStoreTable<Words>::IsPointerValid(const KeyPointer &p) const
{
    if (p.bucket < 0 || p.bucket >= nTable || !keyArray[p.bucket])
        return GXFALSE;
    // All Words words must lie inside the bucket: with Words 2 and length 4, index 2 is valid and
    // 3 is not.
    return (0 <= p.index && p.index < keyArray[p.bucket]->GetN() - (Words - 1)) ? GXTRUE : GXFALSE;
}

template class GxKeyStoreTable<1>;
template class GxKeyStoreTable<2>;

void GxKeyStore::CleanUpThin()
{
    for (long b = 0; b < nTable; ++b) {
        // Unlike CleanUp, this leaves the arrays allocated but empty; walking skips them because
        // their length is zero.
        if (keyArray[b])
            keyArray[b]->Clear();
    }
    nKey = 0;
}

GxKeyStore::const_iterator GxKeyStore::begin() const
{
    const_iterator it;
    it.store = this;
    it.atEnd = GXFALSE;
    NullifyPointer(it.ptr);
    // On an empty store FindNextKey fails at once, so begin equals end.
    if (FindNextKey(it.ptr) != GXOK)
        it.atEnd = GXTRUE;
    return it;
}

GxKeyStore::const_iterator GxKeyStore::end() const
{
    const_iterator it;
    it.store = this;
    // operator!= compares end iterators by atEnd alone, so these position fields do not affect
    // comparison.
    it.ptr.bucket = -1;
    it.ptr.index = -1;
    it.atEnd = GXTRUE;
    return it;
}

GxKeyStore::const_iterator &GxKeyStore::const_iterator::operator++()
{
    // Once at the end, the iterator stays there without asking the store.
    if (atEnd != GXTRUE && store->FindNextKey(ptr) != GXOK)
        atEnd = GXTRUE;
    return *this;
}

bool GxKeyStore::const_iterator::operator!=(const const_iterator &other) const
{
    const bool thisEnd = atEnd == GXTRUE;
    const bool otherEnd = other.atEnd == GXTRUE;
    // Two end iterators are equal, an end and a live iterator always differ, and two live ones
    // differ by position.
    if (thisEnd && otherEnd)
        return false;
    if (!thisEnd && !otherEnd)
        return ptr.bucket != other.ptr.bucket || ptr.index != other.ptr.index;
    return true;
}
