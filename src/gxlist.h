// gxlist.h -- linked lists: the intrusive old-style list GxList (a list is
// known by its top node, the empty list is a null pointer) and the pooled
// lists, whose items GxListContainer draws from the blocks of one
// GxListAllocator.
#ifndef GXLIST_H
#define GXLIST_H

#include "gxexception.h"
#include "gxmemory.h"
#include "gxprintf.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Live-object counters: plus one per construction, minus one per
// destruction of an old-style node and of a pooled-list block.
extern int GxNOldStyleListItem;
extern int GxNPreAllocListItem;

// One node of an old-style doubly linked list; the node is its payload T
// with links added. Every node knows its list's top node, the top knows the
// last node and may hold a position cache for indexed access.
//
// The empty list is a null pointer, so every operation comes in a static
// form taking the node as its first argument, which accepts null:
//     top = GxList<T>::Append(top, node);
// The member forms are shorthands for a node known to be non-null.
template <class T>
class GxList : public T {
public:
    // A lone list: no neighbours, top and end the node itself, no cache.
    GxList()
        : listPrev(nullptr), listNext(nullptr), listTop(this), listEnd(this), cachedCount(0), positionCache(nullptr),
          cacheIndex(-1)
    {
        ++GxNOldStyleListItem;
    }
    GxList(const GxList &) = delete;
    GxList &operator=(const GxList &) = delete;

    // Frees the node's own position cache; does not unlink the node.
    ~GxList()
    {
        delete[] positionCache;
        --GxNOldStyleListItem;
    }

    // Neighbours: null at the ends and for a null node.
    static GxList *Next(GxList *node) { return node ? node->listNext : nullptr; }
    static const GxList *Next(const GxList *node) { return node ? node->listNext : nullptr; }
    static GxList *Prev(GxList *node) { return node ? node->listPrev : nullptr; }
    static const GxList *Prev(const GxList *node) { return node ? node->listPrev : nullptr; }
    GxList *Next() { return listNext; }
    const GxList *Next() const { return listNext; }
    GxList *Prev() { return listPrev; }
    const GxList *Prev() const { return listPrev; }

    // Set one link of the node (nothing for a null node); return the node.
    static GxList *SetNext(GxList *node, GxList *next)
    {
        if (node)
            node->listNext = next;
        return node;
    }
    static GxList *SetPrev(GxList *node, GxList *prev)
    {
        if (node)
            node->listPrev = prev;
        return node;
    }
    GxList *SetNext(GxList *next) { return SetNext(this, next); }
    GxList *SetPrev(GxList *prev) { return SetPrev(this, prev); }

    // The top node of the node's list; null for a null node.
    static GxList *SeekTop(GxList *node) { return node ? node->listTop : nullptr; }
    static const GxList *SeekTop(const GxList *node) { return node ? node->listTop : nullptr; }
    GxList *SeekTop() { return listTop; }
    const GxList *SeekTop() const { return listTop; }

    // The last node of the node's list, as its top knows it; null for null.
    static GxList *SeekEnd(GxList *node) { return node ? node->listTop->listEnd : nullptr; }
    static const GxList *SeekEnd(const GxList *node) { return node ? node->listTop->listEnd : nullptr; }
    GxList *SeekEnd() { return listTop->listEnd; }
    const GxList *SeekEnd() const { return listTop->listEnd; }

    // GXTRUE for a non-null node without previous (next) node.
    static GXBOOL IsTop(const GxList *node) { return node && !node->listPrev ? GXTRUE : GXFALSE; }
    static GXBOOL IsEnd(const GxList *node) { return node && !node->listNext ? GXTRUE : GXFALSE; }
    GXBOOL IsTop() const { return IsTop(this); }
    GXBOOL IsEnd() const { return IsEnd(this); }

    // Joins the list of other after the list of node and returns the top of
    // the result; either may be null (the empty list). Non-top arguments
    // are reported and replaced by their tops; both position caches are
    // dropped; a list appended to itself is reported and left as it was.
    static GxList *Append(GxList *node, GxList *other);
    GxList *Append(GxList *other) { return Append(this, other); }

