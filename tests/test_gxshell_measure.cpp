// Tests of the shell's measures: centres, inside points, lengths, the loop
// plausibility test, normals from the geometry, corner and dihedral angles,
// areas, the enclosed volume and the edges of a polygon.
#include "gxshell.h"
#include "gxadvgeometry.h"
#include "gxgeometry_polygon.h"
#include "gxgeometry_plane.h"
#include "gxtest_extreme.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

std::vector<VH> AddVertices(GxShell &s, const std::vector<GxVec3> &p)
{
    std::vector<VH> v;
    for (const GxVec3 &q : p) {
        v.push_back(s.AddVertexH(q));
    }
    return v;
}

PH AddLoop(GxShell &s, const std::vector<VH> &v)
{
    return s.AddPolygonH(long(v.size()), v.data());
}

// The unit square z = 0, counter-clockwise seen from +z.
std::vector<GxVec3> UnitSquare()
{
    return {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 1, 0)};
}

// Area of a triangle from its side lengths (Heron), independent of cross
// products.
double Heron(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    const double x = (b - a).GetLength(), y = (c - b).GetLength(), z = (a - c).GetLength();
    const double p = (x + y + z) / 2;
    return std::sqrt(p * (p - x) * (p - y) * (p - z));
}

} // namespace

TEST(ShellMeasure, CubeAreaAndVolumeBothWaysAndFarAway)
{
    for (const GxVec3 &origin : {GxVec3(0, 0, 0), GxVec3(-3, 7, 2), GxVec3(1e5, -2e5, 3e5)}) {
        GxShell s;
        const TestCube c = AddTestCube(s, origin, 2.0);
        EXPECT_NEAR(s.ComputeVolume(), 8.0, 1e-6);
        EXPECT_NEAR(s.ComputeTotalArea(), 24.0, 1e-9);
        EXPECT_NEAR(s.GetPolygonArea(c.face[0]), 4.0, 1e-9);
        for (PH f : c.face) {
            s.InvertPolygon(f);
        }
        EXPECT_NEAR(s.ComputeVolume(), -8.0, 1e-6);
        EXPECT_NEAR(s.ComputeTotalArea(), 24.0, 1e-9);
    }
    // Reported positions: a moved shell keeps its volume, a scaled one not.
    GxShell s;
    AddTestCube(s);
    GxMatrix4x4 m;
    m.Initialize();
    m.Translate(5, 6, 7);
    s.SetMatrix(m);
    EXPECT_NEAR(s.ComputeVolume(), 1.0, 1e-9);
    EXPECT_NEAR(s.GetShellCenter().x(), 5.5, 1e-12);
}

// Areas and volumes of the extreme table's finite cubes are right where
// the value is a double and infinite where it passes their range, never
// NaN: the squared products of the coordinates overflowed from about 1e77,
// so that a face of 1e154 had an infinite area and the 1e300 cube a NaN
// volume. A cube far from the origin has tetrahedra to the origin beyond
// the range of doubles and a volume within it.
TEST(ShellMeasure, ExtremeCubesHaveRightOrInfiniteMeasures)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Relative to the expected value when that is finite, else exactly it.
    auto expectMeasure = [&](double got, double want) {
        if (std::isfinite(want)) {
            EXPECT_NEAR(got / want, 1.0, 1e-12) << got << " for " << want;
        } else {
            EXPECT_EQ(got, inf);
        }
    };
    for (const ExtremeModel &m : ExtremeModels()) {
        if (!m.Finite()) {
            continue;
        }
        SCOPED_TRACE(m.name);
        GxShell s;
        const TestCube c = AddExtremeModel(s, m);
        const double area = m.size * m.size;
        for (PH f : c.face) {
            expectMeasure(s.GetPolygonArea(f), area);
        }
        expectMeasure(s.ComputeTotalArea(), 6.0 * area);
        expectMeasure(s.ComputeVolume(), area * m.size);
    }
    GxShell far;
    AddTestCube(far, GxVec3(1e105, 1e105, 1e105), 1e102);
    EXPECT_NEAR(far.ComputeVolume() / 1e306, 1.0, 1e-9);
}

