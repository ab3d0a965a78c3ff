// gxadvgeometry_lineclip.cpp -- clipping a 2D segment by a polygon: the
// crossings with the polygon's edges sorted along the segment, and the
// pieces between them sorted into inside and outside.
#include "gxadvgeometry_polygon.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_polygon.h"
#include "gxsort.h"

namespace {

// Appends the piece a-b to inside when its midpoint lies inside the polygon,
// else to outside.
void AppendPiece(GxArray<GxVec2, 2> &inside, GxArray<GxVec2, 2> &outside, const GxVec2 &a, const GxVec2 &b,
                 const GxConstArrayMask<GxVec2> &plg)
{
    const GxVec2 mid = (a + b) / 2.0;
    GxArray<GxVec2, 2> &to = (GxCheckInsidePolygon2(mid, plg.GetN(), plg.data()) == INSIDE) ? inside : outside;
    to.Append(a);
    to.Append(b);
}

// True when both ends lie beyond one side of the rectangle.
bool BeyondOneSide(const GxVec2 &p1, const GxVec2 &p2, const GxRectTemplate<GxVec2> &bbx)
{
    const GxVec2 &lo = bbx.Min();
    const GxVec2 &hi = bbx.Max();
    return (p1.x() < lo.x() && p2.x() < lo.x()) || (p1.y() < lo.y() && p2.y() < lo.y()) ||
           (p1.x() > hi.x() && p2.x() > hi.x()) || (p1.y() > hi.y() && p2.y() > hi.y());
}

} // namespace

void GxClipLineByPolygon(GxArray<GxVec2, 2> &inside, GxArray<GxVec2, 2> &outside, GxVec2 p1, GxVec2 p2,
                         GxConstArrayMask<GxVec2> plg, GxRectTemplate<GxVec2> bbx)
{
    inside.CleanUp();
    outside.CleanUp();
    if (BeyondOneSide(p1, p2, bbx)) {
        outside.Append(p1);
        outside.Append(p2);
        return;
    }

    // Crossings strictly between the segment's ends, in edge order.
    GxArray<GxVec2, 4> cross;
    for (long i = 0; i < plg.GetN(); ++i) {
        const GxVec2 &a = plg[i];
        const GxVec2 &b = plg.GetCyclic(i + 1);
        GxVec2 x;
        if (GxGetLineIntersection2(x, p1, p2, a, b) == GXOK && GxCheckInBetween2(x, p1, p2) == GXTRUE &&
            GxCheckInBetween2(x, a, b) == GXTRUE && (x != p1) == GXTRUE && (x != p2) == GXTRUE) {
            cross.Append(x);
        }
    }
    const long n = cross.GetN();
    if (n == 0) {
        AppendPiece(inside, outside, p1, p2, plg);
        return;
    }
    if (n > 1) {
        // Stable, so crossings at one point (a vertex met from both of its
        // edges) keep the edge order.
        const GxVec2 dir = p2 - p1;
        GxArray<double, 4> keys;
        for (long i = 0; i < n; ++i) {
            keys.Append((cross[i] - p1) * dir);
        }
        GxSimpleMergeSort<double, GxVec2>(n, keys.GetEditableArray(), cross.GetEditableArray());
    }

    AppendPiece(inside, outside, p1, cross[0], plg);
    for (long k = 0; k + 1 < n; ++k) {
        if ((cross[k] == cross[k + 1]) != GXTRUE) {
            AppendPiece(inside, outside, cross[k], cross[k + 1], plg);
        }
    }
    AppendPiece(inside, outside, cross[n - 1], p2, plg);
}