    // Builds a position cache over the nodes from node to the end (node is
    // normally the top) and returns node; null for null.
    static const GxList *Encache(const GxList *node);
    static GxList *Encache(GxList *node) { return const_cast<GxList *>(Encache(static_cast<const GxList *>(node))); }
    const GxList *Encache() const { return Encache(this); }
    GxList *Encache() { return Encache(this); }

    // Drops the position cache held by node (reporting a non-top node) and
    // returns node; null for null.
    static const GxList *Decache(const GxList *node);
    static GxList *Decache(GxList *node) { return const_cast<GxList *>(Decache(static_cast<const GxList *>(node))); }
    const GxList *Decache() const { return Decache(this); }
    GxList *Decache() { return Decache(this); }

    // The node at position n of the list (from the cache when it covers n),
    // or null for a null node, a negative n or a position past the end. A
    // non-top node is reported and the seek starts at its top.
    static const GxList *Seek(const GxList *node, std::int64_t n);
    static GxList *Seek(GxList *node, std::int64_t n)
    {
        return const_cast<GxList *>(Seek(static_cast<const GxList *>(node), n));
    }
    const GxList *Seek(std::int64_t n) const { return Seek(this, n); }
    GxList *Seek(std::int64_t n) { return Seek(this, n); }

    // The number of nodes from node to the end (the whole list for the top;
    // a non-top node is reported), or the cached count when node holds a
    // cache; 0 for null.
    static long GetNumObject(const GxList *node);
    long GetNumObject() const { return GetNumObject(this); }

    // A new list holding copies of the payloads of the nodes from node to
    // the end; null for null.
    static GxList *Duplicate(const GxList *node);
    GxList *Duplicate() const { return Duplicate(this); }

    // Destroys and frees every node of node's list, from its top; GXOK.
    static GXRESULT DeleteList(GxList *node);
    GXRESULT DeleteList() { return DeleteList(this); }

    // Takes node out of its list, leaves it a lone list and returns the top
    // of what remains (null when it was alone, null for null). Detaching
    // the top drops the cache; detaching another node keeps it consistent.
    static GxList *DetachFromList(GxList *node);
    GxList *DetachFromList() { return DetachFromList(this); }

    // Detaches node, destroys and frees it, and returns the remaining top.
    static GxList *DeleteFromList(GxList *node);
    GxList *DeleteFromList() { return DeleteFromList(this); }

    // Makes node a lone list again (no links, own cache freed); returns it.
    static GxList *InitializeForRecycle(GxList *node);
    GxList *InitializeForRecycle() { return InitializeForRecycle(this); }

private:
    GxList *listPrev;
    GxList *listNext;
    GxList *listTop;
    GxList *listEnd;
    // The position cache is bookkeeping, not part of the list's value, so
    // the const members Encache and Decache may rebuild it.
    mutable std::int32_t cachedCount;
    mutable GxList **positionCache;
    mutable std::int32_t cacheIndex;
};

template <class T>
GxList<T> *GxList<T>::Append(GxList *node, GxList *other)
{
    static const char *const targetNotTop = "GxList <T>::Append()\n  WARNING:Target node is not a top node.\n";
    if (!node && !other)
        return nullptr;
    if (!other) {
        if (node->listPrev) {
            GxErrOut("GxList <T>::Append()\n  WARNING:Used for non-top node.\n");
            return node->listTop;
        }
        return node;
    }
    if (!node) {
        if (other->listPrev) {
            GxErrOut("%s", targetNotTop);
            return other->listTop;
        }
        return other;
    }
    if (node->listPrev) {
        GxErrOut("GxList <T>::Append()\n  WARNING:Used by a non-top node.\n");
        node = node->listTop;
    }
    if (other->listPrev) {
        GxErrOut("%s", targetNotTop);
        other = other->listTop;
    }
    Decache(node);
    Decache(other);
    if (node == other) {
        GxErrOut("GxList <T>::Append()\n  Two lists are identical\n");
        return node;
    }
    node->listEnd->listNext = other;
    other->listPrev = node->listEnd;
    for (GxList *p = other; p; p = p->listNext)
        p->listTop = node;
    node->listEnd = other->listEnd;
    return node;
}

