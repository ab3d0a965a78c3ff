// gxshell_measure.cpp -- read-only measures of a GxShell on reported
// positions: centres, points inside polygons, edge and loop lengths, point
// distances, the loop plausibility test, normals from the geometry, corner
// and dihedral angles, areas, the enclosed volume and the edges of a polygon.
#include "gxshell.h"

#include <cmath>

#include "gxadvgeometry.h"
#include "gxadvgeometry_polygon.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxshell_store.h"
#include "gxsort.h"

namespace {

// The next index of a closed loop of n items.
inline long NextOf(long i, long n)
{
    return i + 1 < n ? i + 1 : 0;
}

// Twice the vector area of the closed loop of n >= 3 points: its direction
// is the right-handed normal of the loop's winding.
GxVec3 VectorArea(long n, const GxVec3 *p)
{
    GxVec3 sum(0.0, 0.0, 0.0);
    for (long i = 1; i + 1 < n; ++i) {
        sum += (p[i] - p[0]) ^ (p[i + 1] - p[0]);
    }
    return sum;
}

} // namespace

// ====================================================================
// Centres
// ====================================================================

GxVec3 GxShell::GetShellCenter() const
{
    GxVec3 sum(0.0, 0.0, 0.0);
    const long n = GetNumVertex();
    if (n <= 0) {
        return sum;
    }
    for (GxShellVertexHandle h : AllVertex()) {
        sum += ReportPosition(vtx[h]->position);
    }
    return sum / double(n);
}

GxVec3 GxShell::GetCenter(long n, const GxShellVertexHandle vtHd[]) const
{
    GxVec3 c;
    return GetCenterOfVertexGroup(c, n, vtHd);
}

GxVec3 GxShell::GetCenter(GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = GetPolygon(plHd);
    if (!p) {
        return GxVec3(0.0, 0.0, 0.0);
    }
    return GetCenter(p->vertexList);
}

GxVec3 GxShell::GetCenter(GxShellVertexHandle a, GxShellVertexHandle b) const
{
    return (GetVertexPosition(a) + GetVertexPosition(b)) / 2.0;
}

GxVec3 &GxShell::GetCenterOfPolygon(GxVec3 &c, GxShellPolygonHandle plHd) const
{
    c.Set(0.0, 0.0, 0.0);
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) == GXOK) {
        GetCenterOfVertexGroup(c, n, list);
    }
    return c;
}

GxVec3 &GxShell::GetCenterOfEdge(GxVec3 &c, GxShellVertexHandle a, GxShellVertexHandle b) const
{
    GxVec3 pa, pb;
    if (GetVertexPosition(pa, a) == GXOK && GetVertexPosition(pb, b) == GXOK) {
        c = (pa + pb) / 2.0;
    } else {
        c.Set(0.0, 0.0, 0.0);
    }
    return c;
}

GxVec3 &GxShell::GetCenterOfVertexGroup(GxVec3 &c, long n, const GxShellVertexHandle vtHd[]) const
{
    c.Set(0.0, 0.0, 0.0);
    if (n <= 0 || !vtHd) {
        return c;
    }
    for (long i = 0; i < n; ++i) {
        c += GetVertexPosition(vtHd[i]);
    }
    c /= double(n);
    return c;
}

GxVec3 &GxShell::GetCenterOfTriangle(GxVec3 &c, GxShellVertexHandle a, GxShellVertexHandle b,
                                     GxShellVertexHandle d) const
{
    GxVec3 p[3];
    if (GetVertexPosition(p[0], a) == GXOK && GetVertexPosition(p[1], b) == GXOK &&
        GetVertexPosition(p[2], d) == GXOK) {
        c = (p[0] + p[1] + p[2]) / 3.0;
    } else {
        c.Set(0.0, 0.0, 0.0);
    }
    return c;
}

// ====================================================================
// Points inside a polygon
// ====================================================================

