// gxshell.cpp -- the shell's records, its lifecycle and copying, checked
// access, ids and enumeration, editing, special attributes, the vertex
// mapping, freezing and the cached bounding box.
#include "gxshell.h"

#include "gxshellsearch.h"
#include "gxwizard.h"

namespace {

// Items alive in the process; raised by every item constructor.
int GxShellItemMemoryLeakTracker = 0;

template <class H>
bool IsNullHandle(const H &h)
{
    // A handle is null when it equals a default-constructed one. FindNext takes that value to
    // start a walk and returns it when the walk has ended.
    return h == H();
}

// Texts printed by the checked accessors when a handle is refused.
const char *const msgGetVertexNonConst =
    "GxShell::GetVertex()\n  Trying to access to a frozen vertex or by a handle for another shell!!\n";
const char *const msgGetVertexConst =
    "GxShell::GetVertex()\n"
    "  Trying to access to a frozen vertex or a vertex by a handle for another shell!!\n";
const char *const msgGetVertexMaybeFrozen =
    "GxShell::GetVertex()\n  Trying to access to a vertex by a handle for another shell!!\n";
const char *const msgGetPolygon =
    "GxShell::GetPolygon()\n  Trying to access to a frozen polygon or by a handle for another shell!!\n";
const char *const msgGetPolygonMaybeFrozen =
    "GxShell::GetPolygon()\n  Trying to access to a polygon by a handle for another shell!!\n";
const char *const msgBadVertexList = "  The vertex count is negative, or the vertex list is missing.\n";
const char *const msgSingularMatrix = "  The shell's matrix cannot be inverted: the value cannot be stored.\n";

// The refusal of a vertex list that cannot be read, under the function's
// name.
void ReportBadVertexList(const char *function)
{
    // Two separate calls, so the function's name and the reason go out as two error messages.
    GxErrOut("%s\n", function);
    GxErrOut("%s", msgBadVertexList);
}

// The refusal of a value that the shell's matrix cannot store, under the
// function's name.
void ReportSingularMatrix(const char *function)
{
    GxErrOut("%s\n", function);
    GxErrOut("%s", msgSingularMatrix);
}

// Position of the alive item h among the alive items of arr: the last one is
// found at once (the usual case of an item just added), any other by walking.
template <class A, class H>
long AlivePosition(const A &arr, H h)
{
    // FindNext gives the null handle after the last alive item, so h is last and its position is
    // the count less one. Otherwise the walk starts at FindNext of the null handle, the first
    // alive item, and counts the items before h. Example: with alive a, b, c and h = b, it counts
    // a and stops at b, giving 1.
    if (IsNullHandle(arr.FindNext(h))) {
        return arr.GetN() - 1;
    }
    long count = 0;
    for (H k = arr.FindNext(H()); !IsNullHandle(k) && k != h; k = arr.FindNext(k)) {
        ++count;
    }
    return count;
}

// GXERR as soon as one of the n ids is not below bound; negative ids pass.
GXRESULT AllIdsBelow(long n, const int id[], long bound)
{
    // With n = 0 the loop does nothing and the list passes.
    for (long i = 0; i < n; ++i) {
        if (id[i] >= bound) {
            return GXERR;
        }
    }
    return GXOK;
}

// The handles of n vertex ids of shl, null for an id that names no vertex.
void VertexHandlesFromIds(GxArray<GxShellVertexHandle, 16> &list, const GxShell &shl, long n, const int id[])
{
    // Resized first so each position can be assigned; the list always ends with n entries.
    list.Resize(n);
    for (long i = 0; i < n; ++i) {
        list[i] = shl.GetVertexHandleFromId(id[i]);
    }
}

// The colour of a new polygon record, grey, built once: Initialize runs for
// every record constructed and again for every record handed out.
const GxColor &NewPolygonColor()
{
    // The lambda runs on first use only; later calls copy the ready colour.
    static const GxColor grey = [] {
        GxColor c;
        c.SetIntRGBA(128, 128, 128, 255);
        return c;
    }();
    return grey;
}

} // namespace

int GxShellItemLiveCount()
{
    // Count of GxShellItem objects constructed and not yet destroyed, by the default and copy
    // constructors alike.
    return GxShellItemMemoryLeakTracker;
}

// ====================================================================
// Records
// ====================================================================

GxShellItem::GxShellItem()
{
    ++GxShellItemMemoryLeakTracker;
    Initialize();
}

// Copies all five free attributes and the special-attribute pointer itself, so the copy and the
// original point at the same attribute. The count rises as in the default constructor.
GxShellItem::GxShellItem(const GxShellItem &other)
    : freeAttribute0(other.freeAttribute0), freeAttribute1(other.freeAttribute1), freeAttribute2(other.freeAttribute2),
      freeAttribute3(other.freeAttribute3), freeAttribute4(other.freeAttribute4),
      specialAttribute(other.specialAttribute)
{
    ++GxShellItemMemoryLeakTracker;
}

GxShellItem::~GxShellItem()
{
    // Messages go out only on reaching 0 or going below it, and only while diagnostic output is
    // on.
    --GxShellItemMemoryLeakTracker;
    if (GxShellItemMemoryLeakTracker == 0) {
        GxDiagOut("GxShellItem class reports all allocated items are deleted now.\n");
    } else if (GxShellItemMemoryLeakTracker < 0) {
        GxDiagOut("GxShellItem class reports items are deleted too many times.\n");
    }
}

void GxShellItem::Initialize()
{
    // Clears the special-attribute pointer without touching what it points to.
    freeAttribute0 = freeAttribute1 = freeAttribute2 = freeAttribute3 = freeAttribute4 = 0;
    specialAttribute = nullptr;
}

void GxShellItem::CopyAttribute(const GxShellItem &other)
{
    // Copies only the five free attributes. The special attribute stays this item's own, so
    // CopyFrom never shares one between shells.
    freeAttribute0 = other.freeAttribute0;
    freeAttribute1 = other.freeAttribute1;
    freeAttribute2 = other.freeAttribute2;
    freeAttribute3 = other.freeAttribute3;
    freeAttribute4 = other.freeAttribute4;
}

GXRESULT GxShellItem::SetSpecialAttribute(GxShellSpecialAttribute *attr)
{
    // Stores the pointer as given; a null pointer clears it.
    specialAttribute = attr;
    return GXOK;
}

// searchKey stays 0 until CreateVertex copies in the key the store gave the slot.
GxShellVertex::GxShellVertex() : searchKey(0), position(0.0, 0.0, 0.0), refCount(0), normal(0.0, 0.0, 0.0)
{
    Initialize();
}

void GxShellVertex::Initialize()
{
    GxShellItem::Initialize();
    // A record handed out again would otherwise keep its old count.
    refCount = 0;
}

GXRESULT GxShellVertex::IncrementReferenceCount()
{
    ++refCount;
    return GXOK;
}

GXRESULT GxShellVertex::DecrementReferenceCount()
{
    // The count is lowered before the check. After an unbalanced call it stays at -1, and every
    // further call reports again.
    --refCount;
    if (refCount < 0) {
        GxErrOut("GxShellVertex::DecrementReferenceCount(void)\n  Reference count became negative\n");
        return GXERR;
    }
    return GXOK;
}

