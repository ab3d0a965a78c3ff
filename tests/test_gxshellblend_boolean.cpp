// Tests of the Boolean operations on closed shells: a table of box cases
// with known volumes checked for closure and membership, a table of pairs
// of solids (curved, boxes, prisms) at the origin, far from it and scaled
// up and down, checked for closure and against volumes found apart from the
// operations, aliasing of output and inputs, the shared-piece orientation,
// separation, edge replacement and appending shells, and pairs of CAD parts
// read from the tests' data against exact volumes.
#include "gxshellblend_boolean.h"

#include "gxshellblend.h"
#include "gxshellsearch.h"
#include "gxtest_extreme.h"
#include "gxtest_shell.h"
#include "gxtest_solid.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

struct BoolCase {
    const char *name;
    TestBox b;
    double vAnd, vOr, vMinus;
};

TestBox Box(double x0, double y0, double z0, double x1, double y1, double z1, double angle = 0.0)
{
    TestBox t;
    t.lo = GxVec3(x0, y0, z0);
    t.hi = GxVec3(x1, y1, z1);
    t.angle = angle;
    t.axisX = 0.5;
    t.axisY = 0.5;
    return t;
}

const TestBox kA = Box(0, 0, 0, 1, 1, 1);

std::vector<BoolCase> Cases()
{
    const double s2 = std::sqrt(2.0);
    return {
        {"disjoint", Box(2, 2, 2, 3, 3, 3), 0.0, 2.0, 1.0},
        {"nested", Box(0.25, 0.25, 0.25, 0.75, 0.75, 0.75), 0.125, 1.0, 0.875},
        {"offset", Box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5), 0.125, 1.875, 0.875},
        {"coplanar faces", Box(0.5, 0, 0, 1.5, 1, 1), 0.5, 1.5, 0.5},
        {"touching face", Box(1, 0, 0, 2, 1, 1), 0.0, 2.0, 1.0},
        {"turned", Box(0, 0, 0, 1, 1, 1, kPi / 4), 2 * (s2 - 1), 2 - 2 * (s2 - 1), 1 - 2 * (s2 - 1)},
    };
}

// Volume, closure and membership of a result on a grid of points away from
// the faces of both boxes; expect(inA, inB) is the wanted membership.
void CheckResult(const GxShell &r, const BoolCase &c, double volume, const std::function<bool(bool, bool)> &expect,
                 const std::string &what)
{
    SCOPED_TRACE(std::string(c.name) + " " + what);
    EXPECT_NEAR(SignedVolume(r), volume, 1e-9);
    EXPECT_TRUE(IsClosed(r));
    if (r.GetNumPolygon() == 0)
        return;
    int checked = 0;
    for (double x = -0.43; x < 3.2; x += 0.137)
        for (double y = -0.41; y < 3.2; y += 0.141)
            for (double z = -0.39; z < 3.2; z += 0.149) {
                const GxVec3 p(x, y, z);
                const int sa = kA.Side(p, 0.01), sb = c.b.Side(p, 0.01);
                if (sa == 0 || sb == 0)
                    continue;
                const bool want = expect(sa < 0, sb < 0);
                const GXSIDE got = r.CheckInsideSolid(p, nullptr, nullptr, GXFALSE);
                EXPECT_EQ(got, want ? INSIDE : OUTSIDE) << p.x() << " " << p.y() << " " << p.z();
                ++checked;
            }
    EXPECT_GT(checked, 1000);
}

struct Inputs {
    GxShell a, b;
    explicit Inputs(const BoolCase &c)
    {
        kA.AddTo(a);
        c.b.AddTo(b);
    }
};

const std::function<bool(bool, bool)> kAnd = [](bool a, bool b) { return a && b; };
const std::function<bool(bool, bool)> kOr = [](bool a, bool b) { return a || b; };
const std::function<bool(bool, bool)> kMinus = [](bool a, bool b) { return a && !b; };

// Whether the output of a Boolean operation ends with its one refusal of
// an open result: the operation's name and the number of unmatched edges.
bool SaysNotClosed(const std::string &out, const char *fn, long unmatched)
{
    const std::string said = std::string(fn) + "()\n  The result is not closed: " + std::to_string(unmatched) +
                             " edges are left unmatched.\n";
    return out.size() >= said.size() && out.compare(out.size() - said.size(), said.size(), said) == 0 &&
           out.find("not closed") == out.size() - said.size() + said.find("not closed");
}

// A pair of closed solids made at unit size near the origin, for the table
// of Boolean results: curved solids that cross, and boxes and prisms whose
// intersection has a volume known in closed form (exactAnd; NaN for the
// others). The large ones run at the origin only, to keep the tests quick.
struct PairKind {
    const char *name;
    void (*make)(GxShell &a, GxShell &b);
    double exactAnd;
    bool large;
};

// Rounds every vertex position to single precision, as an STL file stores
// it. Where two such spheres cross, the cuts round crossing points a few
// tolerances apart, which leaves sliver holes and needles on the seams.
void RoundToFloat(GxShell &s)
{
    for (GxShellVertexHandle h : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(h);
        s.ModifyVertexPosition(h,
                               GxVec3(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())));
    }
}

// A unit UV sphere of the given rings and segments stored in single
// precision, and a copy of it turned by 0.5 radians about x and moved by
// 0.7 along x, so that the two overlap in a lens.
void AddFloatSpherePair(GxShell &a, GxShell &b, int rings, int segs)
{
    AddTestUvSphere(a, rings, segs, 1.0);
    RoundToFloat(a);
    b = a;
    TurnAboutXAndMove(b, 0.5, GxVec3(0.7, 0.0123, 0.0071));
}

// Moves every vertex of s from p to at + scale * p.
void Place(GxShell &s, const GxVec3 &at, double scale)
{
    for (GxShellVertexHandle h : s.AllVertex())
        s.ModifyVertexPosition(h, at + scale * s.GetVertexPosition(h));
}

// The area the unit square keeps of itself turned by angle (0 to pi / 2)
// about its centre: four corner triangles are cut off.
double SquareOverlapWhenTurned(double angle)
{
    return 1.0 - 0.5 * (1.0 - std::tan(angle / 2)) * (1.0 - std::tan(kPi / 4 - angle / 2));
}

// The area of the regular n-gon of circumradius r.
double RegularPolygonArea(int n, double r)
{
    return n * r * r * std::sin(2 * kPi / n) / 2;
}

std::vector<PairKind> PairKinds()
{
    const double nan = std::nan("");
    return {
        {"sphere and a turned, moved sphere",
         [](GxShell &a, GxShell &b) {
             AddTestUvSphere(a, 13, 19, 1.0);
             AddTestUvSphere(b, 11, 17, 0.85);
             TurnAboutAxisAndMove(b, GxVec3(1, 2, 3), GxVec3(0, 0, 0), std::sqrt(2.0), GxVec3(0.53, -0.29, 0.41));
         },
         nan, false},
        {"icosphere and a sphere of quadrilaterals",
         [](GxShell &a, GxShell &b) {
             AddTestIcosphere(a, 2);
             AddTestUvSphere(b, 11, 17, 0.7, true);
             TurnAboutAxisAndMove(b, GxVec3(3, -1, 2), GxVec3(0, 0, 0), 0.7, GxVec3(0.61, 0.23, -0.17));
         },
         nan, false},
        {"torus and a 97-sided prism through its tube",
         [](GxShell &a, GxShell &b) {
             AddTestTorus(a, 1.0, 0.35, 24, 10);
             AddTestPrism(b, 97, 0.2, 1.6);
             Place(b, GxVec3(0, 0, -0.8), 1.0);
             TurnAboutAxisAndMove(b, GxVec3(1, 0.3, 0), GxVec3(0, 0, 0), 0.3, GxVec3(0.97, 0.11, 0.02));
         },
         nan, false},
        {"torus and an icosphere on its tube",
         [](GxShell &a, GxShell &b) {
             AddTestTorus(a, 1.0, 0.35, 24, 10);
             AddTestIcosphere(b, 2);
             Place(b, GxVec3(0, 0, 0), 0.3);
             TurnAboutAxisAndMove(b, GxVec3(1, 2, 2), GxVec3(0, 0, 0), 0.4, GxVec3(0.13, 1.02, 0.31));
         },
         nan, false},
        // The unit cube and a box turned by 0.5 radians about its vertical
        // axis, reaching from z = 0.25 to 1.5.
        {"turned boxes",
         [](GxShell &a, GxShell &b) {
             kA.AddTo(a);
             Box(0, 0, 0.25, 1, 1, 1.5, 0.5).AddTo(b);
         },
         SquareOverlapWhenTurned(0.5) * 0.75, false},
        // The unit cube and a box on its top face, turned by 0.3 radians
        // about its vertical axis and reaching beyond the cube's sides: the
        // two touch along part of a face from outside and share no volume.
        {"boxes touching along part of a face",
         [](GxShell &a, GxShell &b) {
             kA.AddTo(a);
             Box(0.3, 0.2, 1, 1.4, 0.7, 1.5, 0.3).AddTo(b);
         },
         0.0, false},
        // A prism over a 24-gon and a box turned about the prism's axis with
        // a face through it and its bottom in the plane of the prism's: the
        // box holds half of every cross-section (the 24-gon is symmetric
        // about its centre) over the prism's height, and the two bottoms
        // share a half 24-gon.
        {"prism and a box through its axis",
         [](GxShell &a, GxShell &b) {
             AddTestPrism(a, 24, 1.0, 1.0);
             Place(a, GxVec3(0, 0, -0.5), 1.0);
             TestBox t = Box(0, -2, -0.5, 2, 2, 0.8, 0.37);
             t.axisX = t.axisY = 0.0;
             t.AddTo(b);
         },
         RegularPolygonArea(24, 1.0) / 2, false},
        {"box through a sphere",
         [](GxShell &a, GxShell &b) {
             AddTestUvSphere(a, 16, 32, 1.0);
             TestBox t = Box(-0.3, -0.4, -2, 0.3, 0.4, 2, 0.2);
             t.axisX = t.axisY = 0.0;
             t.AddTo(b);
             TurnAboutXAndMove(b, 0.3, GxVec3(0.05, 0.02, 0.01));
         },
         nan, false},
        {"sphere and a turned sphere",
         [](GxShell &a, GxShell &b) {
             AddTestUvSphere(a, 16, 32, 1.0);
             AddTestUvSphere(b, 16, 32, 0.9);
             TurnAboutXAndMove(b, 0.5, GxVec3(0.6, 0.13, 0.07));
         },
         nan, false},
        {"torus and a box",
         [](GxShell &a, GxShell &b) {
             AddTestTorus(a, 1.0, 0.35, 32, 12);
             TestBox t = Box(0.2, -0.3, -1, 1.6, 0.3, 1, 0.4);
             t.axisX = t.axisY = 0.0;
             t.AddTo(b);
             TurnAboutXAndMove(b, 0.1, GxVec3(0, 0, 0));
         },
         nan, false},
        {"finer spheres",
         [](GxShell &a, GxShell &b) {
             AddTestUvSphere(a, 24, 48, 1.0);
             AddTestUvSphere(b, 24, 48, 0.9);
             TurnAboutXAndMove(b, 0.7, GxVec3(0.6, 0.13, 0.07));
         },
         nan, true},
        {"spheres stored in single precision", [](GxShell &a, GxShell &b) { AddFloatSpherePair(a, b, 88, 132); }, nan,
         true},
    };
}

