// gxsword.cpp -- the polygon slasher GxSword: setting up, slashing by planes
// and polygons, renaming ids, and reading the pieces and the new-vertex log;
// the helpers on a piece that the convex splitting and triangulation
// (gxsword_convex.cpp) share.
#include "gxsword.h"
#include "gxsword_internal.h"

#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxgeometry_collision.h"
#include "gxgeometry_internal.h"
#include "gxadvgeometry_internal.h"
#include "gxadvgeometry_polygon.h"
#include "gxadvgeometryx.h"
#include "gxprintf_internal.h"
#include "gxlist_memory.h"
#include "gxpredefined.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const char *const msgSlashPointWarning1 = "GxSword::FindAddSlashPoint()\n  Warning1\n";
const char *const msgSlashPointWarning2 = "GxSword::FindAddSlashPoint()\n  Warning2\n";
const char *const msgMultiNotAscending = "GxSword::SeparateByMulti()\n  Warning (Potentially an internal error)\n";

// Removes from all lists of a half every vertex equal to its following kept
// vertex (walking backwards from the last, the first vertex being the
// reference for the last), so that runs of repeated vertices count once.
void RemoveRepeatedNeighbours(GxSwordPolygon &half)
{
    const long n = half.vtx3.GetN();
    if (n == 0) {
        return;
    }
    const GXBOOL idInStep = half.IdInStep();
    const GXBOOL hdInStep = half.HandleInStep();
    GxVec3 ref = half.vtx3[0];
    for (long i = n - 1; i >= 0; i--) {
        if (half.vtx3[i] == ref) {
            half.vtx3.Delete(i);
            half.vtx2.Delete(i);
            if (idInStep == GXTRUE) {
                half.vtxId.Delete(i);
            }
            if (hdInStep == GXTRUE) {
                half.vtHd.Delete(i);
            }
        } else {
            ref = half.vtx3[i];
        }
    }
}

// Splits every list of pc that is in step at the diagonal a-b into the two
// halves (the 3D and 2D lists always).
void SplitPiece(const GxSwordPolygon &pc, long a, long b, GxSwordPolygon &h1, GxSwordPolygon &h2)
{
    GxSwordSeparate(h1.vtx3, h2.vtx3, pc.vtx3, a, b);
    GxSwordSeparate(h1.vtx2, h2.vtx2, pc.vtx2, a, b);
    if (pc.IdInStep() == GXTRUE) {
        GxSwordSeparate(h1.vtxId, h2.vtxId, pc.vtxId, a, b);
    }
    if (pc.HandleInStep() == GXTRUE) {
        GxSwordSeparate(h1.vtHd, h2.vtHd, pc.vtHd, a, b);
    }
    h1.attr = pc.attr;
    h2.attr = pc.attr;
}

using gxinternal::IsInOrOn;
using gxinternal::NextIndex;
using gxinternal::PrevIndex;

// Index of the nearest vertex before (step -1) or after (step 1) vertex i
// that does not coincide with it; i itself when there is none.
long DistinctNeighbour(const GxSwordPolygon &pc, long i, long step)
{
    const long n = pc.vtx3.GetN();
    long k = i;
    for (long guard = 1; guard < n; guard++) {
        k = (step < 0) ? PrevIndex(k, n) : NextIndex(k, n);
        if ((pc.vtx3[k] != pc.vtx3[i]) == GXTRUE) {
            return k;
        }
    }
    return i;
}

// Whether the direction d leaves vertex i of the piece into the piece: it
// lies strictly inside the corner between the edges to the neighbouring
// distinct vertices, on the side the piece turns to. Where vertices repeat
// (the two copies of a keyhole's bridge end), the separability test cannot
// tell on which copy's side a diagonal starts; the corner can.
bool LeavesIntoCorner(const GxSwordPolygon &pc, long i, const GxVec2 &d, double turn)
{
    const long prev = DistinctNeighbour(pc, i, -1);
    const long next = DistinctNeighbour(pc, i, 1);
    if (turn == 0.0 || prev == i || next == i) {
        return true;
    }
    const GxVec2 *q = pc.vtx2.GetArray();
    return gxswordinternal::LeavesBetween(q[i] - q[prev], q[next] - q[i], d, turn);
}

} // namespace

namespace gxswordinternal {

RingMeasure MeasureRing(long n, const GxVec2 *q, long from, long to)
{
    RingMeasure m{0.0, 0.0};
    const GxVec2 &o = q[from];
    for (long k = from; k != to; k = NextIndex(k, n)) {
        const long next = NextIndex(k, n);
        m.twiceArea += (q[k] - o) ^ (q[next] - o);
        m.length += (q[next] - q[k]).GetLength();
    }
    m.length += (q[from] - q[to]).GetLength();
    return m;
}

// Which way a piece turns: 1 counter-clockwise, -1 clockwise, 0 when its
// area is zero.
double TurnOfPiece(long n, const GxVec2 *q)
{
    const double a = MeasureRing(n, q, 0, n - 1).twiceArea;
    return (a > 0.0) ? 1.0 : (a < 0.0) ? -1.0 : 0.0;
}

// Whether the diagonal i-j leaves both its ends into the piece.
bool LiesInsideBothCorners(const GxSwordPolygon &pc, long i, long j, double turn)
{
    const GxVec2 d = pc.vtx2[j] - pc.vtx2[i];
    return LeavesIntoCorner(pc, i, d, turn) && LeavesIntoCorner(pc, j, -d, turn);
}

// Which way a, b, c turn, from the sign of the cross product alone (no
// tolerance): 1 counter-clockwise, -1 clockwise, 0 straight.
int Orientation(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c)
{
    const double cross = (b - a) ^ (c - a);
    return (cross > 0.0) - (cross < 0.0);
}

// Whether the closed segments a-b and c-d have a point in common.
bool SegmentsMeet(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c, const GxVec2 &d)
{
    const int o1 = Orientation(a, b, c);
    const int o2 = Orientation(a, b, d);
    const int o3 = Orientation(c, d, a);
    const int o4 = Orientation(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        return true;
    }
    // A point on the other segment's line counts when it lies within it.
    auto within = [](const GxVec2 &p, const GxVec2 &e, const GxVec2 &f) {
        return std::min(e.x(), f.x()) <= p.x() && p.x() <= std::max(e.x(), f.x()) && std::min(e.y(), f.y()) <= p.y() &&
               p.y() <= std::max(e.y(), f.y());
    };
    return (o1 == 0 && within(c, a, b)) || (o2 == 0 && within(d, a, b)) || (o3 == 0 && within(a, c, d)) ||
           (o4 == 0 && within(b, c, d));
}

} // namespace gxswordinternal

