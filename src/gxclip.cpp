// gxclip.cpp -- clipping of segments, infinite lines and polygons by
// rectangles, boxes, planes and a near-z limit.
#include "gxclip.h"

#include "gxadvgeometryx.h"
#include "gxarray.h"
#include "gxgeometry_internal.h"
#include "gxlist_memory.h"
#include "gxwizard.h"

#include <cmath>

namespace {

using gxinternal::NextIndex;

// ---------------------------------------------------------------------------
// 2D

// One side of a rectangle: axis 1 (y) for top and bottom, 0 (x) for left and
// right; upper when the side bounds the larger coordinates.
GXRESULT ClipBySide(GxVec2 &p1, GxVec2 &p2, double side, int axis, bool upper)
{
    const double c1 = axis == 0 ? p1.x() : p1.y();
    const double c2 = axis == 0 ? p2.x() : p2.y();
    // An end is beyond only when it passes the side by more than GxTolerance, so an end lying on
    // the side or just inside it is never moved.
    const bool beyond1 = upper ? c1 > side + GxTolerance : c1 < side - GxTolerance;
    const bool beyond2 = upper ? c2 > side + GxTolerance : c2 < side - GxTolerance;
    // Both ends beyond the same side put the segment wholly outside the rectangle, and the caller
    // gets GXERR with p1 and p2 unchanged.
    if (beyond1 && beyond2) {
        return GXERR;
    }
    // Ends at nearly the same coordinate across the side make the segment parallel to it, and the
    // ends are left as they are; this also keeps the divisions below away from a near-zero
    // difference.
    if (GxIsBelowTolerance(c1 - c2)) {
        return GXOK;
    }
    // Neither end is beyond, so there is nothing to cut on this side.
    if (!beyond1 && !beyond2) {
        return GXOK;
    }
    GxVec2 crossing;
    if (axis == 1) {
        // Linear interpolation along the segment to the side's coordinate. Example: p1 (0, 0), p2
        // (4, 8), top 6: x = 0 + 4 / 8 * 6 = 3, so the crossing is (3, 6), and p2, being beyond,
        // becomes (3, 6).
        crossing = GxVec2(p1.x() + (p2.x() - p1.x()) / (p2.y() - p1.y()) * (side - p1.y()), side);
    } else {
        crossing = GxVec2(side, p1.y() + (p2.y() - p1.y()) / (p2.x() - p1.x()) * (side - p1.x()));
    }
    // Only the end that was beyond moves, and exactly one is, since the cases with both ends
    // beyond and with neither end beyond have already returned.
    if (beyond1) {
        p1 = crossing;
    } else {
        p2 = crossing;
    }
    return GXOK;
}

void RectangleOf(GxVec2 &lo, GxVec2 &hi, const GxVec2 &r1, const GxVec2 &r2)
{
    // lo takes the smaller and hi the larger coordinates of the two corners, so callers may pass
    // them in any order.
    GxBoundingBoxMaker2 box;
    box.Begin(r1);
    box.Add(r2);
    box.Get(lo, hi);
}

void BoxOf(GxVec3 &lo, GxVec3 &hi, const GxVec3 &r1, const GxVec3 &r2)
{
    GxBoundingBoxMaker3 box;
    box.Begin(r1);
    box.Add(r2);
    box.Get(lo, hi);
}

// The line's direction v is a unit vector here: its components are
// cosines, held against the dimensionless bound.
GXRESULT GxClipInfinite2DLineByX(GxVec2 &out, const GxVec2 &o, const GxVec2 &v, const double &x)
{
    // A component below the relative tolerance means the line runs nearly parallel to the side x =
    // const and has no usable crossing with it.
    if (!GxIsAboveRelativeTolerance(v.x())) {
        return GXERR;
    }
    // Example: o (1, 1), v (0.6, 0.8), x 4: y = 1 + 3 * 0.8 / 0.6 = 5, giving (4, 5).
    out = GxVec2(x, o.y() + (x - o.x()) * v.y() / v.x());
    return GXOK;
}

GXRESULT GxClipInfinite2DLineByY(GxVec2 &out, const GxVec2 &o, const GxVec2 &v, const double &y)
{
    // The same rule applies to sides y = const.
    if (!GxIsAboveRelativeTolerance(v.y())) {
        return GXERR;
    }
    out = GxVec2(o.x() + v.x() / v.y() * (y - o.y()), y);
    return GXOK;
}

// The crossing of the line at x = value (axis 0) or y = value (axis 1),
// accepted when its other coordinate lies strictly within the side widened by
// the tolerance, then limited onto the side.
bool AcceptOnRectangle(GxVec2 &out, const GxVec2 &o, const GxVec2 &v, double value, int axis, const GxVec2 &lo,
                       const GxVec2 &hi)
{
    if (axis == 0) {
        if (GxClipInfinite2DLineByX(out, o, v, value) != GXOK) {
            return false;
        }
        // The test is strict against the widened limits, so a crossing exactly GxTolerance outside
        // the rectangle is rejected.
        if (!(lo.y() - GxTolerance < out.y() && out.y() < hi.y() + GxTolerance)) {
            return false;
        }
        // A crossing accepted just past a corner is pulled onto the side's extent. Since callers
        // pass a side's own coordinate as value, the result lies on the rectangle's border.
        out.SetY(GxBound(out.y(), lo.y(), hi.y()));
        return true;
    }
    if (GxClipInfinite2DLineByY(out, o, v, value) != GXOK) {
        return false;
    }
    if (!(lo.x() - GxTolerance < out.x() && out.x() < hi.x() + GxTolerance)) {
        return false;
    }
    out.SetX(GxBound(out.x(), lo.x(), hi.x()));
    return true;
}

GXRESULT GxClipInfiniteLine2_FindFirstIntersection(GxVec2 &out, const GxVec2 &o, const GxVec2 &v, const GxVec2 &lo,
                                                   const GxVec2 &hi)
{
    // Sides are tried in the order left, right, bottom, top. The first accepted crossing is
    // returned, whichever end of the line it is, and the second search then measures from it.
    if (AcceptOnRectangle(out, o, v, lo.x(), 0, lo, hi) || AcceptOnRectangle(out, o, v, hi.x(), 0, lo, hi) ||
        AcceptOnRectangle(out, o, v, lo.y(), 1, lo, hi) || AcceptOnRectangle(out, o, v, hi.y(), 1, lo, hi)) {
        return GXOK;
    }
    return GXERR;
}

GXRESULT GxClipInfiniteLine2_FindSecondIntersection(GxVec2 &out, const GxVec2 &f, const GxVec2 &v, const GxVec2 &lo,
                                                    const GxVec2 &hi)
{
    const double values[4] = {lo.x(), lo.y(), hi.x(), hi.y()};
    const int axes[4] = {0, 1, 0, 1};
    // best starts below any squared distance, so the first accepted crossing is taken even when it
    // is f itself at distance zero.
    double best = -1.0;
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        GxVec2 candidate;
        if (!AcceptOnRectangle(candidate, f, v, values[k], axes[k], lo, hi)) {
            continue;
        }
        const double d = (candidate - f).GetSquareLength();
        // The accepted crossing farthest from f wins, and a later side replaces an earlier one on
        // equal distance. Example: square (0, 0)-(2, 2), f (0, 1), v (1, 0): the left side gives
        // (0, 1) at 0, both horizontal sides fail, and the right side gives (2, 1) at 4, so out is
        // (2, 1).
        if (d >= best) {
            best = d;
            out = candidate;
            found = true;
        }
    }
    return found ? GXOK : GXERR;
}