template <class T>
const GxList<T> *GxList<T>::Encache(const GxList *node)
{
    if (!node)
        return nullptr;
    Decache(node);
    std::int32_t n = 0;
    for (const GxList *p = node; p; p = p->listNext)
        ++n;
    node->positionCache = new GxList *[n];
    std::int32_t k = 0;
    for (GxList *p = const_cast<GxList *>(node); p; p = p->listNext, ++k) {
        p->cacheIndex = k;
        node->positionCache[k] = p;
    }
    node->cachedCount = n;
    return node;
}

template <class T>
const GxList<T> *GxList<T>::Decache(const GxList *node)
{
    if (!node)
        return nullptr;
    if (node->listPrev)
        GxErrOut("GxList::Decache()\n  Decache() is used to non-top member.\n");
    if (node->positionCache) {
        for (const GxList *p = node; p; p = p->listNext)
            p->cacheIndex = -1;
        delete[] node->positionCache;
    }
    node->cachedCount = 0;
    node->positionCache = nullptr;
    return node;
}

template <class T>
const GxList<T> *GxList<T>::Seek(const GxList *node, std::int64_t n)
{
    if (!node || n < 0)
        return nullptr;
    if (node->listPrev) {
        GxErrOut("GxList::Seek()\n  WARNING:Seek() is called for non-top member.\n");
        node = node->listTop;
    }
    if (node->positionCache && n < node->cachedCount)
        return node->positionCache[n];
    const GxList *p = node;
    for (std::int64_t k = 0; p && k < n; ++k)
        p = p->listNext;
    return p;
}

template <class T>
long GxList<T>::GetNumObject(const GxList *node)
{
    if (!node)
        return 0;
    if (node->listPrev)
        GxErrOut("GxList<T>::GetNumObject()\n  WARNING:Used for non-top node.\n");
    if (node->listTop->cachedCount > 0 && node->positionCache)
        return node->cachedCount;
    long n = 0;
    for (const GxList *p = node; p; p = p->listNext)
        ++n;
    return n;
}

template <class T>
GxList<T> *GxList<T>::Duplicate(const GxList *node)
{
    GxList *result = nullptr;
    for (const GxList *p = node; p; p = p->listNext) {
        GxList *copy = new GxList;
        if (!copy) {
            GxErrOut("GxList::Duplicate\n  LowMemoryWarning\n");
            break;
        }
        static_cast<T &>(*copy) = static_cast<const T &>(*p);
        result = Append(result, copy);
    }
    return result;
}

template <class T>
GXRESULT GxList<T>::DeleteList(GxList *node)
{
    GxList *p = node ? node->listTop : nullptr;
    while (p) {
        GxList *next = p->listNext;
        delete p;
        p = next;
    }
    return GXOK;
}

template <class T>
GxList<T> *GxList<T>::DetachFromList(GxList *node)
{
    if (!node)
        return nullptr;
    if (!node->listPrev) {
        GxList *newTop = node->listNext;
        if (newTop) {
            newTop->listPrev = nullptr;
            newTop->listEnd = node->listEnd;
            for (GxList *p = newTop; p; p = p->listNext)
                p->listTop = newTop;
        }
        InitializeForRecycle(node);
        Decache(newTop);
        return newTop;
    }
    GxList *top = node->listTop;
    if (!node->listNext) {
        if (top->positionCache && top->cachedCount > 0)
            --top->cachedCount;
        node->listPrev->listNext = nullptr;
        top->listEnd = node->listPrev;
    } else {
        node->listPrev->listNext = node->listNext;
        node->listNext->listPrev = node->listPrev;
        if (top->positionCache && top->cachedCount > 0 && node->cacheIndex >= 0) {
            --top->cachedCount;
            for (std::int32_t k = node->cacheIndex; k < top->cachedCount; ++k) {
                top->positionCache[k] = top->positionCache[k + 1];
                top->positionCache[k]->cacheIndex = k;
            }
        }
    }
    InitializeForRecycle(node);
    return top;
}