namespace {

using namespace gxswordinternal;

// The point of the segment p-q nearest to m.
GxVec2 NearestOnSegment(const GxVec2 &m, const GxVec2 &p, const GxVec2 &q)
{
    const GxVec2 e = q - p;
    const double ee = e * e;
    const double t = ee > 0.0 ? std::min(1.0, std::max(0.0, ((m - p) * e) / ee)) : 0.0;
    return p + e * t;
}

// Whether the piece is narrower than two tolerances across m: the boundary
// of the ring q passes within the tolerance of m, and on the other side of
// m (the way opposite to the nearest boundary point) it passes within two
// tolerances of that nearest point. Where only one side passes close, m
// lies along that side.
bool NarrowAt(long n, const GxVec2 *q, const GxVec2 &m)
{
    std::vector<GxVec2> near;
    for (long k = 0; k < n; k++) {
        const GxVec2 v = NearestOnSegment(m, q[k], q[NextIndex(k, n)]) - m;
        if (GxIsDegenerateSq((v / 2.0).GetSquareLength())) {
            near.push_back(v);
        }
    }
    if (near.empty()) {
        return false;
    }
    const GxVec2 nearest = *std::min_element(near.begin(), near.end(), [](const GxVec2 &u, const GxVec2 &w) {
        return u.GetSquareLength() < w.GetSquareLength();
    });
    return GxIsDegenerateSq(nearest.GetSquareLength()) &&
           std::any_of(near.begin(), near.end(), [&nearest](const GxVec2 &v) {
               return v * nearest < 0.0 && GxIsDegenerateSq(((v - nearest) / 2.0).GetSquareLength());
           });
}

// The longest diagonal, in tolerances, taken across a neck: one crossing a
// neck under two tolerances wide at 15 degrees or more. A longer one runs
// along a needle rather than across it.
const double kNeckChordInTolerances = 8.0;

// Whether the diagonal a-b crosses a neck of the piece narrower than two
// tolerances. The separability test refuses it, as its midpoint lies within
// the tolerance of the boundary, so a plane across a sliver could not split
// it. It is taken when it is short (kNeckChordInTolerances), the boundary
// passes close on two opposite sides of its midpoint (not only on one, as
// along a side, where it would cut a sliver off), and, by exact signs, it
// leaves both its ends into the piece and meets no other edge.
bool IsNeckChord(const GxSwordPolygon &pc, long a, long b)
{
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    const GxVec3 reach = (pc.vtx3[b] - pc.vtx3[a]) / kNeckChordInTolerances;
    if (!IsDiagonal(n, a, b) || !GxIsDegenerateSq(reach.GetSquareLength()) || !NarrowAt(n, q, (q[a] + q[b]) / 2.0)) {
        return false;
    }
    const double turn = TurnOfPiece(n, q);
    if (turn == 0.0 || !LiesInsideBothCorners(pc, a, b, turn)) {
        return false;
    }
    for (long k = 0; k < n; k++) {
        const long k1 = NextIndex(k, n);
        if (k != a && k != b && k1 != a && k1 != b && SegmentsMeet(q[a], q[b], q[k], q[k1])) {
            return false;
        }
    }
    return true;
}

// What the test for a piece far from a plane takes of the plane: whether
// it can be made at all (a finite normal of unit length, as CheckOnPlane
// asks, and a finite origin), the normal's length and the magnitude of the
// origin.
struct PlaneReach {
    bool usable;
    double length;
    double originSum;

    explicit PlaneReach(const GxPlane &pln) : usable(false), length(0.0), originSum(0.0)
    {
        const GxVec3 &o = pln.GetOrigin();
        const GxVec3 &nrm = pln.GetNormal();
        length = nrm.GetLength();
        originSum = std::fabs(o.x()) + std::fabs(o.y()) + std::fabs(o.z());
        usable = GxIsFinite(o) && GxIsFinite(nrm) && nrm.IsNormalized() == GXTRUE && length >= 0.5 && length <= 1.5;
    }

    // How far from the plane the points of a box of magnitude boxSum (the
    // sum of its largest coordinate magnitudes on each axis, infinite for a
    // box that is not finite) must lie, on one side, for the slash points'
    // walk to find nothing there: twice the tolerance (CheckOnPlane, the
    // crossing of an edge's line and of the edge, and the product of its
    // ends' distances all hold a distance from the plane against it) and
    // room, far above it, for the rounding of every distance taken.
    // Infinite (nothing is passed over) when the plane is not usable or the
    // numbers are too large.
    double Apart(double boxSum) const
    {
        const double size = 1.0 + originSum + boxSum;
        if (!usable || !(size < 1e100)) {
            return std::numeric_limits<double>::infinity();
        }
        const double room = 1e-9 * (1.0 + length) * size;
        return 2.0 * (GxTolerance + 4.0 * room) / std::min(length, 1.0) + room;
    }
};

// A vertex that a slash inserts after vertex `after` of a piece.
struct SlashInsertion {
    long after;
    GxVec3 p3;
    GxVec2 p2;
    int id;
};

// The insertions of one slash into one piece; a plane crosses a piece a few
// times, so they are kept in the object.
typedef GxArray<SlashInsertion, 8, long> SlashInsertionList;

// The n items of src with, after each, the items the insertions put after
// it (the insertions ascending in `after`), into out.
template <class T, class Item>
void Interleave(GxArray<T, 1, long> &out, const T *src, long n, const SlashInsertionList &ins, Item item)
{
    out.Set(n + ins.GetN(), nullptr);
    T *d = out.GetEditableArray();
    long from = 0;
    for (long j = 0; j < ins.GetN(); j++) {
        const long to = ins[j].after + 1;
        d = std::copy(src + from, src + to, d);
        *d++ = item(ins[j]);
        from = to;
    }
    std::copy(src + from, src + n, d);
}

// Rebuilds the piece's lists with the insertions (ascending in `after`).
// Ids in step get the new ids in place; an id list out of step is replaced
// by the new ids alone. A handle list in step gets the null handle for each
// new vertex, which has no mesh vertex yet, so that it stays in step.
void InsertSlashPoints(GxSwordPolygon &pc, const SlashInsertionList &ins)
{
    const long n = pc.vtx3.GetN();
    const long nIns = ins.GetN();
    const bool idInStep = pc.IdInStep() == GXTRUE;
    const bool hasId = pc.vtxId.GetN() > 0;
    const bool hdInStep = pc.vtHd.GetN() > 0 && pc.HandleInStep() == GXTRUE;
    GxArray<GxVec3, 1, long> new3;
    GxArray<GxVec2, 1, long> new2;
    Interleave(new3, pc.vtx3.GetArray(), n, ins, [](const SlashInsertion &x) { return x.p3; });
    Interleave(new2, pc.vtx2.GetArray(), n, ins, [](const SlashInsertion &x) { return x.p2; });
    pc.vtx3.MoveFrom(new3);
    pc.vtx2.MoveFrom(new2);
    if (idInStep) {
        GxArray<int, 1, long> newId;
        Interleave(newId, pc.vtxId.GetArray(), n, ins, [](const SlashInsertion &x) { return x.id; });
        pc.vtxId.MoveFrom(newId);
    } else if (hasId) {
        GxArray<int, 1, long> newId;
        newId.Set(nIns, nullptr);
        for (long j = 0; j < nIns; j++) {
            newId[j] = ins[j].id;
        }
        pc.vtxId.MoveFrom(newId);
    }
    if (hdInStep) {
        GxArray<GxSwordVertexHandle, 1, long> newHd;
        Interleave(newHd, pc.vtHd.GetArray(), n, ins, [](const SlashInsertion &) { return GxSwordVertexHandle(); });
        pc.vtHd.MoveFrom(newHd);
    }
}

} // namespace