TEST(ShellMeasure, TetrahedronAgainstIndependentFormulas)
{
    const GxVec3 p[4] = {GxVec3(0.3, -1, 2), GxVec3(4, 0.5, 1), GxVec3(1, 3, 0.2), GxVec3(1.5, 1, 4)};
    GxShell s;
    const std::vector<VH> v = AddVertices(s, {p[0], p[1], p[2], p[3]});
    // Faces wound counter-clockwise seen from outside when the determinant
    // below is positive, so the volume is det / 6 with its sign.
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    double area = 0;
    for (const auto &t : f) {
        AddLoop(s, {v[t[0]], v[t[1]], v[t[2]]});
        area += Heron(p[t[0]], p[t[1]], p[t[2]]);
    }
    const GxVec3 a = p[1] - p[0], b = p[2] - p[0], c = p[3] - p[0];
    const double det = a.x() * (b.y() * c.z() - b.z() * c.y()) - a.y() * (b.x() * c.z() - b.z() * c.x()) +
                       a.z() * (b.x() * c.y() - b.y() * c.x());
    EXPECT_NEAR(s.ComputeVolume(), det / 6.0, 1e-12);
    EXPECT_GT(det, 0.0);
    EXPECT_NEAR(s.ComputeTotalArea(), area, 1e-12);
}

TEST(ShellMeasure, DegeneratePolygonAreas)
{
    GxShell s;
    const std::vector<VH> v = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(0, 0, 0), GxVec3(1, 1, 1)});
    EXPECT_EQ(s.GetPolygonArea(AddLoop(s, v)), 0.0);
    EXPECT_EQ(s.GetPolygonArea(AddLoop(s, {v[0], v[2]})), 0.0);
    EXPECT_EQ(s.GetAreaOfPolygon(AddLoop(s, {})), 0.0);
    // A non-planar quadrilateral: the projection along its vector area.
    const std::vector<VH> q = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(2, 0, 1), GxVec3(2, 2, 0), GxVec3(0, 2, 1)});
    EXPECT_NEAR(s.GetPolygonArea(AddLoop(s, q)), 4.0, 1e-12);
}

TEST(ShellMeasure, DihedralAngles)
{
    GxShell s;
    const std::vector<VH> v = AddVertices(s, UnitSquare());
    auto poly = [&](const GxVec3 &n) {
        const PH p = AddLoop(s, {v[0], v[1], v[2]});
        s.SetNormalOfPolygon(p, n);
        return p;
    };
    struct Case {
        GxVec3 a, b;
        double angle;
    } cases[] = {
        {GxVec3(0, 0, 1), GxVec3(0, 0, 1), 0.0},
        {GxVec3(0, 0, 1), GxVec3(0, 0, -1), GxPi},
        {GxVec3(0, 0, 1), GxVec3(1, 0, 0), GxPi / 2},
        {GxVec3(0, 0, 1), GxVec3(0, 0, 0), GxPi / 2},
        // Normals stored as given (an STL file's): taken as unit vectors.
        {GxVec3(3, 0, 0), GxVec3(1, 1, 0), GxPi / 4},
        {GxVec3(0, 0, 0.5), GxVec3(0, 0, -7), GxPi},
        // Rounding just past 1 must not give NaN.
        {GxVec3(0.6, 0.8, 0), GxVec3(0.6000000000000001, 0.8, 0), 0.0},
    };
    for (const Case &k : cases) {
        const double angle = s.ComputeDihedralAngle(poly(k.a), poly(k.b));
        EXPECT_NEAR(angle, k.angle, 1e-7) << k.a.x() << " " << k.b.x();
    }
    // Normals are directions: short ones are taken as unit vectors whatever
    // the tolerance, here one for a large model.
    GxTestTolerance large(0.1);
    EXPECT_NEAR(s.ComputeDihedralAngle(poly(GxVec3(0, 0, 0.05)), poly(GxVec3(0, 0.05, 0.05))), GxPi / 4, 1e-12);
}