// Where the table puts a pair made at unit size near the origin: p goes to
// at + scale * p, the tolerance scaled alike.
struct Placement {
    const char *what;
    GxVec3 at;
    double scale;
};

const Placement kPlacements[] = {{"at the origin", GxVec3(0, 0, 0), 1.0},
                                 {"moved 1e5 away", GxVec3(1e5, -7e4, 4e4), 1.0},
                                 {"scaled by 1e4", GxVec3(0, 0, 0), 1e4},
                                 {"scaled by 1e-4", GxVec3(0, 0, 0), 1e-4},
                                 {"scaled by 1e6", GxVec3(0, 0, 0), 1e6}};

// The results of one pair at one placement, put back to unit size at the
// origin: intersection, union, difference, and the difference and
// intersection that GxSeparateShell gives.
struct PairResults {
    static constexpr int kCount = 5;
    GxShell r[kCount];
    GXRESULT res[4] = {GXERR, GXERR, GXERR, GXERR};

    PairResults(const GxShell &a, const GxShell &b, const Placement &pl)
    {
        CapturedStdout([&] {
            res[0] = GxBlendShell(r[0], a, b, GXBOOLEANAND);
            res[1] = GxBlendShell(r[1], a, b, GXBOOLEANOR);
            res[2] = GxBlendShell(r[2], a, b, GXBOOLEANMINUS);
            res[3] = GxSeparateShell(r[3], r[4], a, b);
        });
        for (GxShell &s : r) {
            Place(s, -pl.at, 1.0);
            Place(s, GxVec3(0, 0, 0), 1.0 / pl.scale);
        }
    }
    static const char *Name(int k)
    {
        static const char *const names[kCount] = {"and", "or", "minus", "separated difference",
                                                  "separated intersection"};
        return names[k];
    }
};

} // namespace

TEST(BlendShell, TableOfBoxCasesThroughBlendShell)
{
    for (const BoolCase &c : Cases()) {
        Inputs in(c);
        GxShell rAnd, rOr, rMinus;
        GXRESULT res[3] = {GXERR, GXERR, GXERR};
        CapturedStdout([&] {
            res[0] = GxBlendShell(rAnd, in.a, in.b, GXBOOLEANAND);
            res[1] = GxBlendShell(rOr, in.a, in.b, GXBOOLEANOR);
            res[2] = GxBlendShell(rMinus, in.a, in.b, GXBOOLEANMINUS);
        });
        ASSERT_EQ(res[0], GXOK);
        CheckResult(rAnd, c, c.vAnd, kAnd, "and");
        ASSERT_EQ(res[1], GXOK);
        CheckResult(rOr, c, c.vOr, kOr, "or");
        ASSERT_EQ(res[2], GXOK);
        CheckResult(rMinus, c, c.vMinus, kMinus, "minus");
    }
}

TEST(BlendShell, TableOfBoxCasesThroughTheSelections)
{
    using Select = GXRESULT (*)(GxShell &, const GxShell &, const GxShell &);
    for (const BoolCase &c : Cases()) {
        Inputs in(c);
        const struct {
            Select f;
            double v;
            const std::function<bool(bool, bool)> *expect;
            const char *what;
        } ops[3] = {{GxBlendAnd, c.vAnd, &kAnd, "and"},
                    {GxBlendOr, c.vOr, &kOr, "or"},
                    {GxBlendMinus, c.vMinus, &kMinus, "minus"}};
        for (const auto &op : ops) {
            GxShell r;
            GXRESULT mixed = GXERR, selected = GXERR;
            const std::string out = CapturedStdout([&] {
                mixed = GxMixShell(r, in.a, in.b);
                if (mixed == GXOK)
                    selected = op.f(r, in.a, in.b);
            });
            ASSERT_EQ(mixed, GXOK);
            EXPECT_EQ(selected, GXOK);
            CheckResult(r, c, op.v, *op.expect, op.what);
            const bool notice =
                out.find("####newShell.OmitPolygonAfterBlend() is temporarily disabled in GxBlendOr()@gxshell\n") !=
                std::string::npos;
            EXPECT_EQ(notice, op.f == GxBlendOr) << c.name << " " << op.what;
        }
    }
}

// Every pair kind at every placement: the results are closed; vol(and) +
// vol(or) = vol(A) + vol(B) and vol(minus) = vol(A) - vol(and), the
// separation agreeing with both; the intersection of boxes and prisms has
// its exact volume; and a pair moved far away or scaled, the tolerance
// scaled alike, gives the result at the origin: the same polygon counts and
// volumes (divided by the scale cubed) to 1e-9. Scaled up by 1e4, with the
// tolerance at 0.1, the four curved pairs of the first kinds used to open
// (6 to 16 edges) with volumes off by up to a third: the inside test held
// the cosine of a ray with a polygon's normal against the length tolerance
// and passed over the polygons it met at less than 6 degrees.
class PairKindAtEveryPlacement : public testing::TestWithParam<std::size_t> {};

TEST_P(PairKindAtEveryPlacement, ClosedAndScaled)
{
    const double unitTolerance = GxTolerance;
    const PairKind c = PairKinds()[GetParam()];
    std::vector<long> counts;
    std::vector<double> volumes;
    for (const Placement &pl : kPlacements) {
        if (c.large && &pl != &kPlacements[0])
            continue;
        SCOPED_TRACE(std::string(c.name) + " " + pl.what);
        GxTestTolerance guard(unitTolerance);
        GxShell a, b;
        c.make(a, b);
        ASSERT_TRUE(IsClosed(a));
        ASSERT_TRUE(IsClosed(b));
        const double va = SignedVolume(a), vb = SignedVolume(b);
        Place(a, pl.at, pl.scale);
        Place(b, pl.at, pl.scale);
        GxSetToleranceFromDimension(pl.scale, unitTolerance);
        const PairResults got(a, b, pl);
        for (GXRESULT r : got.res)
            EXPECT_EQ(r, GXOK);
        double v[PairResults::kCount];
        for (int k = 0; k < PairResults::kCount; ++k) {
            EXPECT_TRUE(IsClosed(got.r[k])) << PairResults::Name(k);
            v[k] = SignedVolume(got.r[k]);
        }
        EXPECT_NEAR(v[0] + v[1], va + vb, 1e-8 * (va + vb));
        EXPECT_NEAR(v[2], va - v[0], 1e-8 * va);
        EXPECT_NEAR(v[3], v[2], 1e-8 * va);
        EXPECT_NEAR(v[4], v[0], 1e-8 * va);
        if (!std::isnan(c.exactAnd)) {
            EXPECT_NEAR(v[0], c.exactAnd, 1e-9 * c.exactAnd);
        }
        for (int k = 0; k < PairResults::kCount; ++k) {
            if (&pl == &kPlacements[0]) {
                counts.push_back(got.r[k].GetNumPolygon());
                volumes.push_back(v[k]);
                continue;
            }
            EXPECT_EQ(got.r[k].GetNumPolygon(), counts[static_cast<std::size_t>(k)]) << PairResults::Name(k);
            const double v0 = volumes[static_cast<std::size_t>(k)];
            EXPECT_NEAR(v[k], v0, 1e-9 * std::fabs(v0)) << PairResults::Name(k);
        }
    }
}

