// Tests of the classification of a point against a 3D polygon, with the
// normal found from the vertices and with the normal given.
#include "gxadvgeometryx.h"

#include "gxmatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const GxVec3 kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// L shape in the plane z = 0; the notch is the upper right quarter.
const GxVec3 kL[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};

} // namespace

TEST(InsidePolygon3, SquareAndLShapeInTheirPlane)
{
    struct Case {
        const GxVec3 *v;
        long n;
        GxVec3 p;
        GXSIDE side;
    } cases[] = {
        {kSquare, 4, {0.5, 0.5, 0}, INSIDE},
        {kSquare, 4, {0.5, 0.5, 0.5}, INSIDE},   // inside the sphere: height does not count
        {kSquare, 4, {0.5, 0.5, 1}, OUTSIDE},    // outside the sphere
        {kSquare, 4, {1, 0.5, 0}, BOUNDARY},
        {kSquare, 4, {0.5, 1 + 5e-6, 0}, BOUNDARY},
        {kSquare, 4, {5e-6, 0, 0}, BOUNDARY},    // a vertex within the tolerance
        {kSquare, 4, {1.1, 0.5, 0}, OUTSIDE},
        {kL, 6, {1.5, 1.5, 0}, OUTSIDE},         // in the notch
        {kL, 6, {0.5, 1.5, 0}, INSIDE},
        {kL, 6, {1, 1.5, 0}, BOUNDARY},
        {kSquare, 3, {0.75, 0.25, 0}, INSIDE},   // triangle path
        {kSquare, 3, {0.25, 0.75, 0}, OUTSIDE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckInsidePolygon3(c.p, c.n, c.v), c.side) << c.n << ": " << c.p.x() << "," << c.p.y() << "," << c.p.z();
        EXPECT_EQ(GxCheckInsidePolygon3(c.p, c.n, c.v, GxVec3(0, 0, 1)), c.side) << c.n;
        EXPECT_EQ(GxCheckInsidePolygon3(c.p, c.n, c.v, GxVec3(0, 0, 0)), c.side) << c.n;
    }
}

TEST(InsidePolygon3, DegeneratePolygons)
{
    const GxVec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(1 + 5e-6, 0, 0), 3, line), BOUNDARY);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(1, 0, 0), 3, line, GxVec3(0, 0, 1)), BOUNDARY);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(10, 0, 0), 3, line), OUTSIDE);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(0.5, 0.2, 0), 3, line), UNKNOWNSIDE);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(0, 0, 0), 0, nullptr), OUTSIDE);
}

TEST(InsidePolygon3, TurnedPolygonsKeepTheirAnswers)
{
    // The L shape and probe points turned into several orientations, also
    // with the normal pointing down.
    const GxVec3 probes[] = {{0.5, 1.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {1, 1.5, 0}, {2.5, 0.5, 0}};
    const GXSIDE expect[] = {INSIDE, INSIDE, OUTSIDE, BOUNDARY, OUTSIDE};
    const double turns[][3] = {{0.3, 0.2, 0.1}, {1.2, -0.7, 2.0}, {GxPi, 0, 0}, {0, GxPi / 2, 0}, {-2.1, 0.4, -1.3}};
    for (const auto &t : turns) {
        GxMatrix4x4 m(GXTRUE);
        m.RotateXY(t[0]);
        m.RotateXZ(t[1]);
        m.RotateZY(t[2]);
        m.Translate(GxVec3(3, -2, 1));
        std::vector<GxVec3> poly;
        for (const GxVec3 &v : kL) {
            poly.push_back(m * v);
        }
        GxVec3 nom;
        m.Mul(nom, GxVec3(0, 0, 1), 0.0);
        for (size_t k = 0; k < sizeof(probes) / sizeof(probes[0]); ++k) {
            const GxVec3 p = m * probes[k];
            EXPECT_EQ(GxCheckInsidePolygon3(p, 6, poly.data()), expect[k]) << t[0] << " " << k;
            EXPECT_EQ(GxCheckInsidePolygon3(p, 6, poly.data(), nom), expect[k]) << t[0] << " " << k;
            EXPECT_EQ(GxCheckInsidePolygon3(p, 6, poly.data(), -nom), expect[k]) << t[0] << " " << k;
        }
    }
}