TEST(ShellMeasure, CornerAngleCosines)
{
    GxShell s;
    const double h = std::sqrt(3.0) / 2;
    const std::vector<VH> tri = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0.5, h, 0)});
    const std::vector<VH> sq = AddVertices(s, UnitSquare());
    EXPECT_NEAR(s.ComputeMinimumAngleCos(3, tri.data()), 0.5, 1e-12);
    EXPECT_NEAR(s.ComputeMinimumAngleCos(AddLoop(s, sq)), 0.0, 1e-12);
    EXPECT_EQ(s.ComputeMinimumAngleCos(2, sq.data()), -1.0);
    EXPECT_EQ(s.ComputeMinimumAngleCos(AddLoop(s, {})), -1.0);
    // A repeated vertex leaves out only the corners at the empty edge: the
    // sharp corner at (4, 0) still counts.
    const std::vector<VH> thin = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(0, 1, 0)});
    EXPECT_NEAR(s.ComputeMinimumAngleCos(4, thin.data()), 4 / std::sqrt(17.0), 1e-12);
    // ComputeAngleCos: straight on 1, full turn back -1, right angle 0, an
    // edge of no length 1.
    const VH straight[3] = {sq[0], sq[1], s.AddVertexH(GxVec3(2, 0, 0))};
    const VH back[3] = {sq[0], sq[1], sq[0]};
    const VH right[3] = {sq[0], sq[1], sq[2]};
    const VH empty[3] = {thin[0], thin[1], sq[2]};
    EXPECT_NEAR(s.ComputeAngleCos(straight), 1.0, 1e-12);
    EXPECT_NEAR(s.ComputeAngleCos(back), -1.0, 1e-12);
    EXPECT_NEAR(s.ComputeAngleCos(right), 0.0, 1e-12);
    EXPECT_EQ(s.ComputeAngleCos(empty), 1.0);
}

TEST(ShellMeasure, NormalsFromGeometry)
{
    GxShell s;
    const std::vector<VH> sq = AddVertices(s, UnitSquare());
    GxVec3 n;
    EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, {sq[0], sq[2], sq[1]})), GXOK);
    ExpectVec(n, 0, 0, -1);
    EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, sq)), GXOK);
    ExpectVec(n, 0, 0, 1);
    EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, {sq[3], sq[2], sq[1], sq[0]})), GXOK);
    ExpectVec(n, 0, 0, -1);
    EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, {})), GXERR);
    ExpectVec(n, 0, 0, 0);
    const std::vector<VH> line = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(2, 0, 0)});
    EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, line)), GXERR);
    const PH p[2] = {AddLoop(s, {sq[0], sq[1], sq[2]}), AddLoop(s, {sq[0], sq[2], sq[1]})};
    GxArray<GxPair<unsigned int, GxVec3>, 1> pairs;
    EXPECT_EQ(s.MakePolygonKeyNormalPairListFromGeometry(pairs, 2, p), GXOK);
    ASSERT_EQ(pairs.GetN(), 2);
    EXPECT_EQ(pairs[1].a, s.GetSearchKey(p[1]));
    ExpectVec(pairs[0].b, 0, 0, 1);
    ExpectVec(pairs[1].b, 0, 0, -1);
}

namespace {

// Checks the normals from geometry of a cube's six quads, of triangles cut
// from them, of the quads with a straight and a repeated corner added, and
// of a regular 5-gon and 12-gon listed both ways, all of edge about size at
// origin, against the exact ones (outward for the cube, whose faces wind
// counter-clockwise seen from outside).
void CheckNormalsFromGeometry(double size, const GxVec3 &origin)
{
    SCOPED_TRACE(testing::Message() << "size " << size << " at " << origin.x());
    const double eps = NormalSlack(size, origin);
    GxShell s;
    const TestCube c = AddTestCube(s, origin, size);
    for (int f = 0; f < 6; ++f) {
        int nv = 0;
        const VH *v = nullptr;
        ASSERT_EQ(s.GetVertexListOfPolygon(nv, v, c.face[f]), GXOK);
        ASSERT_EQ(nv, 4);
        const GxVec3 &out = c.outward[f];
        GxVec3 n;
        EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, c.face[f]), GXOK);
        ExpectVec(n, out.x(), out.y(), out.z(), eps);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, {v[k], v[(k + 1) % 4], v[(k + 2) % 4]})),
                      GXOK);
            ExpectVec(n, out.x(), out.y(), out.z(), eps);
        }
        // The face with a straight corner at an edge's midpoint and a
        // repeated corner: the same normal.
        const VH mid = s.AddVertexH((s.GetVertexPosition(v[0]) + s.GetVertexPosition(v[1])) / 2.0);
        EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, {v[0], mid, v[1], v[2], v[2], v[3]})), GXOK);
        ExpectVec(n, out.x(), out.y(), out.z(), eps);
    }
    // Regular polygons in a tilted plane: counter-clockwise about u x v.
    const GxVec3 u(0.36, 0.48, 0.8), w(0.8, -0.6, 0), up = u ^ w;
    for (int m : {5, 12}) {
        std::vector<GxVec3> ring;
        for (int k = 0; k < m; ++k) {
            const double a = 2 * GxPi * k / m;
            ring.push_back(origin + (u * std::cos(a) + w * std::sin(a)) * size);
        }
        std::vector<VH> v = AddVertices(s, ring);
        GxVec3 n;
        EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, v)), GXOK) << m;
        ExpectVec(n, up.x(), up.y(), up.z(), eps);
        std::reverse(v.begin(), v.end());
        EXPECT_EQ(s.ComputeNormalOfPolygonFromGeometry(n, AddLoop(s, v)), GXOK) << m;
        ExpectVec(n, -up.x(), -up.y(), -up.z(), eps);
    }
}

} // namespace