template <class T>
GxList<T> *GxList<T>::DeleteFromList(GxList *node)
{
    if (!node)
        return nullptr;
    GxList *top = DetachFromList(node);
    delete node;
    return top;
}

template <class T>
GxList<T> *GxList<T>::InitializeForRecycle(GxList *node)
{
    if (!node)
        return nullptr;
    node->listPrev = nullptr;
    node->listNext = nullptr;
    node->listTop = node;
    node->listEnd = node;
    node->cachedCount = 0;
    delete[] node->positionCache;
    node->positionCache = nullptr;
    node->cacheIndex = -1;
    return node;
}

// ---------------------------------------------------------------------------
// Pooled lists

template <class T>
class GxListPreallocItem;
template <class T>
class GxListAllocator;
template <class T>
class GxListContainer;

namespace GxListChain {

// Links x as the new tail of the chain (head, tail) threaded through the
// members prev and next of N.
template <class N>
void LinkAtTail(N *x, N *&head, N *&tail, N *N::*prev, N *N::*next)
{
    x->*prev = tail;
    x->*next = nullptr;
    if (tail)
        tail->*next = x;
    else
        head = x;
    tail = x;
}

// Takes x out of the chain (head, tail), joining its neighbours; x's own
// links are left as they were.
template <class N>
void Unlink(N *x, N *&head, N *&tail, N *N::*prev, N *N::*next)
{
    if (x->*prev)
        (x->*prev)->*next = x->*next;
    else
        head = x->*next;
    if (x->*next)
        (x->*next)->*prev = x->*prev;
    else
        tail = x->*prev;
}

} // namespace GxListChain

// One pooled item: links in its container's list (or the allocator's free
// list while free) and the payload, read and written in place.
template <class T>
class GxListItem {
public:
    // Payload default-constructed; the block sets the links.
    GxListItem() : block(nullptr), container(nullptr), next(nullptr), previous(nullptr), index(0) {}
    GxListItem(const GxListItem &) = delete;
    GxListItem &operator=(const GxListItem &) = delete;

    GxListPreallocItem<T> *block;
    GxListContainer<T> *container;
    GxListItem *next;
    GxListItem *previous;
    std::int32_t index;
    T payload;
};

// One block of items owned by an allocator (or, once the allocator has let
// go of it, by the containers still holding its items).
template <class T>
class GxListPreallocItem {
public:
    // n items chained in array order, none in use (a count below 1 makes
    // an empty block).
    GxListPreallocItem(std::int32_t n, GxListAllocator<T> *owner)
        : allocator(owner), nextBlock(nullptr), prevBlock(nullptr), nInUse(0), nItem(n > 0 ? n : 0),
          items(static_cast<GxListItem<T> *>(GxAllocateLargeBlock(Bytes())))
    {
        if (!items)
            GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxListPreallocItem()");
        for (std::int32_t i = 0; i < nItem; ++i) {
            new (&items[i]) GxListItem<T>;
            items[i].block = this;
            items[i].next = i + 1 < nItem ? &items[i + 1] : nullptr;
            items[i].previous = i > 0 ? &items[i - 1] : nullptr;
        }
        ++GxNPreAllocListItem;
    }
    GxListPreallocItem(const GxListPreallocItem &) = delete;
    GxListPreallocItem &operator=(const GxListPreallocItem &) = delete;

    // Destroys the items, last to first.
    ~GxListPreallocItem()
    {
        --GxNPreAllocListItem;
        for (std::int32_t i = nItem; i-- > 0;)
            items[i].~GxListItem<T>();
        GxFreeLargeBlock(items, Bytes());
    }