// One test per pair kind, so that the kinds run apart (and in parallel
// where the test runner shards the file).
INSTANTIATE_TEST_SUITE_P(BlendShell, PairKindAtEveryPlacement, testing::Range<std::size_t>(0, PairKinds().size()),
                         [](const testing::TestParamInfo<std::size_t> &info) {
                             std::string name = PairKinds()[info.param].name;
                             for (char &ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

TEST(BlendShell, LargerSpheresStoredInSinglePrecisionGiveClosedResults)
{
    const struct {
        const char *what;
        int rings, segs;
        GXBOOLEANOPERATION op;
        double volume, within;
    } cases[] = {
        // Besides the slivers of rounding, one seam leaves a hole whose zip
        // passes a vertex that the zipped polygon has already, which
        // pinches it in two.
        {"union of two spheres of 89,400 triangles", 150, 300, GXBOOLEANOR, 6.2974950221743917, 1e-7},
        // A vertex of one sphere lies within the tolerance of a face of the
        // other, where two of their triangles cut each other along a
        // stretch that each one's own cut reaches past; taken for a mere
        // touch, that cut was missed and left a hole 2e-4 wide (twenty
        // tolerances) along an edge of 2.6e-3.
        {"intersection where a vertex of one lies on a face of the other", 64, 96, GXBOOLEANAND, 2.0752641042438014,
         1e-8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GxShell a, b, r;
        AddFloatSpherePair(a, b, c.rings, c.segs);
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = GxBlendShell(r, a, b, c.op); });
        EXPECT_EQ(res, GXOK);
        EXPECT_TRUE(IsClosed(r));
        EXPECT_NEAR(SignedVolume(r), c.volume, c.within);
    }
}

TEST(SeparateShell, SpheresWhoseSeamAFewTolerancesShortOfClosingAreClosed)
{
    // Spheres of 76 x 114 stored in single precision: on one seam of the
    // separation, the open edges run as a chain from one vertex to another
    // 2.3e-5 away, the one crossing point that the cuts rounded into two.
    GxShell a, b, d, i;
    AddFloatSpherePair(a, b, 76, 114);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(d, i, a, b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_TRUE(IsClosed(d));
    EXPECT_TRUE(IsClosed(i));
    // The volumes GxBlendShell gives for the difference and the intersection.
    EXPECT_NEAR(SignedVolume(d), 2.1085082090060263, 1e-8);
    EXPECT_NEAR(SignedVolume(i), 2.076373363596026, 1e-8);
}

namespace {

// The volumes of a AND b, a OR b and a MINUS b.
struct BooleanVolumes {
    double vAnd, vOr, vMinus;
};

// Runs the three Booleans of a and b: each result must be closed with its
// volume (within `within`), or refused with GXERR, the message naming its
// unmatched edges and the result kept; with right set, it must be GXOK.
void ExpectRightOrRefused(const GxShell &a, const GxShell &b, const BooleanVolumes &v, double within, bool right)
{
    const struct {
        GXBOOLEANOPERATION op;
        double volume;
    } ops[] = {{GXBOOLEANAND, v.vAnd}, {GXBOOLEANOR, v.vOr}, {GXBOOLEANMINUS, v.vMinus}};
    for (const auto &o : ops) {
        SCOPED_TRACE(o.op);
        GxShell r;
        GXRESULT res = GXERR;
        const std::string out = CapturedStdout([&] { res = GxBlendShell(r, a, b, o.op); });
        if (right) {
            EXPECT_EQ(res, GXOK);
        }
        if (res == GXOK) {
            EXPECT_TRUE(IsClosed(r));
            EXPECT_NEAR(SignedVolume(r), o.volume, within);
        } else {
            EXPECT_TRUE(SaysNotClosed(out, "GxBlendShell", UnmatchedEdges(r))) << out;
            EXPECT_GT(r.GetNumPolygon(), 0);
        }
    }
}

// A convex solid and a rigid copy of it turned about the axis (1, sqrt 2,
// sqrt 3) through (0.1, 0.2, 0.3) and moved along (1, 2, 3): their surfaces
// lie a few tolerances apart, and many pieces are slivers whose inside point
// lies within the tolerance of the other surface, where the inside test
// cannot decide. Each result must be right or refused, never an open GXOK;
// where a piece's decided neighbours tell its side, it must be right.
struct NearCopyCase {
    const char *name;
    int icosphere; // subdivisions of an icosphere; -1: a UV sphere of 3 x 5
    double angle, move;
    bool right;
};

} // namespace

TEST(BlendShell, SurfacesAFewTolerancesApartAreRightOrRefused)
{
    const NearCopyCase cases[] = {
        {"UV sphere turned 1e-4", -1, 1e-4, 0.0, false},
        {"icosphere moved 1e-4", 1, 0.0, 1e-4, false},
        // Undecided slivers that take the side of their neighbours.
        {"UV sphere turned 1e-3 and moved 1e-4", -1, 1e-3, 1e-4, true},
        {"icosphere turned 1e-4 and moved 5e-4", 1, 1e-4, 5e-4, true},
    };
    for (const NearCopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        GxShell a, b;
        if (c.icosphere < 0)
            AddTestUvSphere(a, 3, 5, 1.0);
        else
            AddTestIcosphere(a, c.icosphere);
        b = a;
        GxVec3 along(1, 2, 3);
        along.Normalize();
        TurnAboutAxisAndMove(b, GxVec3(1, std::sqrt(2.0), std::sqrt(3.0)), GxVec3(0.1, 0.2, 0.3), c.angle,
                             c.move * along);
        // The exact volumes: the intersection of the two convex solids by
        // plane clipping, the rest by vol(and) + vol(or) = vol(A) + vol(B)
        // and vol(minus) = vol(A) - vol(and).
        const double va = SignedVolume(a), vb = SignedVolume(b), vAnd = ConvexIntersectionVolume(a, b);
        const double within = 1e-6 * std::max(va, vb);
        ExpectRightOrRefused(a, b, {vAnd, va + vb - vAnd, va - vAnd}, within, c.right);
        GxShell d, i;
        GXRESULT res = GXERR;
        const std::string out = CapturedStdout([&] { res = GxSeparateShell(d, i, a, b); });
        if (c.right) {
            EXPECT_EQ(res, GXOK);
        }
        if (res == GXOK) {
            EXPECT_TRUE(IsClosed(d));
            EXPECT_TRUE(IsClosed(i));
            EXPECT_NEAR(SignedVolume(d), va - vAnd, within);
            EXPECT_NEAR(SignedVolume(i), vAnd, within);
        } else {
            EXPECT_TRUE(SaysNotClosed(out, "GxSeparateShell", UnmatchedEdges(d) + UnmatchedEdges(i))) << out;
        }
    }
}

namespace {

// Reads an OFF file of the tests' data into s, each vertex added as it
// stands; false when it cannot be read whole.
bool LoadOff(GxShell &s, const std::string &name)
{
    std::ifstream in(name);
    std::string magic;
    long nv = 0, nf = 0, ne = 0;
    if (!(in >> magic >> nv >> nf >> ne) || magic != "OFF" || nv < 0 || nf < 0)
        return false;
    std::vector<GxShellVertexHandle> v;
    for (long i = 0; i < nv; ++i) {
        double x = 0, y = 0, z = 0;
        if (!(in >> x >> y >> z))
            return false;
        v.push_back(s.AddVertexH(GxVec3(x, y, z)));
    }
    std::vector<GxShellVertexHandle> f;
    for (long i = 0; i < nf; ++i) {
        long k = 0;
        if (!(in >> k) || k < 3)
            return false;
        f.clear();
        for (long j = 0; j < k; ++j) {
            long at = -1;
            if (!(in >> at) || at < 0 || at >= nv)
                return false;
            f.push_back(v[static_cast<std::size_t>(at)]);
        }
        s.AddPolygonH(k, f.data());
    }
    return true;
}

// Pairs of CAD parts (tests/data/cad, with what each is) whose seams, on
// inputs of fewer than a hundred triangles, were left open: a cut through a
// vertex level of one part, two parts overlapped, a part and a copy of it
// turned by a few degrees; and a part with a box flush with it, cut at one
// of its vertex levels, whose union a fold was once refused on, a thin
// polygon judged without one of its corners. The reference volumes are
// exact on the same doubles. Each result must be right, closed and within
// 1e-6 of the larger input's volume, or refused; where it is right today
// (right), it must stay so.
struct CadCase {
    const char *dir;
    double vAnd, vOr, vMinus;
    bool right;
};

} // namespace

TEST(BlendShell, CadPartsAreRightOrRefused)
{
    const CadCase cases[] = {
        {"c-ex014", 71.39245220772406, 473.09766920651396, 177.64175893603172, true},
        {"d-ex011-ex014", 7.149175735558846, 33.48931902923949, 0.17821442239115545, true},
        {"a-ex014", 150.44838730843205, 184.29688019248746, 16.924246442027734, true},
        {"c-ex014-A-cutz0lower", 47.13330547220732, 299.3457145176221, 201.90090552168584, true},
    };
    for (const CadCase &c : cases) {
        SCOPED_TRACE(c.dir);
        const std::string dir = std::string(GX_TEST_DATA_DIR) + "/cad/" + c.dir + "/";
        GxShell a, b;
        ASSERT_TRUE(LoadOff(a, dir + "A.off"));
        ASSERT_TRUE(LoadOff(b, dir + "B.off"));
        ExpectRightOrRefused(a, b, {c.vAnd, c.vOr, c.vMinus}, 1e-6 * std::max(SignedVolume(a), SignedVolume(b)),
                             c.right);
    }
}

// The unit cube and its copy moved by half an edge, both scaled to edge
// length s: the three results are exact (1/8, 15/8 and 7/8 of s^3) and
// closed at every size, the small ones included.
TEST(BlendShell, OffsetCubesAtEveryEdgeLength)
{
    const double sizes[] = {1.0, 1e-1, 1e-2, 5e-3, 2e-3, 1e-3, 5e-4};
    const struct {
        GXBOOLEANOPERATION op;
        double volume;
        const char *what;
    } ops[] = {{GXBOOLEANAND, 0.125, "and"}, {GXBOOLEANOR, 1.875, "or"}, {GXBOOLEANMINUS, 0.875, "minus"}};
    for (double s : sizes) {
        GxShell a, b;
        Box(0, 0, 0, s, s, s).AddTo(a);
        Box(s / 2, s / 2, s / 2, 1.5 * s, 1.5 * s, 1.5 * s).AddTo(b);
        const double cube = s * s * s;
        for (const auto &o : ops) {
            GxShell r;
            GXRESULT res = GXERR;
            CapturedStdout([&] { res = GxBlendShell(r, a, b, o.op); });
            EXPECT_EQ(res, GXOK) << o.what << " at " << s;
            EXPECT_NEAR(SignedVolume(r) / cube, o.volume, 1e-9) << o.what << " at " << s;
            EXPECT_TRUE(IsClosed(r)) << o.what << " at " << s;
        }
    }
}

// Adds the polygons (lists of corner indices into pos) to s with
// freeAttribute2 = 3, which every selection keeps as they are, and
// freeAttribute3 = their own number, so that no two are merged as pieces of
// one source polygon.
void AddKeptPolygons(GxShell &s, const std::vector<GxVec3> &pos, const std::vector<std::vector<int>> &polygons,
                     std::vector<GxShellVertexHandle> &v)
{
    v.clear();
    for (const GxVec3 &p : pos)
        v.push_back(s.AddVertexH(p));
    int id = 0;
    for (const auto &pl : polygons) {
        std::vector<GxShellVertexHandle> hd;
        for (int k : pl)
            hd.push_back(v[static_cast<std::size_t>(k)]);
        const GxShellPolygonHandle h = s.AddPolygonH(static_cast<long>(hd.size()), hd.data());
        s.GetPolygon(h)->freeAttribute2 = 3;
        s.GetPolygon(h)->freeAttribute3 = id++;
    }
}

std::vector<GxShellVertexHandle> Corners(const GxShell &s, GxShellPolygonHandle h)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    s.GetVertexListOfPolygon(n, vl, h);
    return std::vector<GxShellVertexHandle>(vl, vl + n);
}

TEST(BlendShell, SeamsAreClosedByInsertingAndMergingVertices)
{
    // The box from (0, 0, 0) to (2, 1, 1) with its top made of two squares
    // meeting at x = 1: the front and back faces lack the vertices at x = 1
    // on their top edges (T-junctions). Then the same with the two squares'
    // vertices at x = 1 -+ 1e-9, on both sides of a block boundary of the
    // vertex merge, which leaves them apart.
    for (const double d : {0.0, 1e-9}) {
        SCOPED_TRACE(d);
        const std::vector<GxVec3> pos = {
            GxVec3(0, 0, 0),     GxVec3(2, 0, 0),     GxVec3(2, 1, 0),     GxVec3(0, 1, 0),
            GxVec3(0, 0, 1),     GxVec3(2, 0, 1),     GxVec3(2, 1, 1),     GxVec3(0, 1, 1),
            GxVec3(1 - d, 0, 1), GxVec3(1 - d, 1, 1), GxVec3(1 + d, 0, 1), GxVec3(1 + d, 1, 1),
        };
        const std::vector<std::vector<int>> faces = {
            {0, 3, 2, 1}, {4, 8, 9, 7}, {10, 5, 6, 11}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5},
        };
        GxShell s, none;
        std::vector<GxShellVertexHandle> v;
        AddKeptPolygons(s, pos, faces, v);
        ASSERT_FALSE(IsClosed(s));
        GXRESULT r = GXERR;
        CapturedStdout([&] { r = GxBlendAnd(s, none, none); });
        EXPECT_EQ(r, GXOK);
        EXPECT_TRUE(IsClosed(s));
        EXPECT_NEAR(SignedVolume(s), 2.0, 1e-12);
        s.Encache();
        const std::vector<GxShellVertexHandle> front = Corners(s, s.GetPolygonHandleFromId(3));
        ASSERT_EQ(front.size(), 5u);
        EXPECT_EQ(s.GetVertexPosition(front[3]).x(), 1 - d);
        EXPECT_EQ(s.GetVertexPosition(front[3]).z(), 1.0);
        EXPECT_EQ(s.GetNumVertex(), 10);
    }
}

TEST(BlendShell, SeamClosingNeverRunsAnEdgeTwiceOneWay)
{
    // Two triangles run the nearly equal edges a-b and a-b' from a (b and
    // b' are apart by more than the tolerance); the vertex v of a third
    // triangle lies on both. Put into a-b it closes the
    // third triangle's edge v-a; put into a-b' as well, a-v would be run
    // twice the same way, the two triangles overlapping along it.
    const std::vector<GxVec3> pos = {GxVec3(0, 0, 0),   GxVec3(1, 0, 0),   GxVec3(0.5, -1, 0), GxVec3(1, 1.5e-5, 0),
                                     GxVec3(0.5, 1, 0), GxVec3(0.5, 0, 0), GxVec3(0.3, 0, 1)};
    // a = 0, b = 1, b' = 3, v = 5.
    const std::vector<std::vector<int>> triangles = {{0, 1, 2}, {0, 3, 4}, {5, 0, 6}};
    GxShell s, none;
    std::vector<GxShellVertexHandle> v;
    AddKeptPolygons(s, pos, triangles, v);
    // The three triangles enclose nothing: the two empty inputs are closed
    // and the result is not, so the call says so, leaving the result in s.
    GXRESULT r = GXOK;
    const std::string out = CapturedStdout([&] { r = GxBlendAnd(s, none, none); });
    EXPECT_EQ(r, GXERR);
    EXPECT_TRUE(SaysNotClosed(out, "GxBlendAnd", 8)) << out;
    s.Encache();
    EXPECT_EQ(Corners(s, s.GetPolygonHandleFromId(0)), std::vector<GxShellVertexHandle>({v[0], v[5], v[1], v[2]}));
    EXPECT_EQ(Corners(s, s.GetPolygonHandleFromId(1)), std::vector<GxShellVertexHandle>({v[0], v[3], v[4]}));
}

TEST(BlendShell, OutputMayBeAnInput)
{
    // The result replaces the input only after both inputs were read.
    const BoolCase c = Cases()[2];
    for (int which = 0; which < 2; ++which) {
        Inputs in(c);
        GxShell &out = which == 0 ? in.a : in.b;
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = GxBlendShell(out, in.a, in.b, GXBOOLEANMINUS); });
        EXPECT_EQ(res, GXOK);
        EXPECT_NEAR(SignedVolume(out), 0.875, 1e-9);
        EXPECT_TRUE(IsClosed(out));
    }
    Inputs in(c);
    GxShell mixed;
    EXPECT_EQ(GxMixShell(in.b, in.a, in.b), GXOK);
    EXPECT_EQ(GxMixShell(mixed, in.a, Inputs(c).b), GXOK);
    EXPECT_EQ(in.b.GetNumPolygon(), mixed.GetNumPolygon());
    EXPECT_EQ(in.b.GetSearchTable(), nullptr);
}