GXRESULT GxShellVertex::SetReferenceCount(int n)
{
    refCount = n;
    return GXOK;
}

GXRESULT GxShellVertex::SetPosition(const GxVec3 &p)
{
    position = p;
    return GXOK;
}

GXRESULT GxShellVertex::SetNormal(const GxVec3 &n)
{
    normal = n;
    return GXOK;
}

GxShellVertexHandle GxShellVertex::Mapper(const GxShell &shl) const
{
    // The mapping is keyed by the vertex's stored searchKey, not by its handle.
    return shl.FindVertexMapping(*this);
}

GXRESULT GxShellVertex::SetMapper(GxShell &shl, GxShellVertexHandle target) const
{
    return shl.AddVertexMapping(*this, target);
}

GxShellPolygon::GxShellPolygon()
{
    Initialize();
}

void GxShellPolygon::Initialize()
{
    GxShellItem::Initialize();
    // Starts with an empty list and a zero normal; SetNormalOfPolygon or the caller sets the
    // normal later.
    vertexList.Set(0, nullptr);
    normal.Set(0.0, 0.0, 0.0);
    color = NewPolygonColor();
}

GXRESULT GxShellPolygon::SetNormal(const GxVec3 &n)
{
    normal = n;
    return GXOK;
}

GXRESULT GxShellPolygon::SetColor(const GxColor &c)
{
    color = c;
    return GXOK;
}

GXRESULT GxShellPolygon::SetVertexList(long n, const GxShellVertexHandle hd[])
{
    // On an unreadable list the old vertex list is kept.
    if (!GxIsReadableList(n, hd)) {
        return GXERR;
    }
    vertexList.Set(n, hd);
    return GXOK;
}

GXRESULT GxShellPolygon::SetVertexList(const GxShell &shl, long n, const int id[])
{
    if (!GxIsReadableList(n, id)) {
        return GXERR;
    }
    // Emptied, then refilled one by one. An id that names no vertex appends a null handle rather
    // than stopping.
    vertexList.Set(0, nullptr);
    for (long i = 0; i < n; ++i) {
        vertexList.Append(shl.GetVertexHandleFromId(id[i]));
    }
    return GXOK;
}

long GxShellPolygon::GetVertexId(const GxShell &shl, long i) const
{
    return shl.GetVertexIdFromHandle(vertexList[i]);
}

void GxShellPolygon::Invert()
{
    const long n = vertexList.GetN();
    // Reverses the order in place: n = 5 swaps 0 with 4 and 1 with 3 and leaves 2, and [a, b, c,
    // d] becomes [d, c, b, a]. The normal is negated with it.
    for (long i = 0; i < n / 2; ++i) {
        const GxShellVertexHandle tmp = vertexList[i];
        vertexList[i] = vertexList[n - 1 - i];
        vertexList[n - 1 - i] = tmp;
    }
    normal = -normal;
}

GxShellEdge::GxShellEdge() {}

GxShellEdge &GxShellEdge::operator=(const GxShellEdge &other)
{
    // Copies the id, both end vertices and the polygon list.
    edId = other.edId;
    edVtHd[0] = other.edVtHd[0];
    edVtHd[1] = other.edVtHd[1];
    plHdList = other.plHdList;
    return *this;
}

// Live count of these lists, changed by the constructor and destructor below.
int GxShellEdgToPlgTablePolygonList::nAlloc = 0;

GxShellEdgToPlgTablePolygonList::GxShellEdgToPlgTablePolygonList() : prevEdge(nullptr), nextEdge(nullptr)
{
    ++nAlloc;
}

GxShellEdgToPlgTablePolygonList::~GxShellEdgToPlgTablePolygonList()
{
    --nAlloc;
}

int GxShellVtxToEdgTableElem::nAlloc = 0;

GxShellVtxToEdgTableElem::GxShellVtxToEdgTableElem()
{
    ++nAlloc;
}

// The copy counts too, so nAlloc stays balanced against the destructor.
GxShellVtxToEdgTableElem::GxShellVtxToEdgTableElem(const GxShellVtxToEdgTableElem &other)
    : connectedVertex(other.connectedVertex), useCount(other.useCount)
{
    ++nAlloc;
}

GxShellVtxToEdgTableElem::~GxShellVtxToEdgTableElem()
{
    --nAlloc;
}

bool operator==(const GxShellVtxToEdgTableElem &a, const GxShellVtxToEdgTableElem &b)
{
    // Only connectedVertex is compared, so a search finds an element whatever its useCount.
    return a.connectedVertex == b.connectedVertex;
}

// ====================================================================
// Lifecycle, copy, matrix
// ====================================================================

GxShell::GxShell() : vtxMapping(16), mat(GXTRUE), searchKeySeed(1)
{
    // Must run before anything that reads searchTable or readSrfVar, since this is where they
    // become null.
    CommonInitialization();
    RewindSearchKey();
    // The cached box starts invalid; GetBoundingBox fills it on first use.
    bbxIsValid = GXFALSE;
    bbxMin.Set(0.0, 0.0, 0.0);
    bbxMax.Set(0.0, 0.0, 0.0);
}

GxShell::GxShell(const GxShell &other) : GxHasTextMetaData(), vtxMapping(16), mat(GXTRUE), searchKeySeed(1)
{
    // Runs first because CopyFrom calls CleanUp, which reads searchTable and readSrfVar.
    CommonInitialization();
    CopyFrom(other);
    bbxIsValid = GXFALSE;
    bbxMin.Set(0.0, 0.0, 0.0);
    bbxMax.Set(0.0, 0.0, 0.0);
}

GxShell::~GxShell()
{
    // readSrfVar is deleted here, while the search table is only detached.
    delete readSrfVar;
    if (searchTable) {
        DetachSearchTable();
    }
    // Slots are released last, after the table no longer refers to them.
    ReleaseAllSlots();
}

// Runs the shell's own detach hooks (never an override: the derived part is
// gone by now) for every slot still holding a record, then frees the slots.
void GxShell::ReleaseAllSlots()
{
    // Polygons go first, as in CleanUp, because they hold the vertex handles.
    GxShellPolygonHandle ph;
    // Walks every slot, frozen ones included, so frozen records also pass through the detach hook.
    while (plg.MoveToNextIncludingFrozen(ph) == GXOK) {
        if (GxShellPolygon *p = plg.GetObjectMaybeFrozen(ph)) {
            GxShell::DetachSpecialAttributeBeforeDeletingPolygon(*p);
        }
    }
    plg.CleanUp();
    GxShellVertexHandle vh;
    while (vtx.MoveToNextIncludingFrozen(vh) == GXOK) {
        if (GxShellVertex *v = vtx.GetObjectMaybeFrozen(vh)) {
            GxShell::DetachSpecialAttributeBeforeDeletingVertex(*v);
        }
    }
    vtx.CleanUp();
}

void GxShell::CommonInitialization()
{
    // The vertex store, the polygon store and the text metadata are all handed the one
    // searchKeySeed, which RewindSearchKey and GetUniqueSearchKey act on.
    vtx.UseSharedSearchKeySeed(searchKeySeed);
    plg.UseSharedSearchKeySeed(searchKeySeed);
    GxHasTextMetaData::UseSharedSearchKeySeed(searchKeySeed);
    // matrixIsSet stays GXFALSE until SetMatrix.
    matrixIsSet = GXFALSE;
    mat.Initialize();
    readSrfVar = nullptr;
    searchTable = nullptr;
    trustPolygonNormal = GXFALSE;
}

