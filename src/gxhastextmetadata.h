// gxhastextmetadata.h -- GxHasTextMetaData, text key/value metadata that an
// object (the mesh) carries: items addressed by handles and search keys in
// an edit array, and a key-text tree that finds the items of one key.
#ifndef GXHASTEXTMETADATA_H
#define GXHASTEXTMETADATA_H

#include "gxarray_edit.h"
#include "gxsort.h"
#include "gxstring.h"
#include "gxtree.h"

// Any number of (key, value) text items, several of which may share a key.
// Every alive item's handle is in the set of the tree node of its key; a
// key's node stays (possibly with an empty set) until the tree is emptied
// or rebuilt.
class GxHasTextMetaData {
public:
    // One item: a key text and a value text.
    class MetaData {
    public:
        GxString key;
        GxString value;
    };

    using Items = GxEditArray<MetaData, 8>;
    using Handle = GxEditArrayObjectHandle<MetaData, 8>;
    using HandleStore = Items::HandleStore;
    using KeyTree = GxBinaryTree2<GxString, HandleStore, GxStringComparer<GxString>>;

    // No items; search by search key enabled.
    GxHasTextMetaData();
    // A copy of src's alive items with new search keys.
    GxHasTextMetaData(const GxHasTextMetaData &src);
    // Takes src's items over (see MoveFrom).
    GxHasTextMetaData(GxHasTextMetaData &&src);
    // Becomes a copy of src (see CopyFrom); returns this object.
    GxHasTextMetaData &operator=(const GxHasTextMetaData &src);
    // Takes src's items over (see MoveFrom); returns this object.
    GxHasTextMetaData &operator=(GxHasTextMetaData &&src);

    // From now on search keys are drawn from counter (owned elsewhere, it
    // must outlive this object).
    void UseSharedSearchKeySeed(unsigned int &counter);

    // Adds an item and returns its handle.
    Handle AddMetaData(const char *key, const char *value);
    Handle AddMetaData(const GxString &key, const GxString &value);
    // Replaces the value of an alive item (the key stays); GXERR when h
    // names no alive item.
    GXRESULT SetMetaDataValue(Handle h, const GxString &value);
    // Removes an alive item; GXERR for a handle of no alive item.
    GXRESULT DeleteMetaData(Handle h);
    // Hides an alive item from every lookup; GXERR unless alive.
    GXRESULT FreezeMetaData(Handle h);
    // Brings a frozen item back; GXERR unless frozen.
    GXRESULT MeltMetaData(Handle h);
    // Removes a frozen item; GXERR unless frozen.
    GXRESULT DeleteFrozenMetaData(Handle h);
    // Removes every item and empties the key tree; the search-key counter
    // goes on where it was.
    void CleanUp();

    // The number of alive items.
    long GetNumMetaData() const { return items.GetN(); }
    // The search key of an alive item, GXNULLHASHKEY otherwise.
    unsigned int GetSearchKey(Handle h) const { return items.GetSearchKey(h); }
    // The alive item with this search key, or the null handle.
    Handle FindMetaData(unsigned int searchKey) const { return items.FindObject(searchKey); }
    // The handles of the alive items with this key text, or null when there
    // are none.
    const HandleStore *FindMetaData(const GxString &key) const;
    // Copies of the texts and of the item. They are meant for a handle of an
    // alive item; any other handle is answered with empty texts, like a
    // refused operation, without stopping the caller.
    GxString GetMetaDataKey(Handle h) const { return ItemOrEmpty(h).key; }
    GxString GetMetaDataValue(Handle h) const { return ItemOrEmpty(h).value; }
    MetaData GetMetaData(Handle h) const { return ItemOrEmpty(h); }
    // The handles of the alive items, for range-based loops.
    auto AllMetaData() const { return items.AllHandle(); }

    // Makes this object a copy of src's alive items (new search keys);
    // nothing when src is this object.
    void CopyFrom(const GxHasTextMetaData &src);
    // Takes src's items over, frozen ones included; src may afterwards only
    // be destroyed or moved into. Nothing when src is this object.
    void MoveFrom(GxHasTextMetaData &src);
    // Rebuilds the key tree from the alive items.
    void ReconstructKeyToHandle();

private:
    // The alive item of h, or an item with two empty texts.
    const MetaData &ItemOrEmpty(Handle h) const;
    void AddToKeySet(const GxString &key, Handle h);
    void RemoveFromKeySet(const GxString &key, Handle h);

    Items items;
    KeyTree keyTree;
};

#endif
