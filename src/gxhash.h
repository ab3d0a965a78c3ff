// gxhash.h -- keyed containers: the two-dimensional bucket array, the hash
// table from a 32-bit key to one element, and (through the headers included
// at the end) the fixed-length-key multi hash table and the key stores.
#ifndef GXHASH_H
#define GXHASH_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "gxhash_base.h"
#include "gxmemory.h"
#include "gxprintf.h"

// A list of rows, each row its own heap block whose capacity is the
// smallest power of two that holds the row's length. No capacity is stored:
// it is always derived from a length, so blocks change exactly when a length
// crosses a power of two. The row tables follow the same rule on the number
// of rows. Blocks of up to 8 items of a trivially destructible T are carved
// from larger chunks that the array owns and reused through free lists, so
// that a table of a million short buckets does not go to the heap for each
// of them; the chunks are freed once no row holds a block.
template <class T, class SizeType>
class Gx2DArray {
public:
    SizeType nRow;
    SizeType *rowLen;
    T **rows;
    SizeType nTotal;
    GXBOOL verbose;

    // An array without rows.
    Gx2DArray() { Initialize(); }
    // Frees every row and both tables.
    ~Gx2DArray() { CleanUp(); }
    Gx2DArray(const Gx2DArray &) = delete;
    Gx2DArray &operator=(const Gx2DArray &) = delete;

    // Smallest power of two strictly above m (0 gives 1); 0 for a negative m.
    int NextTwoToTheNth(int m) const
    {
        m |= m >> 1;
        m |= m >> 2;
        m |= m >> 4;
        m |= m >> 8;
        m |= m >> 16;
        m |= m >> 31;
        return static_cast<int>(static_cast<unsigned int>(m) + 1u);
    }
    // Smallest power of two not below k; 0 for k of 0 or less.
    int NRequired(int k) const { return k <= 0 ? 0 : NextTwoToTheNth(k - 1); }
    // GXTRUE for 0, 1 and every power of two.
    GXBOOL IsTwoToTheNth(int k) const { return (k >= 0 && (k & (k - 1)) == 0) ? GXTRUE : GXFALSE; }

    // Forgets everything without freeing anything.
    void Initialize()
    {
        nRow = 0;
        rowLen = nullptr;
        rows = nullptr;
        nTotal = 0;
        verbose = GXFALSE;
    }
    // Frees every row block and both tables; back to no rows.
    void CleanUp()
    {
        for (SizeType i = 0; i < nRow; ++i)
            FreeRow(rows[i], NRequired(static_cast<int>(rowLen[i])));
        FreeRowTables(rowLen, rows, NRequired(static_cast<int>(nRow)));
        Initialize();
    }

    // Sets the number of rows; rows gained are empty, rows lost are freed.
    GXRESULT ResizeN1(long newN1)
    {
        int required = NRequired(static_cast<int>(newN1));
        if (verbose == GXTRUE) {
            printf("%s %d\n", "ResizeN1", 368);
            printf("  CurrentN1 %d  CurrentAvailable %d  Required %d\n", static_cast<int>(nRow),
                   NRequired(static_cast<int>(nRow)), required);
        }
        if (required == 0)
            CleanUp();
        else if (required != NRequired(static_cast<int>(nRow)))
            ReplaceRowTables(static_cast<SizeType>(newN1), required);
        else
            DropRowsFrom(static_cast<SizeType>(newN1));
        return GXOK;
    }

    // Takes over the rows of src, which is left without rows.
    GXRESULT MoveFrom(Gx2DArray &src)
    {
        if (&src == this)
            return GXOK;
        CleanUp();
        nRow = src.nRow;
        rowLen = src.rowLen;
        rows = src.rows;
        nTotal = src.nTotal;
        pool = std::move(src.pool);
        src.nRow = 0;
        src.rowLen = nullptr;
        src.rows = nullptr;
        src.nTotal = 0;
        src.pool = RowPool();
        return GXOK;
    }