GxShell &GxShell::operator=(const GxShell &other)
{
    return CopyFrom(other);
}

GxShell &GxShell::CopyFrom(const GxShell &src)
{
    // A self-copy would empty the source through CleanUp before reading it.
    if (&src == this) {
        return *this;
    }
    // Caches the source's ids, which the polygon loop below asks for once per vertex.
    src.Encache();
    CleanUp();
    // Vertices are added with their stored positions, so no matrix conversion happens. The polygon
    // loop below maps each source vertex to this shell's vertex of the same id, which relies on
    // this loop adding them in the source's walking order.
    for (GxShellVertexHandle sh : src.AllVertex()) {
        const GxShellVertex *sv = src.vtx[sh];
        if (GxShellVertex *v = vtx[AddStoredVertex(sv->position)]) {
            // Free attributes only; the special attribute is left to the attach hook that
            // CreateVertex ran.
            v->CopyAttribute(*sv);
        }
    }
    // Recaches after the additions so the id lookups below see the new vertices.
    Encache();
    GxArray<GxShellVertexHandle, 16> list;
    for (GxShellPolygonHandle sh : src.AllPolygon()) {
        const GxShellPolygon *sp = src.plg[sh];
        const long n = sp->GetNumVertex();
        list.Resize(n);
        for (long i = 0; i < n; ++i) {
            // Source handle to source id, then that id to the handle of this shell's vertex.
            list[i] = GetVertexHandleFromId(src.GetVertexIdFromHandle(sp->vertexList[i]));
        }
        // AddPolygonH checks the handles again and takes one reference per entry, so reference
        // counts are rebuilt rather than copied.
        const GxShellPolygonHandle h = AddPolygonH(n, list.GetArray());
        if (GxShellPolygon *p = plg[h]) {
            // Normal and colour are copied raw, in stored form, like the positions.
            p->normal = sp->normal;
            p->color = sp->color;
            p->CopyAttribute(*sp);
        }
    }
    GxHasTextMetaData::CopyFrom(src);
    // The matrix is copied after the items. Because positions were stored directly, this order
    // does not change them.
    mat = src.mat;
    matrixIsSet = src.matrixIsSet;
    trustPolygonNormal = src.trustPolygonNormal;
    // The copy replaced everything a reading in progress had made: it ends.
    delete readSrfVar;
    readSrfVar = nullptr;
    return *this;
}

void GxShell::CleanUp()
{
    // Polygons are detached and emptied before vertices.
    for (GxShellPolygonHandle h : AllPolygon()) {
        DetachSpecialAttributeBeforeDeletingPolygon(*plg[h]);
    }
    plg.CleanUp();
    for (GxShellVertexHandle h : AllVertex()) {
        DetachSpecialAttributeBeforeDeletingVertex(*vtx[h]);
    }
    vtx.CleanUp();
    // Keys recorded by FreezePolygon refer to slots that no longer exist.
    frozenPolygonVertexKeys.clear();
    if (GxShellSearchTable *table = searchTable) {
        // Emptied while unbound (an attached table refuses to be emptied),
        // then attached again: it stays attached and empty.
        DetachSearchTable();
        table->Prepare();
        AttachSearchTable(table);
    }
    // Keys start again from 1 for the items added next.
    RewindSearchKey();
    bbxIsValid = GXFALSE;
    // Mappings are keyed by search keys, which restart, so old entries would match new vertices.
    vtxMapping.PrepareTable();
    GxHasTextMetaData::CleanUp();
    if (readSrfVar) {
        // A reading in progress is kept but told that the items it knew are gone.
        readSrfVar->ForgetShellItems();
    }
}

unsigned int GxShell::GetUniqueSearchKey()
{
    // Post-increment, so the first key after RewindSearchKey is 1.
    return searchKeySeed++;
}

void GxShell::RewindSearchKey()
{
    searchKeySeed = 1;
}

void GxShell::SetMatrix(const GxMatrix4x4 &m)
{
    mat = m;
    matrixIsSet = GXTRUE;
    // GetBoundingBox builds the box through ReportPosition, so a new matrix makes the cached box
    // stale.
    bbxIsValid = GXFALSE;
}

GxMatrix4x4 &GxShell::GetMatrix(GxMatrix4x4 &m) const
{
    m = mat;
    return m;
}

GXRESULT GxShell::AttachSpecialAttributeToNewVertex(GxShellVertex &, GxShellVertexHandle)
{
    return GXOK;
}

GXRESULT GxShell::AttachSpecialAttributeToNewPolygon(GxShellPolygon &, GxShellPolygonHandle)
{
    return GXOK;
}

GXRESULT GxShell::DetachSpecialAttributeBeforeDeletingVertex(GxShellVertex &)
{
    return GXOK;
}

GXRESULT GxShell::DetachSpecialAttributeBeforeDeletingPolygon(GxShellPolygon &)
{
    return GXOK;
}

// ====================================================================
// Checked access
// ====================================================================

void GxShell::ReportVertexRefused()
{
    GxErrOut("%s", msgGetVertexNonConst);
}

void GxShell::ReportConstVertexRefused()
{
    GxErrOut("%s", msgGetVertexConst);
}

const GxShellVertex *GxShell::GetVertexMaybeFrozen(GxShellVertexHandle vtHd) const
{
    // Frozen records are accepted here. Only a handle naming no slot of this shell is refused,
    // with the message.
    const GxShellVertex *v = vtx.GetObjectMaybeFrozen(vtHd);
    if (!v) {
        GxErrOut("%s", msgGetVertexMaybeFrozen);
    }
    return v;
}

void GxShell::ReportPolygonRefused()
{
    GxErrOut("%s", msgGetPolygon);
}

const GxShellPolygon *GxShell::GetPolygonMaybeFrozen(GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = plg.GetObjectMaybeFrozen(plHd);
    if (!p) {
        GxErrOut("%s", msgGetPolygonMaybeFrozen);
    }
    return p;
}

GxShellVertex *GxShell::GetVertex(int vtId)
{
    // The id becomes a handle first, so an id out of range is refused by the handle overload.
    return GetVertex(GetVertexHandleFromId(vtId));
}

const GxShellVertex *GxShell::GetVertex(int vtId) const
{
    return GetVertex(GetVertexHandleFromId(vtId));
}

GxShellPolygon *GxShell::GetPolygon(int plId)
{
    return GetPolygon(GetPolygonHandleFromId(plId));
}

const GxShellPolygon *GxShell::GetPolygon(int plId) const
{
    return GetPolygon(GetPolygonHandleFromId(plId));
}

// ====================================================================
// Ids and walking
// ====================================================================

void GxShell::Encache() const
{
    plg.Encache();
    vtx.Encache();
}

void GxShell::Decache() const
{
    plg.Decache();
    vtx.Decache();
}

