// test_gxsword.cpp -- tests of the polygon slasher GxSword: slashing by
// planes, lines and polygons, the new-vertex log, convex splitting and
// triangulation, and reading the pieces.
#include "gxsword.h"

#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Poly = std::vector<GxVec3>;

Poly Square2()
{
    return {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 2, 0), GxVec3(0, 2, 0)};
}

Poly LHexagon()
{
    return {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(1, 1, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0)};
}

std::vector<int> Ids(const GxSword &sword, long i)
{
    const GxArray<int, 1, long> *ids = sword.GetVertexIdList(i);
    std::vector<int> out;
    for (long k = 0; k < ids->GetN(); k++) {
        out.push_back((*ids)[k]);
    }
    return out;
}

Poly Points(const GxSword &sword, long i)
{
    const GxArray<GxVec3, 1, long> *p = sword.GetPolygon(i);
    return Poly(p->GetArray(), p->GetArray() + p->GetN());
}

double PieceArea(const GxSword &sword, long i)
{
    const GxArray<GxVec3, 1, long> *p = sword.GetPolygon(i);
    return GxGetPolygonArea(p->GetN(), p->GetArray());
}

double TotalArea(const GxSword &sword)
{
    double sum = 0.0;
    for (long i = 0; i < sword.GetNumPolygon(); i++) {
        sum += PieceArea(sword, i);
    }
    return sum;
}

void ExpectSamePoint(const GxVec3 &a, const GxVec3 &b)
{
    EXPECT_EQ(a == b, GXTRUE) << a.x() << "," << a.y() << "," << a.z() << " vs " << b.x() << "," << b.y() << ","
                              << b.z();
}

GxPlane PlaneOf(const GxVec3 &origin, const GxVec3 &normal)
{
    return GxPlane(origin, normal);
}

const std::vector<int> kIds4 = {10, 11, 12, 13};

// Reaches the pieces themselves: to name one to skip, or to put an id list
// out of step with the vertices as no public operation does; and splits a
// piece by trying every pair for each diagonal, as the reference for the
// search that large pieces get.
class SwordProbe : public GxSword {
public:
    GxSwordPolygon &Piece(long i) { return *const_cast<PieceNode *>(SeekPiece(i)); }

    // Appends the id lists of the pieces that splitting pc along the
    // diagonals the pair-by-pair search chooses leaves (convex pieces stay
    // whole unless triangles are asked for).
    void SplitPairByPair(const GxSwordPolygon &pc, bool triangles, std::vector<std::vector<int>> &out) const
    {
        int a;
        int b;
        if ((!triangles && GxCheckConvexByAngle2(pc.vtx2.GetN(), pc.vtx2.GetArray()) == GXTRUE) ||
            FindConvexnizeVertexPair(pc, GXCONVEXNIZE_DEFAULT, a, b) != GXOK) {
            out.emplace_back(pc.vtxId.GetArray(), pc.vtxId.GetArray() + pc.vtxId.GetN());
            return;
        }
        PieceNode *parts = SeparateByTwo(pc, a, b);
        for (const PieceNode *part = parts; part != nullptr; part = part->Next()) {
            SplitPairByPair(*part, triangles, out);
        }
        PieceNode::DeleteList(parts);
    }
};

} // namespace

TEST(GxSword, EmptyAfterConstructionAndNamesItself)
{
    GxSword sword;
    EXPECT_STREQ(sword.WhatItIs(), "GxSword");
    EXPECT_EQ(sword.GetNumPolygon(), 0);
    EXPECT_EQ(sword.GetNumNewVertex(), 0);
    EXPECT_EQ(sword.GetPolygon(0), nullptr);
    EXPECT_EQ(sword.GetNumVertexOfPolygon(0), 0);
    EXPECT_EQ(sword.GetVertexIdList(0), nullptr);
    EXPECT_EQ(sword.GetVtHdList(0), nullptr);
    EXPECT_EQ(sword.GetNewVertexLog(0), nullptr);
    int id = 99;
    EXPECT_EQ(sword.IsFromOverlappingPolygon3(0, id), GXFALSE);
    EXPECT_EQ(id, 99);
}

TEST(GxSword, SetInitialPolygonWithTwoPointsFailsAndLeavesNoPiece)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data()), GXOK);
    EXPECT_EQ(sword.GetNumPolygon(), 1);
    EXPECT_EQ(sword.SetInitialPolygon(2, sq.data()), GXERR);
    EXPECT_EQ(sword.GetNumPolygon(), 0);
}

TEST(GxSword, SetInitialPolygonKeepsVerticesIdsAndProjectsFlat)
{
    GxSword sword;
    // A tilted square: the 2D frame must keep its shape.
    const Poly sq = {GxVec3(0, 0, 0), GxVec3(2, 0, 2), GxVec3(2, 3, 2), GxVec3(0, 3, 0)};
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    EXPECT_EQ(Ids(sword, 0), kIds4);
    GxVec2 flat[4];
    ASSERT_EQ(sword.GetVertexListOfPolygon(flat, 4, 0), GXOK);
    EXPECT_DOUBLE_EQ(flat[1].x(), 2.0); // x and y of the 3D vertices
    EXPECT_DOUBLE_EQ(flat[2].y(), 3.0);
    EXPECT_EQ(sword.GetVtHdList(0)->GetN(), 0);
}

TEST(GxSword, KiteTriangulatesAlongTheDiagonalFarthestFromTheOtherVertices)
{
    GxSword sword;
    const Poly kite = {GxVec3(0, 0, 0), GxVec3(2, -1, 0), GxVec3(4, 0, 0), GxVec3(2, 1, 0)};
    const std::vector<int> ids = {0, 1, 2, 3};
    ASSERT_EQ(sword.SetInitialPolygon(4, kite.data(), ids.data()), GXOK);
    EXPECT_EQ(sword.Triangulate(GXCONVEXNIZE_DEFAULT), GXOK);
    sword.Encache();
    ASSERT_EQ(sword.GetNumPolygon(), 2);
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Ids(sword, 1), (std::vector<int>{1, 2, 3}));
}

TEST(GxSword, StrategiesChooseTheirDiagonalOnTheKite)
{
    const Poly kite = {GxVec3(0, 0, 0), GxVec3(2, -1, 0), GxVec3(4, 0, 0), GxVec3(2, 1, 0)};
    const std::vector<int> ids = {0, 1, 2, 3};
    struct Case {
        GXCONVEXNIZESTRATEGY strategy;
        std::vector<int> first;
    };
    // The short diagonal 1-3 is both farther from the other vertices and
    // wider in angle to the edges; only the first-found rule takes 0-2.
    const Case cases[] = {
        {GXCONVEXNIZE_DEFAULT, {0, 1, 3}}, {GXCONVEXNIZE_DISTANCE, {0, 1, 3}}, {GXCONVEXNIZE_FIRSTFOUND, {0, 2, 3}},
        {GXCONVEXNIZE_ANGLE, {0, 1, 3}},   {GXCONVEXNIZE_ABSANGLE, {0, 1, 3}},
    };
    for (const Case &c : cases) {
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(4, kite.data(), ids.data()), GXOK);
        sword.Triangulate(c.strategy);
        ASSERT_EQ(sword.GetNumPolygon(), 2) << c.strategy;
        EXPECT_EQ(Ids(sword, 0), c.first) << c.strategy;
    }
}

TEST(GxSword, DiagonalTiesGoToTheEarlierPairByDistanceAndTheLaterByAngle)
{
    // A clockwise square whose flat frame is exact, so both diagonals score
    // exactly alike under every strategy.
    const Poly sq = {GxVec3(0, 0, 0), GxVec3(0, 3, 0), GxVec3(3, 3, 0), GxVec3(3, 0, 0)};
    const std::vector<int> ids = {0, 1, 2, 3};
    struct Case {
        GXCONVEXNIZESTRATEGY strategy;
        std::vector<int> first;
        std::vector<int> second;
    };
    const Case cases[] = {
        {GXCONVEXNIZE_DEFAULT, {0, 2, 3}, {0, 1, 2}},    {GXCONVEXNIZE_DISTANCE, {0, 2, 3}, {0, 1, 2}},
        {GXCONVEXNIZE_FIRSTFOUND, {0, 2, 3}, {0, 1, 2}}, {GXCONVEXNIZE_ANGLE, {0, 1, 3}, {1, 2, 3}},
        {GXCONVEXNIZE_ABSANGLE, {0, 1, 3}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), ids.data()), GXOK);
        sword.Triangulate(c.strategy);
        ASSERT_EQ(sword.GetNumPolygon(), 2) << c.strategy;
        EXPECT_EQ(Ids(sword, 0), c.first) << c.strategy;
        EXPECT_EQ(Ids(sword, 1), c.second) << c.strategy;
    }
}

TEST(GxSword, UnknownStrategyLeavesThePieceWhole)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data()), GXOK);
    sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(7));
    ASSERT_EQ(sword.GetNumPolygon(), 1);
    EXPECT_EQ(sword.GetNumVertexOfPolygon(0), 4);
}

TEST(GxSword, TriangleStaysOnePieceUnderEveryStrategy)
{
    const Poly tri = {GxVec3(0, 0, 0), GxVec3(3, 0, 1), GxVec3(0, 2, 0)};
    for (int s = 0; s <= 4; s++) {
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(3, tri.data()), GXOK);
        sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(s));
        sword.Convexnize(static_cast<GXCONVEXNIZESTRATEGY>(s));
        ASSERT_EQ(sword.GetNumPolygon(), 1);
        EXPECT_EQ(Points(sword, 0).size(), 3u);
    }
}