const char *GxSword::ClassName = "GxSword";

GxSword::GxSword()
    : nextNewId(-1), projMat(GXTRUE), plgList(nullptr), walkValid(false), walkTolerance(0.0), walkDead(0),
      logList(nullptr)
{
}

GxSword::~GxSword()
{
    DeleteAll();
}

const char *GxSword::WhatItIs()
{
    return ClassName;
}

void GxSword::DeleteAll()
{
    DropWalk();
    PieceNode::DeleteList(plgList);
    plgList = nullptr;
    LogNode::DeleteList(logList);
    logList = nullptr;
    logIndex.Clear();
    nextNewId = -1;
}

GxVec2 GxSword::Project(const GxVec3 &p) const
{
    const GxVec3 q = projMat * p;
    return GxVec2(q.x(), q.y());
}

const GxSword::PieceNode *GxSword::SeekPiece(long i) const
{
    return PieceNode::Seek(static_cast<const PieceNode *>(plgList), i);
}

// Puts the parts at the end of the piece list and deletes the piece.
void GxSword::ReplacePiece(PieceNode *piece, PieceNode *parts)
{
    plgList = PieceNode::Append(plgList, parts);
    plgList = piece->DeleteFromList();
}

// Id for a vertex created at c on the edge between ids idA and idB: the id
// of an earlier record at the same place, else a new negative id, logged.
int GxSword::LogNewVertex(int idA, int idB, const GxVec3 &c)
{
    const GxSwordNewVertexLog *earlier = logIndex.Find(c);
    if (earlier != nullptr) {
        return earlier->newId;
    }
    LogNode *rec = new LogNode;
    rec->edgeId1 = idA;
    rec->edgeId2 = idB;
    rec->newId = nextNewId;
    rec->position = c;
    logList = LogNode::Append(logList, rec);
    logIndex.Add(rec);
    return nextNewId--;
}

// ---------------------------------------------------------------- set up

GXRESULT GxSword::SetInitialPolygon(long n, const GxVec3 *v)
{
    return SetInitialPolygon(n, v, nullptr, nullptr);
}

GXRESULT GxSword::SetInitialPolygon(long n, const GxVec3 *v, const int *id)
{
    return SetInitialPolygon(n, v, id, nullptr);
}

GXRESULT GxSword::SetInitialPolygon(long n, const GxVec3 *v, const int *id, const GxSwordVertexHandle *vtHd)
{
    DeleteAll();
    if (GxGetPolygonProjectionMatrix(projMat, n, v) != GXOK) {
        return GXERR;
    }
    PieceNode *piece = new PieceNode;
    piece->vtx3.Set(n, v);
    piece->vtx2.Set(n, nullptr);
    for (long i = 0; i < n; i++) {
        piece->vtx2[i] = Project(v[i]);
    }
    if (id != nullptr) {
        piece->vtxId.Set(n, id);
    }
    if (vtHd != nullptr) {
        piece->vtHd.Set(n, vtHd);
    }
    plgList = piece;
    return GXOK;
}

GXRESULT GxSword::SetInitialPolygon(long n, const GxVec2 *v, const int *id)
{
    GxOneMemoryBlock<GxVec3, 128> block;
    GxVec3 *p = block.GetMemoryBlock(n);
    for (long i = 0; i < n; i++) {
        p[i].Set(v[i].x(), v[i].y(), 0.0);
    }
    return SetInitialPolygon(n, p, id, nullptr);
}

// ---------------------------------------------------------------- slashing

// Inserts into piece pc a vertex wherever an edge crosses pln strictly
// between its ends, and lists in slashIdx (ascending) the indices, in the
// new vertex list, of the vertices on the plane and of the inserted ones.
void GxSword::FindAddSlashPoint(Piece &pc, const GxPlane &pln, SlashIndexList &slashIdx)
{
    const long n = pc.vtx3.GetN();
    const long nId = pc.vtxId.GetN();
    const GXBOOL idInStep = pc.IdInStep();
    const GXBOOL hasId = (nId > 0) ? GXTRUE : GXFALSE;

    // The walk only notes the crossings; the lists are rebuilt afterwards,
    // and only when something was inserted. An edge whose ends both lie
    // farther than `apart` from the plane on one side gets no slash point
    // (PlaneReach tells why), and is passed over.
    const double apart = PlaneReach(pln).Apart(FactsOf(pc).box.sum);
    const GxVec3 &o = pln.GetOrigin();
    const GxVec3 &nrm = pln.GetNormal();
    const auto far = [&o, &nrm, apart](const GxVec3 &p) {
        const double d = (p - o) * nrm;
        return d >= apart ? 1 : d <= -apart ? -1 : 0;
    };
    // A run of edges whose box lies that far from the plane is passed over
    // as a whole (but when each vertex must print its warning).
    const bool warn = hasId == GXTRUE && idInStep != GXTRUE;
    const PieceFacts &f = BlocksOf(pc);
    SlashInsertionList inserted;
    slashIdx.Set(0, nullptr);
    int farSide = (n > 0) ? far(pc.vtx3[0]) : 0;
    for (long i = 0; i < n; i++) {
        if (!warn && i % kBlock == 0 && !f.blockMin.empty()) {
            const std::size_t blk = static_cast<std::size_t>(i / kBlock);
            if (BoxFarFromPlane(f.blockMin[blk], f.blockMax[blk], pln, apart)) {
                const long end = std::min(i + kBlock, n);
                farSide = far(pc.vtx3[end < n ? end : 0]);
                i = end - 1;
                continue;
            }
        }
        const GxVec3 &a = pc.vtx3[i];
        const GxVec3 &b = pc.vtx3[NextIndex(i, n)];
        if (warn) {
            GxErrOut("%s", msgSlashPointWarning2);
        }
        const int farA = farSide;
        farSide = far(b);
        if (farA != 0 && farA == farSide) {
            continue;
        }
        const long k = i + inserted.GetN();
        GxVec3 c;
        if (pln.CheckOnPlane(a) == GXTRUE || (pln.GetIntersection(c, a, b - a) == GXOK && c == a)) {
            slashIdx.Append(k);
        } else if (pln.GetPenetration(c, a, b) == GXOK && c != b && pln.CheckOnPlane(b) != GXTRUE) {
            slashIdx.Append(k + 1);
            int id = 0;
            if (hasId == GXTRUE) {
                const long ib = NextIndex(i, n);
                const int idA = (i < nId) ? pc.vtxId[i] : 0;
                const int idB = (ib < nId) ? pc.vtxId[ib] : 0;
                id = LogNewVertex(idA, idB, c);
            }
            inserted.Append(SlashInsertion{i, c, Project(c), id});
        }
    }
    if (inserted.GetN() == 0) {
        return;
    }
    InsertSlashPoints(pc, inserted);
    pc.facts = PieceFacts();
    if (hasId == GXTRUE && pc.vtx3.GetN() != pc.vtxId.GetN()) {
        GxErrOut("%s", msgSlashPointWarning1);
    }
}

