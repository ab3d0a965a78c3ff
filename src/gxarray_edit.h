// gxarray_edit.h -- the handle-addressed item store GxEditArray with its
// handles, its slot storage in fixed segments (GxSegmentedArray), its set of
// handles (HandleStore) and the handle enumerator for range-based loops.
#ifndef GXARRAY_EDIT_H
#define GXARRAY_EDIT_H

#include <cstdio>
#include <memory>

#include "gxarray.h"
#include "gxhash.h"
#include "gxmemory.h"
#include "gxprintf.h"

template <class T, int Shift>
class GxEditArray;

// Typed handle of an item of a GxEditArray: its raw slot index. The null
// handle (the default) holds 0x7fffffff and orders after every real slot.
// The only pointer a handle accepts is the null pointer.
template <class T, int Shift>
class GxEditArrayObjectHandle {
public:
    // The null handle.
    GxEditArrayObjectHandle() : rawIndex(NullIndex) {}
    // A copy of the other handle.
    GxEditArrayObjectHandle(const GxEditArrayObjectHandle &) = default;
    // The null handle from a null pointer; any other pointer is refused with
    // a message and gives the null handle too.
    GxEditArrayObjectHandle(void *p) : rawIndex(NullIndex) { CopyFrom(p); }
    // Copies the other handle.
    GxEditArrayObjectHandle &operator=(const GxEditArrayObjectHandle &) = default;
    // Null for a null pointer; any other pointer is refused with a message
    // and the handle keeps its value.
    GxEditArrayObjectHandle &operator=(void *p) { return CopyFrom(p); }

    // Copies the other handle.
    GxEditArrayObjectHandle &CopyFrom(const GxEditArrayObjectHandle &other)
    {
        rawIndex = other.rawIndex;
        return *this;
    }
    // As operator= with a pointer.
    GxEditArrayObjectHandle &CopyFrom(void *p)
    {
        if (p) {
            GxPrintf("%s\n", "CopyFrom");
            GxPrintf("Only NULL pointer can be directly copied to GxEditArrayObjectHandle\n");
        } else {
            rawIndex = NullIndex;
        }
        return *this;
    }

    // With a null pointer: true when the handle is null. Any other pointer
    // is refused with a message and answers false.
    bool IsEqual(void *p) const { return ComparablePointer("IsEqual", p) && IsNull(); }
    // With a null pointer: true when the handle is not null. Any other
    // pointer is refused with a message and answers false.
    bool IsNotEqual(void *p) const { return ComparablePointer("IsNotEqual", p) && !IsNull(); }
    // IsEqual and IsNotEqual with a pointer.
    bool operator==(void *p) const { return IsEqual(p); }
    bool operator!=(void *p) const { return IsNotEqual(p); }

    // Comparisons of the raw slot indices as signed integers.
    bool IsEqual(const GxEditArrayObjectHandle &o) const { return rawIndex == o.rawIndex; }
    bool IsNotEqual(const GxEditArrayObjectHandle &o) const { return rawIndex != o.rawIndex; }
    bool operator==(const GxEditArrayObjectHandle &o) const { return rawIndex == o.rawIndex; }
    bool operator!=(const GxEditArrayObjectHandle &o) const { return rawIndex != o.rawIndex; }
    bool operator<(const GxEditArrayObjectHandle &o) const { return rawIndex < o.rawIndex; }
    bool operator>(const GxEditArrayObjectHandle &o) const { return rawIndex > o.rawIndex; }

    // The raw slot index.
    int GetRawIndex() const { return rawIndex; }

private:
    friend class GxEditArray<T, Shift>;
    static constexpr int NullIndex = static_cast<int>(GXNULLHASHKEY);

    bool IsNull() const { return rawIndex == NullIndex; }

    static bool ComparablePointer(const char *function, void *p)
    {
        if (!p)
            return true;
        GxPrintf("%s\n", function);
        GxPrintf("Only NULL pointer can be directly compared with GxEditArrayObjectHandle\n");
        return false;
    }

    int rawIndex;
};

