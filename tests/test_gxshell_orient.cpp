// Tests of the orientation repair and of saving and restoring the records'
// free attribute 4.
#include "gxshell.h"
#include "gxshellsearch.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_topology.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

} // namespace

TEST(ShellOrient, SaveClearRestoreFreeAttribute4)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    NumberMarks(s, 10);
    const std::vector<int> before = PolygonMarks(s);
    GxArray<int> pSaved, vSaved;
    ASSERT_EQ(s.SaveFreeAttribute4OfPolygon(pSaved), GXOK);
    ASSERT_EQ(s.SaveFreeAttribute4OfVertex(vSaved), GXOK);
    EXPECT_EQ(pSaved.GetN(), 6);
    EXPECT_EQ(vSaved.GetN(), 8);
    s.ClearFreeAttribute4OfPolygon(-1);
    s.ClearFreeAttribute4OfVertex(-2);
    EXPECT_EQ(PolygonMarks(s), std::vector<int>(6, -1));
    EXPECT_EQ(s.GetVertex(c.corner[1][1][1])->freeAttribute4, -2);
    EXPECT_EQ(s.RestoreFreeAttribute4OfPolygon(pSaved), GXOK);
    EXPECT_EQ(s.RestoreFreeAttribute4OfVertex(vSaved), GXOK);
    EXPECT_EQ(PolygonMarks(s), before);
    EXPECT_EQ(s.GetVertex(c.corner[1][1][1])->freeAttribute4, vSaved[7]);
    // A polygon added since the save: what was saved goes back, GXERR tells
    // that the order no longer matches; nothing is read past the saved items.
    s.ClearFreeAttribute4OfPolygon(-1);
    const VH t[3] = {c.corner[0][0][0], c.corner[1][0][0], c.corner[0][1][0]};
    s.AddPolygonH(3, t);
    EXPECT_EQ(s.RestoreFreeAttribute4OfPolygon(pSaved), GXERR);
    std::vector<int> expected = before;
    expected.push_back(0);
    EXPECT_EQ(PolygonMarks(s), expected);
    // The pair form restores from the last record to the first, so an item
    // recorded twice ends with its first record.
    const GxPair<PH, int> pairs[3] = {{c.face[0], 1}, {c.face[1], 2}, {c.face[0], 3}};
    EXPECT_EQ(s.RestoreFreeAttribute4OfPolygon(3, pairs), GXOK);
    EXPECT_EQ(s.GetPolygon(c.face[0])->freeAttribute4, 1);
    EXPECT_EQ(s.GetPolygon(c.face[1])->freeAttribute4, 2);
}

namespace {

// The cube of the shared helper (of edge size at the origin) with its
// search table attached; the table goes first (it detaches itself).
struct CubeWithTable {
    GxShell s;
    GxShellSearchTable table;
    TestCube c;
    explicit CubeWithTable(bool outwardNormals, double size = 1.0)
        : c(AddTestCube(s, GxVec3(0, 0, 0), size, outwardNormals))
    {
        s.AttachSearchTable(&table);
    }
    ~CubeWithTable() { s.DetachSearchTable(); }
};

// GXTRUE when every edge used by exactly two polygons is run in opposite
// directions by them.
bool Consistent(const GxShell &s)
{
    std::map<std::pair<int, int>, int> runs;
    for (PH h : s.AllPolygon()) {
        const GxShellPolygon *p = s.GetPolygon(h);
        const long n = p->GetNumVertex();
        for (long i = 0; i < n; ++i) {
            const int a = p->vertexList[i].GetRawIndex(), b = p->vertexList[(i + 1) % n].GetRawIndex();
            ++runs[std::make_pair(a, b)];
        }
    }
    for (const auto &r : runs) {
        if (r.second != 1) {
            return false;
        }
    }
    return true;
}

std::vector<PH> Listed(const GxArray<PH, 1> &a)
{
    return std::vector<PH>(a.GetArray(), a.GetArray() + a.GetN());
}

} // namespace