TEST(GxSword, ConvexnizeLeavesAConvexPieceAndSplitsTheLHexagon)
{
    GxSword square;
    const Poly sq = Square2();
    ASSERT_EQ(square.SetInitialPolygon(4, sq.data()), GXOK);
    square.Convexnize(GXCONVEXNIZE_DEFAULT);
    ASSERT_EQ(square.GetNumPolygon(), 1);
    EXPECT_EQ(square.GetNumVertexOfPolygon(0), 4);

    GxSword ell;
    const Poly hex = LHexagon();
    const std::vector<int> ids = {0, 1, 2, 3, 4, 5};
    ASSERT_EQ(ell.SetInitialPolygon(6, hex.data(), ids.data()), GXOK);
    ell.Convexnize(GXCONVEXNIZE_DEFAULT);
    ASSERT_EQ(ell.GetNumPolygon(), 2);
    for (long i = 0; i < ell.GetNumPolygon(); i++) {
        const Poly p = Points(ell, i);
        EXPECT_EQ(GxCheckConvexByAngle3((long)p.size(), p.data()), GXTRUE);
    }
    EXPECT_NEAR(TotalArea(ell), 3.0, 1e-12);
    // One split, from corner 0 to the reflex corner 3; half 1 comes first.
    EXPECT_EQ(Ids(ell, 0), (std::vector<int>{0, 3, 4, 5}));
    EXPECT_EQ(Ids(ell, 1), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GxSword, SlashedSquareLogsTwoVerticesAndGivesTwoRectangles)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    EXPECT_EQ(sword.Slash(PlaneOf(GxVec3(1, 0, 0), GxVec3(1, 0, 0))), GXOK);
    sword.Encache();
    ASSERT_EQ(sword.GetNumPolygon(), 2);
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{10, -1, -2, 13}));
    EXPECT_EQ(Ids(sword, 1), (std::vector<int>{-1, 11, 12, -2}));
    ExpectSamePoint(Points(sword, 0)[0], sq[0]);
    ASSERT_EQ(sword.GetNumNewVertex(), 2);
    const GxSwordNewVertexLog *l0 = sword.GetNewVertexLog(0);
    const GxSwordNewVertexLog *l1 = sword.GetNewVertexLog(1);
    EXPECT_EQ(l0->edgeId1, 10);
    EXPECT_EQ(l0->edgeId2, 11);
    EXPECT_EQ(l0->newId, -1);
    ExpectSamePoint(l0->position, GxVec3(1, 0, 0));
    EXPECT_EQ(l1->edgeId1, 12);
    EXPECT_EQ(l1->edgeId2, 13);
    EXPECT_EQ(l1->newId, -2);
    ExpectSamePoint(l1->position, GxVec3(1, 2, 0));
    EXPECT_NEAR(PieceArea(sword, 0), 2.0, 1e-12);
    EXPECT_NEAR(PieceArea(sword, 1), 2.0, 1e-12);
}

TEST(GxSword, SlashAcrossAUShapeSplitsAtSeveralDiagonals)
{
    // The plane y = 2 crosses both arms of the U: four slash points. The
    // first accepted diagonal cuts off the right arm's top, the next one the
    // left arm's; the diagonal across the notch is never accepted.
    const Poly u = {GxVec3(0, 0, 0), GxVec3(3, 0, 0), GxVec3(3, 3, 0), GxVec3(2, 3, 0),
                    GxVec3(2, 1, 0), GxVec3(1, 1, 0), GxVec3(1, 3, 0), GxVec3(0, 3, 0)};
    const std::vector<int> ids = {0, 1, 2, 3, 4, 5, 6, 7};
    GxSword sword;
    ASSERT_EQ(sword.SetInitialPolygon(8, u.data(), ids.data()), GXOK);
    sword.Slash(PlaneOf(GxVec3(0, 2, 0), GxVec3(0, 1, 0)));
    sword.Encache();
    ASSERT_EQ(sword.GetNumPolygon(), 3);
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{0, 1, -1, -2, 4, 5, -3, -4}));
    EXPECT_EQ(Ids(sword, 1), (std::vector<int>{-3, 6, 7, -4}));
    EXPECT_EQ(Ids(sword, 2), (std::vector<int>{-1, 2, 3, -2}));
    EXPECT_EQ(sword.GetNumNewVertex(), 4);
    EXPECT_NEAR(TotalArea(sword), 7.0, 1e-12);
}

TEST(GxSword, SlashThroughOppositeCornersInsertsNothing)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    sword.Slash(PlaneOf(GxVec3(0, 0, 0), GxVec3(1, -1, 0)));
    ASSERT_EQ(sword.GetNumPolygon(), 2);
    EXPECT_EQ(sword.GetNumNewVertex(), 0);
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{10, 12, 13}));
    EXPECT_EQ(Ids(sword, 1), (std::vector<int>{10, 11, 12}));
}

TEST(GxSword, PlaneThatMissesOrTouchesOneCornerChangesNothing)
{
    const Poly sq = Square2();
    const GxPlane planes[] = {
        PlaneOf(GxVec3(5, 0, 0), GxVec3(1, 0, 0)), // misses
        PlaneOf(GxVec3(0, 0, 0), GxVec3(1, 1, 0)), // touches corner 0
        PlaneOf(GxVec3(0, 0, 3), GxVec3(0, 0, 1)), // parallel, apart
    };
    for (const GxPlane &pln : planes) {
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
        sword.Slash(pln);
        ASSERT_EQ(sword.GetNumPolygon(), 1);
        EXPECT_EQ(Ids(sword, 0), kIds4);
        EXPECT_EQ(sword.GetNumNewVertex(), 0);
    }
}

TEST(GxSword, LimitPolygonBesideThePieceInsertsVerticesWithoutSplitting)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    // A wall in the plane x = 1, but far from the square in y.
    const Poly wall = {GxVec3(1, 5, -1), GxVec3(1, 7, -1), GxVec3(1, 7, 1), GxVec3(1, 5, 1)};
    EXPECT_EQ(sword.Slash(4, wall.data()), GXOK);
    ASSERT_EQ(sword.GetNumPolygon(), 1);
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{10, -1, 11, 12, -2, 13}));
    EXPECT_EQ(sword.GetNumNewVertex(), 2);
}

TEST(GxSword, LimitPolygonThroughThePieceSplitsIt)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    const Poly wall = {GxVec3(1, -1, -1), GxVec3(1, 3, -1), GxVec3(1, 3, 1), GxVec3(1, -1, 1)};
    EXPECT_EQ(sword.Slash(4, wall.data()), GXOK);
    EXPECT_EQ(sword.GetNumPolygon(), 2);
}

TEST(GxSword, SlashByDegeneratePolygonFailsAndChangesNothing)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data()), GXOK);
    const Poly line = {GxVec3(1, -1, 0), GxVec3(1, 3, 0)};
    EXPECT_EQ(sword.Slash(2, line.data()), GXERR);
    EXPECT_EQ(sword.SlashByOverlappingPolygon3(2, line.data(), 3), GXERR);
    ASSERT_EQ(sword.GetNumPolygon(), 1);
    EXPECT_EQ(sword.GetNumVertexOfPolygon(0), 4);
}

TEST(GxSword, CrossCutPiecesComeInTreatmentOrderAndShareTheCentreRecord)
{
    // The second slash treats the pieces last to first and appends the
    // parts: the left piece (first) is cut after the right one, so its parts
    // come last, and they are not cut again. The right piece logs (2,1) and
    // the centre (1,1); the left one reuses the centre's id and adds (0,1).
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    sword.Slash(PlaneOf(GxVec3(1, 0, 0), GxVec3(1, 0, 0)));
    sword.Slash(PlaneOf(GxVec3(0, 1, 0), GxVec3(0, 1, 0)));
    sword.Encache();
    ASSERT_EQ(sword.GetNumPolygon(), 4);
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{-1, 11, -3, -4}));
    EXPECT_EQ(Ids(sword, 1), (std::vector<int>{-3, 12, -2, -4}));
    EXPECT_EQ(Ids(sword, 2), (std::vector<int>{10, -1, -4, -5}));
    EXPECT_EQ(Ids(sword, 3), (std::vector<int>{-4, -2, 13, -5}));
    ASSERT_EQ(sword.GetNumNewVertex(), 5);
    int centreRecords = 0;
    for (int k = 0; k < 5; k++) {
        if ((sword.GetNewVertexLog(k)->position == GxVec3(1, 1, 0)) == GXTRUE) {
            centreRecords++;
            EXPECT_EQ(sword.GetNewVertexLog(k)->newId, -4);
        }
    }
    EXPECT_EQ(centreRecords, 1);
    EXPECT_NEAR(TotalArea(sword), 4.0, 1e-12);
}

TEST(GxSword, CreatedVerticesGetNullHandlesSoHandlesStayInStep)
{
    typedef GxEditArray<GxShellVertex, 8> VertexStore;
    const GxSwordVertexHandle hd[4] = {VertexStore::MakeHandleFromRawIndex(0), VertexStore::MakeHandleFromRawIndex(1),
                                       VertexStore::MakeHandleFromRawIndex(2), VertexStore::MakeHandleFromRawIndex(3)};
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data(), hd), GXOK);
    sword.Slash(PlaneOf(GxVec3(1, 0, 0), GxVec3(1, 0, 0)));
    ASSERT_EQ(sword.GetNumPolygon(), 2);
    const int expected[2][4] = {{0, -1, -1, 3}, {-1, 1, 2, -1}}; // -1: the null handle
    for (long i = 0; i < 2; i++) {
        const GxArray<GxSwordVertexHandle, 1, long> *h = sword.GetVtHdList(i);
        ASSERT_EQ(h->GetN(), sword.GetNumVertexOfPolygon(i));
        for (long k = 0; k < 4; k++) {
            const GxSwordVertexHandle want =
                (expected[i][k] < 0) ? GxSwordVertexHandle() : VertexStore::MakeHandleFromRawIndex(expected[i][k]);
            EXPECT_TRUE((*h)[k] == want) << "piece " << i << " vertex " << k;
        }
    }
}