// The two crossings f and s of a line with direction v, entry first when
// travelling along v.
template <class V>
void OrderAlong(V &c1, V &c2, const V &f, const V &s, const V &v)
{
    // A non-negative product of s − f with v puts f first; when the two crossings coincide, they
    // are returned as f then s.
    const bool forward = (s - f) * v >= 0.0;
    c1 = forward ? f : s;
    c2 = forward ? s : f;
}

// ---------------------------------------------------------------------------
// 3D lines

// The line is clipped at a face of an axis only when v's component across
// it reaches least: GxTolerance when v is a vector of the model's lengths,
// GxRelativeTolerance when it is a unit direction, whose components are
// cosines.
GXRESULT GxClip3DLine(GxVec3 &out, const GxVec3 &o, const GxVec3 &v, const double &value, int axis, double least)
{
    // For each axis, this lists the two other axes, whose coordinates are interpolated.
    static const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    // The comparison is negated so that a NaN component is rejected as well.
    if (!(std::fabs(v[axis]) >= least)) {
        return GXERR;
    }
    out[axis] = value;
    for (const int k : others[axis]) {
        // Example: o (0, 0, 0), v (1, 2, 3), axis 0, value 2: out is (2, 4, 6).
        out[k] = o[k] + (value - o[axis]) * v[k] / v[axis];
    }
    return GXOK;
}