// A null pointer on the left compares as the member forms do.
template <class T, int Shift>
bool operator==(void *p, const GxEditArrayObjectHandle<T, Shift> &h)
{
    return h.IsEqual(p);
}
template <class T, int Shift>
bool operator!=(void *p, const GxEditArrayObjectHandle<T, Shift> &h)
{
    return h.IsNotEqual(p);
}

// Slots in segments of 2^Shift items allocated on demand. A segment is never
// reallocated, so an item never moves while its segment exists. Slot i lies
// in segment i >> Shift at offset i & (2^Shift - 1).
//
// Segments are carved, in order, from chunks of raw memory: each new chunk
// has room for as many segments as exist already (at least the ones
// needed), so a large array takes a few big blocks, which the system can
// back with huge pages, rather than one small block per segment. A
// segment's items are constructed when the segment is taken into use and
// destroyed when it is given up; the room of a chunk that is not yet taken
// is never touched.
template <class T, int Shift>
class GxSegmentedArray {
public:
    static constexpr long SegmentSize = 1L << Shift;

    // No slots, no segments.
    GxSegmentedArray() : nSlot(0) {}
    // Destroys and frees every segment.
    ~GxSegmentedArray() { ClearDeep(); }
    GxSegmentedArray(const GxSegmentedArray &) = delete;
    GxSegmentedArray &operator=(const GxSegmentedArray &) = delete;

    // Number of slots in use.
    long GetN() const { return nSlot; }
    // GXTRUE when 0 <= i < GetN().
    GXBOOL IsInRange(long i) const { return (0 <= i && i < nSlot) ? GXTRUE : GXFALSE; }
    // Slot i, unchecked.
    T &operator[](long i) { return segments[i >> Shift][i & (SegmentSize - 1)]; }
    const T &operator[](long i) const { return segments[i >> Shift][i & (SegmentSize - 1)]; }

    // Makes sure the segments hold n slots; when fewer are needed, frees all
    // but one spare segment beyond the need. GXERR when the segment table
    // cannot grow.
    GXRESULT Alloc(long n)
    {
        const long need = (n + SegmentSize - 1) / SegmentSize;
        const long have = segments.GetN();
        if (need > have) {
            if (segments.Resize(need) != GXOK)
                return GXERR;
            for (long s = have; s < need; ++s) {
                try {
                    segments[s] = TakeSegment(s, need);
                } catch (...) {
                    segments.Resize(s); // only the segments made
                    throw;
                }
            }
            return GXOK;
        }
        if (need + 1 < have) {
            GiveUpSegmentsFrom(need + 1);
            return segments.Resize(need + 1);
        }
        return GXOK;
    }
    // Alloc(n), then n slots in use.
    GXRESULT Resize(long n)
    {
        GXRESULT r = Alloc(n);
        if (r == GXOK)
            nSlot = n;
        return r;
    }
    // One slot more. Storage only grows here: segments kept by Clear are
    // taken into use again, never freed, so their items keep their
    // addresses and live until ClearDeep or the destructor.
    GXRESULT Increment()
    {
        if (nSlot < segments.GetN() * SegmentSize) {
            ++nSlot;
            return GXOK;
        }
        return Resize(nSlot + 1);
    }
    // No slots in use; segments and their items stay for reuse.
    void Clear() { nSlot = 0; }
    // Destroys and frees every segment; no slots.
    void ClearDeep()
    {
        GiveUpSegmentsFrom(0);
        segments.ClearDeep();
        chunks.ClearDeep();
        nSlot = 0;
    }
    // Frees this array's segments and takes over src's; src is left empty.
    GXRESULT MoveFrom(GxSegmentedArray &src)
    {
        if (&src == this)
            return GXOK;
        ClearDeep();
        nSlot = src.nSlot;
        segments.MoveFrom(src.segments);
        chunks.MoveFrom(src.chunks);
        src.nSlot = 0;
        src.segments.CleanUp();
        src.chunks.CleanUp();
        return GXOK;
    }

private:
    // Bytes of one segment (a function, so that T may still be incomplete
    // where the array is only declared).
    static constexpr std::size_t SegmentBytes() { return sizeof(T) * static_cast<std::size_t>(SegmentSize); }