TEST(GxSword, UpdateVertexIdRenamesInPiecesAndLog)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    sword.Slash(PlaneOf(GxVec3(1, 0, 0), GxVec3(1, 0, 0)));
    EXPECT_EQ(sword.UpdateVertexId(-1, 57), GXOK);
    EXPECT_EQ(sword.UpdateVertexId(10, 70), GXOK);
    sword.Encache();
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{70, 57, -2, 13}));
    EXPECT_EQ(Ids(sword, 1), (std::vector<int>{57, 11, 12, -2}));
    EXPECT_EQ(sword.GetNewVertexLog(0)->newId, 57);
    EXPECT_EQ(sword.GetNewVertexLog(0)->edgeId1, 70);
}

TEST(GxSword, NeighbourInsertionPutsAVertexIntoEveryPieceWithTheEdgeButTheSkippedOne)
{
    // Both rectangles have the cut edge (1,0)-(1,2), in opposite directions;
    // in the right one it is the closing edge.
    const std::vector<int> left = {10, -1, -2, 13};
    const std::vector<int> right = {-1, 11, 12, -2};
    const std::vector<int> leftWith = {10, -1, 99, -2, 13};
    const std::vector<int> rightWith = {-1, 11, 12, -2, 99};
    struct Case {
        long skip; // -1: none
        std::vector<int> first;
        std::vector<int> second;
    };
    const Case cases[] = {{-1, leftWith, rightWith}, {0, left, rightWith}, {1, leftWith, right}};
    for (const Case &c : cases) {
        SwordProbe sword;
        const Poly sq = Square2();
        ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
        sword.Slash(PlaneOf(GxVec3(1, 0, 0), GxVec3(1, 0, 0)));
        const GxSwordPolygon *skip = (c.skip < 0) ? nullptr : &sword.Piece(c.skip);
        EXPECT_EQ(sword.FindAddSlashPointToNeighborPolygons(GxVec3(1, 0, 0), GxVec3(1, 2, 0), GxVec3(1, 1, 0),
                                                            GxVec2(0, 0), 99, skip),
                  GXOK);
        sword.Encache();
        EXPECT_EQ(Ids(sword, 0), c.first) << "skip " << c.skip;
        EXPECT_EQ(Ids(sword, 1), c.second) << "skip " << c.skip;
        if (c.skip != 0) {
            ExpectSamePoint(Points(sword, 0)[2], GxVec3(1, 1, 0));
        }
        EXPECT_EQ(sword.GetNumNewVertex(), 2); // the caller logs nothing here
    }
}

TEST(GxSword, TwoDimensionalLineSlash)
{
    GxSword sword;
    const GxVec2 sq[4] = {GxVec2(0, 0), GxVec2(2, 0), GxVec2(2, 2), GxVec2(0, 2)};
    ASSERT_EQ(sword.SetInitialPolygon(4, sq, kIds4.data()), GXOK);
    EXPECT_EQ(sword.Slash(GxVec2(1, 1), GxVec2(0, 0)), GXERR);
    EXPECT_EQ(sword.GetNumPolygon(), 1);
    EXPECT_EQ(sword.Slash(GxVec2(1, 1), GxVec2(0, 3)), GXOK);
    ASSERT_EQ(sword.GetNumPolygon(), 2);
    EXPECT_EQ(Ids(sword, 0), (std::vector<int>{10, -1, -2, 13}));
    ExpectSamePoint(sword.GetNewVertexLog(0)->position, GxVec3(1, 0, 0));
}

TEST(GxSword, SlashByOverlappingPolygonMarksThePiecesInside)
{
    GxSword sword;
    const Poly big = {GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(4, 4, 0), GxVec3(0, 4, 0)};
    const Poly hole = {GxVec3(1, 1, 0), GxVec3(3, 1, 0), GxVec3(3, 3, 0), GxVec3(1, 3, 0)};
    ASSERT_EQ(sword.SetInitialPolygon(4, big.data(), kIds4.data()), GXOK);
    EXPECT_EQ(sword.SlashByOverlappingPolygon3(4, hole.data(), 7), GXOK);
    sword.Encache();
    double insideArea = 0.0;
    int marked = 0;
    for (long i = 0; i < sword.GetNumPolygon(); i++) {
        int id = -1;
        if (sword.IsFromOverlappingPolygon3(i, id) == GXTRUE) {
            EXPECT_EQ(id, 7);
            EXPECT_EQ(sword.IsFromOverlappingPolygon3(i), GXTRUE);
            insideArea += PieceArea(sword, i);
            marked++;
        }
    }
    EXPECT_EQ(marked, 1);
    EXPECT_NEAR(insideArea, 4.0, 1e-9);
    EXPECT_NEAR(TotalArea(sword), 16.0, 1e-9);
}

// A square slashed by an overlapping square in its plane and by a
// polygon across it, flat and turned out of the axes' planes: the same
// pieces, marks and log at every scale, the tolerance scaled alike. The
// walls standing on the overlapping polygon's edges were one unit high
// whatever the scale: their corners rounded otherwise at 2^13 and 2^-13, and
// a wall lower than the tolerance cut nothing.
TEST(GxSword, SlashesGiveTheSamePiecesAtEveryScale)
{
    const Poly big = {GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(4, 4, 0), GxVec3(0, 4, 0)};
    const Poly hole = {GxVec3(1, 1, 0), GxVec3(3, 1, 0), GxVec3(3, 3, 0), GxVec3(1, 3, 0)};
    const Poly across = {GxVec3(0.5, -1, -1), GxVec3(2.5, 5, -1), GxVec3(2.5, 5, 1), GxVec3(0.5, -1, 1)};
    // Turned about (1, 2, 3) by 0.7 radians.
    const auto turned = [](const Poly &p) {
        const GxVec3 axis = GxVec3(1, 2, 3) / std::sqrt(14.0);
        const double c = std::cos(0.7), s = std::sin(0.7);
        Poly out;
        for (const GxVec3 &v : p)
            out.push_back(v * c + (axis ^ v) * s + axis * ((axis * v) * (1 - c)));
        return out;
    };
    for (const bool turn : {false, true}) {
        const Poly b = turn ? turned(big) : big, h = turn ? turned(hole) : hole, x = turn ? turned(across) : across;
        ExpectSameAtScale(turn ? "turned" : "flat", [&](GxScaleAnswer &a) {
            GxSword sword;
            const Poly sb = a.Scaled(b.data(), 4), sh = a.Scaled(h.data(), 4), sx = a.Scaled(x.data(), 4);
            ASSERT_EQ(sword.SetInitialPolygon(4, sb.data(), kIds4.data()), GXOK);
            a.Add(sword.SlashByOverlappingPolygon3(4, sh.data(), 7));
            a.Add(sword.Slash(4, sx.data()));
            sword.Encache();
            a.Add(static_cast<double>(sword.GetNumPolygon()));
            a.Add(static_cast<double>(sword.GetNumNewVertex()));
            for (long i = 0; i < sword.GetNumPolygon(); i++) {
                a.Add(sword.IsFromOverlappingPolygon3(i));
                for (const GxVec3 &p : Points(sword, i))
                    a.AddPoint(p);
            }
        });
    }
}

TEST(GxSword, GetVertexListOfPolygonCopiesWhatFits)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data()), GXOK);
    GxVec3 buf[4] = {GxVec3(9, 9, 9), GxVec3(9, 9, 9), GxVec3(9, 9, 9), GxVec3(9, 9, 9)};
    EXPECT_EQ(sword.GetVertexListOfPolygon(buf, 2, 0), GXERR);
    ExpectSamePoint(buf[1], sq[1]);
    ExpectSamePoint(buf[2], GxVec3(9, 9, 9));
    EXPECT_EQ(sword.GetVertexListOfPolygon(buf, 4, 0), GXOK);
    ExpectSamePoint(buf[3], sq[3]);
    const GxVec3 *ptrs[4] = {nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(sword.GetVertexListOfPolygon(ptrs, 4, 0), GXOK);
    EXPECT_EQ(ptrs[2], &(*sword.GetPolygon(0))[2]);
}

TEST(GxSword, GetVertexListOfMissingPieceFailsAndWritesNothing)
{
    GxSword sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data()), GXOK);
    GxVec3 buf[1] = {GxVec3(9, 9, 9)};
    const GxVec3 *ptrs[1] = {nullptr};
    GxVec2 flat[1] = {GxVec2(9, 9)};
    EXPECT_EQ(sword.GetVertexListOfPolygon(buf, 1, 1), GXERR);
    EXPECT_EQ(sword.GetVertexListOfPolygon(ptrs, 1, 5), GXERR);
    EXPECT_EQ(sword.GetVertexListOfPolygon(flat, 1, -1), GXERR);
    ExpectSamePoint(buf[0], GxVec3(9, 9, 9));
    EXPECT_EQ(ptrs[0], nullptr);
    EXPECT_EQ(flat[0].x(), 9.0);
}