GxVec3 &GxShell::GetArbitraryInsidePointOfPolygon(GxVec3 &c, GxShellPolygonHandle plHd) const
{
    if (GetNumVertexOfPolygon(plHd) == 3) {
        return GetCenterOfPolygon(c, plHd);
    }
    // A polygon without vertices has no inside point to offer: the origin,
    // never an unset vector.
    c.Set(0.0, 0.0, 0.0);
    GxArray<GxVec3, 4> pos;
    if (GetVertexListOfPolygon(pos, plHd) == GXOK) {
        GxGetArbitraryInsidePointOfPolygon3(c, pos.GetN(), pos.GetArray(), GXFALSE);
    }
    return c;
}

GXRESULT GxShell::GetArbitraryInsidePointOfPolygonOnPlane(GxVec3 &c, GxShellPolygonHandle plHd,
                                                          const GxPlane &pln) const
{
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) != GXOK) {
        return GXERR;
    }
    GxVec3 x[2];
    int nCross = 0;
    GxVec3 prev = GetVertexPosition(list[n - 1]);
    for (int i = 0; i < n; ++i) {
        const GxVec3 cur = GetVertexPosition(list[i]);
        GxVec3 p;
        if (pln.GetPenetration(p, prev, cur) == GXOK) {
            if (nCross == 2) {
                return GXERR;
            }
            x[nCross++] = p;
        }
        prev = cur;
    }
    if (nCross != 2) {
        return GXERR;
    }
    c = (x[0] + x[1]) / 2.0;
    return GXOK;
}

// ====================================================================
// Lengths and distances
// ====================================================================

double GxShell::GetEdgeSquareLength(GxShellVertexHandle a, GxShellVertexHandle b) const
{
    GxVec3 pa, pb;
    if (GetVertexPosition(pa, a) != GXOK || GetVertexPosition(pb, b) != GXOK) {
        return 0.0;
    }
    return (pb - pa).GetSquareLength();
}

double GxShell::GetEdgeLength(GxShellVertexHandle a, GxShellVertexHandle b) const
{
    return std::sqrt(GetEdgeSquareLength(a, b));
}

double GxShell::GetEdgeLength(GxShellPolygonHandle plHd, long i) const
{
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) != GXOK || i < 0 || i >= n) {
        return 0.0;
    }
    return GetEdgeLength(list[i], list[NextOf(i, n)]);
}

double GxShell::GetPolygonEdgeLength(GxShellPolygonHandle plHd, int i) const
{
    GxShellVertexHandle a, b;
    if (GetPolygonEdgeVertex(a, b, plHd, i) != GXOK) {
        return 0.0;
    }
    return GetEdgeLength(a, b);
}

double GxShell::GetLength(const GxConstArrayMask<GxShellVertexHandle> &vtHd, GXBOOL isLoop) const
{
    const long n = vtHd.GetN();
    if (n < 2) {
        return 0.0;
    }
    const GxShellVertexHandle *v = vtHd.GetArray();
    double len = 0.0;
    for (long i = 0; i + 1 < n; ++i) {
        len += GetEdgeLength(v[i], v[i + 1]);
    }
    if (isLoop == GXTRUE) {
        len += GetEdgeLength(v[0], v[n - 1]);
    }
    return len;
}

double GxShell::GetEdgeLength(long n, const GxShellVertexHandle vtHd[]) const
{
    if (n <= 1 || !vtHd) {
        return 0.0;
    }
    double len = 0.0;
    GxVec3 prev = GetVertexPosition(vtHd[0]);
    for (long i = 1; i < n; ++i) {
        const GxVec3 cur = GetVertexPosition(vtHd[i]);
        len += (cur - prev).GetLength();
        prev = cur;
    }
    return len;
}

double GxShell::GetLoopLength(long n, const GxShellVertexHandle vtHd[]) const
{
    if (n <= 1 || !vtHd) {
        return 0.0;
    }
    double len = 0.0;
    const GxVec3 first = GetVertexPosition(vtHd[0]);
    GxVec3 prev = first;
    for (long i = 1; i < n; ++i) {
        const GxVec3 cur = GetVertexPosition(vtHd[i]);
        len += (cur - prev).GetLength();
        prev = cur;
    }
    return len + (first - prev).GetLength();
}