    // Sets the length of one row, reallocating its block only when the
    // capacity (power of two) changes; GXERR for a row out of range.
    GXRESULT ResizeN2(long row, long newN2)
    {
        if (!IsRow(row)) {
            ReportRange("ResizeN2", 494);
            return GXERR;
        }
        SizeType &len = rowLen[row];
        int oldCap = NRequired(static_cast<int>(len));
        int newCap = NRequired(static_cast<int>(newN2));
        if (verbose == GXTRUE) {
            printf("%s %d\n", "ResizeN2", 448);
            printf("i1 %d  n2 %d  newN2 %d  CurrentAvailable %d  Required %d\n", static_cast<int>(row),
                   static_cast<int>(len), static_cast<int>(newN2), oldCap, newCap);
        }
        if (newCap == 0) {
            FreeRow(rows[row], oldCap);
            rows[row] = nullptr;
            nTotal -= len;
            len = 0;
            return GXOK;
        }
        if (newCap != oldCap) {
            T *block = NewRow(newCap);
            SizeType keep = len < newCap ? len : static_cast<SizeType>(newCap);
            for (SizeType i = 0; i < keep; ++i)
                block[i] = rows[row][i];
            FreeRow(rows[row], oldCap);
            rows[row] = block;
        }
        nTotal += static_cast<SizeType>(newN2) - len;
        len = static_cast<SizeType>(newN2);
        return GXOK;
    }

    // Length of a row; 0 for a row out of range.
    SizeType GetN2(long row) const
    {
        if (!IsRow(row)) {
            ReportRange("GetN2", 687);
            return 0;
        }
        return rowLen[row];
    }
    // First item of a row (null for an empty row); the row is not checked.
    T *operator[](long row) { return rows[row]; }
    const T *operator[](long row) const { return rows[row]; }
    // GXTRUE when (row, col) names an item.
    GXBOOL IsInRange(long row, long col) const
    {
        return (IsRow(row) && 0 <= col && col < rowLen[row]) ? GXTRUE : GXFALSE;
    }

    // One more item at the end of a row (its value unspecified).
    GXRESULT IncrementN2(long row)
    {
        if (!IsRow(row)) {
            ReportRange("IncrementN2", 521);
            return GXERR;
        }
        SizeType len = rowLen[row];
        if (IsTwoToTheNth(static_cast<int>(len)) == GXTRUE)
            return ResizeN2(row, static_cast<long>(len) + 1);
        ++rowLen[row];
        ++nTotal;
        return GXOK;
    }
    // One item fewer at the end of a row; GXERR (with a message) when the
    // row is already empty.
    GXRESULT DecrementN2(long row)
    {
        if (!IsRow(row)) {
            ReportRange("DecrementN2", 554);
            return GXERR;
        }
        SizeType len = rowLen[row];
        if (len == 0) {
            printf("%s %d\n", "DecrementN2", 535);
            puts("  Size is already zero.");
            return GXERR;
        }
        if (IsTwoToTheNth(static_cast<int>(len) - 1) == GXTRUE)
            return ResizeN2(row, static_cast<long>(len) - 1);
        --rowLen[row];
        --nTotal;
        return GXOK;
    }
    // Appends a copy of item (which must not lie in this array) to a row.
    GXRESULT Append(long row, const T &item)
    {
        if (!IsRow(row)) {
            ReportRange("Append", 574);
            return GXERR;
        }
        IncrementN2(row);
        rows[row][rowLen[row] - 1] = item;
        return GXOK;
    }
    // Inserts a copy of item (which must not lie in this array) before
    // position col of a row; a negative col inserts first, a col at or past
    // the end appends.
    GXRESULT Insert(long row, long col, const T &item)
    {
        if (!IsRow(row)) {
            ReportRange("Insert", 627);
            return GXERR;
        }
        if (col < 0)
            col = 0;
        if (col >= rowLen[row])
            return Append(row, item);
        IncrementN2(row);
        T *r = rows[row];
        for (long i = static_cast<long>(rowLen[row]) - 1; i > col; --i)
            r[i] = r[i - 1];
        r[col] = item;
        return GXOK;
    }
    // Removes the item at col of a row, keeping the order of the others.
    GXRESULT Delete(long row, long col)
    {
        if (IsInRange(row, col) != GXTRUE) {
            ReportRange("Delete", 647);
            return GXERR;
        }
        T *r = rows[row];
        for (long i = col; i < static_cast<long>(rowLen[row]) - 1; ++i)
            r[i] = r[i + 1];
        DecrementN2(row);
        return GXOK;
    }

private:
    bool IsRow(long row) const { return 0 <= row && row < nRow; }

