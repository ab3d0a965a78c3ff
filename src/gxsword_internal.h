// gxsword_internal.h -- helpers on a slasher piece shared by the slashing
// (gxsword.cpp) and the convex splitting and triangulation
// (gxsword_convex.cpp): which pairs of vertices a diagonal may join, which
// way a piece turns, whether a diagonal leaves its ends into the piece, and
// the exact-sign segment test. Not part of the installed interface.
#ifndef GXSWORD_INTERNAL_H
#define GXSWORD_INTERNAL_H

#include "gxgeometry.h"
#include "gxsword.h"

namespace gxswordinternal {

// Whether vertices i < j of an n-gon can be joined by a diagonal at all:
// neighbours (and every pair of a triangle) are never separable.
inline bool IsDiagonal(long n, long i, long j)
{
    return n > 3 && j != i + 1 && !(i == 0 && j == n - 1);
}

// Twice the signed area (positive counter-clockwise) and the length of the
// closed ring q[from], q[from + 1], ..., q[to] (indices taken cyclically).
struct RingMeasure {
    double twiceArea;
    double length;
};
RingMeasure MeasureRing(long n, const GxVec2 *q, long from, long to);

// Which way a piece turns: 1 counter-clockwise, -1 clockwise, 0 when its
// area is zero.
double TurnOfPiece(long n, const GxVec2 *q);

// Whether the direction d leaves a corner, reached along in and left along
// out, strictly into the side a piece turning `turn` (1 or -1) lies on.
inline bool LeavesBetween(const GxVec2 &in, const GxVec2 &out, const GxVec2 &d, double turn)
{
    const bool insideOut = turn * (out ^ d) > 0.0;
    const bool insideIn = turn * (in ^ d) > 0.0;
    const bool convex = turn * (in ^ out) > 0.0;
    return convex ? (insideOut && insideIn) : (insideOut || insideIn);
}

// Whether the diagonal i-j of piece pc (turning `turn`) leaves both its
// ends into the piece: strictly inside the corner between the edges to the
// neighbouring vertices that do not coincide with the end, on the side the
// piece turns to (always, for a piece of zero area).
bool LiesInsideBothCorners(const GxSwordPolygon &pc, long i, long j, double turn);

// Which way a, b, c turn, from the sign of the cross product alone (no
// tolerance): 1 counter-clockwise, -1 clockwise, 0 straight.
int Orientation(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c);

// Whether the closed segments a-b and c-d have a point in common (exact
// signs).
bool SegmentsMeet(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c, const GxVec2 &d);

} // namespace gxswordinternal

#endif