// What one slash pass takes to every piece.
struct GxSword::SlashSetting {
    SlashSetting(const GxPlane &pln, long nLimit, const GxVec3 *limit);

    const GxPlane &pln;
    long nLimit;
    const GxVec3 *limit;
    // The limit polygon's normal as the collision holder would find it, its
    // plane as the holder sets it, and its box.
    GxVec3 limitNom;
    GxPlane limitPlane;
    GxVec3 limitMin, limitMax;
    // The plane as the test for a far piece takes it.
    PlaneReach reach;
};

GxSword::SlashSetting::SlashSetting(const GxPlane &pln, long nLimit, const GxVec3 *limit)
    : pln(pln), nLimit(nLimit), limit(limit), limitNom(GxOrigin()), reach(pln)
{
    if (limit != nullptr && nLimit > 0) {
        // The limit polygon is the same for every piece: its normal is found
        // once.
        limitNom = GxCollisionOfPolygon::NormalOf(nLimit, limit);
        limitPlane.Set(limit[0], limitNom);
        GxBoundingBoxMaker3 box;
        box.Make(nLimit, limit);
        box.Get(limitMin, limitMax);
    }
}

GxSword::PieceFacts &GxSword::FactsOf(Piece &pc)
{
    PieceFacts &f = pc.facts;
    if (f.tolerance != GxTolerance) {
        f = PieceFacts();
        f.tolerance = GxTolerance;
    }
    if (!f.haveBox && pc.vtx3.GetN() > 0) {
        GxBoundingBoxMaker3 box;
        box.Make(pc.vtx3.GetN(), pc.vtx3.GetArray());
        box.Get(f.box.lo, f.box.hi);
        f.haveBox = true;
        f.box.sum = 0.0;
        for (int k = 0; k < 3; k++) {
            f.box.sum += std::max(std::fabs(f.box.lo[k]), std::fabs(f.box.hi[k]));
        }
        if (!GxIsFinite(f.box.lo) || !GxIsFinite(f.box.hi)) {
            f.box.sum = std::numeric_limits<double>::infinity();
        }
    }
    return f;
}

// The plane and the classifier hold for the piece's vertices as they lie
// in its array: a piece moved to another node has its array moved too, and
// its classifier is then made again.
struct GxSword::PieceOutline {
    PieceOutline(long n, const GxVec3 *v) : n(n), v(v), side(n, v) {}
    bool havePlane = false;
    bool planeOk = false;
    GxPlane plane;
    long n;
    const GxVec3 *v;
    gxinternal::PolygonSide3 side;
};

// The collision holder's test, whose boxes the piece's facts and the
// setting hold and have found to meet. The piece's plane is kept when
// making it printed nothing, so that it prints nothing the next time
// either; the classifier prints only for the points it is asked about.
GXPENETRATION GxSword::PenetrationOf(Piece &pc, const SlashSetting &s)
{
    const long n = pc.vtx3.GetN();
    const GxVec3 *v = pc.vtx3.GetArray();
    PieceFacts &f = FactsOf(pc);
    if (!f.outline || f.outline->n != n || f.outline->v != v) {
        f.outline = std::make_shared<PieceOutline>(n, v);
    }
    PieceOutline &o = *f.outline;
    if (o.havePlane) {
        return gxinternal::PolygonPenetration(n, v, o.planeOk ? &o.plane : nullptr, o.side, s.nLimit, s.limit);
    }
    const std::uint64_t printed = gxinternal::ErrOutCalls();
    GxPlane plane;
    const bool ok = plane.MakeBestFitPlane(n, v) == GXOK;
    if (gxinternal::ErrOutCalls() == printed) {
        o.havePlane = true;
        o.planeOk = ok;
        o.plane = plane;
    }
    return gxinternal::PolygonPenetration(n, v, ok ? &plane : nullptr, o.side, s.nLimit, s.limit);
}

const GxVec3 &GxSword::NormalOf(Piece &pc)
{
    PieceFacts &f = FactsOf(pc);
    if (!f.haveNormal) {
        f.normal = GxCollisionOfPolygon::NormalOf(pc.vtx3.GetN(), pc.vtx3.GetArray());
        f.haveNormal = true;
    }
    return f.normal;
}

const GxSword::PieceFacts &GxSword::FlatnessOf(Piece &pc) const
{
    PieceFacts &f = FactsOf(pc);
    if (f.haveFlatness) {
        return f;
    }
    const long n = pc.vtx3.GetN();
    const GxVec3 *v = pc.vtx3.GetArray();
    f.haveFlatness = true;
    f.size = (f.box.hi - f.box.lo).GetLength();
    long far = 0;
    for (long i = 0; i < n; i++) {
        f.offPlane = std::max(f.offPlane, std::fabs((projMat * v[i]).z()));
        f.magnitude = std::max(f.magnitude, v[i].GetLongestDimension());
        if ((v[i] - v[0]).GetSquareLength() > (v[far] - v[0]).GetSquareLength()) {
            far = i;
        }
    }
    for (long i = 0; i < n; i++) {
        f.cross = std::max(f.cross, ((v[far] - v[0]) ^ (v[i] - v[0])).GetLength());
    }
    return f;
}