// The crossing of the line with face (axis, value), accepted when it lies
// within the box widened by the tolerance on the two other axes.
bool AcceptOnBox(GxVec3 &out, const GxVec3 &o, const GxVec3 &v, int axis, double value, const GxVec3 *box, double least)
{
    static const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    if (GxClip3DLine(out, o, v, value, axis, least) != GXOK) {
        return false;
    }
    for (const int k : others[axis]) {
        // Unlike the 2D test, this bound is inclusive and the crossing is not clamped onto the
        // box.
        if (!(box[0][k] - GxTolerance <= out[k] && out[k] <= box[1][k] + GxTolerance)) {
            return false;
        }
    }
    return true;
}

// Faces in the order x = min, x = max, y = min, y = max, z = min, z = max.
inline int FaceAxis(int face)
{
    return face / 2;
}
inline double FaceValue(int face, const GxVec3 *box)
{
    // Example: face 3 has axis 1 and takes box[1][1], the y maximum.
    return box[face % 2][FaceAxis(face)];
}

GXRESULT GxClipInfiniteLine3_FindFirstIntersection(GxVec3 &out, const GxVec3 &o, const GxVec3 &v, const GxVec3 *box,
                                                   double least)
{
    // Returns the first face, in face order, whose crossing lies on the box widened by the
    // tolerance.
    for (int face = 0; face < 6; ++face) {
        if (AcceptOnBox(out, o, v, FaceAxis(face), FaceValue(face, box), box, least)) {
            return GXOK;
        }
    }
    return GXERR;
}

GXRESULT GxClipInfiniteLine3_FindSecondIntersection(GxVec3 &out, const GxVec3 &f, const GxVec3 &v, const GxVec3 *box,
                                                    double least)
{
    double best = -1.0;
    bool found = false;
    for (int face = 0; face < 6; ++face) {
        GxVec3 candidate(f);
        if (!AcceptOnBox(candidate, f, v, FaceAxis(face), FaceValue(face, box), box, least)) {
            continue;
        }
        const double d = (candidate - f).GetSquareLength();
        // The comparison is strict, so on equal distances the earlier face is kept; when f is the
        // only crossing, s equals f.
        if (d > best) {
            best = d;
            out = candidate;
            found = true;
        }
    }
    return found ? GXOK : GXERR;
}

// Both clips of an infinite line by a box, least being the smallest usable
// component of v across a face (see GxClip3DLine).
GXRESULT ClipInfiniteLine3(GxVec3 &c1, GxVec3 &c2, const GxVec3 &o, const GxVec3 &v, const GxVec3 &r1, const GxVec3 &r2,
                           double least)
{
    GxVec3 box[2];
    // box[0] and box[1] become the low and high corners, the form that AcceptOnBox and FaceValue
    // index.
    BoxOf(box[0], box[1], r1, r2);
    GxVec3 f(o), s(o);
    // The second crossing is the one farthest from the first, so a line that touches the box at
    // only one point yields equal c1 and c2.
    if (GxClipInfiniteLine3_FindFirstIntersection(f, o, v, box, least) != GXOK ||
        GxClipInfiniteLine3_FindSecondIntersection(s, f, v, box, least) != GXOK) {
        return GXERR;
    }
    OrderAlong(c1, c2, f, s, v);
    return GXOK;
}