TEST(ShellOrient, CubeRepairedByStoredNormals)
{
    GxTestStillClock still;
    struct Case {
        const char *name;
        bool normals;
        std::vector<int> reversed;
        std::vector<int> listed;
    } cases[] = {
        {"consistent", true, {}, {}},
        {"one face reversed", true, {3}, {3}},
        {"all reversed", true, {0, 1, 2, 3, 4, 5}, {0, -1, -1, -1, -1, -1}},
        {"no normals", false, {}, {}},
    };
    for (const Case &k : cases) {
        CubeWithTable t(k.normals);
        for (int f : k.reversed) {
            // The vertex order only; the stored normal keeps pointing out.
            GxVec3 n = t.s.GetNormal(t.c.face[f]);
            t.s.InvertPolygon(t.c.face[f]);
            t.s.SetNormalOfPolygon(t.c.face[f], n);
        }
        NumberMarks(t.s, 7);
        const std::vector<int> marks = PolygonMarks(t.s);
        GxArray<PH, 1> inverted;
        GXRESULT res = GXERR;
        const std::string out = CapturedStdout([&] { res = t.s.RepairPolygonOrientationBasedOnNormal(inverted); });
        EXPECT_EQ(res, GXOK) << k.name;
        EXPECT_EQ(out.rfind("GxShell::RepairPolygonOrientationBasedOnNormal\n  Repairing Flip Direction (Pass 1)\n", 0),
                  0u)
            << out;
        EXPECT_NE(out.find("  Repairing Flip Direction (Pass 2)\n"), std::string::npos);
        EXPECT_NE(out.find("  Verifying coverage\n"), std::string::npos);
        ASSERT_EQ(inverted.GetN(), long(k.listed.size())) << k.name;
        if (!k.listed.empty() && k.listed[0] >= 0) {
            EXPECT_EQ(inverted[0], t.c.face[k.listed[0]]) << k.name;
        }
        EXPECT_TRUE(Consistent(t.s)) << k.name;
        EXPECT_EQ(PolygonMarks(t.s), marks) << k.name;
        if (k.normals) {
            EXPECT_NEAR(t.s.ComputeVolume(), 1.0, 1e-12) << k.name;
            // Every face carries its largest triangle's unit normal, outward.
            ExpectVec(t.s.GetNormal(t.c.face[5]), 0, 0, 1);
            ExpectVec(t.s.GetNormal(t.c.face[2]), -1, 0, 0);
        } else {
            EXPECT_NEAR(std::fabs(t.s.ComputeVolume()), 1.0, 1e-12);
        }
    }
}

namespace {

// A cube without stored normals, of edge size at origin, repaired by stored
// normals: the seed of pass 2 and every face reached from it get their
// outward unit normals (the cube winds counter-clockwise seen from outside).
void CheckNormalsOfAnUnhintedCube(double size, const GxVec3 &origin)
{
    SCOPED_TRACE(testing::Message() << "size " << size << " at " << origin.x());
    GxShell s;
    GxShellSearchTable table;
    const TestCube c = AddTestCube(s, origin, size);
    s.AttachSearchTable(&table);
    GxArray<PH, 1> inverted;
    GXRESULT r = GXERR;
    CapturedStdout([&] { r = s.RepairPolygonOrientationBasedOnNormal(inverted); });
    EXPECT_EQ(r, GXOK);
    EXPECT_EQ(inverted.GetN(), 0);
    const double eps = NormalSlack(size, origin);
    for (int f = 0; f < 6; ++f) {
        const GxVec3 &out = c.outward[f];
        ExpectVec(s.GetNormal(c.face[f]), out.x(), out.y(), out.z(), eps);
    }
    s.DetachSearchTable();
}

} // namespace

// Pass 2 of the repair by stored normals gives its seed the unit normal of
// its largest triangle at every size, near and far from the origin; the
// same cases scaled by 2^13 and 2^-13, with the tolerance scaled alike, give
// the same normals.
TEST(ShellOrient, SeedsWithoutNormalsGetTheirUnitNormalsAtAnySize)
{
    GxTestStillClock still;
    ForEachSizeAndPlace(CheckNormalsOfAnUnhintedCube);
}