TEST(GxSwordSeparate, SplitsAtTwoIndicesSharingThem)
{
    const int src[6] = {0, 1, 2, 3, 4, 5};
    GxArray<int, 1, long> all(6, src);
    GxArray<int, 1, long> h1;
    GxArray<int, 1, long> h2;
    EXPECT_EQ(GxSwordSeparate(h1, h2, all, 1, 4), GXOK);
    ASSERT_EQ(h1.GetN(), 4);
    ASSERT_EQ(h2.GetN(), 4);
    const int e1[4] = {0, 1, 4, 5};
    const int e2[4] = {1, 2, 3, 4};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(h1[k], e1[k]);
        EXPECT_EQ(h2[k], e2[k]);
    }
}

// ---------------------------------------------------------------- messages

TEST(GxSword, IdListOutOfStepIsReportedWhileSlashing)
{
    SwordProbe sword;
    const Poly sq = Square2();
    ASSERT_EQ(sword.SetInitialPolygon(4, sq.data(), kIds4.data()), GXOK);
    sword.Piece(0).vtxId.DeleteLast();
    const std::string out = CapturedStdout([&] { sword.Slash(PlaneOf(GxVec3(1, 0, 0), GxVec3(1, 0, 0))); });
    const std::string w2 = "GxSword::FindAddSlashPoint()\n  Warning2\n";
    const std::string w1 = "GxSword::FindAddSlashPoint()\n  Warning1\n";
    EXPECT_EQ(out, w2 + w2 + w2 + w2 + w1);
}

TEST(GxSword, PartThatCannotBeSplitIsKeptAndReported)
{
    // A triangle with a loop of repeated vertices hanging off one corner:
    // splitting at the repeated corner leaves the loop (a, c, a, d), whose
    // own split leaves no half of three vertices. It stays, with a message.
    const Poly poly = {GxVec3(1, 3, 0), GxVec3(0, 2, 0), GxVec3(2, 2, 0), GxVec3(0, 2, 0),
                       GxVec3(1, 3, 0), GxVec3(3, 0, 0), GxVec3(3, 2, 0)};
    GxSword sword;
    ASSERT_EQ(sword.SetInitialPolygon(7, poly.data()), GXOK);
    const std::string out = CapturedStdout([&] { sword.Triangulate(GXCONVEXNIZE_DEFAULT); });
    EXPECT_EQ(out, "GxSword::ConvexnizeOnePolygon()\n  A degenerate piece could not be split and is kept as it is.\n");
    ASSERT_EQ(sword.GetNumPolygon(), 2);
    EXPECT_EQ(sword.GetNumVertexOfPolygon(0), 3);
    const Poly loop = Points(sword, 1);
    const Poly expected = {GxVec3(1, 3, 0), GxVec3(0, 2, 0), GxVec3(2, 2, 0), GxVec3(0, 2, 0)};
    ASSERT_EQ(loop.size(), expected.size());
    for (size_t k = 0; k < loop.size(); k++) {
        ExpectSamePoint(loop[k], expected[k]);
    }
}

// ---------------------------------------------------------------- properties

namespace {

// A random simple (star-shaped) polygon of n vertices, tilted into space;
// spiky ones alternate short and long radii, so that a plane cuts them many
// times.
Poly RandomStarPolygon(std::mt19937 &rng, int n, bool spiky = false)
{
    std::uniform_real_distribution<double> jitter(0.15, 0.85);
    std::uniform_real_distribution<double> radius(4.0, 10.0);
    std::uniform_real_distribution<double> shortRadius(2.0, 4.0);
    std::uniform_real_distribution<double> longRadius(7.0, 10.0);
    std::uniform_real_distribution<double> tilt(-1.0, 1.0);
    const double step = 2.0 * GxPi / n;
    const double ax = tilt(rng);
    const double ay = tilt(rng);
    Poly poly;
    for (int i = 0; i < n; i++) {
        const double t = (i + jitter(rng)) * step;
        const double r = !spiky ? radius(rng) : (i % 2 != 0) ? shortRadius(rng) : longRadius(rng);
        GxVec3 p(r * std::cos(t), r * std::sin(t), 0.0);
        p.RotateYZ(ax);
        p.RotateXZ(ay);
        poly.push_back(p + GxVec3(3.0, -2.0, 1.0));
    }
    return poly;
}

bool IsKnownVertex(const GxVec3 &p, const Poly &poly, const GxSword &sword)
{
    for (const GxVec3 &q : poly) {
        if ((p == q) == GXTRUE) {
            return true;
        }
    }
    for (long k = 0; k < sword.GetNumNewVertex(); k++) {
        if ((p == sword.GetNewVertexLog((int)k)->position) == GXTRUE) {
            return true;
        }
    }
    return false;
}

void ExpectOnlyKnownVertices(const GxSword &sword, const Poly &poly)
{
    for (long i = 0; i < sword.GetNumPolygon(); i++) {
        for (const GxVec3 &p : Points(sword, i)) {
            EXPECT_TRUE(IsKnownVertex(p, poly, sword));
        }
    }
}

} // namespace

// Splits 60 random polygons of 4 to 13 vertices under every strategy and
// hands each result to check.
template <class Check>
void SplitRandomPolygons(unsigned seed, GXBOOL triangles, Check check)
{
    std::mt19937 rng(seed);
    for (int round = 0; round < 60; round++) {
        const int n = 4 + round % 10;
        const Poly poly = RandomStarPolygon(rng, n);
        const double area = GxGetPolygonArea((long)poly.size(), poly.data());
        for (int s = 0; s <= 4; s++) {
            SCOPED_TRACE(testing::Message() << "round " << round << " strategy " << s);
            GxSword sword;
            ASSERT_EQ(sword.SetInitialPolygon(n, poly.data()), GXOK);
            if (triangles == GXTRUE) {
                sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(s));
            } else {
                sword.Convexnize(static_cast<GXCONVEXNIZESTRATEGY>(s));
            }
            sword.Encache();
            EXPECT_NEAR(TotalArea(sword), area, 1e-9 * area);
            ExpectOnlyKnownVertices(sword, poly);
            check(sword, n);
        }
    }
}

TEST(GxSwordProperty, TriangulationKeepsAreaAndMakesOnlyTrianglesOfKnownVertices)
{
    SplitRandomPolygons(20261214, GXTRUE, [](const GxSword &sword, int n) {
        EXPECT_EQ(sword.GetNumPolygon(), n - 2);
        for (long i = 0; i < sword.GetNumPolygon(); i++) {
            EXPECT_EQ(sword.GetNumVertexOfPolygon(i), 3);
        }
    });
}

TEST(GxSwordProperty, SlashThenTriangulateUsesOnlyOriginalOrLoggedVertices)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * GxPi);
    std::uniform_real_distribution<double> offset(-4.0, 4.0);
    long maxLogged = 0;
    for (int round = 0; round < 40; round++) {
        const int n = 6 + round % 10;
        const Poly poly = RandomStarPolygon(rng, n, true);
        const double area = GxGetPolygonArea((long)poly.size(), poly.data());
        std::vector<int> ids(n);
        for (int k = 0; k < n; k++) {
            ids[k] = k;
        }
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(n, poly.data(), ids.data()), GXOK);
        GxVec3 nrm;
        ASSERT_EQ(GxGetAverageNormalVector(nrm, n, poly.data()), GXOK);
        for (int cut = 0; cut < 2; cut++) {
            const double a = angle(rng);
            const GxVec3 dir = GxVec3(std::cos(a), std::sin(a), 0.3) ^ nrm;
            const GxVec3 shift(offset(rng), offset(rng), offset(rng));
            sword.Slash(PlaneOf(GxGetCenter(n, poly.data()) + shift, dir));
        }
        sword.Encache();
        EXPECT_NEAR(TotalArea(sword), area, 1e-9 * area);
        maxLogged = std::max(maxLogged, sword.GetNumNewVertex());
        sword.Triangulate(GXCONVEXNIZE_DEFAULT);
        sword.Encache();
        for (long i = 0; i < sword.GetNumPolygon(); i++) {
            EXPECT_EQ(sword.GetNumVertexOfPolygon(i), 3) << "round " << round;
            // Every id is an original one or a logged new one.
            for (int id : Ids(sword, i)) {
                EXPECT_TRUE(id >= 0 ? id < n : -id <= sword.GetNumNewVertex());
            }
        }
        EXPECT_NEAR(TotalArea(sword), area, 1e-9 * area);
        ExpectOnlyKnownVertices(sword, poly);
    }
    EXPECT_GE(maxLogged, 6); // some cuts crossed the polygon many times
}

TEST(GxSwordProperty, ConvexnizeMakesOnlyConvexPiecesOfTheSameArea)
{
    SplitRandomPolygons(99, GXFALSE, [](const GxSword &sword, int) {
        for (long i = 0; i < sword.GetNumPolygon(); i++) {
            const Poly p = Points(sword, i);
            EXPECT_EQ(GxCheckConvexByAngle3((long)p.size(), p.data()), GXTRUE);
        }
    });
}

// ---------------------------------------------------------------- degenerate positions