// ---------------------------------------------------------------------------
// Polygons

// Writes points into a caller's array of limited room; remembers when a
// point did not fit.
class PointSink {
public:
    // The caller's count is bound by reference and zeroed at construction, so it reads 0 even when
    // the caller returns before appending anything.
    PointSink(int &count, GxVec3 *items, int room) : n(count), v(items), room(room) { n = 0; }
    // False (and nothing written) when the room is used up.
    bool Append(const GxVec3 &p)
    {
        // Once a point is refused, overflow stays set, and later appends are refused as well while
        // the room stays full.
        if (n >= room) {
            overflow = true;
            return false;
        }
        v[n++] = p;
        return true;
    }
    bool Overflowed() const { return overflow; }

private:
    // This is a reference to the caller's count, which each accepted Append raises by one.
    int &n;
    GxVec3 *v;
    int room;
    bool overflow = false;
};

GXRESULT GxClipPolygon3_ByOnePlane(int &newN, GxVec3 *newV, int bufLen, int n, const GxVec3 *v, const GxVec3 &ref,
                                   int axis, GXBOOL keepBelow)
{
    // This returns before the sink is made, so newN is not reset on this error.
    if (bufLen < 1) {
        return GXERR;
    }
    PointSink sink(newN, newV, bufLen);
    // An empty polygon gives zero points and GXOK.
    if (n <= 0) {
        return GXOK;
    }
    const double c = ref[axis];
    // Points exactly on the plane count as kept on either side.
    auto kept = [&](const GxVec3 &p) { return keepBelow == GXTRUE ? p[axis] <= c : p[axis] >= c; };
    // The first vertex is written before the loop. The loop writes each edge's far vertex only for
    // i + 1 < n, so v[0] is not written a second time at the closing edge.
    if (kept(v[0]) && !sink.Append(v[0])) {
        return GXERR;
    }
    for (int i = 0; i < n; ++i) {
        const GxVec3 &a = v[i];
        const GxVec3 &b = v[NextIndex(i, n)];
        const bool keptB = kept(b);
        // A crossing is made only where the edge changes side and spans more than GxTolerance
        // across the plane, which keeps the division below away from zero. It is written before b,
        // which keeps the polygon's vertex order.
        if (kept(a) != keptB && std::fabs(a[axis] - b[axis]) > GxTolerance) {
            GxVec3 q;
            for (int k = 0; k < 3; ++k) {
                // Example: a (0, 0, 0), b (4, 0, 2), axis 2, c 1: q = (2, 0, 1).
                q[k] = (k == axis) ? c : a[k] + (c - a[axis]) * (b[k] - a[k]) / (b[axis] - a[axis]);
            }
            if (!sink.Append(q)) {
                return GXERR;
            }
        }
        if (keptB && i + 1 < n && !sink.Append(b)) {
            return GXERR;
        }
    }
    return GXOK;
}

} // namespace

// ===========================================================================
// 2D segment and line

GXRESULT GxClipLineSegByTopSide(GxVec2 &p1, GxVec2 &p2, double top)
{
    return ClipBySide(p1, p2, top, 1, true);
}
GXRESULT GxClipLineSegByBottomSide(GxVec2 &p1, GxVec2 &p2, double bottom)
{
    return ClipBySide(p1, p2, bottom, 1, false);
}
GXRESULT GxClipLineSegByLeftSide(GxVec2 &p1, GxVec2 &p2, double left)
{
    return ClipBySide(p1, p2, left, 0, false);
}
GXRESULT GxClipLineSegByRightSide(GxVec2 &p1, GxVec2 &p2, double right)
{
    return ClipBySide(p1, p2, right, 0, true);
}