// Normals from geometry follow the winding, for polygons of every size near
// and far from the origin; the same cases scaled by 2^13 and 2^-13, with
// the tolerance scaled alike, give the same normals.
TEST(ShellMeasure, NormalsFromGeometryAtAnySizeAndPlace)
{
    ForEachSizeAndPlace(CheckNormalsFromGeometry);
}

// The normal from geometry is a pure number: an octagon on a tilted plane
// (corners alternately 1 and 0.6 from its centre, where rounding alone picks
// the parameterisation of the fit) and a square scaled by a power of two,
// with the tolerance alike, give the same normals, bit for bit.
TEST(ShellMeasure, NormalsFromGeometrySameAtEveryScale)
{
    std::vector<GxVec3> star;
    for (int k = 0; k < 8; ++k) {
        const double t = GxPi * k / 4.0, r = k % 2 == 0 ? 1.0 : 0.6;
        const double x = r * std::cos(t), y = r * std::sin(t);
        star.emplace_back(x, y, 0.1 * x + 0.05 * y);
    }
    const std::vector<GxVec3> square = {{0, 0, 0.5}, {1, 0, 0.5}, {1, 1, 0.75}, {0, 1, 0.75}};
    const std::pair<const char *, const std::vector<GxVec3> *> cases[] = {{"octagon", &star}, {"square", &square}};
    for (const auto &c : cases) {
        const std::vector<GxVec3> &ring = *c.second;
        ExpectSameAtScale(c.first, [&ring](GxScaleAnswer &a) {
            GxShell s;
            const long n = static_cast<long>(ring.size());
            const std::vector<VH> v = AddVertices(s, a.Scaled(ring.data(), n));
            GxVec3 nom(0, 0, 0);
            a.Add(s.ComputeNormalOfPolygonFromGeometry(nom, AddLoop(s, v)));
            GxAddScaleDirection(a, nom);
        });
    }
}

TEST(ShellMeasure, CentresAndInsidePoints)
{
    GxShell s;
    ExpectVec(s.GetShellCenter(), 0, 0, 0);
    const std::vector<VH> sq = AddVertices(s, UnitSquare());
    const PH p = AddLoop(s, sq);
    ExpectVec(s.GetShellCenter(), 0.5, 0.5, 0);
    ExpectVec(s.GetCenter(p), 0.5, 0.5, 0);
    ExpectVec(s.GetCenter(sq[0], sq[2]), 0.5, 0.5, 0);
    ExpectVec(s.GetCenter(0, sq.data()), 0, 0, 0);
    GxVec3 c;
    ExpectVec(s.GetCenterOfTriangle(c, sq[0], sq[1], sq[3]), 1.0 / 3, 1.0 / 3, 0);
    GxShell other;
    const VH foreign = other.AddVertexH(GxVec3(0, 0, 0));
    other.AddVertexH(GxVec3(0, 0, 0));
    other.AddVertexH(GxVec3(0, 0, 0));
    const VH dead = s.AddVertexH(GxVec3(9, 9, 9));
    s.DeleteVertex(dead);
    GxVec3 triangleCentre(9, 9, 9), edgeCentre(9, 9, 9);
    double length = -1.0;
    const std::string printed = CapturedStdout([&] {
        triangleCentre = s.GetCenterOfTriangle(c, sq[0], sq[1], dead);
        edgeCentre = s.GetCenterOfEdge(c, dead, sq[1]);
        length = s.GetEdgeLength(dead, sq[1]);
    });
    ExpectVec(triangleCentre, 0, 0, 0);
    ExpectVec(edgeCentre, 0, 0, 0);
    EXPECT_EQ(length, 0.0);
    EXPECT_FALSE(printed.empty());
    (void)foreign;
    // Inside points: the square's is inside, an empty polygon's the origin.
    s.GetArbitraryInsidePointOfPolygon(c, p);
    EXPECT_TRUE(c.x() > 0 && c.x() < 1 && c.y() > 0 && c.y() < 1);
    c.Set(7, 7, 7);
    ExpectVec(s.GetArbitraryInsidePointOfPolygon(c, AddLoop(s, {})), 0, 0, 0);
    // On a plane: the midpoint of the two crossings, or GXERR (c kept).
    EXPECT_EQ(s.GetArbitraryInsidePointOfPolygonOnPlane(c, p, GxPlane(GxVec3(0.3, 0, 0), GxVec3(1, 0, 0))), GXOK);
    ExpectVec(c, 0.3, 0.5, 0);
    for (const GxPlane &pl : {GxPlane(GxVec3(0, 0, 0), GxVec3(1, 0, 0)), GxPlane(GxVec3(5, 0, 0), GxVec3(1, 0, 0)),
                              GxPlane(GxVec3(0, 0, 0), GxVec3(1, 1, 0))}) {
        EXPECT_EQ(s.GetArbitraryInsidePointOfPolygonOnPlane(c, p, pl), GXERR);
        ExpectVec(c, 0.3, 0.5, 0);
    }
}