// Whether no edge of the limit polygon has both ends on the plane the
// piece's normal would give it (through its first vertex), as told by
// bounds, without the search for that normal; false when they cannot tell.
// The piece's vertices lie within offPlane of the initial polygon's plane,
// so the normal of its largest triangle, of |cross| at least that of a
// large triangle found at once, tilts from that plane's normal by an angle
// whose sine is at most 4 offPlane size / cross; whether it is a normal at
// all (its first corner's edges and their cross product normalise) follows
// from the same |cross|. A limit vertex that stands off the initial plane
// by more than that tilt and the tolerance allow (with room for rounding)
// is off the piece's plane, one that stands off by less than they allow is
// on it. The normal being a unit vector, the test prints nothing either way.
bool GxSword::LimitEdgeOnPiecePlane(Piece &pc, const SlashSetting &s, bool &onPlane) const
{
    const PieceFacts &f = FlatnessOf(pc);
    const double cross = f.cross * (1.0 - 1e-9);
    const double size = f.size * (1.0 + 1e-9);
    if (!std::isfinite(f.magnitude) || !(cross > 2.0 * GxTolerance * size) ||
        !(cross > 2.0 * GxRelativeTolerance * size * size)) {
        return false;
    }
    const GxVec3 &o = pc.vtx3[0];
    const double off = f.offPlane + 1e-9 * (1.0 + f.magnitude);
    const double sine = 4.0 * off * size / cross;
    if (!(sine < 0.5)) {
        return false;
    }
    // 1: surely off the piece's plane, -1: surely on it, 0: cannot tell.
    const auto whereOnPlane = [&](const GxVec3 &q) {
        const double rounding = 1e-9 * (1.0 + q.GetLongestDimension() + f.magnitude + size);
        const double height = std::fabs((projMat * q).z());
        const double along = (q - o).GetLength() * sine;
        if ((height - off) * (1.0 - sine) - along > GxTolerance + rounding) {
            return 1;
        }
        return height + off + along + rounding < GxTolerance * (1.0 - 1e-9) ? -1 : 0;
    };
    bool unknown = false;
    for (long i = 0; i < s.nLimit; i++) {
        const int a = whereOnPlane(s.limit[i]);
        const int b = whereOnPlane(s.limit[NextIndex(i, s.nLimit)]);
        if (a < 0 && b < 0) {
            onPlane = true;
            return true;
        }
        unknown = unknown || (a <= 0 && b <= 0);
    }
    onPlane = false;
    return !unknown;
}

namespace {

// Whether some edge of polygon (n, v) has both ends on pln, tested edge by
// edge in order as the collision holder does.
bool EdgeLiesOnPlane(long n, const GxVec3 *v, const GxPlane &pln)
{
    for (long i = 0; i < n; i++) {
        if (pln.CheckOnPlane(v[i]) == GXTRUE && pln.CheckOnPlane(v[NextIndex(i, n)]) == GXTRUE) {
            return true;
        }
    }
    return false;
}

} // namespace

// A piece whose box lies on one side of the plane, farther from it than
// twice the tolerance with room for the rounding of every distance taken,
// gets no slash point: no vertex lies on the plane, no line along an edge
// meets it within the tolerance of the edge's start, and no edge's ends lie
// on both sides of it. When the limit polygon's box is apart from the
// piece's too, the penetration test answers GXAPART without looking
// further, and the piece is left as it is. Ids out of step would have the
// slash points' walk print a warning for each vertex, so such a piece (and
// a piece without vertices) is always walked.
bool GxSword::SlashMisses(const WalkEntry &e, const SlashSetting &s)
{
    if (!e.mayMiss) {
        return false;
    }
    if (s.limit != nullptr &&
        (s.nLimit < 1 || GxCheckBoundingBoxCollision3(e.box.lo, e.box.hi, s.limitMin, s.limitMax) == GXTRUE)) {
        return false;
    }
    const double apart = s.reach.Apart(e.box.sum);
    if (!(apart < std::numeric_limits<double>::infinity())) {
        return false;
    }
    return BoxFarFromPlane(e.box.lo, e.box.hi, s.pln, apart);
}

GxSword::WalkEntry GxSword::EntryOf(PieceNode &piece)
{
    WalkEntry e;
    e.node = &piece;
    e.mayMiss = piece.vtx3.GetN() > 0 && (piece.vtxId.GetN() == 0 || piece.IdInStep() == GXTRUE);
    if (e.mayMiss) {
        const PieceFacts &f = FactsOf(piece);
        e.box = f.box;
        e.inside = f.inside;
    }
    return e;
}

void GxSword::PrepareWalk()
{
    if (walkValid && walkTolerance == GxTolerance) {
        return;
    }
    walk.clear();
    for (PieceNode *piece = plgList; piece != nullptr; piece = piece->Next()) {
        walk.push_back(EntryOf(*piece));
    }
    walkValid = true;
    walkTolerance = GxTolerance;
    walkDead = 0;
}

void GxSword::DropWalk()
{
    walk.clear();
    walkValid = false;
    walkDead = 0;
}

// Whether the box lies on one side of the plane, apart from it (apart
// leaves room for the rounding of the box's bounds too).
bool GxSword::BoxFarFromPlane(const GxVec3 &lo, const GxVec3 &hi, const GxPlane &pln, double apart)
{
    const GxVec3 &o = pln.GetOrigin();
    const GxVec3 &nrm = pln.GetNormal();
    double lowest = 0.0;
    double highest = 0.0;
    for (int k = 0; k < 3; k++) {
        const double toMin = nrm[k] * (lo[k] - o[k]);
        const double toMax = nrm[k] * (hi[k] - o[k]);
        lowest += std::min(toMin, toMax);
        highest += std::max(toMin, toMax);
    }
    return lowest >= apart || highest <= -apart;
}

// The piece's facts with the boxes of its runs of kBlock edges (each
// with the vertex after it), for a piece of two runs or more.
const GxSword::PieceFacts &GxSword::BlocksOf(Piece &pc)
{
    PieceFacts &f = FactsOf(pc);
    const long n = pc.vtx3.GetN();
    if (f.haveBlocks || n < 2 * kBlock) {
        return f;
    }
    f.haveBlocks = true;
    const GxVec3 *v = pc.vtx3.GetArray();
    for (long i = 0; i < n; i += kBlock) {
        const long end = std::min(i + kBlock, n);
        GxBoundingBoxMaker3 box;
        box.Begin(v[end % n]);
        box.Add(end - i, v + i);
        GxVec3 lo, hi;
        box.Get(lo, hi);
        f.blockMin.push_back(lo);
        f.blockMax.push_back(hi);
    }
    return f;
}