TEST(BlendShell, SeparateAndUnknownOperations)
{
    const BoolCase c = Cases()[2];
    Inputs in(c);
    GxShell r;
    TestBox(Box(5, 5, 5, 6, 6, 6)).AddTo(r);
    EXPECT_EQ(GxBlendShell(r, in.a, in.b, GXBOOLEANSEPARATE), GXERR);
    EXPECT_EQ(r.GetNumPolygon(), 6);
    EXPECT_EQ(GxBlendShell(r, in.a, in.b, static_cast<GXBOOLEANOPERATION>(7)), GXERR);
    GxShell mix;
    EXPECT_EQ(GxBlendShell(mix, in.a, in.b, GXBOOLEANMIX), GXOK);
    EXPECT_EQ(r.GetNumPolygon(), mix.GetNumPolygon());
    EXPECT_GT(mix.GetNumPolygon(), 12);
}

// The Boolean operations run only on inputs whose coordinates resolve the
// tolerance, and answer right there: the unit cube in the model's corner is
// their intersection, and nothing is left of it minus the model. Elsewhere
// each is refused under its own name, its outputs left as they were: with a
// 1e16 cube the intersection came out empty and the difference whole, both
// with GXOK.
TEST(BlendShell, ExtremeModelsAreBlendedRightOrRefused)
{
    GxShell unit;
    AddTestCube(unit);
    for (const ExtremeModel &m : ExtremeModels()) {
        SCOPED_TRACE(m.name);
        GxShell model;
        AddExtremeModel(model, m);
        GxShell both, rest, sepRest, sepBoth, mixed;
        for (GxShell *s : {&both, &rest, &sepRest, &sepBoth, &mixed}) {
            TestBox(Box(5, 5, 5, 6, 6, 6)).AddTo(*s);
        }
        GXRESULT res[6];
        const std::string out = CapturedStdout([&] {
            res[0] = GxBlendShell(both, model, unit, GXBOOLEANAND);
            res[1] = GxBlendShell(rest, unit, model, GXBOOLEANMINUS);
            res[2] = GxSeparateShell(sepRest, sepBoth, unit, model);
            res[3] = GxBlendAnd(mixed, model, unit);
            res[4] = GxBlendOr(mixed, model, unit);
            res[5] = GxBlendMinus(mixed, model, unit);
        });
        if (m.resolves) {
            EXPECT_EQ(res[0], GXOK);
            EXPECT_EQ(res[1], GXOK);
            EXPECT_EQ(res[2], GXOK);
            EXPECT_TRUE(IsClosed(both));
            EXPECT_NEAR(SignedVolume(both), 1.0, 1e-9);
            EXPECT_EQ(rest.GetNumPolygon(), 0);
            EXPECT_EQ(sepRest.GetNumPolygon(), 0);
            EXPECT_NEAR(SignedVolume(sepBoth), 1.0, 1e-9);
            continue;
        }
        for (GXRESULT r : res) {
            EXPECT_EQ(r, GXERR);
        }
        for (const GxShell *s : {&both, &rest, &sepRest, &sepBoth, &mixed}) {
            EXPECT_EQ(s->GetNumPolygon(), 6);
            EXPECT_NEAR(SignedVolume(*s), 1.0, 1e-12);
        }
        const char *why = m.Finite() ? "where doubles lie further apart than the tolerance" : "not a finite number";
        for (const char *fn : {"GxBlendShell", "GxSeparateShell", "GxBlendAnd", "GxBlendOr", "GxBlendMinus"}) {
            EXPECT_NE(out.find(std::string(fn) + "()\n  " + (m.Finite() ? "Coordinates reach" : "A coordinate")),
                      std::string::npos)
                << fn << "\n"
                << out;
        }
        EXPECT_NE(out.find(why), std::string::npos) << out;
    }
}