double GxShell::GetPointToVertexSquareDistance(const GxVec3 &p, GxShellVertexHandle vtHd) const
{
    return (GetVertexPosition(vtHd) - p).GetSquareLength();
}

double GxShell::GetPointToVertexDistance(const GxVec3 &p, GxShellVertexHandle vtHd) const
{
    return std::sqrt(GetPointToVertexSquareDistance(p, vtHd));
}

GXBOOL GxShell::CheckPotentialPolygon(long n, const GxShellVertexHandle vtHd[], const double &cosThreshold)
{
    if (n <= 2) {
        return GXTRUE;
    }
    if (!vtHd) {
        return GXFALSE;
    }
    for (long i = 0; i < n; ++i) {
        const GxVec3 p0 = GetVertexPosition(vtHd[i]);
        const GxVec3 p1 = GetVertexPosition(vtHd[NextOf(i, n)]);
        const GxVec3 p2 = GetVertexPosition(vtHd[NextOf(NextOf(i, n), n)]);
        GxVec3 d1 = p1 - p0, d2 = p2 - p1;
        if (d1.Normalize() != GXOK || d2.Normalize() != GXOK) {
            return GXFALSE;
        }
        if (!(d1 * d2 < cosThreshold)) {
            return GXFALSE;
        }
    }
    for (long i = 0; i < n; ++i) {
        for (long j = i + 1; j < n; ++j) {
            if (GxSameEdge(vtHd[i], vtHd[NextOf(i, n)], vtHd[j], vtHd[NextOf(j, n)]) == GXTRUE) {
                return GXFALSE;
            }
        }
    }
    return GXTRUE;
}

// ====================================================================
// Normals and angles
// ====================================================================

GXRESULT GxShell::ComputeNormalOfPolygonFromGeometry(GxVec3 &nom, GxShellPolygonHandle plHd) const
{
    GxArray<GxVec3, 4> pos;
    if (GetVertexListOfPolygon(pos, plHd) != GXOK) {
        nom.Set(0.0, 0.0, 0.0);
        return GXERR;
    }
    const long n = pos.GetN();
    const GxVec3 *p = pos.GetArray();
    if (n == 3) {
        // The cross product is an area: whether the triangle has a normal is
        // judged on its unit edges, whatever its size, and the normal is the
        // cross product divided by its own length.
        nom = (p[1] - p[0]) ^ (p[2] - p[0]);
        GxVec3 unit;
        if (gxgeometry_detail::NormalOfUnitEdges(unit, p[1] - p[0], p[2] - p[0]) != GXOK) {
            return GXERR;
        }
        nom /= nom.GetLength();
        return GXOK;
    }
    if (GxFindLeastSquareFittingPlaneNormal(nom, n, p) == GXOK || GxGetAverageNormalVector(nom, n, p) == GXOK) {
        // The fitted plane has no side of its own: the normal is turned to
        // agree with the winding, the direction of the vector area.
        if (nom * VectorArea(n, p) < 0.0) {
            nom = -nom;
        }
        return GXOK;
    }
    nom.Set(0.0, 0.0, 0.0);
    return GXERR;
}

GXRESULT GxShell::MakePolygonKeyNormalPairFromGeometry(GxPair<unsigned int, GxVec3> &pair,
                                                       GxShellPolygonHandle plHd) const
{
    pair.a = GetSearchKey(plHd);
    return ComputeNormalOfPolygonFromGeometry(pair.b, plHd);
}

GXRESULT GxShell::MakePolygonKeyNormalPairListFromGeometry(GxArray<GxPair<unsigned int, GxVec3>, 1> &list, int n,
                                                           const GxShellPolygonHandle plHd[]) const
{
    if (!GxIsReadableList(n, plHd)) {
        return GXERR;
    }
    list.Resize(n);
    for (int i = 0; i < n; ++i) {
        MakePolygonKeyNormalPairFromGeometry(list[i], plHd[i]);
    }
    return GXOK;
}