GXRESULT GxClipLineSeg2(GxVec2 &c1, GxVec2 &c2, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &r1, const GxVec2 &r2)
{
    GxVec2 lo, hi;
    RectangleOf(lo, hi, r1, r2);
    // c1 and c2 start as the whole segment, and each side clip shortens the result of the one
    // before; on GXERR they may hold a partly clipped segment.
    c1 = p1;
    c2 = p2;
    // Example: segment (−2, 1)-(6, 1), rectangle (0, 0)-(4, 4): top and bottom leave the level
    // segment as it is, right moves c2 to (4, 1), and left moves c1 to (0, 1).
    if (GxClipLineSegByTopSide(c1, c2, hi.y()) != GXOK || GxClipLineSegByBottomSide(c1, c2, lo.y()) != GXOK ||
        GxClipLineSegByRightSide(c1, c2, hi.x()) != GXOK || GxClipLineSegByLeftSide(c1, c2, lo.x()) != GXOK) {
        return GXERR;
    }
    return GXOK;
}

GXRESULT GxClipInfiniteLine2(GxVec2 &c1, GxVec2 &c2, const GxVec2 &o, const GxVec2 &v, const GxVec2 &r1,
                             const GxVec2 &r2)
{
    GxVec2 lo, hi;
    RectangleOf(lo, hi, r1, r2);
    // The crossings are found along a normalised copy, since GxClipInfinite2DLineByX and
    // GxClipInfinite2DLineByY hold its components against the relative tolerance as cosines; the
    // caller's v still decides the order of c1 and c2.
    GxVec2 u = v;
    if (u.Normalize() != GXOK) {
        return GXERR;
    }
    GxVec2 f, s;
    if (GxClipInfiniteLine2_FindFirstIntersection(f, o, u, lo, hi) != GXOK ||
        GxClipInfiniteLine2_FindSecondIntersection(s, f, u, lo, hi) != GXOK) {
        return GXERR;
    }
    OrderAlong(c1, c2, f, s, v);
    return GXOK;
}

// ===========================================================================
// 3D line and segment

GXRESULT GxClipInfiniteLine3(GxVec3 &c1, GxVec3 &c2, const GxVec3 &o, const GxVec3 &v, const GxVec3 &r1,
                             const GxVec3 &r2)
{
    return ClipInfiniteLine3(c1, c2, o, v, r1, r2, GxTolerance);
}

GXRESULT GxClipInfiniteLine3ByUnitDirection(GxVec3 &c1, GxVec3 &c2, const GxVec3 &o, const GxVec3 &dir,
                                            const GxVec3 &r1, const GxVec3 &r2)
{
    return ClipInfiniteLine3(c1, c2, o, dir, r1, r2, GxRelativeTolerance);
}

GXRESULT GxClipLineSeg3(GxVec3 &c1, GxVec3 &c2, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &r1, const GxVec3 &r2)
{
    GxVec3 lo, hi;
    BoxOf(lo, hi, r1, r2);
    // This is a quick rejection without tolerance: both ends below the low bound, or both above
    // the high bound, on any one axis leave no part of the segment inside.
    bool allInside = true;
    for (int k = 0; k < 3; ++k) {
        const bool in1 = lo[k] <= p1[k] && p1[k] <= hi[k];
        const bool in2 = lo[k] <= p2[k] && p2[k] <= hi[k];
        allInside = allInside && in1 && in2;
        if ((p1[k] < lo[k] && p2[k] < lo[k]) || (p1[k] > hi[k] && p2[k] > hi[k])) {
            return GXERR;
        }
    }
    // Both ends are inside, so the segment is its own clip.
    if (allInside) {
        c1 = p1;
        c2 = p2;
        return GXOK;
    }
    GxVec3 a, b;
    // The segment's extent serves as v, so GxTolerance is the least usable component, and a, the
    // entry point along p2 − p1, is the crossing nearer p1.
    if (GxClipInfiniteLine3(a, b, p1, p2 - p1, r1, r2) != GXOK) {
        return GXERR;
    }
    // A crossing is used only when GxCheckInBetween3 accepts it against p1 and p2; where one is
    // rejected, the segment's own end inside the box takes its place.
    const bool aOn = GxCheckInBetween3(a, p1, p2) == GXTRUE;
    const bool bOn = GxCheckInBetween3(b, p1, p2) == GXTRUE;
    if (aOn && bOn) {
        c1 = a;
        c2 = b;
    } else if (aOn) {
        // The segment ends inside the box.
        c1 = a;
        c2 = p2;
    } else if (bOn) {
        // The segment starts inside the box.
        c1 = p1;
        c2 = b;
    } else {
        return GXERR;
    }
    return GXOK;
}