// A sliver whose middle corner turns by an angle of sine 0.05: both
// repairs give it its unit normal at every scale, the sine of a corner being
// no length to hold against the tolerance; a stored normal of length 0.05
// is a direction all the same and makes the sliver a seed of pass 1.
TEST(ShellOrient, SliverGetsItsNormalAtEveryScale)
{
    GxTestStillClock still;
    ExpectSameAtScale("sliver", [](GxScaleAnswer &a) {
        GxShell s;
        GxShellSearchTable table;
        const GxVec3 corner[3] = {GxVec3(0, 0, 0), a.Scaled(GxVec3(1, 0, 0)), a.Scaled(GxVec3(0, 0.05, 0))};
        const PH h = s.AddPolygonVertexH(3, corner);
        s.AttachSearchTable(&table);
        GxArray<PH, 1> inverted;
        const auto take = [&](GXRESULT res) {
            EXPECT_EQ(res, GXOK);
            const GxVec3 n = s.GetNormal(h);
            ExpectVec(n, 0, 0, 1, 1e-15);
            a.Add(res);
            GxAddScaleDirection(a, n);
            a.Add(static_cast<double>(inverted.GetN()));
        };
        CapturedStdout([&] { take(s.RepairPolygonOrientationBasedOnNormal(inverted)); });
        s.SetNormalOfPolygon(h, GxVec3(0, 0, 0));
        take(s.FindRepairFlipDirectionOfOneReliablePolygon(inverted, h));
        // Pointing the other way, the short normal has the sliver turned.
        s.SetNormalOfPolygon(h, GxVec3(0, 0, -0.05));
        CapturedStdout([&] { s.RepairPolygonOrientationBasedOnNormal(inverted); });
        ExpectVec(s.GetNormal(h), 0, 0, -1, 1e-15);
        a.Add(static_cast<double>(inverted.GetN()));
        s.DetachSearchTable();
    });
}

// The UV sphere of 40 rings and 80 segments, its polar fans slivers: the
// repair assuming a closed shell leaves no polygon without a normal, at
// every scale.
TEST(ShellOrient, SphereOfSliversGetsEveryNormalAtEveryScale)
{
    GxTestStillClock still;
    ExpectSameAtScale("sphere", [](GxScaleAnswer &a) {
        GxShell s;
        GxShellSearchTable table;
        AddUvSphere(s, 40, 80, a.s, GxVec3(0, 0, 0));
        s.AttachSearchTable(&table);
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = s.RepairPolygonOrientationAssumingClosedShell(); });
        EXPECT_EQ(res, GXOK);
        int zero = 0;
        for (PH h : s.AllPolygon()) {
            zero += s.GetNormal(h).GetSquareLength() == 0.0;
        }
        EXPECT_EQ(zero, 0);
        a.Add(res);
        a.Add(zero);
        s.DetachSearchTable();
    });
}

