// gxhastextmetadata.cpp -- text key/value metadata: adding, deleting,
// freezing and melting items while keeping the key-text tree in step.
#include "gxhastextmetadata.h"

GxHasTextMetaData::GxHasTextMetaData()
{
    // Turns on search-key lookup, so that GetSearchKey and FindMetaData(searchKey) can answer for
    // items added from now on.
    items.EnableSearch();
}

GxHasTextMetaData::GxHasTextMetaData(const GxHasTextMetaData &src) : GxHasTextMetaData()
{
    // The delegation to the default constructor enables search before CopyFrom fills the items.
    CopyFrom(src);
}

GxHasTextMetaData::GxHasTextMetaData(GxHasTextMetaData &&src) : GxHasTextMetaData()
{
    MoveFrom(src);
}

GxHasTextMetaData &GxHasTextMetaData::operator=(const GxHasTextMetaData &src)
{
    CopyFrom(src);
    return *this;
}

GxHasTextMetaData &GxHasTextMetaData::operator=(GxHasTextMetaData &&src)
{
    MoveFrom(src);
    return *this;
}

void GxHasTextMetaData::UseSharedSearchKeySeed(unsigned int &counter)
{
    items.UseSharedSearchKeySeed(counter);
}

GxHasTextMetaData::Handle GxHasTextMetaData::AddMetaData(const char *key, const char *value)
{
    Handle h = items.Create();
    MetaData *item = items[h];
    // A reused slot still holds its former texts, so both are assigned.
    item->key.Set(key);
    item->value.Set(value);
    // The key is indexed only after it is stored, so the tree and the item hold equal text.
    AddToKeySet(item->key, h);
    return h;
}

GxHasTextMetaData::Handle GxHasTextMetaData::AddMetaData(const GxString &key, const GxString &value)
{
    Handle h = items.Create();
    MetaData *item = items[h];
    item->key = key;
    item->value = value;
    AddToKeySet(item->key, h);
    return h;
}

GXRESULT GxHasTextMetaData::SetMetaDataValue(Handle h, const GxString &value)
{
    MetaData *item = items[h];
    if (!item)
        return GXERR;
    // The key is unchanged, so the key tree needs no update.
    item->value = value;
    return GXOK;
}

GXRESULT GxHasTextMetaData::DeleteMetaData(Handle h)
{
    // The key is read while the item is still alive; for a handle of no alive item only Delete's
    // own result is returned.
    if (const MetaData *item = items[h])
        RemoveFromKeySet(item->key, h);
    return items.Delete(h);
}

GXRESULT GxHasTextMetaData::FreezeMetaData(Handle h)
{
    const MetaData *item = items[h];
    if (!item)
        return GXERR;
    // Taking the handle off its key set first keeps frozen items out of FindMetaData(key); the
    // node stays, possibly with an empty set.
    RemoveFromKeySet(item->key, h);
    items.Freeze(h);
    return GXOK;
}

GXRESULT GxHasTextMetaData::MeltMetaData(Handle h)
{
    if (items.IsFrozen(h) != GXTRUE)
        return GXERR;
    items.Melt(h);
    // Only after Melt is the item alive again, so the key is read afterwards.
    AddToKeySet(items[h]->key, h);
    return GXOK;
}

GXRESULT GxHasTextMetaData::DeleteFrozenMetaData(Handle h)
{
    if (items.IsFrozen(h) != GXTRUE)
        return GXERR;
    // A frozen handle is already off the key tree, so only the array changes.
    items.DeleteFrozen(h);
    return GXOK;
}

void GxHasTextMetaData::CleanUp()
{
    items.CleanUp();
    keyTree.CleanUp();
}

const GxHasTextMetaData::HandleStore *GxHasTextMetaData::FindMetaData(const GxString &key) const
{
    KeyTree::NodeHandle n = keyTree.FindNode(key);
    if (n.IsNull())
        return nullptr;
    const HandleStore &set = keyTree[n];
    // Deletions can leave a node with an empty set, and that case answers null like an unknown
    // key.
    return set.size() > 0 ? &set : nullptr;
}

void GxHasTextMetaData::CopyFrom(const GxHasTextMetaData &src)
{
    if (&src == this)
        return;
    items.CopyFrom(src.items);
    // The copy's handles differ from src's, so the tree is rebuilt rather than copied.
    ReconstructKeyToHandle();
}

void GxHasTextMetaData::MoveFrom(GxHasTextMetaData &src)
{
    if (&src == this)
        return;
    items.MoveFrom(src.items);
    // src's tree would still name handles that src no longer holds.
    src.keyTree.CleanUp();
    ReconstructKeyToHandle();
}

void GxHasTextMetaData::ReconstructKeyToHandle()
{
    // Emptying first avoids duplicate handles; AllHandle yields only alive items, so frozen ones
    // stay out of the tree.
    keyTree.CleanUp();
    for (Handle h : items.AllHandle())
        AddToKeySet(items[h]->key, h);
}

const GxHasTextMetaData::MetaData &GxHasTextMetaData::ItemOrEmpty(Handle h) const
{
    static const MetaData none;
    const MetaData *item = items[h];
    return item ? *item : none;
}

void GxHasTextMetaData::AddToKeySet(const GxString &key, Handle h)
{
    KeyTree::NodeHandle n = keyTree.FindNode(key);
    // With two items keyed "a", the second call finds the node made by the first and adds its
    // handle to that node's set.
    if (n.IsNotNull()) {
        keyTree[n].Add(h);
        return;
    }
    HandleStore set;
    set.Add(h);
    keyTree.Insert(key, set);
}

void GxHasTextMetaData::RemoveFromKeySet(const GxString &key, Handle h)
{
    KeyTree::NodeHandle n = keyTree.FindNode(key);
    // An unknown key changes nothing.
    if (n.IsNotNull())
        keyTree[n].Delete(h);
}