// A deleted or frozen slot may still hold the position an earlier cache gave
// it, so only an alive item is looked up in the cache.
long GxShell::GetVertexIdFromHandle(GxShellVertexHandle vtHd) const
{
    return vtx.GetIndexFromHandle(vtHd);
}

long GxShell::GetPolygonIdFromHandle(GxShellPolygonHandle plHd) const
{
    return plg.GetIndexFromHandle(plHd);
}

GxShellVertexHandle GxShell::GetVertexHandleFromId(long vtId) const
{
    return vtx.GetObjectHandleFromIndex(vtId);
}

GxShellPolygonHandle GxShell::GetPolygonHandleFromId(long plId) const
{
    return plg.GetObjectHandleFromIndex(plId);
}

GXRESULT GxShell::ValidateVtId(long n, const int id[]) const
{
    if (!GxIsReadableList(n, id)) {
        return GXERR;
    }
    return AllIdsBelow(n, id, GetNumVertex());
}

GXRESULT GxShell::ValidatePlId(long n, const int id[]) const
{
    if (!GxIsReadableList(n, id)) {
        return GXERR;
    }
    return AllIdsBelow(n, id, GetNumPolygon());
}

GxShellVertexHandle GxShell::FindNextVertex(GxShellVertexHandle vtHd) const
{
    return vtx.FindNext(vtHd);
}

GxShellVertexHandle GxShell::FindPrevVertex(GxShellVertexHandle vtHd) const
{
    return vtx.FindPrev(vtHd);
}

GxShellPolygonHandle GxShell::FindNextPolygon(GxShellPolygonHandle plHd) const
{
    return plg.FindNext(plHd);
}

GxShellPolygonHandle GxShell::FindPrevPolygon(GxShellPolygonHandle plHd) const
{
    return plg.FindPrev(plHd);
}

GxShellVertexHandle GxShell::StepVtxPtr() const
{
    // vtxPtr is a cursor kept in the shell. From the null handle a step gives the first vertex,
    // and after the last it returns to null, so the walk can start again.
    vtxPtr = FindNextVertex(vtxPtr);
    return vtxPtr;
}

GxShellPolygonHandle GxShell::StepPlgPtr() const
{
    plgPtr = FindNextPolygon(plgPtr);
    return plgPtr;
}

// ====================================================================
// Counts, keys, states
// ====================================================================

long GxShell::GetNumVertexOfPolygon(GxShellPolygonHandle plHd) const
{
    // A null handle gives 0 before the checked access is tried.
    if (IsNullHandle(plHd)) {
        return 0;
    }
    const GxShellPolygon *p = GetPolygon(plHd);
    return p ? p->GetNumVertex() : 0;
}

long GxShell::GetNumVertexOfPolygon(int plId) const
{
    return GetNumVertexOfPolygon(GetPolygonHandleFromId(plId));
}

long GxShell::GetMaxNumVertexOfPolygon() const
{
    // 0 for a shell with no polygons.
    long best = 0;
    for (GxShellPolygonHandle h : AllPolygon()) {
        const long n = plg[h]->GetNumVertex();
        if (n > best) {
            best = n;
        }
    }
    return best;
}

int GxShell::GetVertexReferenceCount(GxShellVertexHandle vtHd) const
{
    const GxShellVertex *v = GetVertex(vtHd);
    // -1 marks a refused handle, apart from 0 for an unused vertex.
    return v ? v->refCount : -1;
}

int GxShell::GetVertexReferenceCount(int vtId) const
{
    return GetVertexReferenceCount(GetVertexHandleFromId(vtId));
}

unsigned int GxShell::GetSearchKey(GxShellVertexHandle vtHd) const
{
    return vtx.GetSearchKey(vtHd);
}

unsigned int GxShell::GetSearchKey(GxShellPolygonHandle plHd) const
{
    return plg.GetSearchKey(plHd);
}

unsigned int GxShell::GetSearchKeyMaybeFrozen(GxShellVertexHandle vtHd) const
{
    return vtx.GetSearchKeyMaybeFrozen(vtHd);
}

unsigned int GxShell::GetSearchKeyMaybeFrozen(GxShellPolygonHandle plHd) const
{
    return plg.GetSearchKeyMaybeFrozen(plHd);
}

GXBOOL GxShell::IsFrozen(GxShellVertexHandle vtHd) const
{
    return vtx.IsFrozen(vtHd);
}

GXBOOL GxShell::IsFrozen(GxShellPolygonHandle plHd) const
{
    return plg.IsFrozen(plHd);
}

// ====================================================================
// Positions, normals, colours, vertex lists
// ====================================================================

GXRESULT GxShell::GetVertexPosition(GxVec3 &pos, GxShellVertexHandle vtHd) const
{
    const GxShellVertex *v = GetVertex(vtHd);
    if (!v) {
        return GXERR;
    }
    // ReportPosition turns stored positions into reported ones; StorePosition does the reverse on
    // input.
    pos = ReportPosition(v->position);
    return GXOK;
}

GXRESULT GxShell::GetVertexPosition(GxVec3 &pos, int vtId) const
{
    return GetVertexPosition(pos, GetVertexHandleFromId(vtId));
}

GxVec3 GxShell::GetVertexPosition(GxShellVertexHandle vtHd) const
{
    // On a refused handle the result is the zero vector, indistinguishable from a vertex at the
    // origin.
    GxVec3 pos(0.0, 0.0, 0.0);
    GetVertexPosition(pos, vtHd);
    return pos;
}

GxArray<GxVec3, 1> GxShell::GetMultiVertexPosition(GxConstArrayMask<GxShellVertexHandle> vtHd) const
{
    GxArray<GxVec3, 1> pos;
    const long n = vtHd.GetN();
    pos.Resize(n);
    for (long i = 0; i < n; ++i) {
        // Refused handles give zero vectors, so the result always has one position per handle.
        pos[i] = GetVertexPosition(vtHd[i]);
    }
    return pos;
}

GXRESULT GxShell::GetNormalOfPolygon(GxVec3 &nom, GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    nom = ReportNormal(p->normal);
    return GXOK;
}

GXRESULT GxShell::GetNormalOfPolygon(GxVec3 &nom, int plId) const
{
    return GetNormalOfPolygon(nom, GetPolygonHandleFromId(plId));
}

GxVec3 GxShell::GetNormal(GxShellPolygonHandle plHd) const
{
    GxVec3 nom(0.0, 0.0, 0.0);
    GetNormalOfPolygon(nom, plHd);
    return nom;
}

GXRESULT GxShell::GetColorOfPolygon(GxColor &col, GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    col = p->color;
    return GXOK;
}

GXRESULT GxShell::GetColorOfPolygon(GxColor &col, int plId) const
{
    return GetColorOfPolygon(col, GetPolygonHandleFromId(plId));
}

GxColor GxShell::GetColor(GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    // White when the handle is refused.
    return p ? p->color : GxWhite();
}

GXRESULT GxShell::GetVertexListOfPolygon(int &n, const GxShellVertexHandle *&list, GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    // n and list are set even on failure, to 0 and null for a refused handle. A polygon with no
    // vertices also gives GXERR, which GetPolygonEdgeVertex relies on.
    n = p ? static_cast<int>(p->GetNumVertex()) : 0;
    list = p ? p->GetVertexArray() : nullptr;
    return (n > 0 && list) ? GXOK : GXERR;
}