    // Raw room for `room` segments, the first of them segment `first`.
    struct Chunk {
        void *memory;
        long first;
        long room;
    };

    long nSlot;
    GxArray<T *, 1, long> segments;
    GxArray<Chunk, 1, long> chunks; // in segment order

    // Constructs segment s (the next one after those that exist) in the last
    // chunk, or in a new chunk when that one is full; need is the number of
    // segments wanted in all.
    T *TakeSegment(long s, long need)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "segment items need ordinary alignment");
        if (chunks.GetN() == 0 || s >= chunks[chunks.GetN() - 1].first + chunks[chunks.GetN() - 1].room) {
            // As many segments as exist, at least those still needed: the
            // chunks double, so their number grows with the log of the size.
            // An array past a quarter of a large block goes on in whole
            // large blocks at once.
            long room = std::max(need - s, s);
            const long perBlock = static_cast<long>((GxLargeBlockBytes + SegmentBytes() - 1) / SegmentBytes());
            if (4 * s >= perBlock)
                room = std::max(room, perBlock);
            // Large blocks are filled to their end: their tail is taken anyway.
            room =
                static_cast<long>(GxLargeBlockRoom(SegmentBytes() * static_cast<std::size_t>(room)) / SegmentBytes());
            Chunk c{GxAllocateLargeBlock(SegmentBytes() * static_cast<std::size_t>(room)), s, room};
            chunks.Append(c);
        }
        const Chunk &c = chunks[chunks.GetN() - 1];
        T *items = reinterpret_cast<T *>(static_cast<char *>(c.memory) + SegmentBytes() * (s - c.first));
        std::uninitialized_default_construct_n(items, SegmentSize);
        return items;
    }
    // Destroys the items of segments first and on, and frees the chunks
    // that no segment uses any more; the segment table is left to the
    // caller.
    void GiveUpSegmentsFrom(long first)
    {
        for (long s = segments.GetN() - 1; s >= first; --s)
            std::destroy_n(segments[s], SegmentSize);
        while (chunks.GetN() > 0 && chunks[chunks.GetN() - 1].first >= first) {
            const Chunk &c = chunks[chunks.GetN() - 1];
            GxFreeLargeBlock(c.memory, SegmentBytes() * static_cast<std::size_t>(c.room));
            chunks.DeleteLast();
        }
    }
};

// Loop position over the handles of a container (a GxEditArray). The next
// handle is found before the loop body runs, so the body may delete or
// freeze the current item.
template <class Container, class HandleType>
class GxBidirectionalForwardHandleIterator {
public:
    const Container *container;
    HandleType current;
    HandleType next;
    int direction;

    // An iterator over c with both handles null.
    explicit GxBidirectionalForwardHandleIterator(const Container *c) : container(c), direction(1) {}
    // Copies all four members.
    GxBidirectionalForwardHandleIterator(const GxBidirectionalForwardHandleIterator &) = default;

    // Moves to the first item (the one after it already found); a copy.
    GxBidirectionalForwardHandleIterator begin()
    {
        next = container->First();
        direction = 1;
        Forward();
        return *this;
    }
    // The position past the end (both handles null); a copy.
    GxBidirectionalForwardHandleIterator end()
    {
        current = HandleType();
        next = HandleType();
        direction = 1;
        return *this;
    }
    // Current becomes next; next steps on in the walking direction.
    void Forward()
    {
        current = next;
        if (direction < 0)
            container->MoveToPrev(next);
        else
            container->MoveToNext(next);
    }
    // Forward(); the iterator itself.
    GxBidirectionalForwardHandleIterator &operator++()
    {
        Forward();
        return *this;
    }
    // The current handle.
    HandleType operator*() const { return current; }
    // True when the containers or the current handles differ.
    bool operator!=(const GxBidirectionalForwardHandleIterator &o) const
    {
        return container != o.container || current != o.current;
    }
};