// Treats one piece for a slash: returns the parts that replace it, or null
// when it stays (possibly with new vertices).
GxSword::PieceNode *GxSword::SlashPiece(Piece &pc, const SlashSetting &s)
{
    const GxPlane &pln = s.pln;
    const long nLimit = s.nLimit;
    const GxVec3 *limit = s.limit;
    // A limit polygon that does not really reach the piece leaves it whole,
    // but its plane still puts the crossing vertices into the piece.
    bool split = true;
    bool touch = false;
    if (limit != nullptr) {
        // The penetration test does not look at the normals. Only a touch
        // asks for the piece's own, when the piece has no edge on the limit
        // polygon's plane, and its search costs the most: it is found only
        // then, once for the piece's shape. The test starts by the boxes,
        // which the piece keeps.
        const long n = pc.vtx3.GetN();
        const GxVec3 *v = pc.vtx3.GetArray();
        GXPENETRATION pen = GXAPART;
        const PieceFacts &f = FactsOf(pc);
        if (n < 1 || nLimit < 1) {
            GxCollisionOfPolygon col;
            col.SetPolygon1(n, v, GxOrigin());
            col.SetPolygon2(nLimit, limit, s.limitNom);
            pen = col.CheckPenetration();
        } else if (GxCheckBoundingBoxCollision3(f.box.lo, f.box.hi, s.limitMin, s.limitMax) == GXTRUE) {
            pen = PenetrationOf(pc, s);
        }
        touch = pen == GXTOUCHING;
        split = pen == GXCROSSING;
        if (touch) {
            split = EdgeLiesOnPlane(n, v, s.limitPlane);
            if (!split && !LimitEdgeOnPiecePlane(pc, s, split)) {
                GxPlane own;
                own.Set(v[0], NormalOf(pc));
                split = EdgeLiesOnPlane(nLimit, limit, own);
            }
        }
    }
    SlashIndexList slashIdx;
    FindAddSlashPoint(pc, pln, slashIdx);
    const long nIdx = slashIdx.GetN();
    if (nIdx == 2 && (split || touch)) {
        const long a = slashIdx[0];
        const long b = slashIdx[1];
        // A polygon whose tip passes through the piece by little more than
        // the tolerance is found only touching it.
        const bool crosses = split || LimitCrossesChord(pc, a, b, nLimit, limit);
        if (crosses && GxCheckSeparatability2(pc.vtx2.GetN(), pc.vtx2.GetArray(), (int)a, (int)b) == GXTRUE) {
            return SeparateByTwo(pc, a, b);
        }
        // Every point of a sliver lies on its boundary, so a limit polygon
        // passing through one may only seem to touch it there.
        if (IsNeckChord(pc, a, b) &&
            (crosses || IsInOrOn(GxCheckInsidePolygon3((pc.vtx3[a] + pc.vtx3[b]) / 2.0, nLimit, limit)))) {
            return SeparateByTwo(pc, a, b);
        }
        return nullptr;
    }
    if (!split || nIdx < 2) {
        return nullptr;
    }
    return SplitAtSlashPoints(pc, slashIdx);
}

// SeparateByMulti of the piece, which the result replaces (so it may give
// its lists away). A line through many vertices of a piece is slashed along
// again and again, by every polygon along it: when the piece, unchanged,
// comes with the same slash points as before, when SeparateByMulti found no
// diagonal to split along and printed nothing, the piece comes back whole
// at once, as SeparateByMulti would give it.
GxSword::PieceNode *GxSword::SplitAtSlashPoints(Piece &pc, const SlashIndexList &slashIdx)
{
    PieceFacts &f = FactsOf(pc);
    const long nIdx = slashIdx.GetN();
    if (f.haveUnsplit && (long)f.unsplit.size() == nIdx &&
        std::equal(f.unsplit.begin(), f.unsplit.end(), slashIdx.GetArray())) {
        PieceNode *whole = TakeWhole(pc);
        whole->facts = std::move(f);
        return whole;
    }
    const std::uint64_t printed = gxinternal::ErrOutCalls();
    PieceNode *parts = SeparateByMulti(pc, slashIdx);
    if (parts->Next() == nullptr && gxinternal::ErrOutCalls() == printed) {
        // One piece back: pc whole, its lists taken over.
        parts->facts = std::move(f);
        parts->facts.haveUnsplit = true;
        parts->facts.unsplit.assign(slashIdx.GetArray(), slashIdx.GetArray() + nIdx);
    }
    return parts;
}

// The limit polygon passes through the plane of the pieces, reaching
// farther than the tolerance on both sides of it, along a stretch of the
// line the two planes share; whether that stretch overlaps the diagonal a-b
// of piece pc with the middle of the overlap in or on the limit polygon. A
// polygon whose tip crosses a piece by little more than the tolerance is
// found only touching it, and the diagonal across the piece may run far past
// the tip, its own middle outside the polygon.
bool GxSword::LimitCrossesChord(const GxSwordPolygon &pc, long a, long b, long nLimit, const GxVec3 *limit) const
{
    const GxVec2 qa = pc.vtx2[a];
    const GxVec2 along = pc.vtx2[b] - qa;
    const double length2 = along * along;
    if (nLimit < 3 || !(length2 > 0.0)) {
        return false;
    }
    bool above = false, below = false;
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (long i = 0; i < nLimit; i++) {
        const GxVec3 p = projMat * limit[i];
        const GxVec3 q = projMat * limit[NextIndex(i, nLimit)];
        above = above || (GxIsAboveTolerance(p.z()) && p.z() > 0.0);
        below = below || (GxIsAboveTolerance(p.z()) && p.z() < 0.0);
        if (!((p.z() <= 0.0 && q.z() > 0.0) || (p.z() >= 0.0 && q.z() < 0.0))) {
            continue;
        }
        const GxVec3 x = p + (q - p) * (p.z() / (p.z() - q.z()));
        const double t = ((GxVec2(x.x(), x.y()) - qa) * along) / length2;
        lo = any ? std::min(lo, t) : t;
        hi = any ? std::max(hi, t) : t;
        any = true;
    }
    lo = std::max(lo, 0.0);
    hi = std::min(hi, 1.0);
    if (!above || !below || !any || !(hi > lo) || !GxIsAboveTolerance((hi - lo) * std::sqrt(length2))) {
        return false;
    }
    const GxVec3 m = pc.vtx3[a] + (pc.vtx3[b] - pc.vtx3[a]) * ((lo + hi) / 2.0);
    return IsInOrOn(GxCheckInsidePolygon3(m, nLimit, limit));
}