double GxShell::ComputeDihedralAngle(GxShellPolygonHandle plHd1, GxShellPolygonHandle plHd2) const
{
    GxVec3 a, b;
    if (GetNormalOfPolygon(a, plHd1) != GXOK || GetNormalOfPolygon(b, plHd2) != GXOK) {
        return 0.0;
    }
    // Stored normals need not be of unit length (STL files give them as
    // written); a zero normal stays zero and so meets everything at pi/2.
    // They are directions, normalised against the dimensionless bound.
    GxNormalizeDimensionless(a);
    GxNormalizeDimensionless(b);
    return GxClampedAcos(a * b);
}

double GxShell::ComputeAngleCos(const GxShellVertexHandle vtHd[3]) const
{
    const GxVec3 p0 = GetVertexPosition(vtHd[0]);
    const GxVec3 p1 = GetVertexPosition(vtHd[1]);
    const GxVec3 p2 = GetVertexPosition(vtHd[2]);
    GxVec3 d1 = p1 - p0, d2 = p2 - p1;
    if (d1.Normalize() != GXOK || d2.Normalize() != GXOK) {
        return 1.0;
    }
    return d1 * d2;
}

double GxShell::ComputeMinimumAngleCos(int n, const GxShellVertexHandle vtHd[]) const
{
    if (n < 3 || !vtHd) {
        return -1.0;
    }
    double best = -1.0;
    // Each edge is normalised on its own, so an edge of no length leaves out
    // only the two corners at its ends.
    GxVec3 b = GetVertexPosition(vtHd[n - 1]);
    GxVec3 d = b - GetVertexPosition(vtHd[n - 2]);
    bool dOk = d.Normalize() == GXOK;
    for (int i = 0; i < n; ++i) {
        const GxVec3 a = b;
        b = GetVertexPosition(vtHd[i]);
        const GxVec3 e = d;
        const bool eOk = dOk;
        d = b - a;
        dOk = d.Normalize() == GXOK;
        if (eOk && dOk) {
            const double c = -(e * d);
            if (c > best) {
                best = c;
            }
        }
    }
    return best;
}

double GxShell::ComputeMinimumAngleCos(GxShellPolygonHandle plHd) const
{
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) != GXOK) {
        return -1.0;
    }
    return ComputeMinimumAngleCos(n, list);
}

// ====================================================================
// Areas and volume
// ====================================================================

namespace {

// The exponent k for which coordinates up to the finite, positive magnitude
// lie below 1 once multiplied by 2^-k. Areas and volumes taken of corners so
// scaled are scaled back by 2^(2k) and 2^(3k); every step of that is exact
// but for the rounding the products get anyway.
int ScaleExponentBelowOne(double magnitude)
{
    return std::ilogb(magnitude) + 1;
}

} // namespace

double GxShell::GetPolygonArea(GxShellPolygonHandle plHd) const
{
    const GxShellPolygon *p = plg[plHd];
    if (!p || p->GetNumVertex() < 3) {
        return 0.0;
    }
    const long n = p->GetNumVertex();
    const GxShellVertexHandle *v = p->GetVertexArray();
    // Half the length of the vector area of the fan from the first corner,
    // the corners taken times scale.
    const auto area = [&](double scale) {
        const GxVec3 p0 = GetVertexPosition(v[0]) * scale;
        GxVec3 prev = GetVertexPosition(v[1]) * scale - p0;
        GxVec3 s(0.0, 0.0, 0.0);
        for (long i = 1; i + 1 < n; ++i) {
            const GxVec3 next = GetVertexPosition(v[i + 1]) * scale - p0;
            s += next ^ prev;
            prev = next;
        }
        return s.GetLength() / 2.0;
    };
    const double a = area(1.0);
    if (std::isfinite(a)) {
        return a;
    }
    // The squared products passed the range of doubles: again from corners
    // scaled below 1, which is infinite only where the area itself is
    // beyond that range.
    double largest = 0.0;
    for (long i = 0; i < n; ++i) {
        largest = GxGreater(largest, GxLargestCoordinate(GetVertexPosition(v[i])));
    }
    if (!std::isfinite(largest)) {
        return a;
    }
    const int k = ScaleExponentBelowOne(largest);
    return std::ldexp(area(std::ldexp(1.0, -k)), 2 * k);
}