GXRESULT GxShell::GetPolygonMaybeFrozen(int &n, const GxShellVertexHandle *&list, GxShellPolygonHandle plHd) const
{
    // Frozen polygons are accepted, and nothing is printed on refusal; an empty vertex list still
    // gives GXOK.
    const GxShellPolygon *p = plg.GetObjectMaybeFrozen(plHd);
    if (!p) {
        return GXERR;
    }
    n = static_cast<int>(p->GetNumVertex());
    list = p->GetVertexArray();
    return GXOK;
}

const GxShellVertexHandle *GxShell::GetVertexListOfPolygon(GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    return p ? p->GetVertexArray() : nullptr;
}

GXRESULT GxShell::GetVertexListOfPolygon(GxShellVertexHandle vtHd[], long maxN, GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    const long n = p->GetNumVertex();
    // At most maxN handles are written. When the polygon has more, the first maxN are filled and
    // the result is GXERR: 5 vertices with maxN 3 fill 3 and give GXERR.
    for (long i = 0; i < n && i < maxN; ++i) {
        vtHd[i] = p->vertexList[i];
    }
    return maxN >= n ? GXOK : GXERR;
}

GXRESULT GxShell::GetVertexListOfPolygon(GxVec3 pos[], long maxN, GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    const long n = p->GetNumVertex();
    for (long i = 0; i < n && i < maxN; ++i) {
        // Stops at the first refused vertex, leaving later positions unwritten.
        if (GetVertexPosition(pos[i], p->vertexList[i]) != GXOK) {
            return GXERR;
        }
    }
    return maxN >= n ? GXOK : GXERR;
}

GXRESULT GxShell::GetVertexListOfPolygon(int vtId[], long maxN, int plId) const
{
    const GxShellPolygon *p = GetPolygon(plId);
    if (!p) {
        return GXERR;
    }
    const long n = p->GetNumVertex();
    for (long i = 0; i < n && i < maxN; ++i) {
        // Ids are narrowed to int.
        vtId[i] = static_cast<int>(GetVertexIdFromHandle(p->vertexList[i]));
    }
    return maxN >= n ? GXOK : GXERR;
}

GXRESULT GxShell::GetVertexListOfPolygon(GxVec3 pos[], long maxN, int plId) const
{
    return GetVertexListOfPolygon(pos, maxN, GetPolygonHandleFromId(plId));
}

GxArray<GxShellVertexHandle, 4> GxShell::GetPolygonVertex(GxShellPolygonHandle plHd) const
{
    GxArray<GxShellVertexHandle, 4> list;
    GetPolygon(list, plHd);
    return list;
}

GxArray<GxVec3, 4> GxShell::GetPolygonVertexPosition(GxShellPolygonHandle plHd) const
{
    GxArray<GxVec3, 4> pos;
    GetPolygon(pos, plHd);
    return pos;
}

GXRESULT GxShell::GetPolygonEdgeVertex(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2,
                                       GxShellPolygonHandle plHd, long i) const
{
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) != GXOK) {
        return GXERR;
    }
    // Wraps i into 0..n-1 in both directions, since % keeps the sign of i. With n = 4, i = -1
    // gives 3, the edge from list[3] to list[0], and i = 5 gives 1. n is at least 1 here, because
    // an empty polygon made the call above fail.
    const long k = ((i % n) + n) % n;
    vtHd1 = list[k];
    vtHd2 = list[(k + 1) % n];
    return GXOK;
}

GXRESULT GxShell::GetPolygonEdgeVertex(GxShellVertexHandle vtHd[2], GxShellPolygonHandle plHd, long i) const
{
    return GetPolygonEdgeVertex(vtHd[0], vtHd[1], plHd, i);
}

// ====================================================================
// Creating and adding
// ====================================================================

GxShellVertexHandle GxShell::CreateVertex()
{
    const GxShellVertexHandle h = vtx.Create();
    GxShellVertex *v = vtx[h];
    if (!v) {
        return GxShellVertexHandle();
    }
    // The store may hand back a reused record. It is reset, then given its slot's key, before the
    // attach hook sees it.
    v->Initialize();
    v->searchKey = vtx.GetSearchKey(h);
    AttachSpecialAttributeToNewVertex(*v, h);
    return h;
}

GxShellPolygonHandle GxShell::CreatePolygon()
{
    const GxShellPolygonHandle h = plg.Create();
    GxShellPolygon *p = plg[h];
    if (!p) {
        return GxShellPolygonHandle();
    }
    p->Initialize();
    AttachSpecialAttributeToNewPolygon(*p, h);
    return h;
}

GxShellVertexHandle GxShell::AddStoredVertex(const GxVec3 &stored)
{
    const GxShellVertexHandle h = CreateVertex();
    if (IsNullHandle(h)) {
        GxErrOut("GxShell::AddVertex\nLowMemoryWarning\n");
        return h;
    }
    // The position is already in stored form. The bounding box is not touched here; AddVertexH
    // grows it.
    vtx[h]->SetPosition(stored);
    if (searchTable) {
        searchTable->AddVertex(*this, h);
    }
    return h;
}

GxShellVertexHandle GxShell::AddVertexH(const GxVec3 &p)
{
    // StorePosition converts from reported to stored form.
    const GxShellVertexHandle h = AddStoredVertex(StorePosition(p));
    if (IsNullHandle(h)) {
        return h;
    }
    // Only a valid box is grown, since an invalid one is rebuilt from every vertex on next use. It
    // grows by p, the reported position, because the box is kept in reported coordinates.
    if (bbxIsValid == GXTRUE) {
        GxBoundingBoxMaker3 box;
        box.Begin(bbxMin);
        box.Add(bbxMax);
        box.Add(p);
        box.Get(bbxMin, bbxMax);
    }
    return h;
}

int GxShell::AddVertex(const GxVec3 &p)
{
    const GxShellVertexHandle h = AddVertexH(p);
    // The id is the vertex's position among alive vertices, usually the last.
    return IsNullHandle(h) ? -1 : static_cast<int>(AlivePosition(vtx, h));
}

GXRESULT GxShell::CheckVertexHandles(long n, const GxShellVertexHandle vtHd[])
{
    for (long i = 0; i < n; ++i) {
        // Each handle goes through the checked access, so the first refused one prints a message
        // and ends the check.
        if (!GetVertex(vtHd[i])) {
            return GXERR;
        }
    }
    return GXOK;
}

void GxShell::ReleaseReferences(const GxShellPolygon &p)
{
    const long n = p.GetNumVertex();
    for (long i = 0; i < n; ++i) {
        if (GxShellVertex *v = GetVertex(p.vertexList[i])) {
            // Refused handles are skipped, so references move only for vertices still accessible.
            v->DecrementReferenceCount();
        }
    }
}

void GxShell::TakeReferences(const GxShellPolygon &p)
{
    const long n = p.GetNumVertex();
    for (long i = 0; i < n; ++i) {
        if (GxShellVertex *v = GetVertex(p.vertexList[i])) {
            v->IncrementReferenceCount();
        }
    }
}