// ===========================================================================
// Polygons

GXRESULT GxClipPolygon3(int &newN, GxVec3 *newV, int bufLen, int n, const GxVec3 *v, const GxVec3 &r1, const GxVec3 &r2)
{
    // An empty polygon succeeds at once, with newN 0 and neither buffer touched.
    if (n == 0) {
        newN = 0;
        return GXOK;
    }
    // newV may be null only when bufLen allows no points.
    if (n < 0 || !v || (bufLen > 0 && !newV)) {
        newN = 0;
        return GXERR;
    }
    GxVec3 lo, hi;
    BoxOf(lo, hi, r1, r2);
    int inside = 0;
    int below[3] = {0, 0, 0}, above[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        // A vertex counts as inside with inclusive bounds and no tolerance; only vertices outside
        // the box add to the per-axis counts.
        if (lo.x() <= v[i].x() && v[i].x() <= hi.x() && lo.y() <= v[i].y() && v[i].y() <= hi.y() &&
            lo.z() <= v[i].z() && v[i].z() <= hi.z()) {
            ++inside;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            below[k] += v[i][k] < lo[k] ? 1 : 0;
            above[k] += v[i][k] > hi[k] ? 1 : 0;
        }
    }
    // When every vertex is inside, the polygon is copied whole, or the call returns GXERR with
    // newN left as it was when bufLen cannot hold n points.
    if (inside == n) {
        if (bufLen < n) {
            return GXERR;
        }
        for (int i = 0; i < n; ++i) {
            newV[i] = v[i];
        }
        newN = n;
        return GXOK;
    }
    for (int k = 0; k < 3; ++k) {
        // All vertices below the low bound, or all above the high bound, of one axis put the
        // polygon wholly outside, giving an empty result with GXOK.
        if (below[k] == n || above[k] == n) {
            newN = 0;
            return GXOK;
        }
    }

    // Five scratch arrays of bufLen points hold the results of the first five passes; the sixth
    // pass writes into newV.
    GxOneMemoryBlock<GxVec3, 1024> block[5];
    GxVec3 *scratch[5];
    for (int k = 0; k < 5; ++k) {
        scratch[k] = block[k].GetMemoryBlock(bufLen);
    }
    int count = n;
    const GxVec3 *in = v;
    // Passes 0 to 2 keep the parts at or above lo on x, y and z; passes 3 to 5 keep the parts at
    // or below hi. Example: pass 4 clips on axis 1 against hi.y, keeping y <= hi.y, and writes
    // into scratch[4].
    for (int pass = 0; pass < 6; ++pass) {
        const bool upperFace = pass >= 3;
        GxVec3 *out = pass < 5 ? scratch[pass] : newV;
        int outN = 0;
        if (GxClipPolygon3_ByOnePlane(outN, out, bufLen, count, in, upperFace ? hi : lo, pass % 3,
                                      upperFace ? GXTRUE : GXFALSE) != GXOK) {
            // Every intermediate polygon must also fit in bufLen points; a pass that runs out of
            // room ends the clip with GXERR.
            return GXERR;
        }
        // Each pass reads the result of the one before; once a pass leaves no points, the later
        // passes keep count at 0.
        count = outN;
        in = out;
    }
    newN = count;
    return GXOK;
}