TEST(ShellMeasure, LengthsOfTheUnitSquare)
{
    GxShell s;
    const std::vector<VH> sq = AddVertices(s, UnitSquare());
    const PH p = AddLoop(s, sq);
    const GxConstArrayMask<VH> all(4, sq.data()), one(1, sq.data());
    EXPECT_DOUBLE_EQ(s.GetLength(one, GXTRUE), 0.0);
    EXPECT_DOUBLE_EQ(s.GetLength(all, GXFALSE), 3.0);
    EXPECT_DOUBLE_EQ(s.GetLength(all, GXTRUE), 4.0);
    EXPECT_DOUBLE_EQ(s.GetLoopLength(4, sq.data()), 4.0);
    EXPECT_DOUBLE_EQ(s.GetEdgeLength(4L, sq.data()), 3.0);
    EXPECT_DOUBLE_EQ(s.ComputeEdgeLength(4, sq.data()), 3.0);
    EXPECT_DOUBLE_EQ(s.GetLoopLength(1, sq.data()), 0.0);
    EXPECT_DOUBLE_EQ(s.GetEdgeLength(p, 3L), 1.0);
    EXPECT_DOUBLE_EQ(s.GetEdgeLength(p, 4L), 0.0);
    EXPECT_DOUBLE_EQ(s.GetEdgeLength(p, -1L), 0.0);
    EXPECT_DOUBLE_EQ(s.GetPolygonEdgeLength(p, 1), 1.0);
    EXPECT_DOUBLE_EQ(s.GetEdgeSquareLength(sq[0], sq[2]), 2.0);
    EXPECT_DOUBLE_EQ(s.GetVertexToPointDistance(sq[2], GxVec3(4, 5, 0)), 5.0);
    EXPECT_DOUBLE_EQ(s.GetPointToVertexSquareDistance(GxVec3(4, 5, 0), sq[2]), 25.0);
}

TEST(ShellMeasure, PotentialPolygons)
{
    GxShell s;
    const std::vector<VH> sq = AddVertices(s, UnitSquare());
    const std::vector<VH> line = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(2, 0, 0)});
    const VH tri[3] = {sq[0], sq[1], sq[2]};
    const VH repeat[4] = {sq[0], sq[1], sq[2], sq[1]};
    const VH same[3] = {sq[0], sq[0], sq[1]};
    EXPECT_EQ(s.CheckPotentialPolygon(3, line.data(), 0.99), GXFALSE);
    EXPECT_EQ(s.CheckPotentialPolygon(3, tri, 0.99), GXTRUE);
    EXPECT_EQ(s.CheckPotentialPolygon(4, repeat, 1.5), GXFALSE);
    EXPECT_EQ(s.CheckPotentialPolygon(3, same, 1.5), GXFALSE);
    EXPECT_EQ(s.CheckPotentialPolygon(2, sq.data(), -5), GXTRUE);
    EXPECT_EQ(s.CheckPotentialPolygon(1, sq.data(), -5), GXTRUE);
    // Right-angle corners turn with cosine 0: rejected at a threshold of 0.
    EXPECT_EQ(s.CheckPotentialPolygon(4, sq.data(), 0.0), GXFALSE);
    EXPECT_EQ(s.CheckPotentialPolygon(4, sq.data(), 0.01), GXTRUE);
}