// Also 2^20 times larger with the tolerance scaled alike, where it exceeds
// a unit length: the seed's ray was handed to the count along its unit
// normal, which the count took for a length shorter than the tolerance and
// refused, so that no polygon was seeded and none covered.
TEST(ShellOrient, ClosedCubeAllReversed)
{
    GxTestStillClock still;
    for (const double k : {1.0, GxTestScaleAboveUnitLength()}) {
        SCOPED_TRACE(k);
        GxTestTolerance guard(GxTolerance * k);
        CubeWithTable t(false, k);
        for (PH f : t.c.face) {
            t.s.InvertPolygon(f);
        }
        NumberMarks(t.s, 7);
        const std::vector<int> marks = PolygonMarks(t.s);
        GxArray<PH, 1> inverted;
        GXRESULT res = GXERR;
        const std::string out =
            CapturedStdout([&] { res = t.s.RepairPolygonOrientationAssumingClosedShell(inverted); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(out.rfind("GxShell::RepairFlipDirectionAssumingClosedShell\n  Marking Overlapping Polygon\n", 0), 0u)
            << out;
        EXPECT_NE(out.find("[0 overlap]\n  Repairing Flip Direction\n"), std::string::npos) << out;
        EXPECT_NE(out.find("#TST=1 #DONE=6\n  Verifying coverage\n"), std::string::npos) << out;
        ASSERT_EQ(inverted.GetN(), 6);
        EXPECT_EQ(inverted[0], t.c.face[0]);
        EXPECT_NEAR(t.s.ComputeVolume() / (k * k * k), 1.0, 1e-12);
        EXPECT_EQ(PolygonMarks(t.s), marks);
        ExpectVec(t.s.GetNormal(t.c.face[0]), 0, -1, 0);
    }
}

TEST(ShellOrient, TwoDisjointClosedCubesAreSeededEachOnItsOwn)
{
    GxTestStillClock still;
    GxShell s;
    GxShellSearchTable table;
    const TestCube c[2] = {AddTestCube(s), AddTestCube(s, GxVec3(5, 0, 0), 2.0)};
    for (const TestCube &cube : c) {
        for (PH f : cube.face) {
            s.InvertPolygon(f);
        }
    }
    s.AttachSearchTable(&table);
    GxArray<PH, 1> inverted;
    GXRESULT res = GXERR;
    const std::string out = CapturedStdout([&] { res = s.RepairPolygonOrientationAssumingClosedShell(inverted); });
    EXPECT_EQ(res, GXOK);
    EXPECT_NE(out.find("#TST=2 #DONE=12\n"), std::string::npos) << out;
    EXPECT_EQ(inverted.GetN(), 12);
    EXPECT_NEAR(s.ComputeVolume(), 9.0, 1e-12);
    s.DetachSearchTable();
}

TEST(ShellOrient, RandomFlipsOfAClosedMeshComeBack)
{
    GxTestStillClock still;
    for (bool byNormals : {false, true}) {
        GxShell s;
        GxShellSearchTable table;
        const TestTorus torus = AddTestTorus(s, 12, 9);
        double volume = s.ComputeVolume();
        if (volume < 0) {
            for (PH f : torus.face) {
                s.InvertPolygon(f);
            }
            volume = -volume;
        }
        ASSERT_GT(volume, 1.0);
        for (PH f : torus.face) {
            GxVec3 n;
            s.ComputeNormalOfPolygonFromGeometry(n, f);
            s.SetNormalOfPolygon(f, n);
        }
        std::mt19937 rng(3);
        std::set<PH> flipped;
        for (PH f : torus.face) {
            if (rng() % 3 == 0) {
                const GxVec3 n = s.GetNormal(f);
                s.InvertPolygon(f);
                s.SetNormalOfPolygon(f, n); // the hint still points out
                flipped.insert(f);
            }
        }
        s.AttachSearchTable(&table);
        GxArray<PH, 1> inverted;
        GXRESULT r = GXERR;
        CapturedStdout([&] {
            r = byNormals ? s.RepairPolygonOrientationBasedOnNormal(inverted)
                          : s.RepairPolygonOrientationAssumingClosedShell(inverted);
        });
        EXPECT_EQ(r, GXOK);
        EXPECT_NEAR(s.ComputeVolume(), volume, 1e-9 * volume);
        const std::vector<PH> list = Listed(inverted);
        EXPECT_EQ(std::set<PH>(list.begin(), list.end()), flipped);
        EXPECT_EQ(list.size(), flipped.size());
        s.DetachSearchTable();
    }
}

TEST(ShellOrient, OverlapsSliversAndShortPolygons)
{
    GxTestStillClock still;
    GxShell s;
    GxShellSearchTable table;
    const TestTorus torus = AddTestTorus(s, 6, 5);
    const GxShellPolygon *f0 = s.GetPolygon(torus.face[0]);
    const VH a = f0->vertexList[0], b = f0->vertexList[1], c = f0->vertexList[2];
    const GxShellPolygon *f1 = s.GetPolygon(torus.face[1]);
    const VH d = f1->vertexList[0], e = f1->vertexList[1];
    // A copy of a facet (the same three vertices), a sliver on two vertices
    // of another facet, a two-vertex polygon with a stored normal.
    const VH same[3] = {b, c, a}, sliver[3] = {d, d, e}, two[2] = {a, c};
    const PH copy = s.AddPolygonH(3, same);
    const PH thin = s.AddPolygonH(3, sliver);
    const PH pair = s.AddPolygonH(2, two);
    s.SetNormalOfPolygon(pair, GxVec3(0, 0, 5));
    s.AttachSearchTable(&table);
    EXPECT_EQ(s.IsOverlappingPolygon(torus.face[0]), GXTRUE);
    EXPECT_EQ(s.IsOverlappingPolygon(copy), GXTRUE);
    EXPECT_EQ(s.IsOverlappingPolygon(thin), GXFALSE);
    EXPECT_EQ(s.IsOverlappingPolygon(torus.face[1]), GXFALSE);
    GxArray<PH, 1> inverted;
    const std::string out = CapturedStdout([&] { s.RepairPolygonOrientationAssumingClosedShell(inverted); });
    EXPECT_NE(out.find("[2 overlap]\n"), std::string::npos) << out;
    ExpectVec(s.GetNormal(copy), 0, 0, 0);
    ExpectVec(s.GetNormal(torus.face[0]), 0, 0, 0);
    for (long i = 0; i < inverted.GetN(); ++i) {
        EXPECT_NE(inverted[i], copy);
        EXPECT_NE(inverted[i], torus.face[0]);
    }
    // By stored normals: the two-vertex polygon is no seed and keeps its
    // normal.
    CapturedStdout([&] { s.RepairPolygonOrientationBasedOnNormal(inverted); });
    ExpectVec(s.GetNormal(pair), 0, 0, 5);
    s.DetachSearchTable();
}

TEST(ShellOrient, OpenSheetsAndEdgesOfThreePolygons)
{
    GxTestStillClock still;
    GxShell s;
    GxShellSearchTable table;
    const VH v[5] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(1, 1, 0)),
                     s.AddVertexH(GxVec3(0, 1, 0)), s.AddVertexH(GxVec3(0.5, 0.5, 1))};
    // Two triangles of a square, the second wound against the first.
    const VH t1[3] = {v[0], v[1], v[2]}, t2[3] = {v[0], v[3], v[2]};
    const PH p1 = s.AddPolygonH(3, t1);
    const PH p2 = s.AddPolygonH(3, t2);
    s.AttachSearchTable(&table);
    GxArray<PH, 1> inverted;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = s.RepairPolygonOrientationBasedOnNormal(inverted); });
    EXPECT_EQ(res, GXOK);
    ASSERT_EQ(inverted.GetN(), 1);
    EXPECT_EQ(inverted[0], p2);
    EXPECT_TRUE(Consistent(s));
    // A third polygon on the diagonal: nothing crosses it any more, each is
    // seeded on its own and left as it is.
    const VH t3[3] = {v[0], v[2], v[4]};
    s.AddPolygonH(3, t3);
    s.InvertPolygon(p1);
    res = GXERR;
    CapturedStdout([&] { res = s.RepairPolygonOrientationBasedOnNormal(inverted); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(inverted.GetN(), 0);
    s.DetachSearchTable();
}

TEST(ShellOrient, WithoutASearchTable)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    s.InvertPolygon(c.face[2]);
    const GxShellPolygon before = *s.GetPolygon(c.face[2]);
    GxArray<PH, 1> inverted;
    for (int form = 0; form < 2; ++form) {
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] {
            res = form == 0 ? s.RepairPolygonOrientationBasedOnNormal(inverted)
                            : s.RepairPolygonOrientationAssumingClosedShell(inverted);
        });
        EXPECT_EQ(res, GXERR);
        const std::string head = form == 0 ? "GxShell::RepairPolygonOrientationBasedOnNormal()\n"
                                           : "GxShell::RepairPolygonOrientationAssumingClosedShell()\n";
        EXPECT_EQ(printed, head + "  Search Table is required for this operation.\n"
                                  "  Use AttachSearchTable(GxShellSearchTable *search);\n"
                                  "  to attach a search table.\n");
    }
    EXPECT_EQ(s.GetPolygon(c.face[2])->vertexList[0], before.vertexList[0]);
    EXPECT_EQ(s.GetPolygon(c.face[2])->vertexList[1], before.vertexList[1]);
    GXBOOL overlapping = GXTRUE;
    const std::string printed = CapturedStdout([&] { overlapping = s.IsOverlappingPolygon(c.face[0]); });
    EXPECT_EQ(overlapping, GXFALSE);
    EXPECT_EQ(printed, "GxShell::IsOverlappingPolygon()\n  Search table required.\n");
}