// One slash pass over the pieces, last to first; parts made during the pass
// go to the end of the list and are not treated again.
void GxSword::SlashOnePolygon(const GxPlane &pln, long nLimit, const GxVec3 *limit)
{
    const SlashSetting setting(pln, nLimit, limit);
    PrepareWalk();
    // The entries of the parts go after those the pass started with, as the
    // parts go to the end of the list.
    for (std::size_t i = walk.size(); i-- > 0;) {
        if (walk[i].node == nullptr || SlashMisses(walk[i], setting)) {
            continue;
        }
        PieceNode *piece = walk[i].node;
        PieceNode *parts = SlashPiece(*piece, setting);
        if (parts == nullptr) {
            walk[i] = EntryOf(*piece);
            continue;
        }
        walk[i].node = nullptr;
        ++walkDead;
        for (PieceNode *part = parts; part != nullptr; part = part->Next()) {
            walk.push_back(EntryOf(*part));
        }
        ReplacePiece(piece, parts);
    }
    if (walkDead > walk.size() / 2) {
        walk.erase(std::remove_if(walk.begin(), walk.end(), [](const WalkEntry &e) { return e.node == nullptr; }),
                   walk.end());
        walkDead = 0;
    }
}

// Splits pc along the diagonal a-b (a < b) into up to two new pieces, half 1
// (vertices 0..a, b..last) first; a half of fewer than three vertices is
// dropped. Null when neither half remains.
GxSword::PieceNode *GxSword::SeparateByTwo(const GxSwordPolygon &pc, long a, long b) const
{
    PieceNode *h1 = new PieceNode;
    PieceNode *h2 = new PieceNode;
    SplitPiece(pc, a, b, *h1, *h2);
    if (pc.vtx3[a] == pc.vtx3[b]) {
        RemoveRepeatedNeighbours(*h1);
        RemoveRepeatedNeighbours(*h2);
    }
    PieceNode *result = nullptr;
    for (PieceNode *h : {h1, h2}) {
        if (h->vtx3.GetN() >= 3) {
            result = PieceNode::Append(result, h);
        } else {
            delete h;
        }
    }
    return result;
}

// Splits pc at the first accepted diagonal between two slash indices and
// each half again by its share of the indices; yields at least one piece.
// pc is about to be discarded: when it is not split, its lists are taken
// over by the one piece made.
GxSword::PieceNode *GxSword::SeparateByMulti(GxSwordPolygon &pc, const SlashIndexList &slashIdx)
{
    const long nIdx = slashIdx.GetN();
    const long n2 = pc.vtx2.GetN();
    // Many slash points in one piece lie along a straight run of its
    // boundary, and the diagonals between them are tried in turn: their
    // midpoints are classified through an index of the piece, and the edge
    // that refused one is tried first on the next.
    gxinternal::SeparabilityTests2 tests(n2, pc.vtx2.GetArray());
    for (long i = 0; i < nIdx; i++) {
        for (long j = i + 1; j < nIdx; j++) {
            const long a = slashIdx[i];
            const long b = slashIdx[j];
            if (b <= a) {
                // Not ascending: the halves could not be formed, skip it.
                GxErrOut("%s", msgMultiNotAscending);
                continue;
            }
            if (tests.Separable(a, b) != GXTRUE) {
                continue;
            }
            GxSwordPolygon h1;
            GxSwordPolygon h2;
            SplitPiece(pc, a, b, h1, h2);
            // Both ends of the diagonal belong to both halves, so both stay
            // slash points of both: a later cut of either half may have to
            // run through one of them. Half 1 holds a at a and b at a + 1,
            // half 2 holds a at 0 and b at b - a; the lists stay ascending.
            SlashIndexList idx1;
            SlashIndexList idx2;
            for (long k = 0; k < nIdx; k++) {
                const long x = slashIdx[k];
                if (x <= a) {
                    idx1.Append(x);
                }
                if (x >= a && x <= b) {
                    idx2.Append(x - a);
                }
                if (x >= b) {
                    idx1.Append(a + 1 + (x - b));
                }
            }
            PieceNode *r1 = SeparateByMulti(h1, idx1);
            PieceNode *r2 = SeparateByMulti(h2, idx2);
            return PieceNode::Append(r1, r2);
        }
    }
    return TakeWhole(pc);
}

GxSword::PieceNode *GxSword::TakeWhole(GxSwordPolygon &pc)
{
    PieceNode *whole = new PieceNode;
    whole->attr = pc.attr;
    whole->vtx3.MoveFrom(pc.vtx3);
    whole->vtx2.MoveFrom(pc.vtx2);
    whole->vtxId.MoveFrom(pc.vtxId);
    whole->vtHd.MoveFrom(pc.vtHd);
    return whole;
}

GXRESULT GxSword::Slash(const GxPlane &pln)
{
    SlashOnePolygon(pln, 0, nullptr);
    return GXOK;
}

GXRESULT GxSword::Slash(long n, const GxVec3 *v)
{
    GxPlane pln;
    if (pln.MakeBestFitPlane(n, v) != GXOK) {
        return GXERR;
    }
    SlashOnePolygon(pln, n, v);
    return GXOK;
}

GXRESULT GxSword::Slash(const GxVec2 &o, const GxVec2 &d)
{
    const GxVec3 nom(-d.y(), d.x(), 0.0);
    if (GxIsDegenerateSq(nom.GetSquareLength())) {
        return GXERR;
    }
    const GxPlane pln(GxVec3(o.x(), o.y(), 0.0), nom);
    return Slash(pln);
}

GXRESULT GxSword::SlashByOverlappingPolygon3(long n, const GxVec3 *v, int id)
{
    GxVec3 nom;
    if (GxGetAverageNormalVector(nom, n, v) != GXOK) {
        return GXERR;
    }
    // The walls stand a unit length (as the tolerance measures it) on each
    // side of the plane: far above the tolerance by which the pieces may lie
    // off the plane at any scale, where a fixed height would drop below it.
    const GxVec3 up = nom * GxToleranceUnitLength();
    for (long i = 0; i < n; i++) {
        const GxVec3 &p = v[i];
        const GxVec3 &q = v[(i + 1) % n];
        const GxVec3 wall[4] = {p + up, q + up, q - up, p - up};
        Slash(4, wall);
    }
    // Each piece's inside point is found once for its shape, as every
    // coplanar polygon asks for it again; the walk entries, in list order,
    // keep the points found.
    gxinternal::PolygonSide3 side(n, v);
    PrepareWalk();
    for (WalkEntry &e : walk) {
        if (e.node == nullptr) {
            continue;
        }
        KnownInside known = e.inside;
        if (!known.have) {
            known.result = InsidePointOf(*e.node, known.point);
            e.inside = e.node->facts.inside;
        }
        if (known.result == GXOK && side.Of(known.point) == INSIDE) {
            e.node->attr.fromOverlapping = GXTRUE;
            e.node->attr.overlappingId = id;
        }
    }
    return GXOK;
}