GxShellPolygonHandle GxShell::AddPolygonH(long n, const GxShellVertexHandle vtHd[])
{
    // Checks run before anything is created, so a refused list leaves the shell unchanged.
    if (!GxIsReadableList(n, vtHd)) {
        ReportBadVertexList("GxShell::AddPolygonH()");
        return GxShellPolygonHandle();
    }
    if (CheckVertexHandles(n, vtHd) != GXOK) {
        return GxShellPolygonHandle();
    }
    const GxShellPolygonHandle h = CreatePolygon();
    if (IsNullHandle(h)) {
        GxErrOut("GxShell::AddPolygon\nLowMemoryWarning\n");
        return h;
    }
    GxShellPolygon *p = plg[h];
    // The list was already checked as readable, the one reason SetVertexList refuses, so it takes
    // the list here.
    p->SetVertexList(n, vtHd);
    // Each occurrence counts: a vertex listed twice gets two references.
    TakeReferences(*p);
    if (searchTable) {
        searchTable->AddPolygon(*this, h);
    }
    return h;
}

GxShellPolygonHandle GxShell::AddPolygonH(long n, const int vtId[])
{
    if (!GxIsReadableList(n, vtId)) {
        ReportBadVertexList("GxShell::AddPolygonH()");
        return GxShellPolygonHandle();
    }
    GxArray<GxShellVertexHandle, 16> list;
    // An id naming no vertex becomes a null handle, which the handle overload then checks.
    VertexHandlesFromIds(list, *this, n, vtId);
    return AddPolygonH(n, list.GetArray());
}

GxShellPolygonHandle GxShell::AddPolygonVertex(long n, const GxVec3 pos[], int fa3, const int fa4[])
{
    // Refused before any vertex is added.
    if (!GxIsReadableList(n, pos)) {
        ReportBadVertexList("GxShell::AddPolygonVertex()");
        return GxShellPolygonHandle();
    }
    GxArray<GxShellVertexHandle, 256> list;
    list.Resize(n);
    for (long i = 0; i < n; ++i) {
        // Every position makes a new vertex, even positions that are equal. If a vertex cannot be
        // made or the polygon is refused, the vertices already added stay in the shell.
        list[i] = AddVertexH(pos[i]);
        // Free attributes 3 and 4 are set only when fa3 is not negative and fa4 is given; fa4 must
        // then hold n values.
        if (fa3 >= 0 && fa4) {
            if (GxShellVertex *v = vtx[list[i]]) {
                v->freeAttribute3 = fa3;
                v->freeAttribute4 = fa4[i];
            }
        }
    }
    return AddPolygonH(n, list.GetArray());
}

GxShellPolygonHandle GxShell::AddPolygonVertexH(long n, const GxVec3 pos[])
{
    // -1 and null turn off the free attributes.
    return AddPolygonVertex(n, pos, -1, nullptr);
}

int GxShell::AddPolygonVertex(long n, const GxVec3 pos[])
{
    const GxShellPolygonHandle h = AddPolygonVertexH(n, pos);
    return IsNullHandle(h) ? -1 : static_cast<int>(AlivePosition(plg, h));
}

// ====================================================================
// Changing and deleting
// ====================================================================

GXRESULT GxShell::ModifyVertexPosition(GxShellVertexHandle vtHd, const GxVec3 &p)
{
    GxShellVertex *v = GetVertex(vtHd);
    if (!v) {
        return GXERR;
    }
    GxVec3 stored;
    // The fourth coordinate is 1.0 for a point, and SetNormalOfPolygon uses 0.0 for a direction,
    // as in homogeneous coordinates. GXERR comes when the matrix cannot be inverted.
    if (StoreVector(stored, p, 1.0) != GXOK) {
        ReportSingularMatrix("GxShell::ModifyVertexPosition()");
        return GXERR;
    }
    v->SetPosition(stored);
    // A moved vertex can shrink the box, which cannot be done incrementally.
    bbxIsValid = GXFALSE;
    return GXOK;
}

GXRESULT GxShell::ModifyVertexPosition(int vtId, const GxVec3 &p)
{
    return ModifyVertexPosition(GetVertexHandleFromId(vtId), p);
}

GXRESULT GxShell::ModifyPolygon(GxShellPolygonHandle plHd, long n, const GxShellVertexHandle vtHd[])
{
    if (!GxIsReadableList(n, vtHd)) {
        ReportBadVertexList("GxShell::ModifyPolygon()");
        return GXERR;
    }
    GxShellPolygon *p = GetPolygon(plHd);
    if (!p || CheckVertexHandles(n, vtHd) != GXOK) {
        return GXERR;
    }
    // The table is left as by deleting the polygon before the change and
    // adding it after, without redoing the entries both lists share.
    if (searchTable) {
        // Begin receives the new list while the polygon still holds the old one, so it can compare
        // the two.
        searchTable->BeginReplacePolygon(*this, plHd, static_cast<int>(n), vtHd);
    }
    // Old references are released before the new list is set, and new ones are taken after. A
    // vertex in both lists goes down by one and back up, ending unchanged.
    ReleaseReferences(*p);
    p->SetVertexList(n, vtHd);
    TakeReferences(*p);
    if (searchTable) {
        searchTable->EndReplacePolygon(*this, plHd);
    }
    return GXOK;
}

GXRESULT GxShell::ModifyPolygon(int plId, long n, const int vtId[])
{
    if (!GxIsReadableList(n, vtId)) {
        ReportBadVertexList("GxShell::ModifyPolygon()");
        return GXERR;
    }
    GxArray<GxShellVertexHandle, 16> list;
    VertexHandlesFromIds(list, *this, n, vtId);
    return ModifyPolygon(GetPolygonHandleFromId(plId), n, list.GetArray());
}

GXRESULT GxShell::ModifyPolygon(GxShellPolygonHandle plHd, GxConstArrayMask<GxShellVertexHandle> vtHd)
{
    return ModifyPolygon(plHd, vtHd.GetN(), vtHd.data());
}

GXRESULT GxShell::SetNormalOfPolygon(GxShellPolygonHandle plHd, const GxVec3 &nom)
{
    GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    GxVec3 stored;
    // 0.0 marks a direction, against the 1.0 for a point in ModifyVertexPosition.
    if (StoreVector(stored, nom, 0.0) != GXOK) {
        ReportSingularMatrix("GxShell::SetNormalOfPolygon()");
        return GXERR;
    }
    p->SetNormal(stored);
    return GXOK;
}

GXRESULT GxShell::SetNormalOfPolygon(int plId, const GxVec3 &nom)
{
    return SetNormalOfPolygon(GetPolygonHandleFromId(plId), nom);
}

GXRESULT GxShell::SetColorOfPolygon(GxShellPolygonHandle plHd, const GxColor &col)
{
    GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    p->SetColor(col);
    return GXOK;
}

GXRESULT GxShell::SetColorOfPolygon(int plId, const GxColor &col)
{
    return SetColorOfPolygon(GetPolygonHandleFromId(plId), col);
}

GXRESULT GxShell::InvertPolygon(GxShellPolygonHandle plHd)
{
    GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    // Only the order and the normal change. References and the search table stay as they were,
    // since the same vertices remain.
    p->Invert();
    return GXOK;
}

GXRESULT GxShell::InvertPolygon(int plId)
{
    return InvertPolygon(GetPolygonHandleFromId(plId));
}