    void ReportRange(const char *function, int line) const
    {
        if (verbose != GXTRUE)
            return;
        printf("%s %d\n", function, line);
        puts("  Out-of-range index access.");
    }

    // Small blocks come from the pool only for items that need no
    // destructor and no stricter alignment than the heap gives.
    static constexpr bool poolable =
        std::is_trivially_destructible<T>::value && alignof(T) <= alignof(std::max_align_t);
    static constexpr int poolMaxCap = 8;
    static constexpr std::size_t maxChunk = std::size_t(4) << 20;
    static constexpr std::size_t slotAlign = alignof(T) > alignof(void *) ? alignof(T) : alignof(void *);

    // Chunks of raw storage, a bump position in the last one, and one free
    // list per block capacity 1, 2, 4, 8 (the link in a free block's first
    // bytes), and the number of blocks handed out. Chunks double in size from
    // a small first one up to maxChunk (large blocks, see gxmemory.h, for
    // the rows of a large table); all are freed when the last block comes
    // back.
    struct RowPool {
        std::size_t live = 0;
        std::vector<GxLargeBlock> chunks;
        void *freeBlocks[4] = {nullptr, nullptr, nullptr, nullptr};
        unsigned char *bump = nullptr;
        std::size_t left = 0;
        std::size_t nextChunk = 256;
    };
    RowPool pool;

    static int ClassOf(int cap) { return cap == 1 ? 0 : cap == 2 ? 1 : cap == 4 ? 2 : 3; }
    static std::size_t SlotBytes(int cap)
    {
        std::size_t bytes = static_cast<std::size_t>(cap) * sizeof(T);
        if (bytes < sizeof(void *))
            bytes = sizeof(void *);
        return (bytes + slotAlign - 1) / slotAlign * slotAlign;
    }

    // A block of cap (a power of two) default-initialised items.
    T *NewRow(int cap)
    {
        if (!poolable || cap > poolMaxCap)
            return new T[cap];
        void *&head = pool.freeBlocks[ClassOf(cap)];
        void *p = head;
        if (p) {
            std::memcpy(&head, p, sizeof(void *));
        } else {
            const std::size_t bytes = SlotBytes(cap);
            if (pool.left < bytes) {
                std::size_t size = pool.nextChunk > bytes ? pool.nextChunk : bytes;
                const std::size_t words = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
                pool.chunks.emplace_back(words * sizeof(std::max_align_t));
                pool.bump = static_cast<unsigned char *>(pool.chunks.back().Get());
                pool.left = words * sizeof(std::max_align_t);
                if (pool.nextChunk < maxChunk)
                    pool.nextChunk *= 2;
            }
            p = pool.bump;
            pool.bump += bytes;
            pool.left -= bytes;
        }
        ++pool.live;
        T *block = static_cast<T *>(p);
        for (int i = 0; i < cap; ++i)
            new (block + i) T;
        return block;
    }
    // Gives back a block of cap items from NewRow (null: nothing).
    void FreeRow(T *block, int cap)
    {
        if (!block)
            return;
        if (!poolable || cap > poolMaxCap) {
            delete[] block;
            return;
        }
        void *&head = pool.freeBlocks[ClassOf(cap)];
        std::memcpy(static_cast<void *>(block), &head, sizeof(void *));
        head = block;
        if (--pool.live == 0)
            pool = RowPool();
    }