TEST(SeparateShell, OffsetCubesGiveDifferenceAndIntersection)
{
    const BoolCase c = Cases()[2];
    Inputs in(c);
    GxShell d, i;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(d, i, in.a, in.b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_NEAR(SignedVolume(d), 0.875, 1e-9);
    EXPECT_NEAR(SignedVolume(i), 0.125, 1e-9);
    EXPECT_TRUE(IsClosed(d));
    EXPECT_TRUE(IsClosed(i));

    // Outputs equal to the inputs.
    res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(in.a, in.b, in.a, in.b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_NEAR(SignedVolume(in.a), 0.875, 1e-9);
    EXPECT_NEAR(SignedVolume(in.b), 0.125, 1e-9);
    EXPECT_TRUE(IsClosed(in.a));
    EXPECT_TRUE(IsClosed(in.b));

    Inputs far(Cases()[0]);
    res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(d, i, far.a, far.b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(d.GetNumPolygon(), 6);
    EXPECT_EQ(i.GetNumPolygon(), 0);
    EXPECT_TRUE(IsClosed(d));
}

TEST(SeparateShell, TableOfBoxCases)
{
    // The pieces have vertices of their own, so a cut vertex of one face
    // lay inside the edge of its neighbour: the difference of the offset
    // cubes had 18 edges without an opposite.
    for (const BoolCase &c : Cases()) {
        Inputs in(c);
        GxShell d, i;
        GXRESULT r = GXERR;
        CapturedStdout([&] { r = GxSeparateShell(d, i, in.a, in.b); });
        EXPECT_EQ(r, GXOK);
        CheckResult(d, c, c.vMinus, kMinus, "separated difference");
        CheckResult(i, c, c.vAnd, kAnd, "separated intersection");
    }
}

// The unit cube and a box standing on its top face, wound inside out: in
// front of the shared piece the box's inside begins and the cube's outside,
// which the parity of the rays' crossings tells however the faces are
// wound, so the piece is no boundary, also 2^20 times larger with the
// tolerance scaled alike. There every ray, a sum of unit vectors taken for
// a length below the tolerance, was refused, and the answer fell back to the
// two faces' normals, which point the same way.
TEST(BlendShell, SharedPieceIsJudgedByItsRaysAtAnyScale)
{
    for (const double k : {1.0, GxTestScaleAboveUnitLength()}) {
        SCOPED_TRACE(k);
        GxTestTolerance guard(GxTolerance * k);
        GxShell a, b, mixed;
        Box(0, 0, 0, k, k, k).AddTo(a);
        Box(0.25 * k, 0.25 * k, k, 0.75 * k, 0.75 * k, 1.5 * k).AddTo(b);
        for (GxShellPolygonHandle h : b.AllPolygon())
            b.InvertPolygon(h);
        ASSERT_EQ(GxMixShell(mixed, a, b), GXOK);
        mixed.Encache();
        int shared = 0;
        for (long id = 0; id < mixed.GetNumPolygon(); ++id) {
            const GxShellPolygon *p = mixed.GetPolygon(mixed.GetPolygonHandleFromId(id));
            if (p->freeAttribute2 != 2)
                continue;
            ++shared;
            GXBOOL boundary = GXTRUE;
            CapturedStdout([&] {
                boundary =
                    GxSharedPolygonIsBoundary(mixed, static_cast<int>(id), a, p->freeAttribute3, b, p->freeAttribute4);
            });
            EXPECT_EQ(boundary, GXFALSE);
        }
        EXPECT_EQ(shared, 1);
    }
}

TEST(BlendShell, TouchingDifferenceKeepsTheSharedFaceFacingOut)
{
    // Without turning the shared face, it faced into A and the volume came
    // out as 1/3.
    Inputs in(Cases()[4]);
    GxShell r;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = GxBlendShell(r, in.a, in.b, GXBOOLEANMINUS); });
    ASSERT_EQ(res, GXOK);
    EXPECT_NEAR(SignedVolume(r), 1.0, 1e-9);
    EXPECT_TRUE(IsClosed(r));
    int atOne = 0;
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        GxArray<GxVec3, 4> p;
        r.GetVertexListOfPolygon(p, h);
        bool onPlane = true;
        for (long k = 0; k < p.GetN(); ++k)
            onPlane = onPlane && std::fabs(p[k].x() - 1.0) < 1e-12;
        if (onPlane) {
            ++atOne;
            const GxVec3 n = (p[1] - p[0]) ^ (p[2] - p[0]);
            EXPECT_GT(n.x(), 0.0);
        }
    }
    EXPECT_GE(atOne, 1);
}