TEST(ShellOrient, SaveWithNeighbours)
{
    GxShell s;
    GxShellSearchTable table;
    const VH v[4] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(1, 1, 0)),
                     s.AddVertexH(GxVec3(0, 1, 0))};
    const VH t1[3] = {v[0], v[1], v[2]}, t2[3] = {v[0], v[2], v[3]};
    const PH p[2] = {s.AddPolygonH(3, t1), s.AddPolygonH(3, t2)};
    s.GetPolygon(p[0])->freeAttribute4 = 4;
    s.GetPolygon(p[1])->freeAttribute4 = 5;
    GxArray<GxPair<PH, int>, 64> saved;
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = s.SaveFreeAttribute4OfPolygonAndNeighbor(saved, 2, p, 9); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::SaveFreeAttribute4OfPolygonAndNeighbor()\n  Error: Search table is not attached.\n");
    s.AttachSearchTable(&table);
    ASSERT_EQ(s.SaveFreeAttribute4OfPolygonAndNeighbor(saved, 2, p, 9), GXOK);
    ASSERT_EQ(saved.GetN(), 4);
    EXPECT_EQ(saved[0].a, p[0]);
    EXPECT_EQ(saved[1].a, p[1]);
    EXPECT_EQ(saved[2].a, p[1]);
    EXPECT_EQ(saved[3].a, p[0]);
    EXPECT_EQ(s.GetPolygon(p[0])->freeAttribute4, 9);
    s.RestoreFreeAttribute4OfPolygon(int(saved.GetN()), saved.GetArray());
    EXPECT_EQ(s.GetPolygon(p[0])->freeAttribute4, 4);
    EXPECT_EQ(s.GetPolygon(p[1])->freeAttribute4, 5);
    // The vertex form: each vertex and those it shares an edge with.
    for (int i = 0; i < 4; ++i) {
        s.GetVertex(v[i])->freeAttribute4 = i;
    }
    GxArray<GxPair<VH, int>, 64> vs;
    ASSERT_EQ(s.SaveFreeAttribute4OfVertexAndNeighbor(vs, 1, &v[1], 8), GXOK);
    ASSERT_EQ(vs.GetN(), 3); // v1, then v0 and v2
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.GetVertex(v[i])->freeAttribute4, 8);
    }
    s.RestoreFreeAttribute4OfVertex(int(vs.GetN()), vs.GetArray());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.GetVertex(v[i])->freeAttribute4, i);
    }
    s.DetachSearchTable();
}