// Range of all alive handles of a container, for range-based loops.
template <class Container, class HandleType>
class GxBidirectionalHandleEnumerator {
public:
    using Iterator = GxBidirectionalForwardHandleIterator<Container, HandleType>;

    // The range of c's alive handles.
    explicit GxBidirectionalHandleEnumerator(const Container *c) : container(c) {}
    // On the first alive handle, the next one already found.
    Iterator begin() const { return Iterator(container).begin(); }
    // Past the last handle (current handle null).
    Iterator end() const { return Iterator(container).end(); }

private:
    const Container *container;
};

// Handle-addressed item store. Items sit in slots that never move; a slot is
// alive, deleted or frozen (hidden but kept) and carries a 30-bit search key
// drawn from a counter that several arrays may share. Deleted slots are
// reused, the most recently freed first. Items are never constructed,
// reset or destroyed by creation and deletion: the owner initialises an item
// after Create. An optional search table finds items by key, and a position
// cache maps between handles and positions among the alive items.
template <class T, int Shift>
class GxEditArray {
public:
    using Handle = GxEditArrayObjectHandle<T, Shift>;

    // Search keys keep 30 bits; every key given (to create an item or to
    // find one) is reduced to them, so the slot, the search table and
    // FindObject all agree on the reduced key.
    static constexpr unsigned int SearchKeyMask = 0x3fffffffu;

    // One slot: state (bits 0-1) and search key (bits 2-31), the position
    // recorded by Encache, and the item.
    struct ArrayObject {
        unsigned int stateAndKey;
        mutable int position;
        T obj;

        // Only the item is constructed; the rest is written when the slot is
        // handed out.
        ArrayObject() {}
        void SetState(unsigned int state) { stateAndKey = (stateAndKey & ~3u) | (state & 3u); }
        void SetSearchKey(unsigned int key) { stateAndKey = (stateAndKey & 3u) | (key << 2); }
        unsigned int GetState() const { return stateAndKey & 3u; }
        unsigned int GetSearchKey() const { return stateAndKey >> 2; }
    };

    enum SlotState : unsigned int { ALIVE = 0, DELETED = 1, FROZEN = 2 };

    // A set of handles of one array, kept as raw slot indices.
    class HandleStore : public GxKeyStore {
    public:
        // An empty set of 16 buckets.
        HandleStore() : GxKeyStore(16) {}
        // Adds the handle: GXOK, or GXERR when present.
        GXRESULT Add(Handle h) { return GxKeyStore::Add(static_cast<unsigned int>(h.GetRawIndex())); }
        // Removes the handle: GXOK, or GXERR when absent.
        GXRESULT Delete(Handle h) { return GxKeyStore::Delete(static_cast<unsigned int>(h.GetRawIndex())); }
    };

    bool verbose;

    // An empty array drawing keys from its own counter, search off.
    GxEditArray()
        : verbose(false), ownSearchKeySeed(0), searchKeySeed(&ownSearchKeySeed), nFrozen(0), searchEnabled(GXFALSE),
          searchTable(16), nCached(-1)
    {
    }
    GxEditArray(const GxEditArray &) = delete;
    GxEditArray &operator=(const GxEditArray &) = delete;

    // Keys are drawn from `seed` (owned elsewhere, outliving this array).
    void UseSharedSearchKeySeed(unsigned int &seed) { searchKeySeed = &seed; }

    // Turns the search table on for good, entering every alive item.
    void EnableSearch()
    {
        if (searchEnabled == GXTRUE)
            return;
        searchEnabled = GXTRUE;
        searchTable.PrepareTable(slots.GetN() / 4 + 1);
        for (long i = 0; i < slots.GetN(); ++i) {
            const ArrayObject &s = slots[i];
            if (s.GetState() == ALIVE)
                searchTable.AddElement(s.GetSearchKey(), static_cast<int>(i));
        }
    }