    // Frees row tables of `capacity` entries (null: nothing).
    static void FreeRowTables(SizeType *len, T **rowBlocks, int capacity)
    {
        GxFreeLargeBlock(len, sizeof(SizeType) * capacity);
        GxFreeLargeBlock(rowBlocks, sizeof(T *) * capacity);
    }

    // New row tables of `capacity` entries holding the first newN1 rows.
    void ReplaceRowTables(SizeType newN1, int capacity)
    {
        // Row tables of large tables come from large blocks.
        SizeType *newLen = static_cast<SizeType *>(GxAllocateLargeBlock(sizeof(SizeType) * capacity));
        T **newRows = static_cast<T **>(GxAllocateLargeBlock(sizeof(T *) * capacity));
        SizeType keep = nRow < newN1 ? nRow : newN1;
        SizeType sum = 0;
        for (SizeType i = 0; i < keep; ++i) {
            newLen[i] = rowLen[i];
            newRows[i] = rows[i];
            sum += rowLen[i];
        }
        for (SizeType i = keep; i < capacity; ++i) {
            newLen[i] = 0;
            newRows[i] = nullptr;
        }
        for (SizeType i = newN1; i < nRow; ++i)
            FreeRow(rows[i], NRequired(static_cast<int>(rowLen[i])));
        FreeRowTables(rowLen, rows, NRequired(static_cast<int>(nRow)));
        rowLen = newLen;
        rows = newRows;
        nRow = newN1;
        nTotal = sum;
    }

    // Frees the rows from newN1 on, keeping the row tables.
    void DropRowsFrom(SizeType newN1)
    {
        for (SizeType i = newN1; i < nRow; ++i) {
            nTotal -= rowLen[i];
            FreeRow(rows[i], NRequired(static_cast<int>(rowLen[i])));
            rows[i] = nullptr;
            rowLen[i] = 0;
        }
        nRow = newN1;
    }
};

// Enumeration position in a GxHashTable; (-1, -1) is "none".
struct GxHashElementEnumHandle {
    long bucket;
    long index;
};

// Map from an unsigned 32-bit key to one element. The bucket of a key is
// the key modulo the bucket count; inside a bucket elements stay in
// ascending key order and are found by binary search. Equal keys may be
// stored more than once. The table resizes itself by a load-factor rule.
// A table without buckets (after MoveFrom) holds nothing and gets one bucket
// at its first insertion.
template <class T>
class GxHashTable : public GxAutoResizing {
public:
    // One stored element; the key is always written before it is stored.
    struct HashElement {
        unsigned int key;
        T value;
    };

    long hashSize;
    long nElem;
    Gx2DArray<HashElement, int> elemTable;
    const char *tableLabel;

    // An empty table of hashSize buckets, resizing on without bounds. A
    // count PrepareTable refuses (with its message) gives one bucket.
    explicit GxHashTable(long hashSize) : hashSize(0), nElem(0), tableLabel("")
    {
        if (PrepareTable(hashSize) != GXOK)
            PrepareTable(1);
    }
    GxHashTable(const GxHashTable &) = delete;
    GxHashTable &operator=(const GxHashTable &) = delete;

    // Empties every bucket; the bucket count stays.
    GXRESULT PrepareTable()
    {
        for (long i = 0; i < elemTable.nRow; ++i)
            elemTable.ResizeN2(i, 0);
        nElem = 0;
        return GXOK;
    }
    // The most buckets a table can have: the bucket rows are counted in an
    // int, and their number is kept to 2^30.
    static constexpr long MaxHashSize = 1L << 30;

    // Empties the table and gives it n buckets (at least one). More than
    // MaxHashSize buckets are refused: "GxHashTable::PrepareTable()" and
    // "  Integer Overflow!!!" through GxErrOut, GXERR, the table unchanged.
    GXRESULT PrepareTable(long n)
    {
        if (n > MaxHashSize)
            return RefuseHashSize("GxHashTable::PrepareTable()\n");
        if (n < 1)
            n = 1;
        hashSize = n;
        elemTable.CleanUp();
        elemTable.ResizeN1(n);
        nElem = 0;
        return GXOK;
    }
    // Empties the table down to one bucket.
    void CleanUp() { PrepareTable(1); }