TEST(ReplaceShellEdge, ChainIntoBothNeighbours)
{
    GxShell s;
    GxShellVertexHandle v[8];
    for (int i = 1; i <= 7; ++i)
        v[i] = s.AddVertexH(GxVec3(i, i * i, 0));
    const GxShellVertexHandle q1[4] = {v[1], v[2], v[3], v[4]};
    const GxShellVertexHandle q2[4] = {v[2], v[1], v[6], v[7]};
    const GxShellPolygonHandle p1 = s.AddPolygonH(4, q1), p2 = s.AddPolygonH(4, q2);
    const GxShellVertexHandle chain[3] = {v[1], v[5], v[2]};

    GXRESULT res = GXOK;
    std::string printed = CapturedStdout([&] { res = GxReplaceShellEdge(s, v[1], v[2], 3, chain); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxReplaceShellEdge()\n  This function requires search table.\n");

    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    EXPECT_EQ(GxReplaceShellEdge(s, v[1], v[2], 3, chain), GXOK);
    int n = 0;
    const GxShellVertexHandle *l = nullptr;
    s.GetVertexListOfPolygon(n, l, p1);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(l, l + n),
              std::vector<GxShellVertexHandle>({v[1], v[5], v[2], v[3], v[4]}));
    s.GetVertexListOfPolygon(n, l, p2);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(l, l + n),
              std::vector<GxShellVertexHandle>({v[2], v[5], v[1], v[6], v[7]}));
    // An edge no polygon has: silent GXERR.
    res = GXOK;
    printed = CapturedStdout([&] { res = GxReplaceShellEdge(s, v[3], v[6], 3, chain); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "");
    s.DetachSearchTable();
}

TEST(ReplaceShellEdge, TouchesOnlyTheReplacedEdge)
{
    // The unit square passes its corner v2 twice, on the way out to a spike
    // tip a and back; m goes into its top edge v2-v3. The other pass through
    // v2 stays, and so does the area.
    GxShell s;
    const GxShellVertexHandle v0 = s.AddVertexH(GxVec3(0, 0, 0)), v1 = s.AddVertexH(GxVec3(1, 0, 0)),
                              v2 = s.AddVertexH(GxVec3(1, 1, 0)), v3 = s.AddVertexH(GxVec3(0, 1, 0)),
                              a = s.AddVertexH(GxVec3(1.5, 1.5, 0)), m = s.AddVertexH(GxVec3(0.5, 1, 0));
    const GxShellVertexHandle square[6] = {v0, v1, v2, a, v2, v3};
    const GxShellPolygonHandle h = s.AddPolygonH(6, square);
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    const GxShellVertexHandle chain[3] = {v2, m, v3};
    EXPECT_EQ(GxReplaceShellEdge(s, v2, v3, 3, chain), GXOK);
    s.DetachSearchTable();
    EXPECT_EQ(Corners(s, h), std::vector<GxShellVertexHandle>({v0, v1, v2, a, v2, m, v3}));
    EXPECT_NEAR(s.GetAreaOfPolygon(h), 1.0, 1e-12);
}

TEST(ReplaceShellEdge, BadChainsAreRefusedAndChangeNothing)
{
    GxShell s, other;
    GxShellVertexHandle v[8];
    for (int i = 1; i <= 7; ++i)
        v[i] = s.AddVertexH(GxVec3(i, i * i, 0));
    const GxShellVertexHandle q1[4] = {v[1], v[2], v[3], v[4]};
    const GxShellVertexHandle q2[4] = {v[2], v[1], v[6], v[7]};
    s.AddPolygonH(4, q1);
    s.AddPolygonH(4, q2);
    for (int i = 0; i < 12; ++i)
        other.AddVertexH(GxVec3(i, 0, 0));
    const GxShellVertexHandle foreign = other.GetVertexHandleFromId(11);
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    const char *const badList =
        "GxReplaceShellEdge()\n  The chain's vertex count is negative, or its list is missing.\n";
    const char *const badVertex =
        "GxShell::GetVertex()\n  Trying to access to a frozen vertex or by a handle for another shell!!\n";
    const GxShellVertexHandle chain[3] = {v[1], v[5], v[2]};
    const GxShellVertexHandle withForeign[3] = {v[1], foreign, v[2]};
    const struct {
        const char *what;
        long n;
        const GxShellVertexHandle *list;
        const char *printed;
    } cases[] = {
        {"negative count", -1, chain, badList},
        {"no list", 3, nullptr, badList},
        {"a vertex of another shell", 3, withForeign, badVertex},
    };
    for (const auto &k : cases) {
        const std::string before = ShellState(s);
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = GxReplaceShellEdge(s, v[1], v[2], k.n, k.list); });
        EXPECT_EQ(res, GXERR) << k.what;
        EXPECT_EQ(printed, k.printed) << k.what;
        EXPECT_EQ(ShellState(s), before) << k.what;
    }
    // An empty chain is no bad argument: the edge's ends are dropped.
    EXPECT_EQ(GxReplaceShellEdge(s, v[1], v[2], 0, nullptr), GXOK);
    EXPECT_EQ(s.GetNumVertexOfPolygon(s.FindNextPolygon(GxShellPolygonHandle())), 2);
    s.DetachSearchTable();
}

TEST(AddShell, CopiesReportedPositionsAndAppendsToItself)
{
    GxShell src;
    TestBox(Box(0, 0, 0, 1, 1, 1)).AddTo(src);
    GxMatrix4x4 m(GXTRUE);
    m.Translate(GxVec3(10, 0, 0));
    src.SetMatrix(m);
    GxShell dst;
    EXPECT_EQ(GxAddShell(dst, src), GXOK);
    EXPECT_EQ(dst.GetNumPolygon(), 6);
    EXPECT_NEAR(SignedVolume(dst), 1.0, 1e-12);
    GxVec3 lo, hi;
    dst.GetBoundingBox(lo, hi);
    EXPECT_DOUBLE_EQ(lo.x(), 10.0);
    EXPECT_EQ(GxAddShell(dst, dst), GXOK);
    EXPECT_EQ(dst.GetNumPolygon(), 12);
    EXPECT_EQ(dst.GetNumVertex(), 16);
}

// ---------------------------------------------------------------------------
// Slivers thinner than the tolerance

namespace {

// Adds a prism from z0 to z1 over the outline (counter-clockwise in the xy
// plane) with quadrilateral sides and caps fanned into triangles from
// outline corner `corner`, the way CAD exporters write flat faces.
void AddFannedPrism(GxShell &s, const std::vector<GxVec2> &outline, int corner, double z0, double z1)
{
    const int n = static_cast<int>(outline.size());
    std::vector<GxShellVertexHandle> lo, hi;
    for (const GxVec2 &p : outline)
        lo.push_back(s.AddVertexH(GxVec3(p.x(), p.y(), z0)));
    for (const GxVec2 &p : outline)
        hi.push_back(s.AddVertexH(GxVec3(p.x(), p.y(), z1)));
    for (int k = 1; k + 1 < n; ++k) {
        const int a = corner, b = (corner + k) % n, c = (corner + k + 1) % n;
        const GxShellVertexHandle top[3] = {hi[a], hi[b], hi[c]};
        const GxShellVertexHandle bottom[3] = {lo[a], lo[c], lo[b]};
        s.AddPolygonH(3, top);
        s.AddPolygonH(3, bottom);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const GxShellVertexHandle side[4] = {lo[i], lo[j], hi[j], hi[i]};
        s.AddPolygonH(4, side);
    }
}

// The pentagon whose caps, fanned from (1, 1), hold the triangle (1, 1),
// (0.5, 1 + 5e-6), (0, 1): 1 long and half a tolerance tall. The prism over
// it from z = -0.2 to 0.2 has the volume 0.400001.
void AddSliverPrism(GxShell &s)
{
    AddFannedPrism(s, {GxVec2(0, 0), GxVec2(1, 0), GxVec2(1, 1), GxVec2(0.5, 1 + 5e-6), GxVec2(0, 1)}, 2, -0.2, 0.2);
}

// A gear sector: a corner at the origin and six teeth between radii 0.55
// and 0.7, whose flanks point at the corner to within 5.3e-6 to 1e-4, so
// that the caps, fanned from the corner, hold triangles that thin and up
// to 0.7 long. From z = -0.2 to 0.2.
void AddGearSector(GxShell &s)
{
    const double r0 = 0.55, r1 = 0.7, from = 0.2, to = 1.3;
    const int teeth = 6;
    const double pitch = (to - from) / teeth;
    const auto at = [](double r, double angle) { return GxVec2(r * std::cos(angle), r * std::sin(angle)); };
    std::vector<GxVec2> outline = {GxVec2(0, 0)};
    for (int k = 0; k < teeth; ++k) {
        const double a = from + k * pitch, f = static_cast<double>(k) / (teeth - 1);
        const double up = (5.3e-6 + (1e-4 - 5.3e-6) * f) / r0, down = (1e-4 - (1e-4 - 5.3e-6) * f) / r0;
        outline.push_back(at(r0, a));
        outline.push_back(at(r0, a + 0.2 * pitch));
        outline.push_back(at(r1, a + 0.2 * pitch + up));
        outline.push_back(at(r1, a + 0.6 * pitch));
        outline.push_back(at(r0, a + 0.6 * pitch + down));
    }
    outline.push_back(at(r0, to));
    AddFannedPrism(s, outline, 0, -0.2, 0.2);
}

// A UV sphere of 16 rings and 32 segments, radius 0.3, around c.
void AddSphereAt(GxShell &s, const GxVec3 &c)
{
    AddTestUvSphere(s, 16, 32, 0.3);
    for (GxShellVertexHandle h : s.AllVertex())
        s.ModifyVertexPosition(h, c + s.GetVertexPosition(h));
}

// AND, OR and MINUS of a and b, in this order, with their answers.
struct ThreeResults {
    GxShell r[3];
    GXRESULT res[3] = {GXERR, GXERR, GXERR};

