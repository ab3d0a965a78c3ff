// gxlist_memory.h -- one-shot scratch storage for the length of one call:
// GxOneMemoryBlock (room for N items inside the object, one heap array for
// larger requests) and GxTemporaryObject (one heap array handed out once).
#ifndef GXLIST_MEMORY_H
#define GXLIST_MEMORY_H

#include "gxexception.h"
#include "gxprintf.h"

#include <cstdio>

// Scratch buffer meant to live on the caller's stack: a request for at most
// N items is served from the buffer inside the object, a larger one from a
// heap array that the destructor frees. Each object serves one request.
template <class T, int N>
class GxOneMemoryBlock {
    static_assert(N > 0, "GxOneMemoryBlock needs room for at least one item");

public:
    // The N inline items default-constructed, nothing handed out yet.
    GxOneMemoryBlock() : block(nullptr) {}
    GxOneMemoryBlock(const GxOneMemoryBlock &) = delete;
    GxOneMemoryBlock &operator=(const GxOneMemoryBlock &) = delete;

    // Frees the handed-out block when it is a heap array.
    virtual ~GxOneMemoryBlock()
    {
        if (block != buffer)
            delete[] block;
    }

    // Room for n items: the inline buffer when n <= N (zero and negative
    // counts included, so they never reach the heap), else a new heap array
    // of n default-constructed items. A second request on the same object is
    // refused with a message and a null answer; the first block stays valid.
    T *GetMemoryBlock(long n)
    {
        if (block) {
            GxErrOut("GxOneMemoryBlock::GetMemoryBlock\n"
                     "  Attempted doubely get memory block from one GxOneMemoryBlock\n");
            return nullptr;
        }
        if (n <= N) {
            block = buffer;
            return block;
        }
        block = new T[n];
        if (!block)
            GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxOneMemoryBlock::GetMemoryBlock()");
        return block;
    }

private:
    T buffer[N];
    T *block;
};

// Holder of one heap array, handed out once and freed by Release or the
// destructor.
template <class T>
class GxTemporaryObject {
public:
    // Holds nothing.
    GxTemporaryObject() : arrayFlag(GXFALSE), block(nullptr) {}
    GxTemporaryObject(const GxTemporaryObject &) = delete;
    GxTemporaryObject &operator=(const GxTemporaryObject &) = delete;

    // Frees the held array, if any.
    ~GxTemporaryObject() { Release(); }

    // A new array of n default-constructed items (plain items are left
    // unset), held until Release. Null while an array is already held (with
    // a two-line notice on standard output) and for a negative count, which
    // never reaches the allocation.
    T *GetArray(int n)
    {
        if (block) {
            Notice("  This instance is already used.");
            return nullptr;
        }
        if (n < 0)
            return nullptr;
        block = new T[n];
        if (!block) {
            Notice("  Cannot allocate memory block.");
            return nullptr;
        }
        arrayFlag = GXTRUE;
        return block;
    }

    // Frees the held array, if any; afterwards GetArray may be called again.
    // Always GXOK.
    GXRESULT Release()
    {
        if (block) {
            delete[] block;
            block = nullptr;
        }
        return GXOK;
    }

private:
    // GetArray's notices go straight to standard output, outside every
    // output switch.
    static void Notice(const char *detail)
    {
        puts("GxTemporaryObject::GetArray()");
        puts(detail);
    }

    GXBOOL arrayFlag;
    T *block;
};

#endif