    // Rebuilds the table with n buckets (at least one), re-adding every
    // element in bucket order with resizing suspended. More than
    // MaxHashSize buckets are refused as by PrepareTable, with
    // "GxHashTable::Resize()" as the first line; the table is unchanged.
    GXRESULT Resize(long n)
    {
        if (n > MaxHashSize)
            return RefuseHashSize("GxHashTable::Resize()\n");
        Gx2DArray<HashElement, int> old;
        old.MoveFrom(elemTable);
        PrepareTable(n);
        GXBOOL resizing = autoResizing;
        autoResizing = GXFALSE;
        for (long b = 0; b < old.nRow; ++b) {
            const HashElement *row = old[b];
            for (int j = 0; j < old.rowLen[b]; ++j)
                Add(row[j].key, row[j].value);
        }
        autoResizing = resizing;
        return GXOK;
    }

    // Adds (key, value) without looking for an existing key; GXOK.
    GXRESULT AddElement(unsigned int key, T value) { return Add(key, std::move(value)); }
    // Replaces the value of a present key, else adds (key, value); GXOK.
    GXRESULT UpdateElement(unsigned int key, T value) { return Update(key, std::move(value)); }
    // Removes one element of the key (the value is not compared); GXERR
    // with a message when the key is absent.
    GXRESULT DeleteElement(unsigned int key, T value) { return Delete(key, std::move(value)); }
    // Removes one element of the key when there is one; GXOK.
    GXRESULT DeleteElementIfExist(unsigned int key) { return DeleteIfExist(key); }

    // Writes the value of the key to value: GXOK, or GXERR with value
    // unchanged when the key is absent.
    GXRESULT FindElement(T &value, unsigned int key) const
    {
        long bucket, index;
        const HashElement *row = FindTableIndex(bucket, index, key);
        if (!row)
            return GXERR;
        value = row[index].value;
        return GXOK;
    }
    // GXTRUE when the key is present.
    GXBOOL CheckKeyExist(unsigned int key) const
    {
        long bucket, index;
        return FindTableIndex(bucket, index, key) ? GXTRUE : GXFALSE;
    }

    // Position of the key: its bucket's first element, with bucket and
    // index set; null with both -1 when the key is absent.
    HashElement *FindTableIndex(long &bucket, long &index, unsigned int key)
    {
        const GxHashTable *self = this;
        return const_cast<HashElement *>(self->FindTableIndex(bucket, index, key));
    }
    const HashElement *FindTableIndex(long &bucket, long &index, unsigned int key) const
    {
        bucket = -1;
        index = -1;
        if (hashSize <= 0)
            return nullptr;
        long b = BucketOf(key);
        long at = Lookup(b, key);
        if (at < 0)
            return nullptr;
        bucket = b;
        index = at;
        return elemTable[b];
    }

    // Inserts (key, value) in key order, then the growth rule; GXOK.
    GXRESULT Add(unsigned int key, T value)
    {
        if (hashSize <= 0)
            PrepareTable(1);
        long b = BucketOf(key);
        HashElement *match = nullptr;
        Insert(b, InsertPosition(b, key, match), key, std::move(value));
        return GXOK;
    }
    // Replaces the value of an element with the key, or inserts as Add.
    GXRESULT Update(unsigned int key, T value)
    {
        if (hashSize <= 0)
            PrepareTable(1);
        long b = BucketOf(key);
        HashElement *match = nullptr;
        long at = InsertPosition(b, key, match);
        if (match)
            match->value = std::move(value);
        else
            Insert(b, at, key, std::move(value));
        return GXOK;
    }
    // Removes one element of the key, then the shrink rule; GXERR with a
    // message when absent.
    GXRESULT Delete(unsigned int key, T)
    {
        long bucket, index;
        if (!FindTableIndex(bucket, index, key)) {
            GxErrOut("GxHashTable::DeleteElement()\n");
            GxErrOut("  Element not found\n");
            return GXERR;
        }
        RemoveAt(bucket, index);
        return GXOK;
    }
    // Removes one element of the key when present; GXOK in both cases.
    GXRESULT DeleteIfExist(unsigned int key)
    {
        long bucket, index;
        if (FindTableIndex(bucket, index, key))
            RemoveAt(bucket, index);
        return GXOK;
    }