    // A new alive item keyed by the counter's value (the counter then
    // advances); the item is not initialised.
    Handle Create()
    {
        unsigned int key = *searchKeySeed;
        ++*searchKeySeed;
        return CreateWithKey(key);
    }
    // A new alive item with the key (its low 30 bits), in the most recently
    // freed slot or a new one; the item is not initialised.
    Handle CreateWithKey(unsigned int key)
    {
        key &= SearchKeyMask;
        long raw;
        if (freedSlots.GetN() > 0) {
            raw = freedSlots[freedSlots.GetN() - 1];
            freedSlots.DeleteLast();
        } else {
            raw = slots.GetN();
            slots.Increment();
        }
        ArrayObject &s = slots[raw];
        s.stateAndKey = ALIVE;
        s.SetSearchKey(key);
        s.position = Handle::NullIndex;
        if (searchEnabled == GXTRUE)
            searchTable.AddElement(key, static_cast<int>(raw));
        Decache();
        return MakeHandleFromRawIndex(static_cast<int>(raw));
    }

    // Alive to deleted (the slot becomes reusable, the key leaves the
    // search table, the position cache is cut at the item); GXERR when the
    // handle names no alive item.
    GXRESULT Delete(Handle h)
    {
        ArrayObject *s = SlotIn(h, ALIVE);
        if (!s)
            return GXERR;
        if (searchEnabled == GXTRUE)
            searchTable.DeleteElement(s->GetSearchKey(), h.rawIndex);
        s->SetState(DELETED);
        freedSlots.Append(h.rawIndex);
        Uncache(*s);
        return GXOK;
    }
    // Alive to frozen (hidden, key kept in the search table, position cache
    // cut at the item); GXERR when not alive.
    GXRESULT Freeze(Handle h)
    {
        ArrayObject *s = SlotIn(h, ALIVE);
        if (!s)
            return GXERR;
        s->SetState(FROZEN);
        ++nFrozen;
        Uncache(*s);
        return GXOK;
    }
    // Frozen to alive (position cache dropped); GXERR when not frozen.
    GXRESULT Melt(Handle h)
    {
        ArrayObject *s = SlotIn(h, FROZEN);
        if (!s)
            return GXERR;
        s->SetState(ALIVE);
        --nFrozen;
        Decache();
        return GXOK;
    }
    // Frozen to deleted; GXERR when not frozen.
    GXRESULT DeleteFrozen(Handle h)
    {
        if (!SlotIn(h, FROZEN))
            return GXERR;
        Melt(h);
        Delete(h);
        return GXOK;
    }
    // GXTRUE when the handle names a frozen item.
    GXBOOL IsFrozen(Handle h) const { return SlotIn(h, FROZEN) ? GXTRUE : GXFALSE; }

    // Removes every item; segments and items stay allocated for reuse. The
    // key counter and the search switch are kept.
    void CleanUp()
    {
        slots.Clear();
        freedSlots.Clear();
        nFrozen = 0;
        searchTable.PrepareTable();
        Decache();
    }
    // Replaces the content by copies of src's alive items in slot order,
    // with new keys from this array's counter.
    void CopyFrom(const GxEditArray &src)
    {
        if (&src == this)
            return;
        CleanUp();
        for (Handle h = src.First(); h != Null(); src.MoveToNext(h))
            Slot(Create()).obj = src.Slot(h).obj;
    }
    // Takes over src's items, counter value, search table and cache; src is
    // left empty (and still usable).
    void MoveFrom(GxEditArray &src)
    {
        if (&src == this)
            return;
        ownSearchKeySeed = src.ownSearchKeySeed;
        searchKeySeed = src.searchKeySeed == &src.ownSearchKeySeed ? &ownSearchKeySeed : src.searchKeySeed;
        slots.MoveFrom(src.slots);
        freedSlots.MoveFrom(src.freedSlots);
        searchTable.MoveFrom(src.searchTable);
        positionCache.MoveFrom(src.positionCache);
        nFrozen = src.nFrozen;
        searchEnabled = src.searchEnabled;
        nCached = src.nCached;
        src.nFrozen = 0;
        src.nCached = -1;
    }

    // Number of alive items.
    long GetN() const { return slots.GetN() - freedSlots.GetN() - nFrozen; }
    // Same as GetN.
    long size() const { return GetN(); }