GXRESULT GxShell::DeleteVertex(GxShellVertexHandle vtHd)
{
    GxShellVertex *v = GetVertex(vtHd);
    if (!v) {
        return GXERR;
    }
    // A vertex used by any polygon is refused; its polygons must be deleted or frozen first.
    if (v->refCount > 0) {
        GxErrOut("GxShell::DeleteVertex\n  Tried to delete a Vertex in use\n");
        return GXERR;
    }
    if (searchTable) {
        // The vertex leaves the table and goes through the detach hook while its record is still
        // alive; only then is the slot freed.
        searchTable->DeleteVertex(*this, vtHd);
    }
    DetachSpecialAttributeBeforeDeletingVertex(*v);
    vtx.Delete(vtHd);
    bbxIsValid = GXFALSE;
    return GXOK;
}

GXRESULT GxShell::DeleteVertex(int vtId)
{
    return DeleteVertex(GetVertexHandleFromId(vtId));
}

GXRESULT GxShell::DeletePolygon(GxShellPolygonHandle plHd)
{
    GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    // References are released first, so the polygon's vertices may be deleted right after.
    ReleaseReferences(*p);
    if (searchTable) {
        searchTable->DeletePolygon(*this, plHd);
    }
    DetachSpecialAttributeBeforeDeletingPolygon(*p);
    plg.Delete(plHd);
    return GXOK;
}

GXRESULT GxShell::DeletePolygon(int plId)
{
    return DeletePolygon(GetPolygonHandleFromId(plId));
}

// ====================================================================
// Special attributes and the vertex mapping
// ====================================================================

GxShellSpecialAttribute *GxShell::GetSpecialAttributeVertex(GxShellVertexHandle vtHd)
{
    GxShellVertex *v = GetVertex(vtHd);
    // Null when the handle is refused or no attribute is set.
    return v ? v->GetSpecialAttribute() : nullptr;
}

const GxShellSpecialAttribute *GxShell::GetSpecialAttributeVertex(GxShellVertexHandle vtHd) const
{
    const GxShellVertex *v = GetVertex(vtHd);
    return v ? v->GetSpecialAttribute() : nullptr;
}

const GxShellSpecialAttribute *GxShell::GetSpecialAttributeVertexMaybeFrozen(GxShellVertexHandle vtHd) const
{
    const GxShellVertex *v = GetVertexMaybeFrozen(vtHd);
    return v ? v->GetSpecialAttribute() : nullptr;
}

GxShellSpecialAttribute *GxShell::GetSpecialAttributePolygon(GxShellPolygonHandle plHd)
{
    GxShellPolygon *p = GetPolygon(plHd);
    return p ? p->GetSpecialAttribute() : nullptr;
}

const GxShellSpecialAttribute *GxShell::GetSpecialAttributePolygon(GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    return p ? p->GetSpecialAttribute() : nullptr;
}

const GxShellSpecialAttribute *GxShell::GetSpecialAttributePolygonMaybeFrozen(GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygonMaybeFrozen(plHd);
    return p ? p->GetSpecialAttribute() : nullptr;
}

GXRESULT GxShell::SetSpecialAttributeVertex(GxShellVertexHandle vtHd, GxShellSpecialAttribute *attr)
{
    GxShellVertex *v = GetVertex(vtHd);
    return v ? v->SetSpecialAttribute(attr) : GXERR;
}

GXRESULT GxShell::SetSpecialAttributePolygon(GxShellPolygonHandle plHd, GxShellSpecialAttribute *attr)
{
    GxShellPolygon *p = GetPolygon(plHd);
    return p ? p->SetSpecialAttribute(attr) : GXERR;
}

void GxShell::ResetVertexMapping()
{
    // Removes every mapping, as CleanUp also does.
    vtxMapping.PrepareTable();
}

GxShellVertexHandle GxShell::FindVertexMapping(const GxShellVertex &src) const
{
    GxShellVertexHandle target;
    // Looked up by the vertex's own searchKey, without going through the store.
    if (vtxMapping.FindElement(target, src.searchKey) != GXOK) {
        return GxShellVertexHandle();
    }
    return target;
}

GxShellVertexHandle GxShell::FindVertexMapping(GxShellVertexHandle src) const
{
    GxShellVertexHandle target;
    if (vtxMapping.FindElement(target, GetSearchKey(src)) != GXOK) {
        return GxShellVertexHandle();
    }
    return target;
}

namespace {

GXRESULT MapKey(GxHashTable<GxShellVertexHandle> &table, unsigned int key, GxShellVertexHandle target)
{
    // An existing entry for the key is removed first, so a key maps to one target at most. A null
    // target only removes: with no entry it gives GXOK and changes nothing, and with one it gives
    // the result of the removal.
    if (table.CheckKeyExist(key) == GXTRUE) {
        const GXRESULT res = table.DeleteElement(key, target);
        if (IsNullHandle(target)) {
            return res;
        }
    } else if (IsNullHandle(target)) {
        return GXOK;
    }
    // Reached only for a non-null target, whether the key was new or just freed.
    return table.AddElement(key, target);
}

} // namespace

GXRESULT GxShell::AddVertexMapping(GxShellVertexHandle src, GxShellVertexHandle target)
{
    return MapKey(vtxMapping, GetSearchKey(src), target);
}

GXRESULT GxShell::AddVertexMapping(const GxShellVertex &src, GxShellVertexHandle target)
{
    return MapKey(vtxMapping, src.searchKey, target);
}

// ====================================================================
// Freezing
// ====================================================================

GXRESULT GxShell::FreezeVertex(GxShellVertexHandle vtHd)
{
    GxShellVertex *v = GetVertex(vtHd);
    if (!v) {
        return GXERR;
    }
    // Same rule as DeleteVertex: a vertex used by any polygon stays alive.
    if (v->refCount >= 1) {
        GxErrOut("GxShell::FreezeVertex\n  Tried to delete a Vertex in use\n");
        return GXERR;
    }
    if (searchTable) {
        searchTable->DeleteVertex(*this, vtHd);
    }
    // Frozen, not deleted. The record and slot stay, outside the table and the checked access,
    // until they are melted or deleted.
    vtx.Freeze(vtHd);
    bbxIsValid = GXFALSE;
    return GXOK;
}

GXRESULT GxShell::FreezePolygon(GxShellPolygonHandle plHd)
{
    GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GXERR;
    }
    // Releasing its references lets its vertices be frozen or deleted while the polygon is frozen.
    ReleaseReferences(*p);
    if (searchTable) {
        searchTable->DeletePolygon(*this, plHd);
    }
    // Keyed by the raw slot index, so a later freeze of the same slot overwrites the record.
    // MeltPolygon compares against these keys.
    std::vector<unsigned int> &keys = frozenPolygonVertexKeys[plHd.GetRawIndex()];
    keys.resize(static_cast<size_t>(p->GetNumVertex()));
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i] = vtx.GetSearchKey(p->vertexList[static_cast<long>(i)]);
    }
    plg.Freeze(plHd);
    return GXOK;
}