// GxGetArbitraryInsidePointOfPolygon3 of the piece (not strict), kept for
// the piece's shape when finding it printed nothing.
GXRESULT GxSword::InsidePointOf(Piece &pc, GxVec3 &inside)
{
    PieceFacts &f = FactsOf(pc);
    if (f.inside.have) {
        inside = f.inside.point;
        return f.inside.result;
    }
    const std::uint64_t printed = gxinternal::ErrOutCalls();
    const GXRESULT res = GxGetArbitraryInsidePointOfPolygon3(inside, pc.vtx3.GetN(), pc.vtx3.GetArray(), GXFALSE);
    if (gxinternal::ErrOutCalls() == printed) {
        f.inside = KnownInside{true, res, inside};
    }
    return res;
}

// ---------------------------------------------------------------- ids

GXRESULT GxSword::UpdateVertexId(int from, int to)
{
    DropWalk();
    for (PieceNode *piece = plgList; piece != nullptr; piece = piece->Next()) {
        const long n = piece->vtxId.GetN();
        for (long i = 0; i < n; i++) {
            if (piece->vtxId[i] == from) {
                piece->vtxId[i] = to;
            }
        }
    }
    for (LogNode *rec = logList; rec != nullptr; rec = rec->Next()) {
        for (int *idp : {&rec->edgeId1, &rec->edgeId2, &rec->newId}) {
            if (*idp == from) {
                *idp = to;
            }
        }
    }
    return GXOK;
}

GXRESULT GxSword::FindAddSlashPointToNeighborPolygons(const GxVec3 &e1in, const GxVec3 &e2in, const GxVec3 &p3in,
                                                      const GxVec2 &p2in, int newId, const GxSwordPolygon *skip)
{
    // Copies: the caller may pass a vertex of one of the pieces.
    const GxVec3 e1 = e1in;
    const GxVec3 e2 = e2in;
    const GxVec3 p3 = p3in;
    const GxVec2 p2 = p2in;
    DropWalk();
    for (PieceNode *piece = plgList; piece != nullptr; piece = piece->Next()) {
        if (piece == skip) {
            continue;
        }
        const long m = piece->vtx3.GetN();
        const GXBOOL hdInStep = (piece->vtHd.GetN() > 0 && piece->HandleInStep() == GXTRUE) ? GXTRUE : GXFALSE;
        for (long i = 0; i < m; i++) {
            const GxVec3 &p = piece->vtx3[i];
            const GxVec3 &q = piece->vtx3[(i + 1) % m];
            if ((p == e1 && q == e2) || (p == e2 && q == e1)) {
                piece->facts = PieceFacts();
                piece->vtx3.Insert(i + 1, p3);
                piece->vtx2.Insert(i + 1, p2);
                if (piece->vtxId.GetN() > 0) {
                    piece->vtxId.Insert(i + 1, newId);
                }
                if (hdInStep == GXTRUE) {
                    piece->vtHd.Insert(i + 1, GxSwordVertexHandle());
                }
            }
        }
    }
    return GXOK;
}

// ---------------------------------------------------------------- reading

long GxSword::GetNumPolygon() const
{
    return PieceNode::GetNumObject(plgList);
}

const GxArray<GxVec3, 1, long> *GxSword::GetPolygon(long i) const
{
    const PieceNode *piece = SeekPiece(i);
    return (piece != nullptr) ? &piece->vtx3 : nullptr;
}

long GxSword::GetNumVertexOfPolygon(long i) const
{
    const PieceNode *piece = SeekPiece(i);
    return (piece != nullptr) ? piece->vtx3.GetN() : 0;
}

const GxArray<int, 1, long> *GxSword::GetVertexIdList(long i) const
{
    const PieceNode *piece = SeekPiece(i);
    return (piece != nullptr) ? &piece->vtxId : nullptr;
}

const GxArray<GxSwordVertexHandle, 1, long> *GxSword::GetVtHdList(long i) const
{
    const PieceNode *piece = SeekPiece(i);
    return (piece != nullptr) ? &piece->vtHd : nullptr;
}

GXBOOL GxSword::IsFromOverlappingPolygon3(long i, int &id) const
{
    const PieceNode *piece = SeekPiece(i);
    if (piece == nullptr) {
        return GXFALSE;
    }
    id = piece->attr.overlappingId;
    return piece->attr.fromOverlapping;
}

GXBOOL GxSword::IsFromOverlappingPolygon3(long i) const
{
    const PieceNode *piece = SeekPiece(i);
    return (piece != nullptr) ? piece->attr.fromOverlapping : GXFALSE;
}

long GxSword::GetNumNewVertex() const
{
    return LogNode::GetNumObject(logList);
}

const GxSwordNewVertexLog *GxSword::GetNewVertexLog(int i) const
{
    return LogNode::Seek(static_cast<const LogNode *>(logList), i);
}

namespace {

// Writes put(vertex k) into buf[k] for the first min(count, max) vertices of
// the piece; GXOK when all fitted, GXERR when cut short or there is no piece.
template <class Out, class Put>
GXRESULT CopyPieceVertices(const GxSwordPolygon *piece, Out *buf, long max, Put put)
{
    if (piece == nullptr) {
        return GXERR;
    }
    const long n = piece->vtx3.GetN();
    for (long k = 0; k < n && k < max; k++) {
        buf[k] = put(piece->vtx3[k]);
    }
    return (max >= n) ? GXOK : GXERR;
}

} // namespace

GXRESULT GxSword::GetVertexListOfPolygon(GxVec3 *buf, long max, int i) const
{
    return CopyPieceVertices(SeekPiece(i), buf, max, [](const GxVec3 &p) { return p; });
}

GXRESULT GxSword::GetVertexListOfPolygon(const GxVec3 **buf, long max, int i) const
{
    return CopyPieceVertices(SeekPiece(i), buf, max, [](const GxVec3 &p) { return &p; });
}

GXRESULT GxSword::GetVertexListOfPolygon(GxVec2 *buf, long max, int i) const
{
    return CopyPieceVertices(SeekPiece(i), buf, max, [](const GxVec3 &p) { return GxVec2(p.x(), p.y()); });
}

void GxSword::Encache() const
{
    PieceNode::Encache(static_cast<const PieceNode *>(plgList));
    LogNode::Encache(static_cast<const LogNode *>(logList));
}