    // The item of an alive slot, else null.
    T *operator[](Handle h)
    {
        ArrayObject *s = SlotIn(h, ALIVE);
        return s ? &s->obj : nullptr;
    }
    const T *operator[](Handle h) const
    {
        const ArrayObject *s = SlotIn(h, ALIVE);
        return s ? &s->obj : nullptr;
    }
    // The item of an alive or frozen slot, else null.
    T *GetObjectMaybeFrozen(Handle h)
    {
        ArrayObject *s = SlotIn(h, ALIVE, FROZEN);
        return s ? &s->obj : nullptr;
    }
    const T *GetObjectMaybeFrozen(Handle h) const
    {
        const ArrayObject *s = SlotIn(h, ALIVE, FROZEN);
        return s ? &s->obj : nullptr;
    }
    // The key of an alive item, else GXNULLHASHKEY.
    unsigned int GetSearchKey(const Handle &h) const
    {
        const ArrayObject *s = SlotIn(h, ALIVE);
        return s ? s->GetSearchKey() : GXNULLHASHKEY;
    }
    // The key of an alive or frozen item, else GXNULLHASHKEY.
    unsigned int GetSearchKeyMaybeFrozen(const Handle &h) const
    {
        const ArrayObject *s = SlotIn(h, ALIVE, FROZEN);
        return s ? s->GetSearchKey() : GXNULLHASHKEY;
    }
    // Hints that the slot of h will be read soon (nothing for a handle out
    // of range); changes nothing.
    void Prefetch(Handle h) const
    {
        if (InRange(h)) {
            const char *slot = reinterpret_cast<const char *>(&slots[h.rawIndex]);
            __builtin_prefetch(slot);
            __builtin_prefetch(slot + sizeof(ArrayObject) - 1);
        }
    }
    // The alive item with the key (its low 30 bits, as items are keyed),
    // through the search table; null when search is off, the key is unknown
    // or its item is frozen.
    Handle FindObject(unsigned int key) const
    {
        int raw = 0;
        if (searchEnabled != GXTRUE || searchTable.FindElement(raw, key & SearchKeyMask) != GXOK)
            return Null();
        Handle h = MakeHandleFromRawIndex(raw);
        return SlotIn(h, ALIVE) ? h : Null();
    }

    // Steps h to the next alive slot (from the first for a null or
    // out-of-range handle): GXOK, or GXERR with h null. Prints a trace line
    // first when verbose.
    GXRESULT MoveToNext(Handle &h) const
    {
        if (verbose)
            printf("Moving Next from RawIndex=%d\n", h.rawIndex);
        const long n = slots.GetN();
        for (long i = InRange(h) ? h.rawIndex + 1L : 0L; i < n; ++i) {
            if (slots[i].GetState() == ALIVE)
                return SetRaw(h, i);
        }
        h = Null();
        return GXERR;
    }
    // Steps h to the previous alive slot (from the last for a null or
    // out-of-range handle): GXOK, or GXERR with h null.
    GXRESULT MoveToPrev(Handle &h) const
    {
        for (long i = InRange(h) ? h.rawIndex - 1L : slots.GetN() - 1; i >= 0; --i) {
            if (slots[i].GetState() == ALIVE)
                return SetRaw(h, i);
        }
        h = Null();
        return GXERR;
    }
    // Steps h to the next slot whatever its state: GXOK, or GXERR with h
    // null past the last slot.
    GXRESULT MoveToNextIncludingFrozen(Handle &h) const
    {
        long i = InRange(h) ? h.rawIndex + 1L : 0L;
        if (i < slots.GetN())
            return SetRaw(h, i);
        h = Null();
        return GXERR;
    }
    // The alive item after h (the first for a null handle), or null.
    Handle FindNext(Handle h) const
    {
        MoveToNext(h);
        return h;
    }
    // The alive item before h (the last for a null handle), or null.
    Handle FindPrev(Handle h) const
    {
        MoveToPrev(h);
        return h;
    }
    // The first alive item, or null.
    Handle First() const { return FindNext(Null()); }
    // The null handle.
    static Handle Null() { return Handle(); }
    // All alive handles, for range-based loops that may delete the current
    // item.
    GxBidirectionalHandleEnumerator<GxEditArray, Handle> AllHandle() const
    {
        return GxBidirectionalHandleEnumerator<GxEditArray, Handle>(this);
    }