GXRESULT GxShell::MeltVertex(GxShellVertexHandle vtHd)
{
    if (IsNullHandle(vtHd)) {
        GxErrOut("GxShell::MeltVertex()\n  NULL pointer is given.\n");
        return GXERR;
    }
    // Only a frozen vertex can be melted; an alive one is refused with this message too.
    if (vtx.IsFrozen(vtHd) != GXTRUE) {
        GxErrOut("GxShell::MeltVertex()\n  Not a vertex of the shell.\n");
        return GXERR;
    }
    vtx.Melt(vtHd);
    if (searchTable) {
        searchTable->AddVertex(*this, vtHd);
    }
    // A melted vertex can lie outside the cached box, so the box is invalidated.
    bbxIsValid = GXFALSE;
    return GXOK;
}

GXRESULT GxShell::MeltPolygon(GxShellPolygonHandle plHd)
{
    if (IsNullHandle(plHd)) {
        GxErrOut("GxShell::MeltPolygon()\n  NULL pointer is passed.\n");
        return GXERR;
    }
    const GxShellPolygon *p = plg.GetObjectMaybeFrozen(plHd);
    if (plg.IsFrozen(plHd) != GXTRUE || !p) {
        GxErrOut("GxShell::MeltPolygon()\n  Not a polygon of the shell.\n");
        return GXERR;
    }
    // A vertex deleted while the polygon was frozen may have left its slot
    // to a new vertex: the search key tells the two apart.
    const auto frozen = frozenPolygonVertexKeys.find(plHd.GetRawIndex());
    const long n = p->GetNumVertex();
    for (long i = 0; i < n; ++i) {
        const unsigned int key = vtx.GetSearchKey(p->vertexList[i]);
        // Without a record each vertex needs only a live key; with one, the key must also equal
        // the one recorded at freezing. A vertex deleted and its slot given to a new vertex keeps
        // the handle but gets a new key, so the melt is refused.
        const bool same = frozen == frozenPolygonVertexKeys.end() ||
                          (static_cast<size_t>(i) < frozen->second.size() && frozen->second[i] == key);
        // On refusal the polygon stays frozen and its record is kept.
        if (key == GXNULLHASHKEY || !same) {
            GxErrOut("GxShell::MeltPolygon()\n  A vertex of the polygon is not alive.\n");
            return GXERR;
        }
    }
    if (frozen != frozenPolygonVertexKeys.end()) {
        frozenPolygonVertexKeys.erase(frozen);
    }
    plg.Melt(plHd);
    // References are taken only now, balancing the release in FreezePolygon.
    TakeReferences(*plg[plHd]);
    if (searchTable) {
        searchTable->AddPolygon(*this, plHd);
    }
    return GXOK;
}

GXRESULT GxShell::DeleteFrozenVertex(GxShellVertexHandle vtHd)
{
    if (vtx.IsFrozen(vtHd) != GXTRUE) {
        return GXERR;
    }
    // The hook sees the frozen record before its slot is freed.
    DetachSpecialAttributeBeforeDeletingVertex(*vtx.GetObjectMaybeFrozen(vtHd));
    return vtx.DeleteFrozen(vtHd);
}

GXRESULT GxShell::DeleteFrozenPolygon(GxShellPolygonHandle plHd)
{
    if (plg.IsFrozen(plHd) != GXTRUE) {
        return GXERR;
    }
    DetachSpecialAttributeBeforeDeletingPolygon(*plg.GetObjectMaybeFrozen(plHd));
    // Its recorded keys go with it; erasing a missing entry does nothing.
    frozenPolygonVertexKeys.erase(plHd.GetRawIndex());
    return plg.DeleteFrozen(plHd);
}

GXRESULT GxShell::DisposeFrozenPolygon()
{
    GxShellPolygonHandle h;
    // Walks every slot, frozen or not, and deletes only the frozen ones. The deletions' results
    // are not checked, and GXOK is always returned.
    while (plg.MoveToNextIncludingFrozen(h) == GXOK) {
        if (plg.IsFrozen(h) == GXTRUE) {
            DeleteFrozenPolygon(h);
        }
    }
    return GXOK;
}

GXRESULT GxShell::DisposeFrozenVertex()
{
    GxShellVertexHandle h;
    while (vtx.MoveToNextIncludingFrozen(h) == GXOK) {
        if (vtx.IsFrozen(h) == GXTRUE) {
            DeleteFrozenVertex(h);
        }
    }
    return GXOK;
}

// ====================================================================
// Bounding box
// ====================================================================

void GxShell::GetBoundingBox(GxVec3 &min, GxVec3 &max) const
{
    // This const method writes the cache, so bbxMin, bbxMax and bbxIsValid change on a read.
    if (bbxIsValid == GXTRUE) {
        min = bbxMin;
        max = bbxMax;
        return;
    }
    const GxShellVertexHandle first = vtx.FindNext(GxShellVertexHandle());
    // An empty shell gives a zero box and leaves the cache invalid.
    if (IsNullHandle(first)) {
        min.Set(0.0, 0.0, 0.0);
        max.Set(0.0, 0.0, 0.0);
        return;
    }
    GxBoundingBoxMaker3 box;
    // The first vertex starts the box and is added again by the loop, which changes nothing.
    box.Begin(ReportPosition(vtx[first]->position));
    for (GxShellVertexHandle h : AllVertex()) {
        box.Add(ReportPosition(vtx[h]->position));
    }
    box.Get(bbxMin, bbxMax);
    bbxIsValid = GXTRUE;
    min = bbxMin;
    max = bbxMax;
}

void GxShell::GetBoundingBox(GxVec3 &min, GxVec3 &max, long n, const GxShellVertexHandle vtHd[]) const
{
    min.Set(0.0, 0.0, 0.0);
    max.Set(0.0, 0.0, 0.0);
    // An empty or missing list gives the zero box.
    if (n <= 0 || !vtHd) {
        return;
    }
    GxBoundingBoxMaker3 box;
    // Refused handles count as the origin, since GetVertexPosition gives the zero vector for them.
    box.Begin(GetVertexPosition(vtHd[0]));
    for (long i = 1; i < n; ++i) {
        box.Add(GetVertexPosition(vtHd[i]));
    }
    box.Get(min, max);
}

void GxShell::GetBoundingBox(GxVec3 &min, GxVec3 &max, GxConstArrayMask<GxShellVertexHandle> vtHd) const
{
    GetBoundingBox(min, max, vtHd.GetN(), vtHd.data());
}

double GxShell::GetLargestCoordinate() const
{
    // Starts at 0, so the result is never negative and an empty shell gives 0.
    double largest = 0.0;
    for (GxShellVertexHandle h : AllVertex()) {
        const double m = GxLargestCoordinate(ReportPosition(vtx[h]->position));
        largest = m > largest ? m : largest;
    }
    return largest;
}

GxVec3 GxShell::GetBoundingBoxCenter() const
{
    GxVec3 min, max;
    GetBoundingBox(min, max);
    // Midpoint of the cached box's corners: min (0, 0, 0) and max (2, 4, 6) give (1, 2, 3).
    return (min + max) / 2.0;
}

double GxShell::GetBoundingBoxDiagonalLength() const
{
    GxVec3 min, max;
    GetBoundingBox(min, max);
    // Length of the corner difference: min (0, 0, 0) and max (3, 4, 0) give 5.
    return (max - min).GetLength();
}