    ThreeResults(const GxShell &a, const GxShell &b)
    {
        const GXBOOLEANOPERATION ops[3] = {GXBOOLEANAND, GXBOOLEANOR, GXBOOLEANMINUS};
        CapturedStdout([&] {
            for (int k = 0; k < 3; ++k)
                res[k] = GxBlendShell(r[k], a, b, ops[k]);
        });
    }
};

// Whether every vertex that a polygon of r uses lies inside a and b or
// within the tolerance of their surfaces.
bool VerticesInBoth(const GxShell &r, const GxShell &a, const GxShell &b)
{
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        GxArray<GxVec3, 16> p;
        r.GetVertexListOfPolygon(p, h);
        for (long k = 0; k < p.GetN(); ++k) {
            for (const GxShell *s : {&a, &b}) {
                const GXSIDE side = s->CheckInsideSolid(p[k], nullptr, nullptr, GXFALSE);
                if (side != INSIDE && side != BOUNDARY)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(BlendShell, SliverPrismWithACopyOfItself)
{
    // The copy itself, and the copy set on top so that the caps touch. The
    // cuts of one sliver by the planes of the copy's polygons around it
    // pinch it where its sides run closer than the tolerance, and a ray from
    // a point of it starts within the tolerance of its neighbours, so its
    // shared piece was kept or dropped at random.
    const double v = 0.400001;
    const struct {
        const char *name;
        double dz;
        double volume[3];
    } cases[] = {{"copy", 0.0, {v, v, 0.0}}, {"copy on top", 0.4, {0.0, 2 * v, v}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GxShell a, b;
        AddSliverPrism(a);
        AddSliverPrism(b);
        for (GxShellVertexHandle h : b.AllVertex())
            b.ModifyVertexPosition(h, b.GetVertexPosition(h) + GxVec3(0, 0, c.dz));
        ASSERT_NEAR(SignedVolume(a), v, 1e-15);
        const ThreeResults t(a, b);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(t.res[k], GXOK);
            EXPECT_TRUE(IsClosed(t.r[k]));
            EXPECT_NEAR(SignedVolume(t.r[k]), c.volume[k], 1e-9 * v);
            if (c.volume[k] == 0.0) {
                EXPECT_EQ(t.r[k].GetNumPolygon(), 0);
            }
        }
        if (c.dz == 0.0) {
            EXPECT_EQ(t.r[0].GetNumPolygon(), a.GetNumPolygon());
            EXPECT_EQ(t.r[1].GetNumPolygon(), a.GetNumPolygon());
        }
    }
}

TEST(BlendShell, SphereThroughASliverKeepsNoPieceOutsideIt)
{
    // A plane across the sliver meets its sides closer than two tolerances,
    // where no diagonal keeps clear of its boundary by the tolerance: the
    // sliver stayed whole, and AND kept all of it, 0.3 outside the sphere
    // too. With the sphere's centre on the line of the sliver's long side,
    // its facets there only seemed to touch the sliver. There the sphere's
    // meridian also runs within the tolerance of the prism's back faces, so
    // the volumes hold only to that tolerance; elsewhere they hold to a
    // tenth of the sliver's own volume (1e-6), which the merging of the
    // crossing points on its two sides may move.
    const struct {
        const char *name;
        GxVec3 centre;
        bool volumes;
    } cases[] = {{"across the sliver", GxVec3(0.37, 1.013, 0.05), true},
                 {"centred on its long side", GxVec3(0.37, 1.0, 0.05), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GxShell a, b;
        AddSliverPrism(a);
        AddSphereAt(b, c.centre);
        const ThreeResults t(a, b);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.res[k], GXOK) << k;
            EXPECT_TRUE(IsClosed(t.r[k])) << k;
        }
        EXPECT_TRUE(VerticesInBoth(t.r[0], a, b));
        if (!c.volumes)
            continue;
        const double va = SignedVolume(a), vb = SignedVolume(b);
        const double vAnd = SignedVolume(t.r[0]), vOr = SignedVolume(t.r[1]), vMinus = SignedVolume(t.r[2]);
        EXPECT_GT(vAnd, 0.01);
        EXPECT_NEAR(vAnd + vOr, va + vb, 1e-7);
        EXPECT_NEAR(vMinus, va - vAnd, 1e-7);
    }
}

TEST(BlendShell, GearSectorWithThinFanTriangles)
{
    GxShell gear;
    AddGearSector(gear);
    ASSERT_TRUE(IsClosed(gear));
    const double vg = SignedVolume(gear);
    {
        SCOPED_TRACE("with its copy");
        const ThreeResults t(gear, gear);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.res[k], GXOK) << k;
            EXPECT_TRUE(IsClosed(t.r[k])) << k;
        }
        EXPECT_NEAR(SignedVolume(t.r[0]), vg, 1e-9 * vg);
        EXPECT_NEAR(SignedVolume(t.r[1]), vg, 1e-9 * vg);
        EXPECT_EQ(t.r[0].GetNumPolygon(), gear.GetNumPolygon());
        EXPECT_EQ(t.r[2].GetNumPolygon(), 0);
    }
    // Spheres through the rim, across thin triangles.
    for (const GxVec3 &centre : {GxVec3(0.45, 0.45, 0.05), GxVec3(0.42, 0.48, 0.05), GxVec3(0.55, 0.35, 0.05)}) {
        SCOPED_TRACE(testing::Message() << "sphere at " << centre.x() << " " << centre.y());
        GxShell sphere;
        AddSphereAt(sphere, centre);
        const ThreeResults t(gear, sphere);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.res[k], GXOK) << k;
            EXPECT_TRUE(IsClosed(t.r[k])) << k;
        }
        EXPECT_TRUE(VerticesInBoth(t.r[0], gear, sphere));
        const double vs = SignedVolume(sphere), vAnd = SignedVolume(t.r[0]);
        EXPECT_GT(vAnd, 0.01);
        EXPECT_NEAR(vAnd + SignedVolume(t.r[1]), vg + vs, 1e-8);
        EXPECT_NEAR(SignedVolume(t.r[2]), vg - vAnd, 1e-8);
    }
}

// ---------------------------------------------------------------------------
// Features crossing a face by a few tolerances

namespace {

// Adds the solid with the corners pos and the faces (corner numbers, wound
// counter-clockwise seen from outside).
void AddSolid(GxShell &s, const std::vector<GxVec3> &pos, const std::vector<std::vector<int>> &faces)
{
    std::vector<GxShellVertexHandle> v;
    for (const GxVec3 &p : pos)
        v.push_back(s.AddVertexH(p));
    for (const auto &f : faces) {
        std::vector<GxShellVertexHandle> hd;
        for (int k : f)
            hd.push_back(v[static_cast<std::size_t>(k)]);
        s.AddPolygonH(static_cast<long>(hd.size()), hd.data());
    }
}

// A pyramid over the square of corners (+-0.45, +-0.45, -0.4) with its apex
// at (0, 0, top), of 6 triangles.
void AddPyramid(GxShell &s, double top)
{
    AddSolid(s, {{-0.45, -0.45, -0.4}, {0.45, -0.45, -0.4}, {0.45, 0.45, -0.4}, {-0.45, 0.45, -0.4}, {0, 0, top}},
             {{0, 3, 2}, {0, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
}

// A roof over the rectangle of corners (+-0.45, +-0.4, -0.4) with its ridge
// along y at x = 0 and z = top, of 8 triangles.
void AddRoof(GxShell &s, double top)
{
    AddSolid(
        s,
        {{-0.45, -0.4, -0.4}, {0.45, -0.4, -0.4}, {0.45, 0.4, -0.4}, {-0.45, 0.4, -0.4}, {0, -0.4, top}, {0, 0.4, top}},
        {{0, 3, 2}, {0, 2, 1}, {1, 2, 5}, {1, 5, 4}, {3, 0, 4}, {3, 4, 5}, {0, 1, 4}, {2, 3, 5}});
}

// A cube of edge 0.4 turned so that one of its edges runs along x on top,
// that edge at z = top.
void AddCubeOnItsEdge(GxShell &s, double top)
{
    const double h = 0.2, c = std::cos(kPi / 4);
    const GxVec3 centre(0.03, -0.02, top - 2 * h * c);
    std::vector<GxVec3> pos;
    for (int i = 0; i < 8; ++i) {
        const double x = i & 1 ? h : -h, y = i & 2 ? h : -h, z = i & 4 ? h : -h;
        pos.push_back(centre + GxVec3(x, c * (y - z), c * (y + z)));
    }
    AddSolid(s, pos,
             {{0, 2, 3},
              {0, 3, 1},
              {4, 5, 7},
              {4, 7, 6},
              {0, 1, 5},
              {0, 5, 4},
              {2, 6, 7},
              {2, 7, 3},
              {0, 4, 6},
              {0, 6, 2},
              {1, 3, 7},
              {1, 7, 5}});
}

// The largest distance of a corner of a polygon of r from the plane of the
// polygon of a or b it was cut from (its tags say which).
double FarthestCornerOffItsSource(const GxShell &r, const GxShell &a, const GxShell &b)
{
    a.Encache();
    b.Encache();
    double farthest = 0.0;
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        const GxShellPolygon *rec = r.GetPolygon(h);
        const GxShell &s = rec->freeAttribute2 == 1 ? b : a;
        GxArray<GxVec3, 16> p, q;
        r.GetVertexListOfPolygon(p, h);
        s.GetVertexListOfPolygon(q, s.GetPolygonHandleFromId(rec->freeAttribute3));
        GxVec3 n(0, 0, 0);
        for (long i = 0; i < q.GetN(); ++i)
            n = n + (q[i] ^ q[(i + 1) % q.GetN()]);
        n.Normalize();
        for (long i = 0; i < p.GetN(); ++i)
            farthest = std::max(farthest, std::fabs((p[i] - q[0]) * n));
    }
    return farthest;
}

// Expects AND, OR and MINUS of a and b, as t holds them, to answer GXOK,
// to be closed, to lie in the planes of their sources, and to have the
// volumes that vAnd, the volume of the intersection, gives them, within
// within.
void ExpectRightAndInPlane(const ThreeResults &t, const GxShell &a, const GxShell &b, double vAnd, double within)
{
    const double va = SignedVolume(a), vb = SignedVolume(b);
    const double want[3] = {vAnd, va + vb - vAnd, va - vAnd};
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(op);
        EXPECT_EQ(t.res[op], GXOK);
        EXPECT_TRUE(IsClosed(t.r[op]));
        EXPECT_NEAR(SignedVolume(t.r[op]), want[op], within);
        EXPECT_LE(FarthestCornerOffItsSource(t.r[op], a, b), GxTolerance);
    }
}

// The corners of a star of 2 k points alternately on the unit circle and
// on the circle of radius inner, the first on +x turned by turn (radians)
// about z, at height z.
std::vector<GxVec3> StarCorners(int k, double inner, double z, double turn = 0.0)
{
    std::vector<GxVec3> p;
    for (int i = 0; i < 2 * k; ++i) {
        const double a = kPi * i / k + turn, r = i % 2 ? inner : 1.0;
        p.push_back(GxVec3(r * std::cos(a), r * std::sin(a), z));
    }
    return p;
}

// A prism from z = -0.5 to 0.5 over that star, its top cap turned by twist
// (radians) against the bottom one, its caps fanned from their centres and
// its sides split into triangles: 8 k triangles.
void AddStarPrism(GxShell &s, int k, double inner, double twist = 0.0)
{
    const int n = 2 * k;
    std::vector<GxVec3> pos = StarCorners(k, inner, -0.5), top = StarCorners(k, inner, 0.5, twist);
    pos.insert(pos.end(), top.begin(), top.end());
    pos.push_back(GxVec3(0, 0, -0.5));
    pos.push_back(GxVec3(0, 0, 0.5));
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        faces.insert(faces.end(), {{2 * n, j, i}, {2 * n + 1, n + i, n + j}, {i, j, n + j}, {i, n + j, n + i}});
    }
    AddSolid(s, pos, faces);
}

// The same prism as the convex prisms over the kites its caps' fan
// triangles make in pairs (the centre, an inner corner, the point beyond
// it, the next inner corner), one shell each.
std::vector<GxShell> StarPrismKites(int k, double inner)
{
    const std::vector<GxVec3> lo = StarCorners(k, inner, -0.5), hi = StarCorners(k, inner, 0.5);
    const std::size_t n = lo.size();
    std::vector<GxShell> out(static_cast<std::size_t>(k));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t a = (2 * i + n - 1) % n, b = 2 * i, c = 2 * i + 1;
        AddSolid(out[i], {GxVec3(0, 0, -0.5), lo[a], lo[b], lo[c], GxVec3(0, 0, 0.5), hi[a], hi[b], hi[c]},
                 {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    }
    return out;
}

// The tetrahedra that the triangles of the fans of the polygons of s make
// with the point c, one shell each: a solid star-shaped about c is their
// union.
std::vector<GxShell> TetrahedraFrom(const GxShell &s, const GxVec3 &c)
{
    std::vector<GxShell> out;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        GxArray<GxVec3, 16> p;
        s.GetVertexListOfPolygon(p, h);
        for (long i = 1; i + 1 < p.GetN(); ++i) {
            out.emplace_back();
            AddSolid(out.back(), {c, p[0], p[i], p[i + 1]}, {{1, 2, 3}, {0, 2, 1}, {0, 3, 2}, {0, 1, 3}});
        }
    }
    return out;
}

} // namespace