    // Numbers the alive items 0, 1, ... in slot order and caches them.
    void Encache() const
    {
        // Sized once, without carrying old entries over: the walk visits
        // exactly GetN() alive items and writes every entry.
        positionCache.Alloc(GetN(), GXFALSE);
        nCached = 0;
        for (Handle h = First(); h != Null(); MoveToNext(h)) {
            slots[h.rawIndex].position = nCached;
            positionCache[nCached] = h;
            ++nCached;
        }
    }
    // Drops the position cache.
    void Decache() const
    {
        nCached = -1;
        positionCache.Clear();
    }
    // The item's position while the cache covers it, else -1.
    long GetIndexFromHandle(Handle h) const
    {
        if (!InRange(h))
            return -1;
        int p = slots[h.rawIndex].position;
        return p < nCached ? p : -1;
    }
    // The handle of the item at position i: from the cache, else by walking
    // on from the cache's last entry; null when i is not a position.
    Handle GetObjectHandleFromIndex(long i) const
    {
        const long cached = positionCache.GetN();
        if (0 <= i && i < cached)
            return positionCache[i];
        if (i < 0 || i >= GetN())
            return Null();
        Handle h = cached > 0 ? positionCache[cached - 1] : Null();
        for (long counter = cached; counter <= i; ++counter) {
            if (MoveToNext(h) != GXOK)
                break;
        }
        return h;
    }

    // The raw slot index of a handle.
    static int GetRawIndexFromHandle(Handle h) { return h.rawIndex; }
    // A handle holding a raw slot index.
    static Handle MakeHandleFromRawIndex(int raw)
    {
        Handle h;
        h.rawIndex = raw;
        return h;
    }

private:
    unsigned int ownSearchKeySeed;
    unsigned int *searchKeySeed;
    GxSegmentedArray<ArrayObject, Shift> slots;
    GxArray<int, 1, long> freedSlots;
    int nFrozen;
    GXBOOL searchEnabled;
    GxHashTable<int> searchTable;
    mutable int nCached;
    mutable GxArray<Handle, 1, long> positionCache;

    // One unsigned comparison rejects negative indices, indices past the
    // slot count and the null handle (whose index no slot count reaches).
    bool InRange(const Handle &h) const
    {
        return static_cast<unsigned long>(static_cast<long>(h.rawIndex)) < static_cast<unsigned long>(slots.GetN());
    }

    ArrayObject &Slot(Handle h) { return slots[h.rawIndex]; }
    const ArrayObject &Slot(Handle h) const { return slots[h.rawIndex]; }

    // The slot of h when it is in range and in state a (or b), else null.
    ArrayObject *SlotIn(const Handle &h, unsigned int a, unsigned int b = 3u)
    {
        const GxEditArray *self = this;
        return const_cast<ArrayObject *>(self->SlotIn(h, a, b));
    }
    const ArrayObject *SlotIn(const Handle &h, unsigned int a, unsigned int b = 3u) const
    {
        if (!InRange(h))
            return nullptr;
        const ArrayObject &s = slots[h.rawIndex];
        unsigned int state = s.GetState();
        return (state == a || state == b) ? &s : nullptr;
    }

    static GXRESULT SetRaw(Handle &h, long raw)
    {
        h.rawIndex = static_cast<int>(raw);
        return GXOK;
    }

    // Keeps only the cached positions before p (when p lies within the
    // cache or just past it).
    void CutCache(int p) const
    {
        if (p <= nCached) {
            positionCache.Resize(p);
            nCached = p;
        }
    }
    // An item leaving the alive set cuts the cache at its position and
    // forgets that position, so a later cache cannot lend it the position
    // of another item.
    void Uncache(ArrayObject &s) const
    {
        CutCache(s.position);
        s.position = Handle::NullIndex;
    }
};

#endif