namespace {

// Unit normal of a planar polygon by Newell's sum, computed here so that the
// checks below do not lean on the library's own normal finders.
GxVec3 NewellNormal(const Poly &poly)
{
    double x = 0.0, y = 0.0, z = 0.0;
    for (size_t i = 0; i < poly.size(); i++) {
        const GxVec3 &a = poly[i];
        const GxVec3 &b = poly[(i + 1) % poly.size()];
        x += (a.y() - b.y()) * (a.z() + b.z());
        y += (a.z() - b.z()) * (a.x() + b.x());
        z += (a.x() - b.x()) * (a.y() + b.y());
    }
    const double l = std::sqrt(x * x + y * y + z * z);
    return GxVec3(x / l, y / l, z / l);
}

// Signed area of a planar polygon seen along nrm, positive when it turns
// counter-clockwise about nrm; measured about the polygon's first vertex.
double SignedArea(const Poly &poly, const GxVec3 &nrm)
{
    double sum = 0.0;
    for (size_t i = 1; i + 1 < poly.size(); i++) {
        sum += ((poly[i] - poly[0]) ^ (poly[i + 1] - poly[0])) * nrm;
    }
    return sum / 2.0;
}

// Signed distance of p from the plane through o with unit normal nrm.
double SignedDistance(const GxVec3 &p, const GxVec3 &o, const GxVec3 &nrm)
{
    return (p - o) * nrm;
}

struct Cut {
    GxVec3 origin;
    GxVec3 normal; // unit
};

// No piece has one vertex farther than the tolerance above a cut plane and
// another farther than the tolerance below it.
void ExpectPiecesOnOneSide(const GxSword &sword, const std::vector<Cut> &cuts)
{
    for (long i = 0; i < sword.GetNumPolygon(); i++) {
        const Poly piece = Points(sword, i);
        for (size_t c = 0; c < cuts.size(); c++) {
            bool above = false, below = false;
            for (const GxVec3 &p : piece) {
                const double d = SignedDistance(p, cuts[c].origin, cuts[c].normal);
                if (GxIsAboveTolerance(d)) {
                    (d > 0.0 ? above : below) = true;
                }
            }
            EXPECT_FALSE(above && below) << "piece " << i << " of " << piece.size() << " vertices straddles cut " << c;
        }
    }
}

// Every piece turns the same way as the polygon (no negative area) and the
// pieces' areas add up to the polygon's.
void ExpectPiecesTileThePolygon(const GxSword &sword, const Poly &poly)
{
    const GxVec3 nrm = NewellNormal(poly);
    const double area = SignedArea(poly, nrm);
    double sum = 0.0;
    for (long i = 0; i < sword.GetNumPolygon(); i++) {
        const double a = SignedArea(Points(sword, i), nrm);
        EXPECT_GE(a, -1e-9 * area) << "piece " << i;
        sum += a;
    }
    EXPECT_NEAR(sum, area, 1e-9 * area);
}

// A plane standing on the polygon (its normal lies in the polygon's plane)
// through o, across the direction dir taken in the polygon's plane.
Cut StandingCut(const Poly &poly, const GxVec3 &o, const GxVec3 &dir)
{
    GxVec3 n = NewellNormal(poly) ^ dir;
    n.Normalize();
    return Cut{o, n};
}

// Unit direction of the polygon's first edge that has a length.
GxVec3 FirstEdgeDirection(const Poly &poly)
{
    for (size_t i = 0; i + 1 < poly.size(); i++) {
        GxVec3 d = poly[i + 1] - poly[i];
        if (d.Normalize() == GXOK) {
            return d;
        }
    }
    return GxVec3(1, 0, 0);
}

// Moves a flat polygon given in the plane z = 0 into space: tilted about two
// axes and shifted by offset.
Poly Place(const Poly &flat, double ax, double ay, const GxVec3 &offset)
{
    Poly out;
    for (GxVec3 p : flat) {
        p.RotateYZ(ax);
        p.RotateXZ(ay);
        out.push_back(p + offset);
    }
    return out;
}

// The plus-shaped 12-gon of area 5 on the unit grid.
Poly PlusShape()
{
    return {GxVec3(1, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(3, 1, 0), GxVec3(3, 2, 0), GxVec3(2, 2, 0),
            GxVec3(2, 3, 0), GxVec3(1, 3, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0), GxVec3(0, 1, 0), GxVec3(1, 1, 0)};
}

// A random star-shaped polygon with extra vertices on some of its edges
// (collinear runs) and, now and then, a vertex given twice in a row.
Poly RandomPolygonWithCollinearVertices(std::mt19937 &rng, int n, bool repeat)
{
    const Poly star = RandomStarPolygon(rng, n, (n % 2) == 0);
    std::uniform_int_distribution<int> extra(0, 2);
    std::uniform_int_distribution<int> coin(0, 5);
    Poly out;
    for (size_t i = 0; i < star.size(); i++) {
        const GxVec3 &a = star[i];
        const GxVec3 &b = star[(i + 1) % star.size()];
        out.push_back(a);
        if (repeat && coin(rng) == 0) {
            out.push_back(a);
        }
        const int k = extra(rng);
        for (int j = 1; j <= k; j++) {
            const double t = double(j) / (k + 1);
            out.push_back(a * (1.0 - t) + b * t);
        }
    }
    return out;
}

// Rectilinear polygons on the unit grid: every edge holds collinear
// neighbours and many diagonals run through other vertices.
std::vector<Poly> GridPolygons()
{
    return {
        PlusShape(),
        // comb with three teeth
        {GxVec3(0, 0, 0), GxVec3(5, 0, 0), GxVec3(5, 3, 0), GxVec3(4, 3, 0), GxVec3(4, 1, 0), GxVec3(3, 1, 0),
         GxVec3(3, 3, 0), GxVec3(2, 3, 0), GxVec3(2, 1, 0), GxVec3(1, 1, 0), GxVec3(1, 3, 0), GxVec3(0, 3, 0)},
        // square with every edge split at the grid points
        {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(2, 0, 0), GxVec3(3, 0, 0), GxVec3(3, 1, 0), GxVec3(3, 2, 0),
         GxVec3(3, 3, 0), GxVec3(2, 3, 0), GxVec3(1, 3, 0), GxVec3(0, 3, 0), GxVec3(0, 2, 0), GxVec3(0, 1, 0)},
        // staircase
        {GxVec3(0, 0, 0), GxVec3(3, 0, 0), GxVec3(3, 1, 0), GxVec3(2, 1, 0), GxVec3(2, 2, 0), GxVec3(1, 2, 0),
         GxVec3(1, 3, 0), GxVec3(0, 3, 0)},
    };
}

// The polygons of the degenerate-position properties: the grid polygons
// flat, tilted and far from the origin, and random ones with collinear and
// repeated vertices.
std::vector<Poly> DegeneratePolygons(std::mt19937 &rng)
{
    std::vector<Poly> out;
    for (const Poly &flat : GridPolygons()) {
        out.push_back(flat);
        out.push_back(Place(flat, 0.7, -0.4, GxVec3(5, -3, 2)));
        out.push_back(Place(flat, -0.3, 1.1, GxVec3(1e4, 2e4, -1e4)));
    }
    for (int round = 0; round < 60; round++) {
        out.push_back(RandomPolygonWithCollinearVertices(rng, 4 + round % 9, round % 3 == 0));
    }
    return out;
}

} // namespace

TEST(GxSword, PlaneThroughAVertexLeavesNoPieceAcrossIt)
{
    // Three slash points, one of them the vertex (2,1): the split at the
    // first diagonal must hand the vertex on to the half that still needs
    // cutting through it.
    const Poly pentagon = {GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(4, 4, 0), GxVec3(2, 1, 0), GxVec3(0, 4, 0)};
    GxVec3 nrm(-0.25, 1, 0);
    nrm.Normalize();
    const Cut cut{GxVec3(2, 1, 0), nrm};
    GxSword sword;
    ASSERT_EQ(sword.SetInitialPolygon(5, pentagon.data()), GXOK);
    sword.Slash(PlaneOf(cut.origin, cut.normal));
    sword.Encache();
    EXPECT_EQ(sword.GetNumPolygon(), 3);
    ExpectPiecesOnOneSide(sword, {cut});
    ExpectPiecesTileThePolygon(sword, pentagon);
}

namespace {

// Triangulates poly under every strategy; each result must hold only
// triangles, nTriangle of them (any number when negative), that tile the
// polygon, and is handed to check as well.
template <class Check>
void TriangulateUnderEveryStrategy(const Poly &poly, long nTriangle, Check check)
{
    for (int s = 0; s <= 4; s++) {
        SCOPED_TRACE(testing::Message() << "strategy " << s);
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon((long)poly.size(), poly.data()), GXOK);
        sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(s));
        sword.Encache();
        if (nTriangle >= 0) {
            EXPECT_EQ(sword.GetNumPolygon(), nTriangle);
        }
        for (long i = 0; i < sword.GetNumPolygon(); i++) {
            EXPECT_EQ(sword.GetNumVertexOfPolygon(i), 3) << "piece " << i;
        }
        ExpectPiecesTileThePolygon(sword, poly);
        check(sword);
    }
}

void TriangulateUnderEveryStrategy(const Poly &poly, long nTriangle)
{
    TriangulateUnderEveryStrategy(poly, nTriangle, [](const GxSword &) {});
}

} // namespace

TEST(GxSword, PlusShapeTriangulatesIntoTrianglesUnderEveryStrategy)
{
    // Every diagonal of the plus runs through a third vertex, so the best
    // choice may well have the score 0.
    TriangulateUnderEveryStrategy(PlusShape(), 10);
}