    GxListAllocator<T> *allocator;
    GxListPreallocItem *nextBlock;
    GxListPreallocItem *prevBlock;
    std::int32_t nInUse;
    std::int32_t nItem;
    GxListItem<T> *items;

private:
    // The items lie in one block of storage (a large block for a large
    // pool, see gxmemory.h).
    std::size_t Bytes() const { return sizeof(GxListItem<T>) * static_cast<std::size_t>(nItem); }
};

// Pool of items in blocks of a fixed size with a free list: items are
// taken at its head and given back at its tail (first in, first out).
template <class T>
class GxListAllocator {
public:
    // Blocks of unit items, none made yet. With a unit below 1 no block can
    // serve an item, and Create answers null.
    explicit GxListAllocator(std::int32_t unitSize)
        : unit(unitSize), firstBlock(nullptr), lastBlock(nullptr), freeHead(nullptr), freeTail(nullptr)
    {
    }
    GxListAllocator(const GxListAllocator &) = delete;
    GxListAllocator &operator=(const GxListAllocator &) = delete;

    // Frees every block with no item in use and lets go of the others,
    // which their containers free when they give back their last item.
    ~GxListAllocator()
    {
        GxListPreallocItem<T> *b = firstBlock;
        while (b) {
            GxListPreallocItem<T> *next = b->nextBlock;
            if (b->nInUse == 0) {
                delete b;
            } else {
                b->allocator = nullptr;
                b->nextBlock = nullptr;
                b->prevBlock = nullptr;
            }
            b = next;
        }
    }

    // A free item, from the head of the free list; a new block is made when
    // none is free (null when the unit is below 1). Its own links still hold
    // free-list values.
    GxListItem<T> *Create()
    {
        if (!freeHead && !AddBlock(unit))
            return nullptr;
        GxListItem<T> *item = freeHead;
        freeHead = item->next;
        if (freeHead)
            freeHead->previous = nullptr;
        else
            freeTail = nullptr;
        ++item->block->nInUse;
        return item;
    }

    // Adds one block of n items (at least the unit) behind the free items,
    // for a caller about to take about n items at once: one block then
    // serves them instead of n / unit blocks. GXFALSE, changing nothing,
    // with a unit below 1.
    GXBOOL Reserve(std::int32_t n) { return AddBlock(n > unit ? n : unit); }

    // Frees every block with no item in use, taking its items off the free
    // list; GXOK.
    GXRESULT CollectGarbage()
    {
        GxListPreallocItem<T> *b = firstBlock;
        while (b) {
            GxListPreallocItem<T> *next = b->nextBlock;
            if (b->nInUse == 0)
                FreeBlock(b);
            b = next;
        }
        return GXOK;
    }

private:
    // Containers give their items back through AppendFree.
    friend class GxListContainer<T>;
    using Item = GxListItem<T>;
    using Block = GxListPreallocItem<T>;

    // Puts a given-back item at the tail of the free list.
    void AppendFree(Item *item) { GxListChain::LinkAtTail(item, freeHead, freeTail, &Item::previous, &Item::next); }

    // Adds a block of n items at the end of the chain; its items join the
    // free list at its tail.
    GXBOOL AddBlock(std::int32_t n)
    {
        if (unit < 1)
            return GXFALSE;
        Block *b = new Block(n, this);
        if (!b) {
            GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxListAllocator::Create()");
            return GXFALSE;
        }
        GxListChain::LinkAtTail(b, firstBlock, lastBlock, &Block::prevBlock, &Block::nextBlock);
        b->items[0].previous = freeTail;
        if (freeTail)
            freeTail->next = &b->items[0];
        else
            freeHead = &b->items[0];
        freeTail = &b->items[b->nItem - 1];
        return GXTRUE;
    }

    // Unchains a block with no item in use, takes its items off the free
    // list and frees it.
    void FreeBlock(Block *b)
    {
        GxListChain::Unlink(b, firstBlock, lastBlock, &Block::prevBlock, &Block::nextBlock);
        for (std::int32_t i = 0; i < b->nItem; ++i)
            GxListChain::Unlink(&b->items[i], freeHead, freeTail, &Item::previous, &Item::next);
        delete b;
    }