namespace {

// Spoils the orientation of a closed shell: every fifth polygon inverted,
// and, with normals, every seventh given the outward unit normal it had
// before (so an inverted one disagrees with it).
void SpoilOrientation(GxShell &s, bool normals)
{
    long i = 0;
    for (PH h : s.AllPolygon()) {
        GxArray<GxVec3, 4> v;
        s.GetVertexListOfPolygon(v, h);
        const GxVec3 n = GxScaleUnitNormal(std::vector<GxVec3>(v.GetArray(), v.GetArray() + v.GetN()));
        if (i % 5 == 0) {
            s.InvertPolygon(h);
        }
        if (normals && i % 7 == 0) {
            s.SetNormalOfPolygon(h, n);
        }
        ++i;
    }
}

// The status, and for every polygon how often the inverted list holds it,
// its first two vertices and its stored normal after the repair.
void AddRepair(GxScaleAnswer &a, const GxShell &s, GXRESULT res, const GxArray<PH, 1> &inverted)
{
    a.Add(res);
    std::map<unsigned int, int> times;
    for (long i = 0; i < inverted.GetN(); ++i) {
        ++times[s.GetSearchKey(inverted[i])];
    }
    for (PH h : s.AllPolygon()) {
        a.Add(times[s.GetSearchKey(h)]);
        const VH *v = s.GetVertexListOfPolygon(h);
        a.Add(s.GetSearchKey(v[0]));
        a.Add(s.GetSearchKey(v[1]));
        GxAddScaleDirection(a, s.GetNormal(h));
    }
}

// Spoils the orientation of s (with normals or without), repairs it with a
// search table attached and adds the answers.
void AddRepairOfSpoiled(GxScaleAnswer &a, GxShell &s, bool normals,
                        GXRESULT (GxShell::*repair)(GxArray<PH, 1> &inverted))
{
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    SpoilOrientation(s, normals);
    GxArray<PH, 1> inverted;
    AddRepair(a, s, (s.*repair)(inverted), inverted);
}

} // namespace

// Both orientation repairs answer alike with the model scaled by 2^13 or
// 2^-13 (the tolerance alike), also moved away from the origin: the same
// polygons inverted, the same unit normals stored.
TEST(ShellOrientScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"RepairPolygonOrientationBasedOnNormal",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             AddRepairOfSpoiled(a, s, true, &GxShell::RepairPolygonOrientationBasedOnNormal);
         }},
        {"RepairPolygonOrientationAssumingClosedShell",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             AddRepairOfSpoiled(a, s, false, &GxShell::RepairPolygonOrientationAssumingClosedShell);
         }},
    });
}