namespace {

// The polygon with every vertex multiplied by f.
Poly Scaled(const Poly &poly, double f)
{
    Poly out;
    for (const GxVec3 &p : poly) {
        out.push_back(p * f);
    }
    return out;
}

// Where a flat polygon goes in the placement tests: scaled, tilted about
// two axes and shifted.
struct Placement {
    double scale;
    double ax;
    double ay;
    GxVec3 offset;
};

const Placement kPlacements[] = {
    {1.0, 0.0, 0.0, GxVec3(0, 0, 0)},
    {1.0, 0.7, -0.4, GxVec3(1e6, 5e5, -1e6)},
    {1e-3, -0.3, 1.1, GxVec3(1e3, 5e2, -1e3)},
    {1e-4, 0.2, 0.3, GxVec3(1e5, -2e5, 3e4)},
};

Poly PlaceScaled(const Poly &flat, const Placement &pl)
{
    return Place(Scaled(flat, pl.scale), pl.ax, pl.ay, pl.offset);
}

// Whether p lies strictly inside the triangle t, seen along nrm.
bool StrictlyInsideTriangle(const GxVec3 &p, const Poly &t, const GxVec3 &nrm)
{
    for (size_t k = 0; k < 3; k++) {
        if (((t[(k + 1) % 3] - t[k]) ^ (p - t[k])) * nrm <= 0.0) {
            return false;
        }
    }
    return true;
}

// The square 0..4 with the hole 1..3, reached by a bridge along y = 2 that
// is run there and back: its ends (0,2) and (1,2) are given twice.
Poly Keyhole()
{
    return {GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(4, 4, 0), GxVec3(0, 4, 0), GxVec3(0, 2, 0), GxVec3(1, 2, 0),
            GxVec3(1, 3, 0), GxVec3(3, 3, 0), GxVec3(3, 1, 0), GxVec3(1, 1, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0)};
}

} // namespace

TEST(GxSword, KeyholeTriangulatesAroundItsHoleUnderEveryStrategy)
{
    // Ten triangles (twelve vertices), none turning against the polygon and
    // none covering the hole, whose centre is (2,2).
    for (const Placement &pl : kPlacements) {
        SCOPED_TRACE(testing::Message() << "scale " << pl.scale);
        const Poly poly = PlaceScaled(Keyhole(), pl);
        const GxVec3 holeCentre = PlaceScaled({GxVec3(2, 2, 0)}, pl)[0];
        const GxVec3 nrm = NewellNormal(poly);
        TriangulateUnderEveryStrategy(poly, 10, [&](const GxSword &sword) {
            for (long i = 0; i < sword.GetNumPolygon(); i++) {
                EXPECT_FALSE(StrictlyInsideTriangle(holeCentre, Points(sword, i), nrm)) << "piece " << i;
            }
        });
    }
}

TEST(GxSword, NeedleWithinAToleranceOfAVertexIsStillCutIntoTriangles)
{
    // Vertices 0, 1, 2 lie on the x axis and vertex 4 just below it, so the
    // diagonal 1-4 passes about h/4 from vertex 2. The needle between them
    // (or the whole polygon, for the smaller h) has no diagonal whose
    // midpoint keeps clear of its boundary by the tolerance.
    for (double h : {4e-5, 6e-5}) {
        const Poly flat = {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(4, 0, 0), GxVec3(10, 1, 0), GxVec3(10, -h, 0)};
        for (const Placement &pl : {kPlacements[0], kPlacements[1]}) {
            SCOPED_TRACE(testing::Message() << "h " << h << " offset " << pl.offset.x());
            TriangulateUnderEveryStrategy(PlaceScaled(flat, pl), 3);
        }
    }
}

TEST(GxSword, SelfCrossingPolygonIsNotCutIntoTriangles)
{
    // No triangles can cover a polygon whose outline crosses itself; the
    // piece that no diagonal splits stays as it is.
    const Poly cross = {GxVec3(0, 0, 0), GxVec3(3, 3, 0), GxVec3(3, 0, 0), GxVec3(0, 1, 0)};
    for (int s = 0; s <= 4; s++) {
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(4, cross.data()), GXOK);
        sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(s));
        ASSERT_EQ(sword.GetNumPolygon(), 1) << "strategy " << s;
        EXPECT_EQ(sword.GetNumVertexOfPolygon(0), 4);
    }
}

TEST(GxSwordProperty, SlashesThroughVerticesAndAlongEdgesLeaveEveryPieceOnOneSide)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * GxPi);
    const std::vector<Poly> polys = DegeneratePolygons(rng);
    for (size_t k = 0; k < polys.size(); k++) {
        const Poly &poly = polys[k];
        const long n = (long)poly.size();
        std::uniform_int_distribution<long> pick(0, n - 1);
        std::vector<int> ids(n);
        for (long i = 0; i < n; i++) {
            ids[i] = (int)i;
        }
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(n, poly.data(), ids.data()), GXOK);
        // Four cuts: through a vertex in a random direction, through two
        // vertices, along an edge, and through a vertex along the first
        // edge (for the grid polygons, a grid line through vertices).
        const GxVec3 u = FirstEdgeDirection(poly);
        const GxVec3 w = NewellNormal(poly) ^ u;
        std::vector<Cut> cuts;
        const long i0 = pick(rng), i1 = pick(rng), i2 = pick(rng), i3 = pick(rng);
        const double a = angle(rng);
        cuts.push_back(StandingCut(poly, poly[i0], u * std::cos(a) + w * std::sin(a)));
        if ((poly[i1] != poly[i0]) == GXTRUE) {
            cuts.push_back(StandingCut(poly, poly[i0], poly[i1] - poly[i0]));
        }
        if ((poly[(i2 + 1) % n] != poly[i2]) == GXTRUE) {
            cuts.push_back(StandingCut(poly, poly[i2], poly[(i2 + 1) % n] - poly[i2]));
        }
        cuts.push_back(StandingCut(poly, poly[i3], u));
        for (const Cut &c : cuts) {
            sword.Slash(PlaneOf(c.origin, c.normal));
        }
        sword.Encache();
        SCOPED_TRACE(testing::Message() << "polygon " << k << " of " << n << " vertices");
        ExpectPiecesOnOneSide(sword, cuts);
        ExpectPiecesTileThePolygon(sword, poly);
        for (long i = 0; i < sword.GetNumPolygon(); i++) {
            EXPECT_EQ(sword.GetVertexIdList(i)->GetN(), sword.GetNumVertexOfPolygon(i));
        }
    }
}

// A slash after another edit of the pieces treats the pieces as that edit
// left them: the new pieces of a split, the ids renamed.
TEST(GxSword, SlashAfterAnotherEditSeesThePiecesAsTheyStand)
{
    const std::vector<const char *> edits = {"triangulate", "convexnize", "rename"};
    for (const char *edit : edits) {
        SCOPED_TRACE(edit);
        const Poly poly = LHexagon();
        std::vector<int> ids(poly.size());
        for (size_t i = 0; i < ids.size(); i++) {
            ids[i] = (int)i;
        }
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon((long)poly.size(), poly.data(), ids.data()), GXOK);
        const std::vector<Cut> first = {Cut{GxVec3(0.5, 0, 0), GxVec3(1, 0, 0)}};
        sword.Slash(PlaneOf(first[0].origin, first[0].normal));
        const std::string e = edit;
        if (e == "triangulate") {
            sword.Triangulate(GXCONVEXNIZE_DEFAULT);
        } else if (e == "convexnize") {
            sword.Convexnize(GXCONVEXNIZE_DEFAULT);
        } else {
            sword.UpdateVertexId(0, 77);
        }
        const std::vector<Cut> cuts = {first[0], Cut{GxVec3(0, 1.5, 0), GxVec3(0, 1, 0)},
                                       Cut{GxVec3(0, 0.5, 0), GxVec3(0, 1, 0)}};
        sword.Slash(PlaneOf(cuts[1].origin, cuts[1].normal));
        sword.Slash(PlaneOf(cuts[2].origin, cuts[2].normal));
        sword.Encache();
        ExpectPiecesOnOneSide(sword, cuts);
        ExpectPiecesTileThePolygon(sword, poly);
        EXPECT_GE(sword.GetNumPolygon(), 5);
    }
}

TEST(GxSwordProperty, TriangulationOfPolygonsWithCollinearVerticesGivesOnlyTriangles)
{
    std::mt19937 rng(4711);
    std::vector<Poly> polys = DegeneratePolygons(rng);
    // The random ones again, a thousand times smaller (millimetres against
    // the default tolerance) and far from the origin: a nearly straight
    // corner then often lies within a tolerance or two of a diagonal.
    for (int round = 0; round < 60; round++) {
        const Poly poly = RandomPolygonWithCollinearVertices(rng, 4 + round % 20, round % 3 == 0);
        polys.push_back(Place(Scaled(poly, 1e-3), 0.0, 0.0, GxVec3(2e3, -1e3, 5e2)));
    }
    for (size_t k = 0; k < polys.size(); k++) {
        SCOPED_TRACE(testing::Message() << "polygon " << k);
        TriangulateUnderEveryStrategy(polys[k], -1);
    }
}

// A C shape cut into convex pieces at a size of 1e-3, in a tilted plane far
// from the origin: every corner of every piece turns the polygon's way (by
// the pieces' own cross products about the C's Newell normal), and the
// pieces keep the C's area. (Much smaller, its diagonals would run within the
// tolerance of its edges.)
TEST(GxSwordProperty, ConvexnizeSplitsSmallConcavePolygons)
{
    const double c2[8][2] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}};
    const GxVec3 u(0.6, 0, 0.8), w(0, 1, 0);
    for (const double size : {1.0, 1e-3}) {
        for (const GxVec3 &at : {GxVec3(0, 0, 0), GxVec3(1e3, -2e3, 5e2)}) {
            const double unit = size / 3;
            Poly c;
            for (const auto &v : c2) {
                c.push_back(at + u * (v[0] * unit) + w * (v[1] * unit));
            }
            const GxVec3 nrm = NewellNormal(c);
            for (int s = 0; s <= 4; s++) {
                SCOPED_TRACE(testing::Message() << "size " << size << " at " << at.x() << " strategy " << s);
                GxSword sword;
                ASSERT_EQ(sword.SetInitialPolygon(8, c.data()), GXOK);
                sword.Convexnize(static_cast<GXCONVEXNIZESTRATEGY>(s));
                sword.Encache();
                EXPECT_GE(sword.GetNumPolygon(), 2);
                double area = 0.0;
                for (long i = 0; i < sword.GetNumPolygon(); i++) {
                    const Poly p = Points(sword, i);
                    area += SignedArea(p, nrm);
                    for (size_t k = 0; k < p.size(); k++) {
                        const GxVec3 &a = p[k], &b = p[(k + 1) % p.size()], &d = p[(k + 2) % p.size()];
                        EXPECT_GE(((b - a) ^ (d - b)) * nrm, -1e-6 * unit * unit) << "piece " << i << " corner " << k;
                    }
                }
                EXPECT_NEAR(area, 7 * unit * unit, 1e-6 * unit * unit);
            }
        }
    }
}