    // Growth rule: unbounded, one bucket per element once the load passes
    // four; bounded, doubling up to the upper bound.
    GXRESULT CheckAutoResizingGrow()
    {
        const long n = GrownBucketCount(Unbounded(), hashSize, nElem);
        if (n >= 0)
            Resize(n);
        return GXOK;
    }
    // Shrink rule: unbounded, one bucket per element once the load falls
    // below a quarter; bounded, halving down to the lower bound.
    GXRESULT CheckAutoResizingShrink()
    {
        const long n = ShrunkBucketCount(Unbounded(), hashSize, nElem);
        if (n >= 0)
            Resize(n);
        return GXOK;
    }

    // Whether the resizing rules leave the bucket count alone while the
    // element count stays within [low, high]: no removal down to low
    // shrinks the table and no insertion up to high grows it.
    bool KeepsBucketCountWithin(long low, long high) const
    {
        return ShrunkBucketCount(Unbounded(), hashSize, low) < 0 && GrownBucketCount(Unbounded(), hashSize, high) < 0;
    }

    // Sets h to the first element (bucket order); (-1, -1) and GXERR when
    // the table is empty.
    GXRESULT RewindElementEnumHandle(GxHashElementEnumHandle &h) const { return FirstFrom(h, 0); }
    // Moves h to the next element; an invalid h starts over at the first.
    // (-1, -1) and GXERR after the last element.
    GXRESULT FindNextElement(GxHashElementEnumHandle &h) const
    {
        if (IsHandleValid(h) != GXTRUE)
            return RewindElementEnumHandle(h);
        if (h.index + 1 < elemTable.rowLen[h.bucket]) {
            ++h.index;
            return GXOK;
        }
        return FirstFrom(h, h.bucket + 1);
    }
    // Writes the value at h; GXERR when h is not valid.
    GXRESULT GetElement(T &value, const GxHashElementEnumHandle &h) const
    {
        if (IsHandleValid(h) != GXTRUE)
            return GXERR;
        value = elemTable[h.bucket][h.index].value;
        return GXOK;
    }
    // GXTRUE when h names an element.
    GXBOOL IsHandleValid(const GxHashElementEnumHandle &h) const
    {
        return (0 <= h.bucket && h.bucket < hashSize && 0 <= h.index && h.index < elemTable.rowLen[h.bucket]) ? GXTRUE
                                                                                                              : GXFALSE;
    }

    // Checks bucket placement, key order and the element count, printing
    // progress and every fault found; GXOK when placement and order hold.
    GXRESULT SelfDiagnostic() const
    {
        GxPrintf("Self Diagnostic GxHashTable\n");
        GXRESULT answer = GXOK;
        long total = 0;
        for (long i = 0; i < hashSize; ++i) {
            if (i % 20 == 0)
                GxPrintf("%d/%d\r", static_cast<int>(i), static_cast<int>(hashSize));
            if (DiagnoseBucket(i) != GXOK)
                answer = GXERR;
            total += elemTable.GetN2(i);
        }
        GxPrintf("%d/%d\n", static_cast<int>(hashSize), static_cast<int>(hashSize));
        if (total != nElem)
            puts("Number of elements does not match.");
        return answer;
    }

