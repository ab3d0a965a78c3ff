// gxarray.h -- the dynamic array GxArray with its in-object buffer, the
// read-only view GxConstArrayMask, index iterators and index ranges, the
// small fixed-size records GxPair, GxFixedLengthArray and GxStaticArray, and
// the value helpers (GxGreater, GxSmaller, GxBound, GxGetCyclic, ...) shared
// by the whole library.
#ifndef GXARRAY_H
#define GXARRAY_H

#include "gxprintf.h"
#include "gxexception.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// Value helpers. Each takes its arguments by constant reference and returns
// a copy; where two values tie, or do not compare (a NaN), the rule of each
// helper says which one wins.
// ---------------------------------------------------------------------------

// a when a > b, otherwise b (b wins a tie and a NaN comparison).
template <typename T>
inline T GxGreater(const T &a, const T &b)
{
    return a > b ? a : b;
}

// a when a < b, otherwise b (b wins a tie and a NaN comparison).
template <typename T>
inline T GxSmaller(const T &a, const T &b)
{
    return a < b ? a : b;
}

// x clamped to [lo, hi]; the lower bound is tested first, so lo wins when
// lo > hi, and a NaN x comes back unchanged.
template <typename T>
inline T GxBound(const T &x, const T &lo, const T &hi)
{
    if (x < lo)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

// a when it is greater than both others; otherwise b when b > c; otherwise c.
template <typename T>
inline T GxGreatestOf(const T &a, const T &b, const T &c)
{
    if (a > b && a > c)
        return a;
    return b > c ? b : c;
}

// a when it is smaller than both others; otherwise b when b < c; otherwise c.
template <typename T>
inline T GxSmallestOf(const T &a, const T &b, const T &c)
{
    if (a < b && a < c)
        return a;
    return b < c ? b : c;
}

// x when x >= 0, else -x (so -0.0 stays -0.0).
template <typename T>
inline T GxAbs(const T &x)
{
    return x >= 0 ? x : -x;
}

// a becomes b when a > b; otherwise a is left unchanged.
template <typename T>
inline void GxMakeSmaller(T &a, const T &b)
{
    if (a > b)
        a = b;
}

// Exchanges a and b through a temporary copy of a.
template <typename T>
inline void GxSwapSomething(T &a, T &b)
{
    T t = a;
    a = b;
    b = t;
}

// Exchanges two doubles.
inline void GxSwapDouble(double &a, double &b)
{
    GxSwapSomething(a, b);
}

// Item i of the n items at p, i taken modulo n with a negative remainder
// counting back from the end (-1 is the last item). n must be above 0.
template <typename T>
inline T &GxGetCyclic(long n, T *p, long i)
{
    assert(0 < n);
    long r = i % n;
    if (r < 0)
        r += n;
    return p[r];
}

// a - b in wrapping arithmetic: zero exactly when a equals b.
template <typename T>
constexpr T GxCompareTwoConstant(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}

// GXTRUE becomes GXFALSE; every other value (GXFALSE, GXBOOLUNKNOWN) GXTRUE.
inline void GxFlip(GXBOOL &b)
{
    b = (b == GXTRUE) ? GXFALSE : GXTRUE;
}

// ---------------------------------------------------------------------------
// Small fixed-size records.
// ---------------------------------------------------------------------------

// Two values read and written directly. Default construction
// default-constructs both (scalars stay unset).
template <typename A, typename B>
struct GxPair {
    A a;
    B b;
};

// Exactly N items in the object and nothing else, so an array of them is a
// packed run of N-tuples.
template <typename T, int N>
struct GxFixedLengthArray {
    T item[N];

    // Item i, unchecked.
    T &operator[](int i) { return item[i]; }
    // Item i, unchecked, read-only.
    const T &operator[](int i) const { return item[i]; }
};

// N items held in the object.
template <typename T, long N>
struct GxStaticArray {
    T item[N];

    // Item i, unchecked.
    T &operator[](long i) { return item[i]; }
};

// ---------------------------------------------------------------------------
// Index iteration.
// ---------------------------------------------------------------------------

// Forward iterator by index over a container offering GetN() and an
// unchecked subscript. It keeps a pointer to the container, not to its
// items, so it survives the container's reallocation. An iterator is itself
// a range: begin() and end() reposition it and hand out copies.
template <typename Container, typename Item>
class GxIndexIterator {
public:
    Container *container;
    long index;
    long step;

    // Bound to c; begin() or end() places it.
    explicit GxIndexIterator(Container *c) : container(c), index(0), step(1) {}

    // Moves to index 0, step 1, and returns a copy.
    GxIndexIterator begin()
    {
        index = 0;
        step = 1;
        return *this;
    }
    // Moves to the container's current count, step 1, and returns a copy.
    GxIndexIterator end()
    {
        index = container->GetN();
        step = 1;
        return *this;
    }
    // True when the two differ in container or in index (step is ignored).
    bool operator!=(const GxIndexIterator &o) const { return container != o.container || index != o.index; }
    // Advances by step.
    GxIndexIterator &operator++()
    {
        index += step;
        return *this;
    }
    // The item at the current index, unchecked.
    Item &operator*() const { return (*container)[index]; }
};

// Holder of the iterator type of index ranges.
class GxIndexRangeBase {
public:
    class iterator {
    public:
        long index;
        long step;

        iterator(long i, long s) : index(i), step(s) {}
        // index += step.
        void Forward() { index += step; }
        // Forward, then this iterator.
        iterator &operator++()
        {
            Forward();
            return *this;
        }
        // True when the indices differ.
        bool operator!=(const iterator &o) const { return index != o.index; }
        // The current index itself.
        long &operator*() { return index; }
    };
};

// The indices 0 to n-1 as a range for range-based loops.
class GxIndexRange : public GxIndexRangeBase {
public:
    long nIndex;

    explicit GxIndexRange(long n) : nIndex(n) {}
    // Index 0, step 1.
    iterator begin() const { return iterator(0, 1); }
    // Index nIndex, step 1.
    iterator end() const { return iterator(nIndex, 1); }
};

// ---------------------------------------------------------------------------
// Read-only view of a counted run of items it does not own.
// ---------------------------------------------------------------------------

// Whether a count and a list handed over together can be read: the count is
// not negative, and a positive count comes with a list.
template <typename T>
constexpr bool GxIsReadableList(long n, const T *list) noexcept
{
    return n == 0 || (n > 0 && list != nullptr);
}

template <typename T>
class GxConstArrayMask {
public:
    // A view of the n items at p; nothing is copied.
    GxConstArrayMask(long n, const T *p) : nItem(n), array(p) {}

    // The count.
    long GetN() const { return nItem; }
    long size() const { return nItem; }
    // The first item's address.
    const T *GetArray() const { return array; }
    const T *data() const { return array; }
    operator const T *() const { return array; }
    // Item i, unchecked.
    const T &operator[](long i) const { return array[i]; }
    // Item 0; the view must not be empty.
    const T &front() const { return array[0]; }
    // The last item; the view must not be empty.
    const T &Last() const { return array[nItem - 1]; }
    const T &back() const { return array[nItem - 1]; }
    // Item i modulo the count, negative i counting back from the end; the
    // view must not be empty.
    const T &GetCyclic(long i) const { return GxGetCyclic(nItem, array, i); }
    // The indices 0 to GetN()-1.
    GxIndexRange AllIndex() const { return GxIndexRange(nItem); }
    // Iterators over the items for range-based loops.
    GxIndexIterator<const GxConstArrayMask, const T> begin() const
    {
        return GxIndexIterator<const GxConstArrayMask, const T>(this).begin();
    }
    GxIndexIterator<const GxConstArrayMask, const T> end() const
    {
        return GxIndexIterator<const GxConstArrayMask, const T>(this).end();
    }

private:
    long nItem;
    const T *array;
};

// ---------------------------------------------------------------------------
// Dynamic array.
// ---------------------------------------------------------------------------

// The messages and failure reports of GxArray, kept out of the template so
// that each text lives in one place and the hot paths stay small.
class GxArrayReport {
public:
    // "GxArray::Alloc()" and "  Integer Overflow!!!" through GxErrOut.
    [[gnu::cold]] static void IntegerOverflow();
    // Failure-hook report and out-of-memory message of a null allocation.
    [[gnu::cold]] static void AllocOutOfMemory();
    // Failure-hook report of a null allocation while shrinking (no message).
    [[gnu::cold]] static void ShrinkOutOfMemory();
    // "GxArray::Set()" and "  Low Memory Warning!!" through GxErrOut.
    [[gnu::cold]] static void SetLowMemory();
    // Checked subscript i out of range 0 to nv-1: prints "GxArray::v()" and
    // "  Array Subscript Exceeded" through GxErrOut, flushes, and stops the
    // program by the failed assertion "0<=i && i<nv". Never returns, also
    // when the caller is compiled with NDEBUG: the stop lives in the
    // library's own source, which always keeps its assertions.
    [[noreturn]] [[gnu::cold]] static void SubscriptExceeded(long i, long nv);
    // Checked access to an empty array from the named member: prints
    // "GxArray::<member>()" and "  The array is empty.", flushes, and stops
    // the program by the failed assertion "0<nv". Never returns.
    [[noreturn]] [[gnu::cold]] static void Empty(const char *member, long nv);
};

// The in-object buffer: N items built with the object that holds it and
// destroyed with it. The array only assigns to them.
template <typename T, int N>
class GxArrayPreAlloc {
public:
    T preAllocBuf[N];

    // Address of the buffer.
    T *Prealloc() { return preAllocBuf; }
};

// No buffer at all when N is 0.
template <typename T>
class GxArrayPreAlloc<T, 0> {
public:
    // Null: there is no buffer.
    T *Prealloc() { return nullptr; }
};

// Dynamic array of items held by value. Up to MinimumLength items lie in the
// object's own buffer; beyond that all items lie in one heap block, whose
// capacity starts at 2*MinimumLength (1 when MinimumLength is 0), at least
// doubles on each growth and halves only after deletions leave less than
// half of it in use. Every slot of the storage holds a constructed item;
// editing only assigns into slots.
template <typename T, int MinimumLength = 1, typename SizeType = long>
class GxArray : public GxArrayPreAlloc<T, MinimumLength> {
    static_assert(MinimumLength >= 0, "MinimumLength must not be negative");

public:
    // An unbound array: no items, no storage.
    GxArray() : nv(0), nAllocated(0), items(nullptr) {}

    // An array holding copies of the n items at src (see Set).
    GxArray(SizeType n, const T *src) : GxArray() { Set(n, src); }

    // A copy of src's items, with storage as Set gives it.
    GxArray(const GxArray &src) : GxArray() { Set(src.nv, src.items); }

    // Takes src's items over (see MoveFrom).
    GxArray(GxArray &&src) noexcept : GxArray() { MoveFrom(src); }

    // Frees the heap block, if any, destroying its items.
    ~GxArray()
    {
        if (nAllocated > 0)
            delete[] items;
    }

    // Makes this array hold copies of src's items; nothing happens when both
    // share their storage (self-assignment, two unbound arrays).
    GxArray &operator=(const GxArray &src)
    {
        if (items != src.items)
            Set(src.nv, src.items);
        return *this;
    }

    // MoveFrom(src), unless both share their storage.
    GxArray &operator=(GxArray &&src) noexcept
    {
        if (items != src.items)
            MoveFrom(src);
        return *this;
    }

    // Takes src's items over and leaves src with count 0. A heap block (or
    // an unbound state) is handed over without touching any item; items in
    // src's own buffer are move-assigned one by one. Moving an array onto
    // itself leaves it intact.
    GxArray &MoveFrom(GxArray &src)
    {
        if (&src == this)
            return *this;
        if (src.items != src.Prealloc()) {
            ReleaseBlock();
            items = src.items;
            nv = src.nv;
            nAllocated = src.nAllocated;
            src.items = nullptr;
            src.nv = 0;
            src.nAllocated = 0;
        } else {
            // Without a buffer (MinimumLength 0) src is unbound and empty.
            Set(src.nv, nullptr);
            if constexpr (MinimumLength > 0)
                std::move(src.items, src.items + src.nv, items);
            src.CleanUp();
        }
        return *this;
    }

    // Makes room for n items and sets the count to n. Storage only grows
    // here: within the current capacity only the count changes. A new heap
    // block carries the current items over when keep is GXTRUE. Refuses,
    // with the array unchanged, when the capacity would pass the largest
    // SizeType value.
    GXRESULT Alloc(SizeType n, GXBOOL keep)
    {
        T *released;
        GXRESULT result = Reserve(n, keep, released);
        FreeBlock(released);
        return result;
    }

    // Gives heap storage back after deletions: back into the object's
    // buffer once the items fit there, else into a block halved until it
    // is no more than twice the count (and never below 2*MinimumLength).
    // The count never changes.
    GXRESULT Shrink()
    {
        if (nAllocated == 0)
            return GXOK;
        if (nv <= MinimumLength)
            return ShrinkIntoObject();
        if (nv < nAllocated / 2)
            return ShrinkBlock();
        return GXOK;
    }

    // Alloc(n, GXTRUE): sets the count, keeping the first items.
    GXRESULT Resize(SizeType n) { return Alloc(n, GXTRUE); }

    // One more item, whose value is unspecified.
    GXRESULT Increment() { return Alloc(nv + 1, GXTRUE); }

    // The array becomes one item, a copy of x.
    GXRESULT MakeUnitLength(const T &x) { return Set(1, &x); }

    // Count 0; a heap block larger than 2*MinimumLength is freed and the
    // array becomes unbound, a smaller one or the object's buffer stays.
    GXRESULT CleanUp()
    {
        nv = 0;
        if (nAllocated > TwiceMinimum()) {
            delete[] items;
            items = nullptr;
            nAllocated = 0;
        }
        return GXOK;
    }

    // Same as CleanUp.
    GXRESULT Clear() { return CleanUp(); }

    // Count 0 and all storage released: the array becomes unbound.
    GXRESULT ClearDeep()
    {
        ReleaseBlock();
        nv = 0;
        nAllocated = 0;
        items = nullptr;
        return GXOK;
    }

    // The count.
    SizeType GetN() const { return nv; }
    SizeType GetNumItem() const { return nv; }
    SizeType size() const { return nv; }

    // Replaces the contents by n items: copies of src[0] to src[n-1], or,
    // with a null src, whatever the slots hold. n equal to 0 (or, outside
    // the contract, below 0) empties the array as CleanUp does. A source
    // inside this array's storage is read in place; when n items do not fit
    // that storage, such a run would reach past it, so the call is refused:
    // GXERR, nothing printed, the array unchanged. A block replaced by
    // growth is freed only after the copy.
    GXRESULT Set(SizeType n, const T *src)
    {
        if (n <= 0)
            return CleanUp();
        if (n > nAllocated && n > MinimumLength && src && IsInStorage(src))
            return GXERR;
        T *released;
        if (Reserve(n, GXFALSE, released) != GXOK) {
            GxArrayReport::SetLowMemory();
            return GXERR;
        }
        if (src && src != items)
            std::copy(src, src + n, items);
        FreeBlock(released);
        return GXOK;
    }

    // The array becomes one copy of item.
    GXRESULT Set(const T &item) { return Set(1, &item); }

    // Appends a copy of item, which may be an item of this array.
    GXRESULT AppendItem(const T &item) { return AppendOne(item); }
    // Same as AppendItem.
    GXRESULT Append(const T &item) { return AppendOne(item); }
    GXRESULT Add(const T &item) { return AppendOne(item); }
    GXRESULT push_back(const T &item) { return AppendOne(item); }

    // Appends item by move assignment; item may be an item of this array.
    GXRESULT Append(T &&item) { return AppendOne(std::move(item)); }
    GXRESULT Add(T &&item) { return AppendOne(std::move(item)); }

    // Appends a copy of item (a temporary is copied, not moved).
    GXRESULT push_back(T &&item) { return AppendOne(item); }

    // Appends copies of the n items at src, in order (nothing for n <= 0).
    // src may point into this array: only the start is tested, so a run
    // reaching past the old end reads the items this call has just appended.
    GXRESULT Add(SizeType n, const T *src)
    {
        if (n <= 0)
            return GXOK;
        const SizeType old = nv;
        if (n > std::numeric_limits<SizeType>::max() - old) {
            // The count itself cannot be represented, let alone a capacity.
            GxArrayReport::IntegerOverflow();
            return GXERR;
        }
        const bool own = IsOwnItem(src);
        const SizeType k = own ? src - items : 0;
        T *released;
        if (Reserve(old + n, GXTRUE, released) != GXOK)
            return GXERR;
        const T *from = own ? items + k : src;
        for (SizeType j = 0; j < n; ++j)
            items[old + j] = from[j];
        FreeBlock(released);
        return GXOK;
    }
    GXRESULT Append(SizeType n, const T *src) { return Add(n, src); }

    // Appends copies of all items of the view.
    GXRESULT Append(const GxConstArrayMask<T> &view)
    {
        return Add(static_cast<SizeType>(view.GetN()), view.GetArray());
    }

    // Inserts a copy of item before the item at i (0 to GetN(); GetN()
    // appends); later items move up one place. item may be an item of this
    // array: it is found again after the growth and the shift.
    GXRESULT Insert(SizeType i, const T &item)
    {
        if (i < 0 || i > nv)
            return GXERR;
        const bool own = IsOwnItem(&item);
        const SizeType k = own ? &item - items : 0;
        const SizeType old = nv;
        T *released;
        if (Reserve(old + 1, GXTRUE, released) != GXOK)
            return GXERR;
        std::move_backward(items + i, items + old, items + old + 1);
        if (own)
            items[i] = items[k < i ? k : k + 1];
        else
            items[i] = item;
        FreeBlock(released);
        return GXOK;
    }

    // Assigns item to the item at i; GXERR when i is not 0 to GetN()-1.
    GXRESULT SetItem(SizeType i, const T &item)
    {
        if (i < 0 || i >= nv)
            return GXERR;
        items[i] = item;
        return GXOK;
    }

    // Removes the item at i keeping the order of the rest, then Shrink.
    GXRESULT Delete(SizeType i)
    {
        if (i < 0 || i >= nv)
            return GXERR;
        std::move(items + i + 1, items + nv, items + i);
        --nv;
        Shrink();
        return GXOK;
    }

    // Removes the item at i by moving the last item into its place, then
    // Shrink. The former last slot keeps the moved-from value.
    GXRESULT DeleteBySwapping(SizeType i)
    {
        if (i < 0 || i >= nv)
            return GXERR;
        --nv;
        if (i != nv)
            items[i] = std::move(items[nv]);
        Shrink();
        return GXOK;
    }

    // Removes the last item, then Shrink; GXERR when empty.
    GXRESULT DeleteLast()
    {
        if (nv <= 0)
            return GXERR;
        --nv;
        Shrink();
        return GXOK;
    }

    // Checked access: item i. An index outside 0 to GetN()-1 prints a
    // message and stops the program by an assertion.
    const T &v(SizeType i) const
    {
        if (!(0 <= i && i < nv))
            GxArrayReport::SubscriptExceeded(static_cast<long>(i), static_cast<long>(nv));
        return items[i];
    }
    const T &GetItem(SizeType i) const { return v(i); }

    // Checked access: the last item, writable; an empty array stops the
    // program.
    T &GetEnd()
    {
        if (!(0 < nv))
            GxArrayReport::Empty("GetEnd", static_cast<long>(nv));
        return items[nv - 1];
    }
    T &Last() { return GetEnd(); }

    // Checked access: the last item, read-only; an empty array stops the
    // program.
    const T &GetEndItem() const
    {
        if (!(0 < nv))
            GxArrayReport::Empty("GetEndItem", static_cast<long>(nv));
        return items[nv - 1];
    }

    // Checked access: the first item, read-only; an empty array stops the
    // program.
    const T &GetTopItem() const
    {
        if (!(0 < nv))
            GxArrayReport::Empty("GetTopItem", static_cast<long>(nv));
        return items[0];
    }

    // Unchecked access: the caller guarantees 0 <= i < GetN().
    T &operator[](long i) { return items[i]; }
    const T &operator[](long i) const { return items[i]; }

    // GXTRUE when 0 <= i < GetN().
    GXBOOL IsInRange(SizeType i) const { return (0 <= i && i < nv) ? GXTRUE : GXFALSE; }

    // The first item's address; null while the array is unbound. Valid until
    // the next member that may grow, shrink or release the storage.
    const T *GetArray() const { return items; }
    operator const T *() const { return items; }
    T *GetEditableArray() { return items; }
    T *data() { return items; }
    operator T *() { return items; }

    // A read-only view of the items, stale once the storage moves.
    operator GxConstArrayMask<T>() const { return GxConstArrayMask<T>(nv, items); }

    // Iterators over the items for range-based loops; they survive
    // reallocation, but items appended during the loop are not visited.
    GxIndexIterator<GxArray, T> begin() { return GxIndexIterator<GxArray, T>(this).begin(); }
    GxIndexIterator<GxArray, T> end() { return GxIndexIterator<GxArray, T>(this).end(); }
    GxIndexIterator<const GxArray, const T> begin() const
    {
        return GxIndexIterator<const GxArray, const T>(this).begin();
    }
    GxIndexIterator<const GxArray, const T> end() const { return GxIndexIterator<const GxArray, const T>(this).end(); }

    // The indices 0 to GetN()-1.
    GxIndexRange AllIndex() const { return GxIndexRange(nv); }

    // Item i modulo the count, a negative i counting back from the end; the
    // array must not be empty.
    T &GetCyclic(long i) { return GxGetCyclic(static_cast<long>(nv), items, i); }

protected:
    SizeType nv;         // number of items in use
    SizeType nAllocated; // items in the heap block; 0 without one
    T *items;            // null, the object's buffer, or the heap block

private:
    static constexpr SizeType TwiceMinimum() { return static_cast<SizeType>(2) * MinimumLength; }

    // Frees the heap block, if there is one, leaving the fields as they are.
    void ReleaseBlock()
    {
        if (nAllocated > 0)
            delete[] items;
    }

    // Whether p is one of the items in use.
    bool IsOwnItem(const T *p) const { return IsAmongFirst(p, nv); }

    // Whether p lies in this array's storage (its heap block or, while the
    // items are there, its own buffer).
    bool IsInStorage(const T *p) const
    {
        return IsAmongFirst(p, nAllocated > 0 ? nAllocated : (items ? static_cast<SizeType>(MinimumLength) : 0));
    }

    // Whether p is one of the first count slots from items (a total order on
    // pointers, so that unrelated addresses compare safely).
    bool IsAmongFirst(const T *p, SizeType count) const
    {
        std::less<const T *> below;
        return !below(p, items) && below(p, items + count);
    }

    // The capacity of the next heap block for n items, doubling from the
    // start value; false when a doubled value would pass SizeType's range.
    bool NextCapacity(SizeType n, SizeType &capacity) const
    {
        constexpr SizeType half = std::numeric_limits<SizeType>::max() / 2;
        if (nAllocated > half)
            return false;
        capacity = MinimumLength > 0 ? GxGreater(TwiceMinimum(), static_cast<SizeType>(2 * nAllocated))
                                     : GxGreater(static_cast<SizeType>(1), static_cast<SizeType>(2 * nAllocated));
        while (capacity < n) {
            if (capacity > half)
                return false;
            capacity *= 2;
        }
        return true;
    }

    // Alloc, except that a heap block replaced by a new one is handed back
    // in released (null when none was) instead of being freed, so that the
    // caller can still read a source that lay in it before freeing it.
    GXRESULT Reserve(SizeType n, GXBOOL keep, T *&released)
    {
        released = nullptr;
        if (n <= nAllocated) {
            nv = n;
            return GXOK;
        }
        if (n <= MinimumLength) {
            items = this->Prealloc();
            nAllocated = 0;
            nv = n;
            return GXOK;
        }
        return Grow(n, keep, released);
    }

    // Moves into a new heap block large enough for n items; the block
    // replaced, if any, goes to released.
    GXRESULT Grow(SizeType n, GXBOOL keep, T *&released)
    {
        SizeType capacity;
        if (!NextCapacity(n, capacity)) {
            GxArrayReport::IntegerOverflow();
            return GXERR;
        }
        T *block = new T[capacity];
        if (block == nullptr) {
            GxArrayReport::AllocOutOfMemory();
            return GXERR;
        }
        if (keep == GXTRUE && nv > 0)
            std::move(items, items + nv, block);
        if (nAllocated > 0)
            released = items;
        items = block;
        nAllocated = capacity;
        nv = n;
        return GXOK;
    }

    // Frees a block handed back by Reserve (null: nothing to free).
    static void FreeBlock(T *block)
    {
        if (block)
            delete[] block;
    }

    // Appends item, copied from a constant reference or moved from an rvalue
    // one. An item of this array is found again by its index after the
    // growth, since growth may move it into a new block.
    template <typename U>
    GXRESULT AppendOne(U &&item)
    {
        if (HasRoomForOneMore()) {
            items[nv] = std::forward<U>(item);
            ++nv;
            return GXOK;
        }
        const SizeType old = nv;
        const bool own = IsOwnItem(&item);
        const SizeType k = own ? &item - items : 0;
        T *released;
        if (Reserve(old + 1, GXTRUE, released) != GXOK)
            return GXERR;
        if (own)
            items[old] = std::forward<U>(items[k]);
        else
            items[old] = std::forward<U>(item);
        FreeBlock(released);
        return GXOK;
    }

    // Whether one more item fits the storage as it stands (heap block or the
    // object's buffer), so that appending needs no growth.
    bool HasRoomForOneMore() const
    {
        if (nAllocated > 0)
            return nv < nAllocated;
        return items != nullptr && nv < MinimumLength;
    }

    // Moves the items back into the object's buffer and frees the block
    // (with MinimumLength 0 the array becomes unbound).
    GXRESULT ShrinkIntoObject()
    {
        T *buffer = this->Prealloc();
        if constexpr (MinimumLength > 0)
            std::move(items, items + nv, buffer);
        delete[] items;
        items = buffer;
        nAllocated = 0;
        return GXOK;
    }

    // Moves the items into a block halved until no more than twice the count.
    GXRESULT ShrinkBlock()
    {
        SizeType capacity = nAllocated / 2;
        while (capacity > TwiceMinimum() && capacity > 2 * nv)
            capacity /= 2;
        T *block = new T[capacity];
        if (block == nullptr) {
            GxArrayReport::ShrinkOutOfMemory();
            return GXERR;
        }
        std::move(items, items + nv, block);
        delete[] items;
        items = block;
        nAllocated = capacity;
        return GXOK;
    }
};

#endif