GXRESULT GxClipPolygonByPlane(int &newN, GxVec3 *newV, int bufLen, int n, const GxVec3 *v, const GxPlane &pln, int side)
{
    if ((n > 0 && !v) || (bufLen > 0 && !newV)) {
        newN = 0;
        return GXERR;
    }
    // newN is zeroed here and then counts the points written.
    PointSink sink(newN, newV, bufLen);
    int start = -1;
    // The walk starts at the first vertex strictly on the kept side, so the starting value of
    // lastSide matches a real vertex.
    for (int i = 0; i < n; ++i) {
        if (pln.GetSideOfPlane(v[i]) == side) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        // With no vertex on the kept side, the result is GXERR with newN 0.
        return GXERR;
    }
    int lastSide = side;
    for (int j = 0; j < n; ++j) {
        // Indices wrap with % n, so the walk covers every edge once, the last one closing back
        // onto start.
        const int i = (start + j) % n;
        const int next = (i + 1) % n;
        const int here = pln.GetSideOfPlane(v[i]);
        const int there = pln.GetSideOfPlane(v[next]);
        GxVec3 crossing;
        if (here == side) {
            sink.Append(v[i]);
            lastSide = side;
            // A kept vertex is written, followed by the crossing of its edge when the next vertex
            // is on the other side; the crossing is left out when GetIntersection fails.
            if (there == -side && pln.GetIntersection(crossing, v[i], v[next] - v[i]) == GXOK) {
                sink.Append(crossing);
            }
        } else if (here == -side) {
            // A vertex on the other side is dropped, and only the crossing back into the kept side
            // is written.
            if (there == side && pln.GetIntersection(crossing, v[i], v[next] - v[i]) == GXOK) {
                sink.Append(crossing);
            }
            lastSide = -side;
        } else if (lastSide == side || there == side) {
            sink.Append(v[i]);
        }
        if (sink.Overflowed()) {
            // A cut-off polygon is no clip of the input.
            return GXERR;
        }
    }
    // Fewer than three points do not make a polygon, so the result is GXERR, with newN still
    // giving the count written.
    return newN >= 3 ? GXOK : GXERR;
}

// ===========================================================================
// Near-z

GXRESULT GxZClip(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2, const double &z)
{
    const double dz = p2.z() - p1.z();
    // The negated test also rejects a NaN difference; a level segment has no single point at
    // height z.
    if (!(std::fabs(dz) >= GxTolerance)) {
        return GXERR;
    }
    // t is the fraction of the way from p1 to p2 and is not limited to [0, 1]. Example: p1 z 0, p2
    // z 4, z 1: t = 0.25.
    const double t = (z - p1.z()) / dz;
    out = GxVec3(p1.x() + t * (p2.x() - p1.x()), p1.y() + t * (p2.y() - p1.y()), z);
    return GXOK;
}

GXRESULT GxClipLineWithNearZ(GxVec3 &c1, GxVec3 &c2, const GxVec3 &p1, const GxVec3 &p2, const double &nearZ,
                             GXBOOL frontIsPlusZ)
{
    struct TestIsFrontSide {
        static bool IsFrontSide(double z, double limit, GXBOOL plusZ)
        {
            // A point exactly at the limit counts as in front.
            return plusZ == GXTRUE ? z >= limit : z <= limit;
        }
    };
    const bool front1 = TestIsFrontSide::IsFrontSide(p1.z(), nearZ, frontIsPlusZ);
    const bool front2 = TestIsFrontSide::IsFrontSide(p2.z(), nearZ, frontIsPlusZ);
    if (front1 && front2) {
        c1 = p1;
        c2 = p2;
        return GXOK;
    }
    // Both ends are behind the limit, so nothing remains.
    if (!front1 && !front2) {
        return GXERR;
    }
    GxVec3 q;
    // Here one end lies on each side of the limit; GXERR still follows when the two ends are
    // within GxTolerance of each other in z.
    if (GxZClip(q, p1, p2, nearZ) != GXOK) {
        return GXERR;
    }
    // The front end is kept and the back end is replaced by the crossing. Example: nearZ 1,
    // frontIsPlusZ GXTRUE, p1 z 0, p2 z 4: c1 is the crossing at z 1 and c2 is p2.
    if (front2) {
        c1 = q;
        c2 = p2;
    } else {
        c1 = p1;
        c2 = q;
    }
    return GXOK;
}