    // Takes over the contents of src, which is left without buckets and
    // elements; the resizing settings of both stay.
    GxHashTable &MoveFrom(GxHashTable &src)
    {
        if (&src == this)
            return *this;
        tableLabel = src.tableLabel;
        hashSize = src.hashSize;
        nElem = src.nElem;
        elemTable.MoveFrom(src.elemTable);
        src.hashSize = 0;
        src.nElem = 0;
        return *this;
    }

private:
    long BucketOf(unsigned int key) const { return GxBucketOfKey(key, hashSize); }
    // The refusal of a bucket count beyond MaxHashSize: the function's line,
    // the overflow line, GXERR.
    static GXRESULT RefuseHashSize(const char *function)
    {
        GxErrOut("%s", function);
        GxErrOut("  Integer Overflow!!!\n");
        return GXERR;
    }
    // Either bound set makes both rules the bounded ones: a table with a
    // lower bound alone never grows.
    bool Unbounded() const { return autoResizingMin == 0 && autoResizingMax == 0; }

    // Narrows [lo, hi] around key in a sorted row of n > 0 elements.
    static void BinarySearch(const HashElement *row, long n, unsigned int key, long &lo, long &hi)
    {
        lo = 0;
        hi = n - 1;
        while (hi - lo > 1) {
            long mid = (lo + hi) / 2;
            if (key < row[mid].key)
                hi = mid;
            else
                lo = mid;
        }
    }

    // Index of an element with the key in bucket b, or -1.
    long Lookup(long b, unsigned int key) const
    {
        long n = elemTable.rowLen[b];
        if (n == 0)
            return -1;
        const HashElement *row = elemTable[b];
        long lo, hi;
        BinarySearch(row, n, key, lo, hi);
        if (row[lo].key == key)
            return lo;
        if (row[hi].key == key)
            return hi;
        return -1;
    }

    // Where a new element with the key goes in bucket b; `match` is set to
    // an element with the key when the bucket holds one (the one Lookup
    // finds), so that Update needs one search only.
    long InsertPosition(long b, unsigned int key, HashElement *&match)
    {
        long n = elemTable.rowLen[b];
        if (n == 0)
            return 0;
        HashElement *row = elemTable[b];
        if (key < row[0].key)
            return 0;
        if (row[n - 1].key < key)
            return n;
        long lo, hi;
        BinarySearch(row, n, key, lo, hi);
        if (row[lo].key == key)
            match = &row[lo];
        else if (row[hi].key == key)
            match = &row[hi];
        return hi;
    }

    void Insert(long b, long at, unsigned int key, T &&value)
    {
        HashElement e;
        e.key = key;
        e.value = std::move(value);
        elemTable.Insert(b, at, e);
        ++nElem;
        CheckAutoResizingGrow();
    }

    void RemoveAt(long bucket, long index)
    {
        elemTable.Delete(bucket, index);
        --nElem;
        CheckAutoResizingShrink();
    }

    // Sets h to the first element in a bucket from `from` on.
    GXRESULT FirstFrom(GxHashElementEnumHandle &h, long from) const
    {
        for (long b = from; b < hashSize; ++b) {
            if (elemTable.rowLen[b] > 0) {
                h.bucket = b;
                h.index = 0;
                return GXOK;
            }
        }
        h.bucket = -1;
        h.index = -1;
        return GXERR;
    }

    GXRESULT DiagnoseBucket(long i) const
    {
        GXRESULT answer = GXOK;
        bool unsorted = false;
        long n = elemTable.GetN2(i);
        const HashElement *row = elemTable[i];
        for (long j = 0; j < n; ++j) {
            unsigned int key = row[j].key;
            if (j > 0 && key <= row[j - 1].key) {
                answer = GXERR;
                unsorted = true;
            }
            if (BucketOf(key) != i) {
                answer = GXERR;
                GxPrintf("##Inconsistencies in hash table %d %d (HashSize=%d)\n", static_cast<int>(i),
                         static_cast<int>(key), static_cast<int>(hashSize));
            }
        }
        if (unsorted) {
            GxPrintf("##Elements are not sorted in key order\n");
            for (long j = 0; j < n; ++j)
                GxPrintf(" %d", static_cast<int>(row[j].key));
            GxPrintf("\n");
        }
        return answer;
    }
};

#include "gxhash_multi.h"
#include "gxhash_keystore.h"

#endif