    std::int32_t unit;
    GxListPreallocItem<T> *firstBlock;
    GxListPreallocItem<T> *lastBlock;
    GxListItem<T> *freeHead;
    GxListItem<T> *freeTail;
};

// A doubly linked list of pooled items drawn from one allocator.
template <class T>
class GxListContainer {
public:
    // An empty list drawing from alloc (not owned; Create needs it alive).
    explicit GxListContainer(GxListAllocator<T> &alloc)
        : count(0), lowestReleasedIndex(0), positionCache(nullptr), first(nullptr), last(nullptr), allocator(&alloc),
          forwardCursor(nullptr), backwardCursor(nullptr)
    {
    }
    GxListContainer(const GxListContainer &) = delete;
    GxListContainer &operator=(const GxListContainer &) = delete;

    // Deletes every item, first to last.
    ~GxListContainer()
    {
        while (first)
            Delete(first);
        delete[] positionCache;
    }

    // A new item from the allocator, linked after the last item; null when
    // the allocator has no item to give (a unit below 1).
    GxListItem<T> *Create()
    {
        GxListItem<T> *item = allocator->Create();
        if (!item)
            return nullptr;
        GxListChain::LinkAtTail(item, first, last, &GxListItem<T>::previous, &GxListItem<T>::next);
        item->container = this;
        item->index = 0x7fffffff;
        ++count;
        return item;
    }

    // Unlinks item and gives it back to its pool; refuses (with a message
    // and GXERR) a null item and an item of another container.
    GXRESULT Delete(GxListItem<T> *item)
    {
        const char *refusal = !item ? "  NULL pointer is given.\n"
                              : item->container != this
                                  ? "  Attempted to delete an item not belonging to the container.\n"
                                  : nullptr;
        if (refusal) {
            GxErrOut("GxListContainer::Delete\n");
            GxErrOut("%s", refusal);
            return GXERR;
        }
        if (item == forwardCursor)
            forwardCursor = item->next;
        if (item == backwardCursor)
            backwardCursor = item->previous;
        GxListChain::Unlink(item, first, last, &GxListItem<T>::previous, &GxListItem<T>::next);
        if (item->index < lowestReleasedIndex)
            lowestReleasedIndex = item->index;
        GiveBack(item);
        --count;
        return GXOK;
    }

    // Gives every item back to its pool and empties the list; GXOK.
    GXRESULT CleanUp()
    {
        GxListItem<T> *item = first;
        while (item) {
            // Giving an item back rewrites its links (and may free its
            // block), so the next item is taken first.
            GxListItem<T> *next = item->next;
            GiveBack(item);
            item = next;
        }
        count = 0;
        lowestReleasedIndex = 0;
        first = nullptr;
        last = nullptr;
        forwardCursor = nullptr;
        backwardCursor = nullptr;
        delete[] positionCache;
        positionCache = nullptr;
        return GXOK;
    }

    // The item after item, or the first item for null.
    GxListItem<T> *FindNext(const GxListItem<T> *item) const { return item ? item->next : first; }
    // The item before item, or the last item for null.
    GxListItem<T> *FindPrev(const GxListItem<T> *item) const { return item ? item->previous : last; }
    // The number of items.
    std::int32_t GetN() const { return count; }

private:
    // Returns an item to the free list of its block's allocator; a block
    // already let go of by its allocator is freed with its last item.
    static void GiveBack(GxListItem<T> *item)
    {
        GxListPreallocItem<T> *block = item->block;
        item->container = nullptr;
        if (block->allocator) {
            block->allocator->AppendFree(item);
            --block->nInUse;
        } else if (--block->nInUse == 0) {
            delete block;
        }
    }

    std::int32_t count;
    std::int32_t lowestReleasedIndex;
    GxListItem<T> **positionCache;
    GxListItem<T> *first;
    GxListItem<T> *last;
    GxListAllocator<T> *allocator;
    GxListItem<T> *forwardCursor;
    GxListItem<T> *backwardCursor;
};

#endif