// ---------------------------------------------------------------- large polygons

namespace {

// A regular n-gon of radius r about the origin in the plane z = 0.
Poly RegularPolygon(int n, double r)
{
    Poly poly;
    for (int i = 0; i < n; i++) {
        const double t = 2.0 * GxPi * i / n;
        poly.push_back(GxVec3(r * std::cos(t), r * std::sin(t), 0.0));
    }
    return poly;
}

// A convex polygon of n vertices at random angles on an ellipse: edges of
// every length.
Poly RandomConvexPolygon(std::mt19937 &rng, int n)
{
    std::uniform_real_distribution<double> angle(0.0, 2.0 * GxPi);
    std::vector<double> t(n);
    for (double &a : t) {
        a = angle(rng);
    }
    std::sort(t.begin(), t.end());
    Poly poly;
    for (double a : t) {
        poly.push_back(GxVec3(10.0 * std::cos(a), 4.0 * std::sin(a), 0.0));
    }
    return poly;
}

// A disc of radius 10 with a hole of radius 4, as one polygon: the outer
// circle counter-clockwise from (10,0), a bridge to (4,0), the inner circle
// clockwise, and back along the bridge, whose ends are given twice.
Poly RingWithBridge(int nOuter, int nInner)
{
    Poly poly;
    for (int i = 0; i < nOuter; i++) {
        const double t = 2.0 * GxPi * i / nOuter;
        poly.push_back(GxVec3(10.0 * std::cos(t), 10.0 * std::sin(t), 0.0));
    }
    poly.push_back(GxVec3(10, 0, 0));
    for (int i = 0; i < nInner; i++) {
        const double t = -2.0 * GxPi * i / nInner;
        poly.push_back(GxVec3(4.0 * std::cos(t), 4.0 * std::sin(t), 0.0));
    }
    poly.push_back(GxVec3(4, 0, 0));
    return poly;
}

// A gear: n vertices alternately at radius 10 and 10 * ratio about the
// origin; with a hole of radius 3 (m vertices) joined to the rim by a
// bridge run there and back, both its ends given twice.
Poly Gear(int n, double ratio, int m = 0)
{
    Poly poly;
    for (int i = 0; i < n; i++) {
        const double t = 2.0 * GxPi * i / n;
        const double r = (i % 2 == 0) ? 10.0 : 10.0 * ratio;
        poly.push_back(GxVec3(r * std::cos(t), r * std::sin(t), 0.0));
    }
    if (m > 0) {
        poly.push_back(GxVec3(10, 0, 0));
        for (int i = 0; i < m; i++) {
            const double t = -2.0 * GxPi * i / m;
            poly.push_back(GxVec3(3.0 * std::cos(t), 3.0 * std::sin(t), 0.0));
        }
        poly.push_back(GxVec3(3, 0, 0));
    }
    return poly;
}

// A strip 1 wide wound twice round the origin, m vertices a turn on each
// side.
Poly Spiral(int m)
{
    Poly poly;
    for (int side = 0; side < 2; side++) {
        for (int k = 0; k <= 2 * m; k++) {
            const int i = (side == 0) ? k : 2 * m - k;
            const double t = 2.0 * GxPi * i / m;
            const double r = 1.0 + 2.0 * i / m + side;
            poly.push_back(GxVec3(r * std::cos(t), r * std::sin(t), 0.0));
        }
    }
    return poly;
}

// The square 0..side on the integer grid with a vertex at every grid point
// of its edges: exactly equal scores for many diagonals.
Poly GridSquare(int side)
{
    Poly poly;
    for (int i = 0; i < side; i++) {
        poly.push_back(GxVec3(i, 0, 0));
    }
    for (int i = 0; i < side; i++) {
        poly.push_back(GxVec3(side, i, 0));
    }
    for (int i = side; i > 0; i--) {
        poly.push_back(GxVec3(i, side, 0));
    }
    for (int i = side; i > 0; i--) {
        poly.push_back(GxVec3(0, i, 0));
    }
    return poly;
}

// A slot: two half circles of k segments joined by straight sides that
// carry m collinear vertices each, as a cap of a CAD model is drawn.
Poly Slot(int k, int m)
{
    Poly poly;
    for (int half = 0; half < 2; half++) {
        const double cx = (half == 0) ? 10.0 : -10.0;
        const double sign = (half == 0) ? 1.0 : -1.0;
        for (int i = 0; i <= k; i++) {
            const double t = -GxPi / 2.0 + GxPi * i / k + GxPi * half;
            poly.push_back(GxVec3(cx + 5.0 * std::cos(t), 5.0 * std::sin(t), 0.0));
        }
        for (int i = 1; i <= m; i++) {
            poly.push_back(GxVec3(sign * (10.0 - 20.0 * i / (m + 1)), sign * 5.0, 0.0));
        }
    }
    return poly;
}

// An ellipse whose n vertices stand off it by up to a fifth of a percent,
// at random: nearly convex, with shallow notches here and there.
Poly WobblyEllipse(std::mt19937 &rng, int n)
{
    std::uniform_int_distribution<int> step(0, 4);
    Poly poly;
    for (int i = 0; i < n; i++) {
        const double t = 2.0 * GxPi * i / n;
        const double r = 1.0 + 0.0005 * step(rng);
        poly.push_back(GxVec3(10.0 * r * std::cos(t), 4.0 * r * std::sin(t), 0.0));
    }
    return poly;
}

// Two discs of radius 5 touching at the origin, as one polygon of 2m
// vertices that passes through the origin twice (vertices 0 and m): the
// coinciding pair that the split must take first.
Poly FigureEight(int m)
{
    Poly poly;
    for (int lobe = 0; lobe < 2; lobe++) {
        const double cx = (lobe == 0) ? 5.0 : -5.0;
        const double start = (lobe == 0) ? GxPi : 0.0;
        for (int i = 0; i < m; i++) {
            const double t = start + 2.0 * GxPi * i / m;
            poly.push_back(GxVec3(cx + 5.0 * std::cos(t), 5.0 * std::sin(t), 0.0));
        }
    }
    return poly;
}

// The circle of radius r on the integer grid: n points rounded to whole
// coordinates, repeated ones dropped (short and long edges, collinear runs).
Poly IntegerCircle(int r, int n)
{
    Poly poly;
    for (int i = 0; i < n; i++) {
        const double t = 2.0 * GxPi * i / n;
        const GxVec3 p(std::round(r * std::cos(t)), std::round(r * std::sin(t)), 0.0);
        if (poly.empty() || (poly.back() != p) == GXTRUE) {
            poly.push_back(p);
        }
    }
    if ((poly.back() == poly.front()) == GXTRUE) {
        poly.pop_back();
    }
    return poly;
}

// A disc of radius 10 with a notch cut to its centre (vertex 0), its arc of
// m (even) vertices laid out exactly mirrored about the x axis: the
// diagonals from the notch come in mirrored pairs of the very same score,
// of which the earlier must win.
Poly NotchedDisc(int m)
{
    Poly poly(m + 1, GxVec3(0, 0, 0));
    for (int k = 1; k <= m / 2; k++) {
        const double t = -GxPi + 0.5 + (2.0 * GxPi - 1.0) * (k - 1) / (m - 1);
        poly[k] = GxVec3(10.0 * std::cos(t), 10.0 * std::sin(t), 0.0);
        poly[m + 1 - k] = GxVec3(poly[k].x(), -poly[k].y(), 0.0);
    }
    return poly;
}

std::vector<int> Iota(size_t n)
{
    std::vector<int> ids(n);
    for (size_t i = 0; i < n; i++) {
        ids[i] = (int)i;
    }
    return ids;
}

// The pieces are n - 2 triangles of the polygon's vertices (ids 0..n-1)
// that cover it once: each turns the polygon's way with a positive area,
// their areas add up to the polygon's, each edge of the polygon is a side
// of one triangle, run the same way, and every other side is shared by two
// triangles, run both ways.
void ExpectTrianglesCoverOnce(const GxSword &sword, const Poly &poly)
{
    const int n = (int)poly.size();
    ASSERT_EQ(sword.GetNumPolygon(), n - 2);
    const GxVec3 nrm = NewellNormal(poly);
    const double area = SignedArea(poly, nrm);
    std::map<std::pair<int, int>, int> sides;
    double sum = 0.0;
    for (long i = 0; i < sword.GetNumPolygon(); i++) {
        const std::vector<int> t = Ids(sword, i);
        ASSERT_EQ(t.size(), 3u) << "piece " << i;
        const double a = SignedArea({poly[t[0]], poly[t[1]], poly[t[2]]}, nrm);
        EXPECT_GT(a, 0.0) << "piece " << i;
        sum += a;
        for (int k = 0; k < 3; k++) {
            sides[{t[k], t[(k + 1) % 3]}]++;
        }
    }
    EXPECT_NEAR(sum, area, 1e-9 * area);
    for (int k = 0; k < n; k++) {
        EXPECT_EQ(sides.count({k, (k + 1) % n}), 1u) << "edge " << k;
    }
    for (const auto &side : sides) {
        const int u = side.first.first;
        const int v = side.first.second;
        EXPECT_EQ(side.second, 1) << "side " << u << "-" << v;
        EXPECT_EQ(sides.count({v, u}), (v == (u + 1) % n) ? 0u : 1u) << "side " << u << "-" << v;
    }
}

} // namespace