TEST(ShellMeasure, EdgesOfAPolygon)
{
    GxShell s;
    const std::vector<VH> sq = AddVertices(s, UnitSquare());
    const PH p = AddLoop(s, sq);
    const GxShell::Edge e = s.GetPolygonEdge(p, 3);
    EXPECT_EQ(e[0], sq[3]);
    EXPECT_EQ(e[1], sq[0]);
    EXPECT_EQ(s.GetPolygonEdge(p, 4)[0], VH());
    EXPECT_EQ(s.GetPolygonEdgeIndex(p, sq[0], sq[3]), 3);
    EXPECT_EQ(s.GetPolygonEdgeIndex(p, sq[2], sq[1]), 1);
    EXPECT_EQ(s.GetPolygonEdgeIndex(p, e), 3);
    EXPECT_EQ(s.GetPolygonEdgeIndex(p, sq[0], sq[2]), -1);
    long index = 0;
    CapturedStdout([&] { index = s.GetPolygonEdgeIndex(PH(), sq[0], sq[1]); });
    EXPECT_EQ(index, -1);
    const VH ed[2] = {sq[1], sq[2]};
    const VH diag[2] = {sq[0], sq[2]};
    EXPECT_EQ(s.IsPolygonUsingEdgePiece(p, ed), GXTRUE);
    EXPECT_EQ(s.IsPolygonUsingEdgePiece(p, diag), GXFALSE);
    EXPECT_EQ(s.IsPolygonUsingVertex(p, sq[3]), GXTRUE);
    EXPECT_EQ(s.IsPolygonUsingVertex(p, s.AddVertexH(GxVec3(0, 0, 0))), GXFALSE);
    EXPECT_NEAR(s.GetHeightOfPolygon(p, ed), 1.0, 1e-12);
    EXPECT_NEAR(s.GetHeightOfPolygon(p, diag), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(s.GetHeightOfPolygon(AddLoop(s, {}), ed), 0.0);
}

namespace {

// The three plane fits of the n points: the best-fit plane, the
// least-squares plane and the average normal, each with its status.
void AddPlaneFits(GxScaleAnswer &a, long n, const GxVec3 *p)
{
    GxPlane plane;
    a.Add(plane.MakeBestFitPlane(n, p));
    a.AddPoint(plane.GetOrigin());
    GxAddScaleDirection(a, plane.GetNormal());
    GxVec3 org(0, 0, 0), nom(0, 0, 0);
    a.Add(GxFindLeastSquareFittingPlane(org, nom, n, p));
    a.AddPoint(org);
    GxAddScaleDirection(a, nom);
    nom = GxVec3(0, 0, 0);
    a.Add(GxGetAverageNormalVector(nom, n, p));
    GxAddScaleDirection(a, nom);
}

} // namespace

// The normals from the geometry and the plane fits of every polygon, and of
// the corners of every four polygons in a row, answer alike with the model
// scaled by 2^13 or 2^-13 (the tolerance alike), also moved away from the
// origin.
TEST(ShellMeasureScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"ComputeNormalOfPolygonFromGeometry",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             for (PH h : s.AllPolygon()) {
                 GxVec3 nom(0, 0, 0);
                 a.Add(s.ComputeNormalOfPolygonFromGeometry(nom, h));
                 GxAddScaleDirection(a, nom);
             }
         }},
        {"plane fits",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             std::vector<GxVec3> run;
             long i = 0;
             for (PH h : s.AllPolygon()) {
                 GxArray<GxVec3, 4> v;
                 s.GetVertexListOfPolygon(v, h);
                 AddPlaneFits(a, v.GetN(), v.GetArray());
                 run.insert(run.end(), v.GetArray(), v.GetArray() + v.GetN());
                 if (++i % 4 == 0) {
                     AddPlaneFits(a, static_cast<long>(run.size()), run.data());
                     run.clear();
                 }
             }
         }},
    });
}