// The box [-0.5, 0.5]^3 of 12 triangles and a convex solid whose apex,
// ridge or edge crosses its top face by one or two tolerances. The cut
// leaves a piece one to four tolerances wide on the face, within the
// tolerance of the other surface wherever a point inside it is taken; it
// was dropped and the faces around it stitched across the gap (AND gave
// the pyramid 1.5e-5 above with its apex pulled onto the face, off by
// 2e-6, OR and MINUS left 4 edges open), or it stayed joined to the rest of
// the face where the apex crossed by only 1.2 tolerances. Every result is
// closed, exact, and lies in the planes of its sources. An edge exactly one
// tolerance above is taken onto the face, which leaves out the wedge above
// it: 0.4 x 1e-5 x 1e-5.
TEST(BlendShell, FeaturesCrossingAFaceByAFewTolerances)
{
    const struct {
        const char *name;
        void (*make)(GxShell &, double);
        double above, within;
    } cases[] = {{"pyramid", AddPyramid, 1.2e-5, 1e-12},
                 {"pyramid", AddPyramid, 1.5e-5, 1e-12},
                 {"pyramid", AddPyramid, 2e-5, 1e-12},
                 {"roof", AddRoof, 2e-5, 1e-12},
                 {"cube on its edge", AddCubeOnItsEdge, 1e-5, 5e-11},
                 {"cube on its edge", AddCubeOnItsEdge, 2e-5, 1e-12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.above << " above");
        GxShell a, b;
        AddTestTriangleBox(a, GxVec3(-0.5, -0.5, -0.5), GxVec3(0.5, 0.5, 0.5));
        c.make(b, 0.5 + c.above);
        ASSERT_TRUE(IsClosed(b));
        ExpectRightAndInPlane(ThreeResults(a, b), a, b, ConvexIntersectionVolume(a, b), c.within);
    }
}

// Two star prisms, the second turned and moved against the first, so that
// faces of each cross the thin tips of the other's fanned caps near their
// centres (stars of 11 and 13 points, 176 and 208 triangles a pair). Where a
// face crossed a neck under two tolerances wide away from the middle of the
// diagonal across it, or a tip only by little more than the tolerance, the
// pieces of the two stars disagreed along the cut: OR was refused with 3 or
// 4 edges open, MINUS too or kept polygons bent 6e-5 off their planes, as
// AND did. The volume of the intersection is the sum over the pairs of
// convex prisms the two are made of.
TEST(BlendShell, StarPrismsTurnedAgainstEachOther)
{
    const struct {
        int k;
        double inner, inner2;
        GxVec3 axis;
        double angle;
        GxVec3 move;
    } cases[] = {
        {11, 0.5207157809444769, 0.48360948033157392,
         GxVec3(0.4204457468208056, 0.21227308740808681, 0.10170251373672501), 0.15605535835168993,
         GxVec3(0.087432822026722132, -0.13090838867968049, 0.016774685807208534)},
        {13, 0.43498383614297048, 0.54499934434069131,
         GxVec3(-0.14891330824322979, 0.10864621110924921, -0.37352908431078075), 0.83967600376547935,
         GxVec3(0.14209419410301863, 0.2738313342638386, 0.025636371501009968)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " points");
        GxShell a, b;
        AddStarPrism(a, c.k, c.inner);
        AddStarPrism(b, c.k, c.inner2);
        TurnAboutAxisAndMove(b, c.axis, GxVec3(0, 0, 0), c.angle, c.move);
        ASSERT_TRUE(IsClosed(a));
        ASSERT_TRUE(IsClosed(b));
        const std::vector<GxShell> ka = StarPrismKites(c.k, c.inner);
        std::vector<GxShell> kb = StarPrismKites(c.k, c.inner2);
        double vAnd = 0.0;
        for (GxShell &w : kb) {
            TurnAboutAxisAndMove(w, c.axis, GxVec3(0, 0, 0), c.angle, c.move);
            for (const GxShell &v : ka)
                vAnd += ConvexIntersectionVolume(v, w);
        }
        ExpectRightAndInPlane(ThreeResults(a, b), a, b, vAnd, 1e-8);
    }
}

// A star prism of 16 points whose top is turned by a hair against its
// bottom, and one of 16 broader points turned and moved against it (128
// triangles each). The cuts of the two round a crossing on a side of the
// first apart, and zipping the sliver hole between them put a vertex of the
// second into a side triangle of the first 1.3 tolerances off its plane:
// AND, OR and MINUS answered GXOK with it. That vertex is now moved, by less
// than the tolerance, to within it of every plane around. The volume of the
// intersection is the sum over the tetrahedra the first makes with its
// centre and the convex prisms the second is made of.
TEST(BlendShell, AVertexAZipPutsIntoAPolygonLiesWithinItsPlane)
{
    const int k = 16;
    const double inner = 0.54858259881872451, inner2 = 0.40649037744761823, twist = 0.00080286664260556604;
    const GxVec3 axis(0.37594290115269657, -0.36079501930065733, -0.12708875867709635);
    const double angle = 0.80804428989425103;
    const GxVec3 move(-0.034027201858978028, 0.12324051290027613, -0.0056466815924611892);
    GxShell a, b;
    AddStarPrism(a, k, inner, twist);
    AddStarPrism(b, k, inner2);
    TurnAboutAxisAndMove(b, axis, GxVec3(0, 0, 0), angle, move);
    ASSERT_TRUE(IsClosed(a));
    ASSERT_TRUE(IsClosed(b));
    const std::vector<GxShell> ta = TetrahedraFrom(a, GxVec3(0, 0, 0));
    double vAnd = 0.0;
    for (GxShell &w : StarPrismKites(k, inner2)) {
        TurnAboutAxisAndMove(w, axis, GxVec3(0, 0, 0), angle, move);
        for (const GxShell &v : ta)
            vAnd += ConvexIntersectionVolume(v, w);
    }
    ExpectRightAndInPlane(ThreeResults(a, b), a, b, vAnd, 1e-6);
}