double GxShell::ComputeTotalArea() const
{
    double sum = 0.0;
    for (GxShellPolygonHandle h : AllPolygon()) {
        sum += std::fabs(GetPolygonArea(h));
    }
    return sum;
}

double GxShell::ComputeVolume() const
{
    // The sum of the tetrahedra from the origin to the fan triangles, the
    // corners taken times scale.
    const auto volume = [this](double scale) {
        double sum = 0.0;
        for (GxShellPolygonHandle h : AllPolygon()) {
            const GxShellPolygon *p = plg[h];
            const long n = p->GetNumVertex();
            if (n < 3) {
                continue;
            }
            const GxShellVertexHandle *v = p->GetVertexArray();
            const GxVec3 p0 = GetVertexPosition(v[0]) * scale;
            GxVec3 prev = GetVertexPosition(v[1]) * scale - p0;
            for (long i = 1; i + 1 < n; ++i) {
                const GxVec3 next = GetVertexPosition(v[i + 1]) * scale - p0;
                sum += ((prev ^ next) * p0) / 6.0;
                prev = next;
            }
        }
        return sum;
    };
    const double vol = volume(1.0);
    if (std::isfinite(vol)) {
        return vol;
    }
    // Products of three coordinates passed the range of doubles (an
    // infinite term, or two of opposite signs making NaN): again from
    // corners scaled below 1, which is infinite only where the volume
    // itself is beyond that range.
    const double largest = GetLargestCoordinate();
    if (!std::isfinite(largest)) {
        return vol;
    }
    const int k = ScaleExponentBelowOne(largest);
    return std::ldexp(volume(std::ldexp(1.0, -k)), 3 * k);
}

// ====================================================================
// Edges of a polygon
// ====================================================================

GxShell::Edge GxShell::GetPolygonEdge(GxShellPolygonHandle plHd, long i) const
{
    Edge ed;
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) == GXOK && i >= 0 && i < n) {
        ed.edVtHd[0] = list[i];
        ed.edVtHd[1] = list[NextOf(i, n)];
    }
    return ed;
}

long GxShell::GetPolygonEdgeIndex(long n, const GxShellVertexHandle vtHd[], GxShellVertexHandle a,
                                  GxShellVertexHandle b) const
{
    if (!vtHd) {
        return -1;
    }
    for (long i = 0; i < n; ++i) {
        if (GxSameEdge(vtHd[i], vtHd[NextOf(i, n)], a, b) == GXTRUE) {
            return i;
        }
    }
    return -1;
}

long GxShell::GetPolygonEdgeIndex(GxShellPolygonHandle plHd, GxShellVertexHandle a, GxShellVertexHandle b) const
{
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) != GXOK) {
        return -1;
    }
    return GetPolygonEdgeIndex(n, list, a, b);
}

GXBOOL GxShell::IsPolygonUsingVertex(GxShellPolygonHandle plHd, GxShellVertexHandle vtHd) const
{
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) != GXOK) {
        return GXFALSE;
    }
    return GxIsIncluded(long(n), list, vtHd);
}

GXBOOL GxShell::IsPolygonUsingEdgePiece(GxShellPolygonHandle plHd, const GxShellVertexHandle ed[2]) const
{
    return GetPolygonEdgeIndex(plHd, ed[0], ed[1]) >= 0 ? GXTRUE : GXFALSE;
}

double GxShell::GetHeightOfPolygon(GxShellPolygonHandle plHd, const GxShellVertexHandle ed[2]) const
{
    int n;
    const GxShellVertexHandle *list;
    if (GetVertexListOfPolygon(n, list, plHd) != GXOK) {
        return 0.0;
    }
    const GxVec3 a = GetVertexPosition(ed[0]);
    const GxVec3 b = GetVertexPosition(ed[1]);
    double height = 0.0;
    for (int i = 0; i < n; ++i) {
        const double h = GxGetPointLineDistance3(a, b, GetVertexPosition(list[i]));
        if (h > height) {
            height = h;
        }
    }
    return height;
}