TEST(GxSwordProperty, LargePolygonsTriangulateIntoTrianglesThatCoverThemOnce)
{
    // A cylinder's cap tilted far from the origin, a random convex polygon,
    // a slot with straight sides, and the non-convex star and ring.
    std::mt19937 rng(2024);
    const std::vector<Poly> polys = {
        Place(RegularPolygon(400, 10.0), 0.7, -0.4, GxVec3(1e3, 2e3, -1e3)),
        RandomConvexPolygon(rng, 200),
        Slot(60, 20),
        RandomStarPolygon(rng, 200, true),
        RingWithBridge(100, 50),
    };
    for (size_t k = 0; k < polys.size(); k++) {
        SCOPED_TRACE(testing::Message() << "polygon " << k);
        const std::vector<int> ids = Iota(polys[k].size());
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon((long)polys[k].size(), polys[k].data(), ids.data()), GXOK);
        EXPECT_EQ(sword.Triangulate(GXCONVEXNIZE_DEFAULT), GXOK);
        sword.Encache();
        ExpectTrianglesCoverOnce(sword, polys[k]);
    }
}

TEST(GxSword, LargePiecesAreSplitAlongTheDiagonalsOfThePairByPairSearch)
{
    // Pieces of many vertices find their diagonals through bounds kept from
    // split to split; the pieces must be those of trying every pair in turn,
    // ties (the grid square, the regular polygons) and coinciding bridge
    // ends (the ring, the gear with a hole) included, when splitting into
    // triangles and into convex pieces, and the messages printed the same.
    std::mt19937 rng(99);
    const std::vector<Poly> polys = {
        RegularPolygon(120, 10.0),
        Place(RegularPolygon(97, 3.0), -0.3, 1.1, GxVec3(1e4, 2e4, -1e4)),
        RandomConvexPolygon(rng, 100),
        GridSquare(16),
        Slot(30, 8),
        RingWithBridge(64, 32),
        FigureEight(30),
        RandomStarPolygon(rng, 80),
        NotchedDisc(60),
        WobblyEllipse(rng, 150),
        WobblyEllipse(rng, 200),
        Place(IntegerCircle(39, 193), -0.1872, -0.3408, GxVec3(3, -2, 1)),
        // Outlines that wind about, which the bounds kept from split to
        // split serve only through witnesses of every pair's score.
        Gear(100, 0.6),
        Gear(80, 0.8, 20),
        Gear(64, 1.0 - 2e-6),
        Place(Gear(90, 0.7), 0.5, -0.8, GxVec3(2e3, -1e3, 5e2)),
        Spiral(24),
    };
    for (size_t k = 0; k < polys.size(); k++) {
        const std::vector<int> ids = Iota(polys[k].size());
        for (const bool triangles : {true, false}) {
            SCOPED_TRACE(testing::Message() << "polygon " << k << (triangles ? " triangles" : " convex pieces"));
            SwordProbe sword;
            ASSERT_EQ(sword.SetInitialPolygon((long)polys[k].size(), polys[k].data(), ids.data()), GXOK);
            std::vector<std::vector<int>> expected;
            const std::string saidByPairs =
                CapturedStdout([&] { sword.SplitPairByPair(sword.Piece(0), triangles, expected); });
            const std::string said = CapturedStdout([&] {
                if (triangles) {
                    sword.Triangulate(GXCONVEXNIZE_DEFAULT);
                } else {
                    sword.Convexnize(GXCONVEXNIZE_DEFAULT);
                }
            });
            EXPECT_EQ(said, saidByPairs);
            sword.Encache();
            std::vector<std::vector<int>> pieces;
            for (long i = 0; i < sword.GetNumPolygon(); i++) {
                pieces.push_back(Ids(sword, i));
            }
            std::sort(expected.begin(), expected.end());
            std::sort(pieces.begin(), pieces.end());
            EXPECT_EQ(pieces, expected);
        }
    }
}

TEST(GxSword, SliverNarrowerThanTwoTolerancesIsCutAcross)
{
    // A sliver 2 long and 1.3e-5 wide at its apex. Across x = 0.8 its sides
    // lie 1.04e-5 apart, so the diagonal between the two crossing points has
    // its midpoint within the tolerance of both sides and no separability.
    // It is cut there all the same: by the plane x = 0.8, and by a wall in
    // that plane whose edge runs through the middle of the sliver, so that
    // each polygon seems only to touch the other.
    const Poly sliver = {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(1, 1.3e-5, 0)};
    const double mid = 5.2e-6;
    const Poly wall = {GxVec3(0.8, mid, -1), GxVec3(0.8, mid, 1), GxVec3(0.8, 3, 1), GxVec3(0.8, 3, -1)};
    for (const bool byWall : {false, true}) {
        SCOPED_TRACE(byWall ? "wall" : "plane");
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(3, sliver.data()), GXOK);
        if (byWall) {
            ASSERT_EQ(sword.Slash(4, wall.data()), GXOK);
        } else {
            ASSERT_EQ(sword.Slash(GxPlane(GxVec3(0.8, 0, 0), GxVec3(1, 0, 0))), GXOK);
        }
        sword.Encache();
        ASSERT_EQ(sword.GetNumPolygon(), 2);
        EXPECT_NEAR(TotalArea(sword), 1.3e-5, 1e-12);
        for (long i = 0; i < 2; i++) {
            const Poly p = Points(sword, i);
            const bool low = std::all_of(p.begin(), p.end(), [](const GxVec3 &v) { return v.x() <= 0.8 + 1e-12; });
            const bool high = std::all_of(p.begin(), p.end(), [](const GxVec3 &v) { return v.x() >= 0.8 - 1e-12; });
            EXPECT_TRUE(low || high) << "piece " << i;
        }
    }
}

TEST(GxSwordBadArguments, MissingListsAreRefusedAndThePiecesKept)
{
    const GxVec3 square[4] = {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 2, 0), GxVec3(0, 2, 0)};
    GxSword sword;
    EXPECT_EQ(sword.SetInitialPolygon(4, nullptr), GXERR);
    ASSERT_EQ(sword.SetInitialPolygon(4, square), GXOK);
    EXPECT_EQ(sword.Slash(3, nullptr), GXERR);
    EXPECT_EQ(sword.Slash(-3, square), GXERR);
    EXPECT_EQ(sword.SlashByOverlappingPolygon3(3, nullptr, 0), GXERR);
    ASSERT_EQ(sword.GetNumPolygon(), 1);
    EXPECT_EQ(sword.GetNumVertexOfPolygon(0), 4);
}

// Pieces that a limit polygon crosses by little more than the tolerance, so
// that the penetration test finds the two only touching, or across a neck
// whose diagonal passes off its middle, are cut along the limit's plane:
// - the tip of a star's cap fan triangle (7.5 degrees at its apex, the far
//   part cut away before), crossed obliquely 1.2e-4 to 1.6e-4 from the
//   apex: the piece is 1.85e-5 wide there, and the diagonal's middle lies
//   7.7e-6 from one side and 1.08e-5 from the other;
// - a box's top triangle crossed by a pyramid's face whose apex lies 1.2e-5
//   above it: the face passes through the triangle's plane along 1.2e-5 of
//   a diagonal 0.5 long.
TEST(GxSword, PieceCrossedByLittleMoreThanTheToleranceIsCut)
{
    const GxVec3 lo(4.27267e-5, -1.59458e-4, 0), hi(1.54333e-5, -1.17228e-4, 0);
    const GxVec3 far = (hi - lo) * 100.0, up(0, 0, 1);
    const struct {
        const char *name;
        Poly piece, limit;
    } cases[] = {
        {"fan tip crossed off the middle of its neck",
         {GxVec3(0, 0, 0), GxVec3(0.258819, -0.965926, 0), GxVec3(0.0765866, -0.581733, 0),
          GxVec3(0.0596726, -0.453259, 0)},
         {lo - far - up, hi + far - up, hi + far + up, lo - far + up}},
        {"box top crossed by a pyramid's apex",
         {GxVec3(-0.5, -0.5, 0.5), GxVec3(0.5, -0.5, 0.5), GxVec3(0.5, 0.5, 0.5)},
         {GxVec3(-0.45, -0.45, -0.4), GxVec3(0.45, -0.45, -0.4), GxVec3(0, 0, 0.5 + 1.2e-5)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GxSword sword;
        ASSERT_EQ(sword.SetInitialPolygon(static_cast<long>(c.piece.size()), c.piece.data()), GXOK);
        ASSERT_EQ(sword.Slash(static_cast<long>(c.limit.size()), c.limit.data()), GXOK);
        sword.Encache();
        ASSERT_EQ(sword.GetNumPolygon(), 2);
        GxVec3 n = (c.limit[1] - c.limit[0]) ^ (c.limit[2] - c.limit[0]);
        n.Normalize();
        for (long i = 0; i < 2; i++) {
            const Poly p = Points(sword, i);
            const auto offset = [&](const GxVec3 &v) { return (v - c.limit[0]) * n; };
            const bool below = std::all_of(p.begin(), p.end(), [&](const GxVec3 &v) { return offset(v) <= 1e-12; });
            const bool above = std::all_of(p.begin(), p.end(), [&](const GxVec3 &v) { return offset(v) >= -1e-12; });
            EXPECT_TRUE(below || above) << "piece " << i;
        }
    }
}
