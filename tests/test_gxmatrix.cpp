// Tests of the fixed-size matrices (element access, row operations,
// inverses, rotations, translation, products with vectors) and of the
// general matrix (storage, inverse, determinant, adjugate, sum, product,
// LU, Cholesky and Jacobi decompositions, assignment to a 4x4).
#include "gxmatrix.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Compares a square fixed-size matrix with N*N expected values in row-major order, one GetArray
// element at a time; an eps of 0.0 demands exact equality, which the exactly representable traces
// below rely on.
template <int N>
void ExpectMatrix(const GxMatrixTemplate<N, N> &m, const double (&want)[N * N], double eps = 1e-12)
{
    for (int i = 0; i < N * N; ++i) {
        EXPECT_NEAR(m.GetArray()[i], want[i], eps) << "element " << i;
    }
}

} // namespace

TEST(MatrixTemplate, CheckedAccessReportsAndFallsBack)
{
    // GXTRUE starts from the identity, as the final expected array shows: every element not set
    // here keeps its identity value.
    GxMatrix4x4 m(GXTRUE);
    EXPECT_EQ(m.Set(1, 1, 7.0), GXOK);
    EXPECT_EQ(m.Set(2, 3, 5.0), GXOK);
    EXPECT_EQ(m.v(2, 3), 5.0);
    // GetArray is row-major: element (2, 3) of a 4x4 sits at index (2 - 1) * 4 + (3 - 1) = 6.
    EXPECT_EQ(m.GetArray()[(2 - 1) * 4 + (3 - 1)], 5.0);
    const std::string msg = "GxMatrixTemplate::v()\n  Index out of range.  (Note : Row/Column begins with 1\n";
    // Each pair is out of range in exactly one index: row 0, row and column 5, column 0 and column
    // 5, since indices run from 1 to 4.
    for (auto rc : {std::pair<int, int>{0, 1}, {5, 5}, {1, 0}, {1, 5}}) {
        const double *x = nullptr;
        const std::string printed = CapturedStdout([&] { x = &m.v(rc.first, rc.second); });
        EXPECT_EQ(printed, msg);
        // An out-of-range read prints the message and hands back a reference to element (1, 1), so
        // the caller still gets a valid address.
        EXPECT_EQ(x, &m.v(1, 1));
    }
    // Writers and row operations given a bad index refuse with GXERR and, unlike v(), print
    // nothing.
    std::vector<GXRESULT> refused;
    const std::string printed = CapturedStdout([&] {
        refused.push_back(m.Set(0, 1, 3.0));
        refused.push_back(m.Set(1, 5, 3.0));
        refused.push_back(m.Add(5, 1, 3.0));
        refused.push_back(m.SwapRow(0, 1));
        refused.push_back(m.DivRow(5, 2.0));
        refused.push_back(m.Row1MinusRow2Mul(1, 5, 2.0));
    });
    EXPECT_EQ(refused, std::vector<GXRESULT>(6, GXERR));
    EXPECT_EQ(printed, "");
    // Only the two valid Set calls took effect, (1, 1) = 7 and (2, 3) = 5 over the identity; none
    // of the refused calls touched the matrix.
    const double want[16] = {7, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix<4>(m, want, 0.0);
}

TEST(MatrixTemplate, RowOperationsAndTranspose)
{
    GxMatrixTemplate<3, 3> m;
    const double vals[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // i / 3 + 1 and i % 3 + 1 turn the flat index into a 1-based row and column, so vals fills the
    // matrix row by row.
    for (int i = 0; i < 9; ++i) {
        m.Set(i / 3 + 1, i % 3 + 1, vals[i]);
    }
    // Trace: swapping rows 1 and 3 gives (7 8 9; 4 5 6; 1 2 3), halving row 2 gives (2 2.5 3), row
    // 1 minus 2 times row 3 gives (5 4 3), and adding 1 to (3, 3) makes the last row (1 2 4).
    EXPECT_EQ(m.SwapRow(1, 3), GXOK);
    EXPECT_EQ(m.DivRow(2, 2.0), GXOK);
    EXPECT_EQ(m.Row1MinusRow2Mul(1, 3, 2.0), GXOK);
    EXPECT_EQ(m.Add(3, 3, 1.0), GXOK);
    const double want[9] = {5, 4, 3, 2, 2.5, 3, 1, 2, 4};
    ExpectMatrix<3>(m, want, 0.0);
    // Transpose works in place on the square matrix; want and wantT mirror each other across the
    // diagonal.
    EXPECT_EQ(m.Transpose(), GXOK);
    const double wantT[9] = {5, 2, 1, 4, 2.5, 2, 3, 3, 4};
    ExpectMatrix<3>(m, wantT, 0.0);

    GxMatrixTemplate<3, 1> b;
    b.MakeZero();
    b.Set(1, 1, 1);
    b.Set(3, 1, 2);
    // With b = (1, 0, 2) each result element is column 1 plus twice column 3 of the transposed
    // matrix: 5 + 2 = 7, 4 + 4 = 8, 3 + 8 = 11.
    const GxMatrixTemplate<3, 1> p = m * b;
    EXPECT_EQ(p.v(1, 1), 7);
    EXPECT_EQ(p.v(2, 1), 8);
    EXPECT_EQ(p.v(3, 1), 11);

    GXRESULT transposed = GXOK;
    // A 3x1 matrix cannot be transposed in place, so Transpose refuses with GXERR and a message on
    // stdout.
    const std::string out = CapturedStdout([&] { transposed = b.Transpose(); });
    EXPECT_EQ(transposed, GXERR);
    EXPECT_EQ(out, "GxMatrixTemplate<>::Transpose()\n  This function is only for square matrix.\n");
}

TEST(MatrixTemplate, InvertExchangesRowsAndRefusesSingular)
{
    // Swaps x and y: A(1,1) = 0, so rows must be exchanged.
    GxMatrix4x4 swap(GXTRUE);
    swap.Set(1, 1, 0);
    swap.Set(1, 2, 1);
    swap.Set(2, 1, 1);
    swap.Set(2, 2, 0);
    // Inverting a copy keeps swap for comparison; exchanging x and y is its own inverse, so the
    // expected array equals swap.
    GxMatrix4x4 inv = swap;
    EXPECT_EQ(inv.Invert(), GXOK);
    ExpectMatrix<4>(inv, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // First column (0, 2, 0).
    GxMatrix3x3 m;
    const double vals[9] = {0, 1, 0, 2, 0, 0, 0, 0, 4};
    for (int i = 0; i < 9; ++i) {
        m.Set(i / 3 + 1, i % 3 + 1, vals[i]);
    }
    // Check: (0 1 0; 2 0 0; 0 0 4) times (0 0.5 0; 1 0 0; 0 0 0.25) is the identity, e.g. row 2
    // times column 2 is 2 * 0.5 = 1.
    EXPECT_EQ(m.Invert(), GXOK);
    ExpectMatrix<3>(m, {0, 0.5, 0, 1, 0, 0, 0, 0, 0.25});

    // Each case gives a 3x3 row by row and the result both inverses must return; the tolerance
    // cases show a pivot of magnitude 1e-5 is accepted and 0.99e-5 refused, and a NaN pivot is
    // refused as well.
    struct Case {
        const char *name;
        double vals[9];
        GXRESULT res;
    } cases[] = {
        {"zero row", {1, 2, 3, 0, 0, 0, 4, 5, 6}, GXERR},
        {"equal rows", {1, 2, 3, 1, 2, 3, 0, 0, 1}, GXERR},
        {"tiny diagonal", {1e-6, 0, 0, 0, 1e-6, 0, 0, 0, 1e-6}, GXERR},
        {"pivot just at tolerance", {1e-5, 0, 0, 0, 1, 0, 0, 0, 1}, GXOK},
        {"pivot just below tolerance", {0.99e-5, 0, 0, 0, 1, 0, 0, 0, 1}, GXERR},
        {"NaN pivot", {NAN, 0, 0, 0, 1, 0, 0, 0, 1}, GXERR},
    };
    for (const Case &c : cases) {
        GxMatrix3x3 s;
        for (int i = 0; i < 9; ++i) {
            s.Set(i / 3 + 1, i % 3 + 1, c.vals[i]);
        }
        // d keeps an untouched copy for InvertDimensionless, since Invert overwrites s.
        GxMatrix3x3 d = s;
        EXPECT_EQ(s.Invert(), c.res) << c.name;
        // A dimensionless matrix is held against the fixed bound, whatever
        // the length tolerance.
        GxTestTolerance guard(0.5);
        // The guard is built after s.Invert and lives for one loop pass, so only
        // InvertDimensionless runs with the length tolerance raised to 0.5; it must still match
        // every Invert result.
        EXPECT_EQ(d.InvertDimensionless(), c.res) << c.name;
    }
}

TEST(MatrixTemplate, InvertedCopyUndoesTheMatrix)
{
    GxMatrix4x4 m(GXTRUE);
    // Two rotations about different axes with a translation between them give a general rigid
    // transform before row 4 is disturbed.
    m.RotateXY(0.3);
    m.Translate(1, -2, 3);
    m.RotateZY(-1.1);
    // A nonzero (4, 1) makes w' depend on x, so Mul divides by a w' other than 1 and the round
    // trip also covers that division.
    m.Set(4, 1, 0.01); // not purely rigid
    GxMatrix4x4 inv = m;
    ASSERT_EQ(inv.Invert(), GXOK);
    GxVec3 p(0.7, -1.3, 2.9), q, r;
    // Mul with w = 1 treats p as a point, so the translation applies; the inverse applied to q
    // must return p to within 1e-12.
    m.Mul(q, p, 1.0);
    inv.Mul(r, q, 1.0);
    ExpectVec(r, p.x(), p.y(), p.z(), 1e-12);
}

TEST(Matrix4x4, PlaneRotationsAndTranslation)
{
    struct Case {
        const char *name;
        // A pointer to member lets one table drive the four plane rotations; each takes its angle
        // by const reference.
        void (GxMatrix4x4::*rotate)(const double &);
        GxVec3 in, out;
    } cases[] = {
        {"XZ", &GxMatrix4x4::RotateXZ, GxVec3(1, 0, 0), GxVec3(0, 0, 1)},
        {"ZY", &GxMatrix4x4::RotateZY, GxVec3(0, 0, 1), GxVec3(0, 1, 0)},
        {"XY", &GxMatrix4x4::RotateXY, GxVec3(1, 0, 0), GxVec3(0, 1, 0)},
        {"YZ", &GxMatrix4x4::RotateYZ, GxVec3(0, 1, 0), GxVec3(0, 0, 1)},
    };
    for (const Case &c : cases) {
        GxMatrix4x4 m(GXTRUE);
        (m.*c.rotate)(GxPi / 2);
        GxVec3 r;
        // A quarter turn must carry the in axis onto the out axis: XZ takes +X to +Z, ZY +Z to +Y,
        // XY +X to +Y and YZ +Y to +Z.
        m.Mul(r, c.in, 1.0);
        ExpectVec(r, c.out.x(), c.out.y(), c.out.z());
        GxVec3 back;
        // MulInverse must undo the turn both for a point (w = 1) and for a direction (w = 0); with
        // no translation the two agree.
        EXPECT_EQ(m.MulInverse(back, r, 1.0), GXOK) << c.name;
        ExpectVec(back, c.in.x(), c.in.y(), c.in.z());
        EXPECT_EQ(m.MulInverse(back, r, 0.0), GXOK) << c.name;
        ExpectVec(back, c.in.x(), c.in.y(), c.in.z());
    }

    // Post-multiplied: the rotation added last acts first.
    GxMatrix4x4 m(GXTRUE);
    // RotateXY then RotateXZ on the matrix equals rotating the vector by XZ first and by XY
    // second, which is why want is turned in the opposite order.
    m.RotateXY(0.4);
    m.RotateXZ(0.9);
    GxVec3 want(0.3, -0.2, 1.5);
    want.RotateXZ(0.9);
    want.RotateXY(0.4);
    ExpectVec(m * GxVec3(0.3, -0.2, 1.5), want.x(), want.y(), want.z());

    GxMatrix4x4 t(GXTRUE);
    t.Translate(1, 2, 3);
    GxVec3 r;
    // With w = 1 the origin moves to the translation (1, 2, 3); with w = 0 the vector is a
    // direction and the translation is ignored.
    t.Mul(r, GxVec3(0, 0, 0), 1.0);
    ExpectVec(r, 1, 2, 3, 0);
    t.Mul(r, GxVec3(0, 0, 0), 0.0);
    ExpectVec(r, 0, 0, 0, 0);
    // The inverse subtracts the translation for w = 1, mapping (1, 2, 3) back to the origin, and
    // leaves a direction (w = 0) unchanged.
    EXPECT_EQ(t.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXOK);
    ExpectVec(r, 0, 0, 0, 0);
    EXPECT_EQ(t.MulInverse(r, GxVec3(5, 5, 5), 0.0), GXOK);
    ExpectVec(r, 5, 5, 5, 0);
    // A second Translate accumulates onto the first: (1, 2, 3) + (1, 1, 1) = (2, 3, 4).
    t.Translate(GxVec3(1, 1, 1));
    // operator* with a GxVec3 applies the translation, so it treats its vector as a point.
    ExpectVec(t * GxVec3(0, 0, 0), 2, 3, 4, 0);
}

TEST(Matrix4x4, RotateYZTurnsYTowardZByTheGivenAngle)
{
    // y' = y cos a - z sin a, z' = z cos a + y sin a, x unchanged, for a
    // general angle and after an earlier turn (post-multiplied).
    const double a = 0.7;
    GxMatrix4x4 m(GXTRUE);
    m.RotateYZ(a);
    const GxVec3 p(0.3, -1.2, 2.5);
    // For a = 0.7 the expected y and z come straight from the formula above with y = -1.2 and z =
    // 2.5; x must stay 0.3.
    ExpectVec(m * p, 0.3, -1.2 * std::cos(a) - 2.5 * std::sin(a), 2.5 * std::cos(a) - 1.2 * std::sin(a));

    GxMatrix4x4 both(GXTRUE);
    both.RotateXY(0.4);
    // RotateYZ added after RotateXY acts first, so want is turned by YZ before XY.
    both.RotateYZ(a);
    GxVec3 want = p;
    want.RotateYZ(a);
    want.RotateXY(0.4);
    const GxVec3 got = both * p;
    ExpectVec(got, want.x(), want.y(), want.z());
}

TEST(Matrix4x4, WIsDividedOnlyAboveTheTolerance)
{
    GxMatrix4x4 m(GXTRUE);
    // Setting (4, 4) = 2 gives w' = 2 for w = 1, and Mul divides x, y and z by it: (2, 4, 6) / 2 =
    // (1, 2, 3).
    m.Set(4, 4, 2.0);
    GxVec3 r;
    m.Mul(r, GxVec3(2, 4, 6), 1.0);
    ExpectVec(r, 1, 2, 3, 0);
    // Row 4 all zero: w' = 0, no division.
    GxMatrix4x4 z(GXTRUE);
    z.Set(4, 4, 0.0);
    z.Translate(1, 1, 1);
    // With (4, 4) cleared and the translation (1, 1, 1) in column 4, row 4 is all zero, so w' = 0
    // and the result is the undivided (2 + 1, 4 + 1, 6 + 1) = (3, 5, 7).
    z.Mul(r, GxVec3(2, 4, 6), 1.0);
    ExpectVec(r, 3, 5, 7, 0);
    // w' exactly at the tolerance is not divided, just above it is.
    z.Set(4, 4, 1e-5);
    // For the origin w' is just (4, 4): at 1e-5 the sum (1, 1, 1) comes back as it is, at 2e-5 it
    // is divided, giving 1 / 2e-5 = 50000 in each coordinate.
    z.Mul(r, GxVec3(0, 0, 0), 1.0);
    ExpectVec(r, 1, 1, 1, 0);
    z.Set(4, 4, 2e-5);
    z.Mul(r, GxVec3(0, 0, 0), 1.0);
    ExpectVec(r, 1 / 2e-5, 1 / 2e-5, 1 / 2e-5, 1e-6);
    // In place.
    GxVec3 p(2, 4, 6);
    // Passing the same vector as input and output must give the same result as separate vectors.
    m.Mul(p, p, 1.0);
    ExpectVec(p, 1, 2, 3, 0);
}

TEST(Matrix4x4, MulInverseOnSingularMatrices)
{
    GxMatrix4x4 m(GXTRUE);
    // A zero on the diagonal makes the matrix singular; MulInverse refuses it whether the vector
    // is a point or a direction.
    m.Set(2, 2, 0.0);
    GxVec3 r;
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXERR);
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 0.0), GXERR);
    // Near-singular: a pivot just below the tolerance.
    m.Set(2, 2, 0.9e-5);
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXERR);
    // Above the 1e-5 bound the pivot is accepted and the solved y is 2 / 1.1e-5, about 181818.18:
    // tiny pivots give large but finite results.
    m.Set(2, 2, 1.1e-5);
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXOK);
    EXPECT_NEAR(r.y(), 2 / 1.1e-5, 1e-6);
    // A w below the tolerance takes the 3x3 block only: the translation
    // plays no part, even with a singular row 4.
    GxMatrix4x4 t(GXTRUE);
    t.Translate(9, 9, 9);
    t.Set(4, 4, 0.0);
    // Here w = 0.9e-5 counts as a direction: only the identity 3x3 block is inverted, so neither
    // the translation (9, 9, 9) nor the zero (4, 4) matters and (1, 2, 3) comes back unchanged.
    EXPECT_EQ(t.MulInverse(r, GxVec3(1, 2, 3), 0.9e-5), GXOK);
    ExpectVec(r, 1, 2, 3, 0);
}

// MulInverse undoes Mul for random rigid transforms, points and directions.
TEST(Matrix4x4, MulInverseUndoesMulForRigidTransforms)
{
    // The fixed seed makes the 200 trials repeat identically from run to run with the same
    // standard library.
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> angle(-GxPi, GxPi), coord(-100.0, 100.0);
    for (int trial = 0; trial < 200; ++trial) {
        GxMatrix4x4 m(GXTRUE);
        for (int k = 0; k < 4; ++k) {
            // Each trial stacks four steps; gen() % 4 picks a rotation in one of three planes or,
            // in the default branch, a translation.
            switch (gen() % 4) {
            case 0: m.RotateXY(angle(gen)); break;
            case 1: m.RotateXZ(angle(gen)); break;
            case 2: m.RotateZY(angle(gen)); break;
            // The three coord(gen) arguments are drawn in an unspecified order, so the exact
            // translation can differ between compilers; the round-trip check holds for any order.
            default: m.Translate(coord(gen), coord(gen), coord(gen));
            }
        }
        const GxVec3 p(coord(gen), coord(gen), coord(gen));
        // w = 0 checks directions, which ignore the translation, and w = 1 checks points.
        for (double w : {0.0, 1.0}) {
            GxVec3 q, back;
            m.Mul(q, p, w);
            ASSERT_EQ(m.MulInverse(back, q, w), GXOK);
            // The comparison is checked against GXTRUE; on failure the trial, w and the recovered
            // vector, printed through Txt, are reported.
            EXPECT_EQ(back == p, GXTRUE) << trial << " w=" << w << " " << back.Txt("%g %g %g");
        }
    }
}

TEST(Matrix3x3, RotationsProductsAndInverseProduct)
{
    struct Case {
        void (GxMatrix3x3::*rotate)(const double &);
        GxVec3 in, out;
    } cases[] = {
        {&GxMatrix3x3::RotateXY, GxVec3(1, 0, 0), GxVec3(0, 1, 0)},
        {&GxMatrix3x3::RotateXZ, GxVec3(1, 0, 0), GxVec3(0, 0, 1)},
        {&GxMatrix3x3::RotateZY, GxVec3(0, 0, 1), GxVec3(0, 1, 0)},
    };
    // For these pure rotations the transpose is the inverse, so MulTranspose and MulInverse must
    // both bring the image back to the input axis.
    for (const Case &c : cases) {
        GxMatrix3x3 m(GXTRUE);
        (m.*c.rotate)(GxPi / 2);
        const GxVec3 r = m * c.in;
        ExpectVec(r, c.out.x(), c.out.y(), c.out.z());
        ExpectVec(m.MulTranspose(r), c.in.x(), c.in.y(), c.in.z());
        GxVec3 back = r;
        // MulInverse is given the same vector as input and output.
        EXPECT_EQ(m.MulInverse(back, back), GXOK);
        ExpectVec(back, c.in.x(), c.in.y(), c.in.z());
    }
    GxMatrix3x3 m;
    const double vals[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    for (int i = 0; i < 9; ++i) {
        m.Set(i / 3 + 1, i % 3 + 1, vals[i]);
    }
    // v23 and v32 read (2, 3) and (3, 2) of (1 2 3; 4 5 6; 7 8 10), whose determinant is 2 + 4 - 9
    // = -3, so it is regular until Set33 below.
    EXPECT_EQ(m.v23(), 6);
    EXPECT_EQ(m.v32(), 8);
    GxVec3 v(1, 1, 1);
    // Multiplying by the transpose sums each column for v = (1, 1, 1): 1 + 4 + 7 = 12, 2 + 5 + 8 =
    // 15, 3 + 6 + 10 = 19.
    m.MulTranspose(v, v);
    ExpectVec(v, 12, 15, 19, 0);
    // With (3, 3) = 9 the last row (7 8 9) equals 2 * (4 5 6) - (1 2 3), so the matrix is singular
    // and MulInverse must refuse.
    m.Set33(9);
    GxVec3 r;
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3)), GXERR); // singular now
    EXPECT_EQ(GxIdentity3x3().v22(), 1);
    // GxIdentity3x3 returns a reference to one shared object: two calls give the same address.
    EXPECT_EQ(&GxIdentity3x3(), &GxIdentity3x3());
    EXPECT_EQ(GxIdentity4x4().v(4, 4), 1);
    EXPECT_EQ(GxIdentity4x4().v(4, 3), 0);
}

TEST(Matrix3x3, RotateAboutAnAxis)
{
    GxMatrix3x3 xy(GXTRUE);
    xy.RotateXY(GxPi / 2);
    // The axis (0, 0, len) is normalised, so lengths 2, 1.004 and 1 all give the same quarter turn
    // about Z as RotateXY.
    for (double len : {2.0, 1.004, 1.0}) {
        GxMatrix3x3 m(GXTRUE);
        m.Rotate(0, 0, len, GxPi / 2);
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(m.GetArray()[i], xy.GetArray()[i], 1e-12) << len;
        }
    }
    // About +Y: turns +Z toward +X.
    GxMatrix3x3 y(GXTRUE);
    y.Rotate(0, 1, 0, GxPi / 2);
    ExpectVec(y * GxVec3(0, 0, 1), 1, 0, 0);
    // About an oblique axis: the axis stays, the turn is right-handed.
    const GxRotation rot(1, 1, 1, 2 * GxPi / 3);
    GxMatrix3x3 r(GXTRUE);
    r.Rotate(rot);
    ExpectVec(r * GxVec3(1, 0, 0), 0, 1, 0);
    ExpectVec(r * GxVec3(2, 2, 2), 2, 2, 2);
    GxVec3 viaRotation;
    // The matrix built from a GxRotation must agree with that rotation's own RotatePositive on a
    // general vector.
    rot.RotatePositive(viaRotation, GxVec3(0.3, -0.7, 0.2));
    const GxVec3 viaMatrix = r * GxVec3(0.3, -0.7, 0.2);
    ExpectVec(viaMatrix, viaRotation.x(), viaRotation.y(), viaRotation.z());
    // An axis inside the unit window but |y| above 1 still rotates about Y
    // instead of producing NaN.
    GxMatrix3x3 w(GXTRUE);
    w.Rotate(0, 1.004, 0, GxPi / 2);
    ExpectVec(w * GxVec3(0, 0, 1), 1, 0, 0, 1e-12);

    // A zero axis makes both Rotate overloads print the message without changing the matrix, which
    // stays the identity, so (1, 1) is still 1.
    for (int size : {3, 4}) {
        GxMatrix3x3 z3(GXTRUE);
        GxMatrix4x4 z4(GXTRUE);
        const std::string printed = CapturedStdout([&] {
            if (size == 3) {
                z3.Rotate(0, 0, 0, 1.0);
            } else {
                z4.Rotate(0, 0, 0, 1.0);
            }
        });
        EXPECT_EQ(size == 3 ? z3.v11() : z4.v(1, 1), 1);
        EXPECT_EQ(printed, std::string("GxMatrix") + (size == 3 ? "3x3" : "4x4") +
                               "::Rotate\n  Zero Vector is specified for Rotation Axis\n");
    }
    GxMatrix4x4 m4(GXTRUE);
    // The 4x4 also accepts a GxRotation; the axis (0, 0, 3) is not unit length and still gives the
    // quarter turn about Z.
    m4.Rotate(GxRotation(GxVec3(0, 0, 3), GxPi / 2));
    ExpectVec(m4 * GxVec3(1, 0, 0), 0, 1, 0);
}

TEST(Matrix3x3, MakeToXYTurnsTheNormalOntoZ)
{
    GxMatrix3x3 m;
    // For a normal already along +Z the result is the identity to within 1e-15.
    EXPECT_EQ(m.MakeToXY(GxVec3(0, 0, 1)), GXOK);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(m.GetArray()[i], GxIdentity3x3().GetArray()[i], 1e-15);
    }
    // The opposite normal, -Z, must also be turned onto +Z.
    m.MakeToXY(GxVec3(0, 0, -1));
    ExpectVec(m * GxVec3(0, 0, -1), 0, 0, 1);
    const GxVec3 n = GxUnitVector(GxVec3(1, -2, 3));
    // MakeToXY normalises its argument: passing (1, -2, 3) as it is must map the unit vector n
    // onto +Z.
    m.MakeToXY(GxVec3(1, -2, 3));
    ExpectVec(m * n, 0, 0, 1);

    GxMatrix4x4 t;
    // The 4x4 form takes a point and a normal: the point (1, 2, 3) goes to the origin, and the
    // plane through it with normal (0, 2, 0), the plane y = 2, goes to z = 0.
    EXPECT_EQ(t.MakeToXY(GxVec3(1, 2, 3), GxVec3(0, 2, 0)), GXOK);
    ExpectVec(t * GxVec3(1, 2, 3), 0, 0, 0);
    EXPECT_NEAR((t * GxVec3(5, 2, -4)).z(), 0, 1e-12);
    // A point one unit off that plane, at y = 3, ends at z = 1, so the normal of length 2 is
    // normalised and distances are kept.
    EXPECT_NEAR((t * GxVec3(5, 3, -4)).z(), 1, 1e-12);
}

TEST(Matrix4x4, AttitudeMatrixMatchesAttitudeMul)
{
    const GxAtt3 att(0.7, -0.4, 1.3);
    GxMatrix4x4 m;
    // GetMatrix4x4 fills m and returns a reference to that same object.
    EXPECT_EQ(&att.GetMatrix4x4(m), &m);
    for (const GxVec3 &v : {GxVec3(1, 0, 0), GxVec3(0.2, -3, 5), GxVec3(0, 0, 1)}) {
        GxVec3 a, b;
        att.Mul(a, v);
        // Mul with w = 0 applies only the 3x3 part, which must match the attitude's own Mul on
        // each vector.
        m.Mul(b, v, 0.0);
        ExpectVec(b, a.x(), a.y(), a.z());
    }
    GxMatrix3x3 m3(GXTRUE);
    // Multiplying an identity by the attitude with *= must give a matrix that acts like att.Mul,
    // for the 3x3 and the 4x4 alike.
    m3 *= att;
    GxVec3 a;
    att.Mul(a, GxVec3(0.2, -3, 5));
    ExpectVec(m3 * GxVec3(0.2, -3, 5), a.x(), a.y(), a.z());
    GxMatrix4x4 m4(GXTRUE);
    m4 *= att;
    ExpectVec(m4 * GxVec3(0.2, -3, 5), a.x(), a.y(), a.z());
}

TEST(Matrix4x4, AttitudeMatrixMatchesMulUnderEveryRuleSet)
{
    const GxAtt3 att(0.7, -0.4, 1.3);
    // GxCoordSysModel and GxAtt3::compatibilityLevel are globals; the test sets each of the four
    // combinations and requires GetMatrix4x4 and Mul to agree under every one.
    for (int model : {GXCS_LEFTHANDED, GXCS_RIGHTHANDED}) {
        for (int level : {20140530, 20140529}) {
            GxCoordSysModel = model;
            GxAtt3::compatibilityLevel = level;
            GxMatrix4x4 m;
            att.GetMatrix4x4(m);
            GxVec3 a, b;
            att.Mul(a, GxVec3(0.2, -3, 5));
            m.Mul(b, GxVec3(0.2, -3, 5), 0.0);
            ExpectVec(b, a.x(), a.y(), a.z());
        }
    }
    // The last pass left the right-handed model and level 20140529; setting the globals here keeps
    // later tests from running under them.
    GxCoordSysModel = GXCS_LEFTHANDED;
    GxAtt3::compatibilityLevel = 20140530;
}

// ---------------------------------------------------------------------------
// General matrix

namespace {

// GxMatrix::v() prints this on stdout for each out-of-range index.
const char kOutOfRange[] = "GxMatrix::v()\n  Index out of range.  (Note : Row/Column begins with 1\n";

// Create with a data pointer fills the matrix row by row from values, as ExpectGeneral's row-major
// indexing confirms; values must hold rows * cols numbers.
GxMatrix Make(int rows, int cols, std::vector<double> values)
{
    GxMatrix m;
    m.Create(rows, cols, values.data());
    return m;
}

// want is row-major; when the shape is wrong the ASSERTs end only this helper, not the calling
// test.
void ExpectGeneral(const GxMatrix &m, int rows, int cols, const std::vector<double> &want, double eps = 1e-12)
{
    ASSERT_EQ(m.nr(), rows);
    ASSERT_EQ(m.nc(), cols);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            EXPECT_NEAR(m.v(r, c), want[(r - 1) * cols + (c - 1)], eps) << "(" << r << "," << c << ")";
        }
    }
}

// CreateWithoutClear leaves the elements unset, so every element is written before the matrix is
// returned.
GxMatrix RandomMatrix(std::mt19937 &rng, int rows, int cols, double lo = -1, double hi = 1)
{
    std::uniform_real_distribution<double> u(lo, hi);
    GxMatrix m;
    m.CreateWithoutClear(rows, cols);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            m.Set(r, c, u(rng));
        }
    }
    return m;
}

// a b, element by element, independent of the library's product.
std::vector<double> Product(const GxMatrix &a, const GxMatrix &b)
{
    // The size_t cast keeps rows * cols from overflowing int; the k loop runs to a.nc(), so a.nc()
    // must equal b.nr().
    std::vector<double> p(static_cast<size_t>(a.nr()) * b.nc(), 0.0);
    for (int i = 1; i <= a.nr(); ++i) {
        for (int j = 1; j <= b.nc(); ++j) {
            for (int k = 1; k <= a.nc(); ++k) {
                p[(i - 1) * b.nc() + (j - 1)] += a.v(i, k) * b.v(k, j);
            }
        }
    }
    return p;
}

// Row-major n x n identity, used as the expected value of products.
std::vector<double> Identity(int n)
{
    std::vector<double> id(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) {
        id[i * n + i] = 1.0;
    }
    return id;
}

// Determinant by Gaussian elimination with partial pivoting.
double EliminationDet(const GxMatrix &m)
{
    // Only the row count is read, so m must be square; the working copy leaves m unchanged.
    const int n = m.nr();
    std::vector<double> a(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            a[r * n + c] = m.v(r + 1, c + 1);
        }
    }
    double det = 1.0;
    for (int i = 0; i < n; ++i) {
        // Partial pivoting picks the row with the largest magnitude in column i, and each exchange
        // flips the determinant's sign.
        int p = i;
        for (int r = i + 1; r < n; ++r) {
            if (std::fabs(a[r * n + i]) > std::fabs(a[p * n + i])) {
                p = r;
            }
        }
        if (p != i) {
            for (int c = 0; c < n; ++c) {
                std::swap(a[i * n + c], a[p * n + c]);
            }
            det = -det;
        }
        // The pivot is multiplied in before the zero test; with partial pivoting a zero pivot
        // means the whole remaining column is zero, so the matrix is singular and 0 is returned.
        det *= a[i * n + i];
        if (a[i * n + i] == 0.0) {
            return 0.0;
        }
        for (int r = i + 1; r < n; ++r) {
            const double f = a[r * n + i] / a[i * n + i];
            for (int c = i; c < n; ++c) {
                a[r * n + c] -= f * a[i * n + c];
            }
        }
    }
    return det;
}

// The cofactor rule as the adjugate states it, unshared: the sum over i of
// (minor without row i and column 1) * (+1, -1)[(i + 1) mod 2] * a(i, 1),
// 2 x 2 minors by a11 a22 - a21 a12. Factorial work: small n only.
double PlainCofactorDet(const std::vector<double> &a, int n)
{
    // For n = 1 and n = 2 the result comes directly; the 2 x 2 products keep the order a11 a22 -
    // a21 a12, which the exact comparison in the determinant test relies on.
    if (n == 1) {
        return a[0];
    }
    if (n == 2) {
        return a[0] * a[3] - a[2] * a[1];
    }
    const double sign[2] = {1.0, -1.0};
    double det = 0.0;
    // The expansion runs down column 1: the minor for row i drops row i, where the r != i test
    // empties the inner loop, and column 1, since c starts at 1.
    for (int i = 0; i < n; ++i) {
        std::vector<double> sub;
        for (int r = 0; r < n; ++r) {
            for (int c = 1; c < n && r != i; ++c) {
                sub.push_back(a[r * n + c]);
            }
        }
        // sign[(i + 2) % 2] is sign[i % 2]: plus for even 0-based i and minus for odd, the same as
        // (i + 1) mod 2 with 1-based rows.
        const double adj = PlainCofactorDet(sub, n - 1) * sign[(i + 2) % 2];
        det += adj * a[i * n];
    }
    return det;
}

} // namespace

TEST(GeneralMatrix, StorageAccessAndRowOperations)
{
    // A default GxMatrix has no rows and no columns.
    GxMatrix m;
    EXPECT_EQ(m.nr(), 0);
    EXPECT_EQ(m.nc(), 0);
    // An empty matrix has no element (1, 1): the message and a zero.
    double value = -1.0;
    // Reading (1, 1) of an empty matrix prints the range message and yields 0.0, as there is no
    // element (1, 1) to fall back on.
    std::string printed = CapturedStdout([&] { value = m.v(1, 1); });
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(printed, kOutOfRange);
    EXPECT_EQ(m.Set(1, 1, 2.0), GXERR);

    // Create without data zeros every element.
    m.Create(2, 3);
    ExpectGeneral(m, 2, 3, {0, 0, 0, 0, 0, 0}, 0.0);
    EXPECT_EQ(m.Set(2, 3, 7.0), GXOK);
    EXPECT_EQ(m.Set(1, 1, 1.5), GXOK);
    // Out-of-range indices on a 2 x 3: each read falls back to (1, 1) with a message, and each Set
    // refuses.
    for (auto rc : {std::pair<int, int>{0, 1}, {3, 1}, {1, 0}, {1, 4}}) {
        const double *x = nullptr;
        printed = CapturedStdout([&] { x = &m.v(rc.first, rc.second); });
        EXPECT_EQ(printed, kOutOfRange);
        EXPECT_EQ(x, &m.v(1, 1));
        EXPECT_EQ(m.Set(rc.first, rc.second, 9.0), GXERR);
    }
    // Same counts keep the block and its values.
    const double *block = &m.v(1, 1);
    // CreateWithoutClear with the counts already held keeps both the storage block and the values,
    // such as (2, 3) = 7.
    m.CreateWithoutClear(2, 3);
    EXPECT_EQ(&m.v(1, 1), block);
    EXPECT_EQ(m.v(2, 3), 7.0);

    // Negative counts and counts whose product overflows: empty.
    for (auto rc : {std::pair<int, int>{-1, 3}, {3, -2}, {INT_MAX, INT_MAX}}) {
        // Starting from a filled 2 x 2 shows that a refused Create empties the matrix; INT_MAX *
        // INT_MAX cannot be held in an int, so it is treated like a negative count.
        GxMatrix e = Make(2, 2, {1, 2, 3, 4});
        e.Create(rc.first, rc.second);
        EXPECT_EQ(e.nr(), 0);
        EXPECT_EQ(e.nc(), 0);
        value = -1.0;
        printed = CapturedStdout([&] { value = e.v(1, 1); });
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(printed, kOutOfRange);
    }

    GxMatrix r = Make(3, 2, {1, 2, 3, 4, 5, 6});
    // Trace: (1 2; 3 4; 5 6) becomes (5 6; 3 4; 1 2), row 2 times -2 is (-6 -8), row 1 over 5 is
    // (1 1.2), and row 3 minus 0.5 times row 2 is (1 + 3, 2 + 4) = (4 6).
    EXPECT_EQ(r.SwapRow(1, 3), GXOK);
    EXPECT_EQ(r.MulRow(2, -2.0), GXOK);
    EXPECT_EQ(r.DivRow(1, 5.0), GXOK);
    EXPECT_EQ(r.Row1MinusRow2Mul(3, 2, 0.5), GXOK);
    ExpectGeneral(r, 3, 2, {1, 1.2, -6, -8, 4, 6});
    std::vector<GXRESULT> refused;
    printed = CapturedStdout([&] {
        // Rows 0 and 4 are out of range for 3 rows; each operation refuses silently.
        refused.push_back(r.SwapRow(0, 1));
        refused.push_back(r.MulRow(4, 1.0));
        refused.push_back(r.DivRow(0, 1.0));
        refused.push_back(r.Row1MinusRow2Mul(1, 4, 1.0));
    });
    EXPECT_EQ(refused, std::vector<GXRESULT>(4, GXERR));
    EXPECT_EQ(printed, "");

    // Copies are deep; self-assignment changes nothing.
    GxMatrix copy(r);
    GxMatrix assigned;
    assigned = r;
    // copy and assigned must own their storage: this change of r(1, 1) must not reach them.
    r.Set(1, 1, 100.0);
    EXPECT_EQ(copy.v(1, 1), 1.0);
    EXPECT_EQ(assigned.v(1, 1), 1.0);
    // Self-assignment must leave the contents intact.
    assigned = assigned;
    ExpectGeneral(assigned, 3, 2, {1, 1.2, -6, -8, 4, 6});
    GxMatrix empty;
    // Assigning an empty matrix makes the target empty too.
    assigned = empty;
    EXPECT_EQ(assigned.nr(), 0);

    GxMatrix id;
    id.Create(2, 3);
    // On a non-square matrix LoadIdentity sets the (i, i) elements that exist, (1, 1) and (2, 2)
    // here, and zeros the rest.
    id.LoadIdentity();
    ExpectGeneral(id, 2, 3, {1, 0, 0, 0, 1, 0}, 0.0);
}

TEST(GeneralMatrix, TransposeAndPrint)
{
    GxMatrix m = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Transpose of a square general matrix works in place.
    EXPECT_EQ(m.Transpose(), GXOK);
    ExpectGeneral(m, 3, 3, {1, 4, 7, 2, 5, 8, 3, 6, 9}, 0.0);
    GxMatrix r = Make(2, 3, {1, 2, 3, 4, 5, 6});
    GXRESULT res = GXOK;
    // A non-square general matrix is refused with a message and left as it was.
    std::string printed = CapturedStdout([&] { res = r.Transpose(); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxMatrix::Transpose() doesn't suppose non-square matrix currently.\n");
    ExpectGeneral(r, 2, 3, {1, 2, 3, 4, 5, 6}, 0.0);

    const GxMatrix shown = Make(2, 2, {1, -2.5, 3, 4});
    // Print applies the format to each element with no separator and ends each row with a newline:
    // "%6.2f" gives "  1.00" and " -2.50".
    printed = CapturedStdout([&] { shown.Print("%6.2f"); });
    EXPECT_EQ(printed, "  1.00 -2.50\n  3.00  4.00\n");
}

TEST(GeneralMatrix, InvertSingularNonSquareAndBadlyScaled)
{
    GxMatrix m = Make(2, 2, {0, 1, 1, 0});
    // (0 1; 1 0) has a zero first pivot, so inversion needs a row exchange; the matrix is its own
    // inverse.
    ASSERT_EQ(m.Invert(), GXOK);
    ExpectGeneral(m, 2, 2, {0, 1, 1, 0}, 0.0);
    GxMatrix equalRows = Make(3, 3, {1, 2, 3, 1, 2, 3, 0, 1, 5});
    EXPECT_EQ(equalRows.Invert(), GXERR);
    // The pivot test is absolute: a tiny but regular matrix is refused,
    // a huge one inverted.
    GxMatrix tiny = Make(2, 2, {1e-6, 0, 0, 1});
    // 1e-6 lies below the absolute pivot bound of 1e-5 even though the matrix is regular.
    EXPECT_EQ(tiny.Invert(), GXERR);
    // det = 3e8 * 2e8 - 1e8 * 1e8 = 5e16, so the inverse is (2e8 -1e8; -1e8 3e8) / 5e16 = (0.4e-8
    // -0.2e-8; -0.2e-8 0.6e-8).
    GxMatrix huge = Make(2, 2, {3e8, 1e8, 1e8, 2e8});
    ASSERT_EQ(huge.Invert(), GXOK);
    ExpectGeneral(huge, 2, 2, {0.4e-8, -0.2e-8, -0.2e-8, 0.6e-8}, 1e-20);
    // Non-square: refused, untouched.
    GxMatrix rect = Make(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(rect.Invert(), GXERR);
    ExpectGeneral(rect, 2, 3, {1, 2, 3, 4, 5, 6}, 0.0);
    // A pivot that is not a number is refused too.
    GxMatrix nan = Make(2, 2, {std::numeric_limits<double>::quiet_NaN(), 0, 0, 1});
    EXPECT_EQ(nan.Invert(), GXERR);

    std::mt19937 rng(71);
    for (int n = 1; n <= 7; ++n) {
        for (int t = 0; t < 20; ++t) {
            const GxMatrix a = RandomMatrix(rng, n, n);
            // Draws with |det| below 1e-3 are skipped, since an ill-conditioned inverse could miss
            // the 1e-9 bound on a times inv.
            if (std::fabs(EliminationDet(a)) < 1e-3) {
                continue;
            }
            GxMatrix inv = a;
            ASSERT_EQ(inv.Invert(), GXOK);
            // a times its inverse, formed by the independent Product, must be the identity to
            // within 1e-9.
            ExpectGeneral(Make(n, n, Product(a, inv)), n, n, Identity(n), 1e-9);
        }
    }
}

TEST(GeneralMatrix, DeterminantAgreesWithEliminationAndThePlainRule)
{
    double det = 99;
    ASSERT_EQ(Make(2, 2, {1, 2, 3, 4}).GetDeterminant(det), GXOK);
    // 1 * 4 - 2 * 3 = -2, exactly.
    EXPECT_EQ(det, -2.0);
    GxMatrix id;
    id.Create(3, 3);
    id.LoadIdentity();
    ASSERT_EQ(id.GetDeterminant(det), GXOK);
    EXPECT_EQ(det, 1.0);
    ASSERT_EQ(Make(1, 1, {5}).GetDeterminant(det), GXOK);
    EXPECT_EQ(det, 5.0);
    det = 99;
    // A non-square matrix is refused, and det keeps its previous value 99.
    EXPECT_EQ(Make(2, 3, {1, 2, 3, 4, 5, 6}).GetDeterminant(det), GXERR);
    EXPECT_EQ(det, 99.0);
    // Row 2 is twice row 1, and the determinant must come out exactly 0.
    ASSERT_EQ(Make(3, 3, {1, 2, 3, 2, 4, 6, 7, 8, 9}).GetDeterminant(det), GXOK);
    EXPECT_EQ(det, 0.0);

    std::mt19937 rng(72);
    for (int n = 3; n <= 7; ++n) {
        for (int t = 0; t < 5; ++t) {
            const GxMatrix a = RandomMatrix(rng, n, n, -3, 3);
            std::vector<double> plain(static_cast<size_t>(n) * n);
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) {
                    plain[r * n + c] = a.v(r + 1, c + 1);
                }
            }
            ASSERT_EQ(a.GetDeterminant(det), GXOK);
            // The shared minors change nothing, not even the rounding.
            EXPECT_EQ(det, PlainCofactorDet(plain, n)) << n;
            // Elimination rounds differently, so it is compared within 1e-10 scaled by 1 + |det|.
            EXPECT_NEAR(det, EliminationDet(a), 1e-10 * (1 + std::fabs(det)));
        }
    }
    // Sizes where the unshared rule would run for ages.
    for (int n : {12, 16}) {
        // The unshared recursion would need on the order of n! products, about 4.8e8 for n = 12,
        // so only elimination is compared here.
        const GxMatrix a = RandomMatrix(rng, n, n);
        ASSERT_EQ(a.GetDeterminant(det), GXOK);
        EXPECT_NEAR(det, EliminationDet(a), 1e-9 * (1 + std::fabs(det)));
    }
}

TEST(GeneralMatrix, SubMatrixAndAdjugate)
{
    const GxMatrix m = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10});
    GxMatrix sub;
    // GetSubMatrix(sub, r, c) drops row r and column c: removing row 2 and column 3 of (1 2 3; 4 5
    // 6; 7 8 10) leaves (1 2; 7 8).
    ASSERT_EQ(m.GetSubMatrix(sub, 2, 3), GXOK);
    ExpectGeneral(sub, 2, 2, {1, 2, 7, 8}, 0.0);
    ASSERT_EQ(m.GetSubMatrix(sub, 1, 1), GXOK);
    ExpectGeneral(sub, 2, 2, {5, 6, 8, 10}, 0.0);
    // Indices out of range: refused, sub untouched.
    for (auto rc : {std::pair<int, int>{0, 1}, {4, 1}, {1, 0}, {1, 4}}) {
        // Each index outside 1 to 3 is refused, and sub keeps the 2 x 2 from the last success.
        EXPECT_EQ(m.GetSubMatrix(sub, rc.first, rc.second), GXERR);
        ExpectGeneral(sub, 2, 2, {5, 6, 8, 10}, 0.0);
    }
    GxMatrix self = m;
    // The source may also be the destination: removing row 3 and column 2 from self leaves (1 3; 4
    // 6).
    ASSERT_EQ(self.GetSubMatrix(self, 3, 2), GXOK);
    ExpectGeneral(self, 2, 2, {1, 3, 4, 6}, 0.0);

    GxMatrix adj;
    // GetDeterminantMatrix yields the adjugate: for (a b; c d) it is (d -b; -c a), here (4 -2; -3
    // 1).
    ASSERT_EQ(Make(2, 2, {1, 2, 3, 4}).GetDeterminantMatrix(adj), GXOK);
    ExpectGeneral(adj, 2, 2, {4, -2, -3, 1}, 0.0);
    // A non-square input is refused, and adj keeps its previous contents.
    EXPECT_EQ(Make(2, 3, {1, 2, 3, 4, 5, 6}).GetDeterminantMatrix(adj), GXERR);
    ExpectGeneral(adj, 2, 2, {4, -2, -3, 1}, 0.0);
    GxMatrix selfAdj = m;
    // With the matrix as its own output the result must equal the adjugate computed into a
    // separate matrix; multiplying by the identity changes no bit, so the exact comparison holds.
    ASSERT_EQ(selfAdj.GetDeterminantMatrix(selfAdj), GXOK);
    ASSERT_EQ(m.GetDeterminantMatrix(adj), GXOK);
    ExpectGeneral(selfAdj, 3, 3, Product(adj, Make(3, 3, Identity(3))), 0.0);

    // A adj(A) = det(A) I.
    std::mt19937 rng(73);
    // For each n, a times its adjugate must be det(a) on the diagonal and zero elsewhere, within
    // 1e-12.
    for (int n = 2; n <= 6; ++n) {
        const GxMatrix a = RandomMatrix(rng, n, n);
        double det;
        ASSERT_EQ(a.GetDeterminant(det), GXOK);
        ASSERT_EQ(a.GetDeterminantMatrix(adj), GXOK);
        std::vector<double> want = Identity(n);
        for (double &x : want) {
            x *= det;
        }
        ExpectGeneral(Make(n, n, Product(a, adj)), n, n, want, 1e-12);
    }
}

TEST(GeneralMatrix, SumAndProduct)
{
    GxMatrix m = Make(2, 2, {1, 2, 3, 4});
    // Adding a matrix to itself doubles every element, so += must give the right sum when its
    // argument is the target.
    m += m;
    ExpectGeneral(m, 2, 2, {2, 4, 6, 8}, 0.0);
    m += Make(2, 2, {1, 1, 1, 1});
    ExpectGeneral(m, 2, 2, {3, 5, 7, 9}, 0.0);
    GxMatrix big;
    big.Create(3, 3);
    // A 3 x 3 plus a 2 x 2 prints the mismatch message and leaves big all zeros.
    std::string printed = CapturedStdout([&] { big += m; });
    EXPECT_EQ(printed, "GxMatirx::operator+=\n  Number of rows and/or columns doesn't match.\n");
    ExpectGeneral(big, 3, 3, std::vector<double>(9, 0.0), 0.0);

    const GxMatrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const GxMatrix b = Make(3, 2, {7, 8, 9, 10, 11, 12});
    // (1 2 3; 4 5 6)(7 8; 9 10; 11 12): for example (1, 1) = 7 + 18 + 33 = 58 and (2, 2) = 32 + 50
    // + 72 = 154.
    const GxMatrix &ab = a * b;
    ExpectGeneral(ab, 2, 2, {58, 64, 139, 154}, 0.0);
    // The result lives in a's temporary and is reused.
    EXPECT_EQ(&ab, a.UseTemporaryMatrix());
    // A second product with a on the left returns the same object, so the reference ab now holds
    // that 2 x 1 result; a result must be copied before a is used on the left again.
    EXPECT_EQ(&(a * Make(3, 1, {1, 1, 1})), &ab);

    // Mismatched counts: the warning, then one message per element of b
    // read out of its range (k = 3 for every one of the 2 x 3 results).
    const GxMatrix *bad = nullptr;
    // For 2 x 3 times 2 x 3 the product still runs k up to a.nc() = 3 while b has only 2 rows, so
    // each of the six results reads b(3, j) once out of range; the result has a's rows and b's
    // columns.
    printed = CapturedStdout([&] { bad = &(a * a); });
    std::string want = "Warning : Invalid Matrix Multiplier.\n";
    for (int i = 0; i < 6; ++i) {
        want += kOutOfRange;
    }
    EXPECT_EQ(printed, want);
    EXPECT_EQ(bad->nr(), 2);
    EXPECT_EQ(bad->nc(), 3);

    // a * (a * c): the inner product is the outer one's output matrix.
    std::mt19937 rng(74);
    const GxMatrix s = RandomMatrix(rng, 4, 4), c = RandomMatrix(rng, 4, 3);
    const std::vector<double> want2 = Product(s, Make(4, 3, Product(s, c)));
    const GxMatrix &twice = s * (s * c);
    // The outer product reads its right operand from the same matrix it writes, yet the values
    // must match two independent Products.
    ExpectGeneral(twice, 4, 3, want2, 1e-14);
    const GxMatrix wide = RandomMatrix(rng, 4, 6);
    const std::vector<double> want3 = Product(s, Make(4, 6, Product(s, wide)));
    // Six columns repeat the same sharing with a result shaped differently from the 4 x 3 held
    // before.
    ExpectGeneral(s * (s * wide), 4, 6, want3, 1e-14);
}

TEST(GeneralMatrix, AssignToMatrix4x4)
{
    GxMatrix4x4 m(GXTRUE);
    m.Translate(5, 6, 7);
    const GxMatrix square = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A 3 x 3 fills the upper-left block and the rest takes the identity's values: the translation
    // (5, 6, 7) in column 4 is cleared, with no warning.
    std::string printed = CapturedStdout([&] { m = square; });
    EXPECT_EQ(printed, "");
    ExpectMatrix<4>(m, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}, 0.0);

    GxMatrix4x4 k(GXTRUE);
    k.Translate(5, 6, 7);
    const GxMatrix wide = Make(2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Any other shape prints the warning and copies only its overlap with the 4 x 4, rows 1 and 2
    // and columns 1 to 4: (1, 4) = 4 and (2, 4) = 9 replace the translation's 5 and 6, while rows
    // 3 and 4 keep (0 0 1 7) and (0 0 0 1).
    printed = CapturedStdout([&] { k = wide; });
    EXPECT_EQ(printed, "GxMatrix4x4::operator=(const GxMatrix &mat)\n  Warning:\n"
                       "  Right hand side of the substitution is not 3x3 nor 4x4 matrix.\n");
    ExpectMatrix<4>(k, {1, 2, 3, 4, 6, 7, 8, 9, 0, 0, 1, 7, 0, 0, 0, 1}, 0.0);

    std::vector<double> v(16);
    for (int i = 0; i < 16; ++i) {
        v[i] = i + 0.5;
    }
    // A 4 x 4 is copied element for element, so exact equality is required.
    k = Make(4, 4, v);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(k.GetArray()[i], v[i]);
    }
}

TEST(GeneralMatrix, LUDecomposition)
{
    GxMatrix L, U;
    // L has a unit diagonal: for (4 2; 2 3), l21 = 2 / 4 = 0.5 and u22 = 3 - 0.5 * 2 = 2.
    ASSERT_EQ(GxLUDecomposition(L, U, Make(2, 2, {4, 2, 2, 3})), GXOK);
    ExpectGeneral(L, 2, 2, {1, 0, 0.5, 1}, 0.0);
    ExpectGeneral(U, 2, 2, {4, 2, 0, 2}, 0.0);
    // No rows are exchanged: (0 1; 1 0) fails at its first pivot, and in the 3 x 3, row 2 minus 2
    // times row 1 is (0 0 1), so pivot (2, 2) is zero; the message names that position.
    const struct {
        GxMatrix a;
        const char *message;
    } refused[] = {
        {Make(2, 2, {0, 1, 1, 0}),
         "GxLUDecomposition()\n  Cannot find the decomposition.\n  Original Matrix's (1,1)=0.0\n"},
        {Make(3, 3, {1, 2, 3, 2, 4, 7, 1, 1, 1}),
         "GxLUDecomposition()\n  Cannot find the decomposition.\n  Original Matrix's (2,2)=0.0\n"},
        {Make(2, 3, {1, 2, 3, 4, 5, 6}), "GxLUDecomposition()\n  The original matrix is not a square matrix.\n"},
    };
    for (const auto &f : refused) {
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = GxLUDecomposition(L, U, f.a); });
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, f.message);
    }
    // A singular matrix decomposes when only its last pivot vanishes.
    ASSERT_EQ(GxLUDecomposition(L, U, Make(2, 2, {1, 2, 2, 4})), GXOK);
    // For (1 2; 2 4), u22 = 4 - 2 * 2 = 0 is the last pivot, and no later step divides by it.
    EXPECT_EQ(U.v(2, 2), 0.0);

    std::mt19937 rng(75);
    for (int n = 1; n <= 6; ++n) {
        GxMatrix a = RandomMatrix(rng, n, n);
        for (int i = 1; i <= n; ++i) {
            // Adding n to each diagonal element of a matrix drawn from [-1, 1) keeps the pivots
            // away from zero.
            a.Set(i, i, a.v(i, i) + n);
        }
        ASSERT_EQ(GxLUDecomposition(L, U, a), GXOK);
        std::vector<double> want(static_cast<size_t>(n) * n);
        for (int r = 1; r <= n; ++r) {
            for (int c = 1; c <= n; ++c) {
                want[(r - 1) * n + (c - 1)] = a.v(r, c);
                // L must have a unit diagonal and zeros above it; entries below are compared with
                // themselves, so any value passes there.
                EXPECT_EQ(L.v(r, c), r == c ? 1.0 : (c > r ? 0.0 : L.v(r, c)));
                if (c < r) {
                    // U must be upper triangular, up to 1e-12 below the diagonal.
                    EXPECT_NEAR(U.v(r, c), 0.0, 1e-12);
                }
            }
        }
        // L U must rebuild a within 1e-12.
        ExpectGeneral(Make(n, n, Product(L, U)), n, n, want, 1e-12);
    }
}

TEST(GeneralMatrix, CholeskyDecomposition)
{
    GxMatrix G;
    // For (4 2; 2 3), g11 = sqrt 4 = 2, g21 = 2 / 2 = 1 and g22 = sqrt(3 - 1) = sqrt 2; G is lower
    // triangular with G G^T = A.
    ASSERT_EQ(GxCholeskyDecomposition(G, Make(2, 2, {4, 2, 2, 3})), GXOK);
    ExpectGeneral(G, 2, 2, {2, 0, 1, std::sqrt(2.0)}, 1e-15);

    const std::string notPositive = "GxCholeskyDecomposition()\n  The matrix is not positive definite.\n";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // (1 2; 2 1) has eigenvalues 3 and -1, and diag(2, 3, -1) a negative entry, so neither is
    // positive definite; the last two cases fail in the LU step first, and both messages are
    // printed in order.
    struct Refused {
        GxMatrix a;
        std::string message;
    } refused[] = {
        {Make(2, 2, {1, 2, 2, 1}), notPositive},
        {Make(3, 3, {2, 0, 0, 0, 3, 0, 0, 0, -1}), notPositive},
        {Make(2, 2, {4, 2, 2, nan}), notPositive},
        {Make(2, 2, {0, 1, 1, 0}),
         "GxLUDecomposition()\n  Cannot find the decomposition.\n  Original Matrix's (1,1)=0.0\n"
         "GxCholeskyDecomposition()\n  Cannot find LUDecomposition.\n"},
        {Make(2, 3, {1, 2, 3, 4, 5, 6}), "GxLUDecomposition()\n  The original matrix is not a square matrix.\n"
                                         "GxCholeskyDecomposition()\n  Cannot find LUDecomposition.\n"},
    };
    for (const Refused &f : refused) {
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = GxCholeskyDecomposition(G, f.a); });
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, f.message);
    }

    // Random positive definite B B^T + I, some badly scaled (K A K with a
    // diagonal K spreading over 1e3): G G^T = A.
    std::mt19937 rng(76);
    for (int n = 1; n <= 6; ++n) {
        for (double spread : {1.0, 1e3}) {
            const GxMatrix b = RandomMatrix(rng, n, n);
            GxMatrix bt = b;
            bt.Transpose();
            GxMatrix a = Make(n, n, Product(b, bt));
            for (int i = 1; i <= n; ++i) {
                a.Set(i, i, a.v(i, i) + 1.0);
            }
            for (int r = 1; r <= n; ++r) {
                for (int c = 1; c <= n; ++c) {
                    // The factor grows geometrically from 1 at index 1 to spread at index n;
                    // std::max(1, n - 1) avoids dividing by zero for n = 1, where the factor is 1.
                    const double kr = std::pow(spread, (r - 1.0) / std::max(1, n - 1));
                    const double kc = std::pow(spread, (c - 1.0) / std::max(1, n - 1));
                    a.Set(r, c, a.v(r, c) * kr * kc);
                }
            }
            ASSERT_EQ(GxCholeskyDecomposition(G, a), GXOK);
            GxMatrix gt = G;
            gt.Transpose();
            std::vector<double> want(static_cast<size_t>(n) * n);
            for (int r = 1; r <= n; ++r) {
                for (int c = 1; c <= n; ++c) {
                    want[(r - 1) * n + (c - 1)] = a.v(r, c);
                    if (c > r) {
                        // G must be exactly zero above its diagonal.
                        EXPECT_EQ(G.v(r, c), 0.0);
                    }
                }
            }
            // Elements of a reach about spread squared, so the bound grows with spread * spread
            // and with n for the longer sums.
            ExpectGeneral(Make(n, n, Product(G, gt)), n, n, want, 1e-12 * (n + 1) * spread * spread);
        }
    }
}

namespace {

// E holds the eigenvalues on its diagonal and off-diagonal elements no
// larger than the threshold, V is orthonormal and A V = V diag(E).
void ExpectEigenSystem(const GxMatrix &A, const GxMatrix &E, const GxMatrix &V, double threshold, double eps)
{
    // V must have orthonormal columns to within 1e-12 whatever eps is; column c of A V must equal
    // column c of V times E(c, c), and every off-diagonal element of E must lie within the
    // threshold.
    const int n = A.nr();
    GxMatrix vt = V;
    vt.Transpose();
    ExpectGeneral(Make(n, n, Product(vt, V)), n, n, Identity(n), 1e-12);
    const std::vector<double> av = Product(A, V);
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) {
            EXPECT_NEAR(av[(r - 1) * n + (c - 1)], V.v(r, c) * E.v(c, c), eps);
            if (r != c) {
                EXPECT_LE(std::fabs(E.v(r, c)), threshold);
            }
        }
    }
}

} // namespace

TEST(GeneralMatrix, JacobiEigenSystems)
{
    GxMatrix E, V;
    const GxMatrix a = Make(2, 2, {2, 1, 1, 2});
    // (2 1; 1 2) has eigenvalues 3 and 1 with eigenvectors along (1, 1) and (1, -1); their order
    // in E is not fixed, so big finds the column of the larger one.
    ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(E, V, a, 1e-10), GXOK);
    EXPECT_NEAR(std::max(E.v(1, 1), E.v(2, 2)), 3.0, 1e-12);
    EXPECT_NEAR(std::min(E.v(1, 1), E.v(2, 2)), 1.0, 1e-12);
    const int big = E.v(1, 1) > E.v(2, 2) ? 1 : 2;
    // The eigenvector of 3 has equal components of magnitude 1 / sqrt 2; the other has opposite
    // components.
    EXPECT_NEAR(std::fabs(V.v(1, big)), 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(V.v(1, big), V.v(2, big), 1e-12);
    EXPECT_NEAR(V.v(1, 3 - big), -V.v(2, 3 - big), 1e-12);
    ExpectEigenSystem(a, E, V, 1e-10, 1e-12);

    // Diagonal entries far apart: the rotation's cosine must not cancel to
    // zero (which would make the sine infinite and everything NaN).
    const GxMatrix wide = Make(2, 2, {0, 0.1, 0.1, 1e10});
    ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(E, V, wide, 1e-10), GXOK);
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 2; ++c) {
            EXPECT_TRUE(std::isfinite(E.v(r, c)) && std::isfinite(V.v(r, c)));
        }
    }
    // The eigenvalues are about 1e10 and -0.1^2 / 1e10 = -1e-12; the small one is checked only to
    // within 1e-5.
    EXPECT_NEAR(std::max(E.v(1, 1), E.v(2, 2)), 1e10, 1e-5);
    EXPECT_NEAR(std::min(E.v(1, 1), E.v(2, 2)), -1e-12, 1e-5);
    ExpectEigenSystem(wide, E, V, 1e-10, 1e-5);

    const GxMatrix notSquare = Make(2, 3, {1, 2, 3, 4, 5, 6});
    GXRESULT res = GXOK;
    std::string printed =
        CapturedStdout([&] { res = GxFindEigenValueEigenVectorByJacobiMethod(E, V, notSquare, 1e-10); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxFindEigenValueEigenVectorByJacobiMethod()\n  The matrix must be square, symmetric.\n");
    // A threshold no element can stay under: the sweeps stop at the limit.
    const GxMatrix diagonal = Make(2, 2, {1, 0, 0, 2});
    res = GXOK;
    // No magnitude can be at most -1, so even a diagonal matrix never meets the threshold, and the
    // function gives up with GXERR.
    printed = CapturedStdout([&] { res = GxFindEigenValueEigenVectorByJacobiMethod(E, V, diagonal, -1.0); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxFindEigenValueEigenVectorByJacobiMethod()\n  No convergence after 100 sweeps.\n");
    // Singular: one eigenvalue 0.
    const GxMatrix singular = Make(3, 3, {1, 1, 0, 1, 1, 0, 0, 0, 2});
    // The block (1 1; 1 1) has eigenvalues 0 and 2, and the separate (3, 3) = 2 adds a second 2;
    // the values are sorted because their order in E is not fixed.
    ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(E, V, singular, 1e-12), GXOK);
    std::vector<double> values = {E.v(1, 1), E.v(2, 2), E.v(3, 3)};
    std::sort(values.begin(), values.end());
    EXPECT_NEAR(values[0], 0.0, 1e-12);
    EXPECT_NEAR(values[1], 2.0, 1e-12);
    EXPECT_NEAR(values[2], 2.0, 1e-12);
    ExpectEigenSystem(singular, E, V, 1e-12, 1e-12);
    // Already diagonal, and equal eigenvalues.
    ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(E, V, Make(2, 2, {5, 0, 0, 5}), 0.0), GXOK);
    // With threshold 0 and no off-diagonal element no rotation is needed, so E equals the input
    // and V the identity exactly.
    ExpectGeneral(E, 2, 2, {5, 0, 0, 5}, 0.0);
    ExpectGeneral(V, 2, 2, {1, 0, 0, 1}, 0.0);

    // Random symmetric matrices, some with badly scaled rows and columns.
    std::mt19937 rng(77);
    for (int n = 2; n <= 7; ++n) {
        for (double spread : {1.0, 1e4}) {
            GxMatrix s = RandomMatrix(rng, n, n);
            // Row r and column r are each multiplied by k, so element (r, c) ends up as k_r k_c
            // times its draw and the diagonal as k_r squared; k runs from 1 to spread.
            for (int r = 1; r <= n; ++r) {
                const double k = std::pow(spread, (r - 1.0) / (n - 1.0));
                for (int c = 1; c <= n; ++c) {
                    s.Set(r, c, s.v(r, c) * k);
                    s.Set(c, r, s.v(c, r) * k);
                }
            }
            // Copying the upper triangle into the lower makes s symmetric; the scaling is
            // symmetric too, so the result is still K S K.
            for (int r = 1; r <= n; ++r) {
                for (int c = r + 1; c <= n; ++c) {
                    s.Set(c, r, s.v(r, c));
                }
            }
            // Elements reach about spread squared, so the threshold and eps scale with spread *
            // spread.
            const double threshold = 1e-12 * spread * spread;
            ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(E, V, s, threshold), GXOK);
            ExpectEigenSystem(s, E, V, threshold, 1e-10 * spread * spread);
        }
    }
}

TEST(GeneralMatrix, DecompositionsRefuseElementsThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The message names the pivot's position and reads "=0.0" whatever the non-finite value there.
    const std::string luAt22 = "GxLUDecomposition()\n  Cannot find the decomposition.\n  Original Matrix's (2,2)=0.0\n";
    const std::string noLU = "GxCholeskyDecomposition()\n  Cannot find LUDecomposition.\n";
    const std::string notFinite = "GxFindEigenValueEigenVectorByJacobiMethod()\n  An element is not a finite number.\n";
    struct Refused {
        GxMatrix a;
        std::string message;
    };
    // Each NaN or infinite element reaches a pivot, the last one at the
    // latest; that pivot's position is reported. Jacobi refuses them too,
    // and eigenvalues that overflow.
    const Refused lu[] = {
        {Make(2, 2, {1, 2, 3, nan}), luAt22},
        {Make(2, 2, {1, nan, 0, 1}), luAt22},
        {Make(2, 2, {1, 0, 0, -inf}), luAt22},
        {Make(3, 3, {1, 0, 0, 0, 1, 0, nan, 0, 1}),
         "GxLUDecomposition()\n  Cannot find the decomposition.\n  Original Matrix's (3,3)=0.0\n"},
        {Make(2, 2, {inf, 0, 0, 1}),
         "GxLUDecomposition()\n  Cannot find the decomposition.\n  Original Matrix's (1,1)=0.0\n"},
    };
    // In (1 NaN; 0 1), u22 = 1 - 0 * NaN is NaN, so a NaN above the diagonal still reaches pivot
    // (2, 2); in the 3 x 3, l31 = NaN carries into pivot (3, 3).
    for (const Refused &f : lu) {
        GxMatrix L, U;
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = GxLUDecomposition(L, U, f.a); });
        EXPECT_EQ(res, GXERR) << f.message;
        EXPECT_EQ(printed, f.message);
    }
    // An infinite (1, 1) stops the LU step, so both messages appear; an infinite (2, 2) gets past
    // LU into the Cholesky step, which reports it as not positive definite.
    const Refused cholesky[] = {
        {Make(2, 2, {inf, 0, 0, 1}),
         "GxLUDecomposition()\n  Cannot find the decomposition.\n  Original Matrix's (1,1)=0.0\n" + noLU},
        {Make(2, 2, {1, 0, 0, inf}), "GxCholeskyDecomposition()\n  The matrix is not positive definite.\n"},
    };
    for (const Refused &f : cholesky) {
        GxMatrix G;
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = GxCholeskyDecomposition(G, f.a); });
        EXPECT_EQ(res, GXERR) << f.message;
        EXPECT_EQ(printed, f.message);
    }
    // The lower 2 x 2 block with all elements 1e308 has eigenvalues 0 and 2e308, beyond the
    // largest double, about 1.8e308.
    const GxMatrix jacobi[] = {
        Make(2, 2, {1, nan, nan, 1}),
        Make(2, 2, {nan, 0, 0, 1}),
        Make(2, 2, {inf, 0, 0, 1}),
        Make(2, 2, {1, inf, inf, 1}),
        // An eigenvalue of 2e308 overflows.
        Make(3, 3, {1, 0, 0, 0, 1e308, 1e308, 0, 1e308, 1e308}),
    };
    for (const GxMatrix &a : jacobi) {
        GxMatrix E, V;
        GXRESULT res = GXOK;
        const std::string printed =
            CapturedStdout([&] { res = GxFindEigenValueEigenVectorByJacobiMethod(E, V, a, 1e-10); });
        // On failure the first row is printed to tell the cases apart.
        EXPECT_EQ(res, GXERR) << a.v(1, 1) << " " << a.v(1, 2);
        EXPECT_EQ(printed, notFinite);
    }
}

TEST(GeneralMatrix, JacobiOnElementsFarFromOne)
{
    // (a e; e -a) has the eigenvalues +-hypot(a, e); the eigenvector of the
    // larger one is (1, t) for a > 0 and (t, 1) for a < 0, with
    // t = e / (|a| + hypot(a, e)). The plain sum of
    // squares behind the rotation's angle overflows for |a| = 1e200 and 1e160
    // and underflows for a = e = 1e-200.
    struct Case {
        double a, e, threshold;
    } cases[] = {{1e200, 1, 1e-10}, {-1e200, 1, 1e-10}, {1e-200, 1e-200, 1e-210}, {1e160, 3e160, 1e150}};
    // Each threshold follows the elements' size, e.g. 1e-210 for elements of 1e-200; for a = 1e160
    // and e = 3e160, lambda = sqrt(10) * 1e160, about 3.16e160, while a^2 + e^2 = 1e321 would
    // overflow.
    for (const Case &t : cases) {
        GxMatrix E, V;
        ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(E, V, Make(2, 2, {t.a, t.e, t.e, -t.a}), t.threshold), GXOK)
            << t.a;
        // lambda and slope come from std::hypot, which avoids the overflow and underflow the cases
        // probe.
        const double lambda = std::hypot(t.a, t.e), slope = t.e / (std::fabs(t.a) + lambda);
        const int big = E.v(1, 1) > E.v(2, 2) ? 1 : 2, small = 3 - big;
        EXPECT_NEAR(E.v(big, big), lambda, 1e-14 * lambda) << t.a;
        EXPECT_NEAR(E.v(small, small), -lambda, 1e-14 * lambda) << t.a;
        EXPECT_LE(std::fabs(E.v(1, 2)), t.threshold) << t.a;
        const int lead = t.a > 0 ? 1 : 2;
        // The eigenvector of the larger eigenvalue is (1, t) or (t, 1) normalised, so its lead
        // component has magnitude 1 / hypot(1, t) and the other component divided by it gives t.
        EXPECT_NEAR(std::fabs(V.v(lead, big)), 1 / std::hypot(1.0, slope), 1e-14) << t.a;
        EXPECT_NEAR(V.v(3 - lead, big) / V.v(lead, big), slope, 1e-14 * slope) << t.a;
        GxMatrix vt = V;
        vt.Transpose();
        ExpectGeneral(Make(2, 2, Product(vt, V)), 2, 2, Identity(2), 1e-14);
    }
}

namespace {

// Every element of scaled is k times the one of unit, to the bit.
void ExpectScaledElements(const GxMatrix &scaled, const GxMatrix &unit, double k, const char *what)
{
    // Exact equality is possible only because the factors used are powers of two, whose products
    // change only the exponent as long as nothing underflows.
    ASSERT_EQ(scaled.nr(), unit.nr()) << what;
    ASSERT_EQ(scaled.nc(), unit.nc()) << what;
    for (int r = 1; r <= unit.nr(); ++r) {
        for (int c = 1; c <= unit.nc(); ++c) {
            EXPECT_EQ(scaled.v(r, c), k * unit.v(r, c)) << what << " (" << r << "," << c << ")";
        }
    }
}

} // namespace

TEST(GeneralMatrix, DecompositionsOfScaledMatrices)
{
    // A matrix scaled by 2^-10 with GxTolerance and the threshold scaled
    // alike: L and V stay, U and E scale by 2^-10 and G by 2^-5, to the bit.
    const double k = std::ldexp(1.0, -10);
    // The last matrix is not definite (no Cholesky factor); the squares of
    // its elements overflow at unit scale only.
    const struct {
        GxMatrix a;
        bool definite;
    } cases[] = {
        {Make(2, 2, {4, 2, 2, 3}), true},
        {Make(3, 3, {4, 2, 1, 2, 5, 3, 1, 3, 6}), true},
        {Make(4, 4, {2e3, 1, 0.5, 3, 1, 4e-3, 1e-3, 0, 0.5, 1e-3, 7, 2, 3, 0, 2, 5e2}), true},
        {Make(2, 2, {1e-4, 3e-5, 3e-5, 2e-4}), true},
        {Make(2, 2, {1e154, 1e154, 1e154, -1e154}), false},
    };
    // In the last case a11 > 0 > a22, so the symmetric matrix has eigenvalues of both signs and is
    // indefinite.
    for (const auto &t : cases) {
        const GxMatrix &a = t.a;
        const bool definite = t.definite;
        // as holds k times each element of a, exact since k = 2^-10 is a power of two.
        GxMatrix as = a;
        for (int r = 1; r <= a.nr(); ++r) {
            for (int c = 1; c <= a.nc(); ++c) {
                as.Set(r, c, k * a.v(r, c));
            }
        }
        GxMatrix L, U, G, E, V, Ls, Us, Gs, Es, Vs;
        ASSERT_EQ(GxLUDecomposition(L, U, a), GXOK);
        // The threshold follows the size of a(1, 1), so each case gets one in proportion to its
        // elements.
        const double threshold = 1e-12 * std::fabs(a.v(1, 1));
        ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(E, V, a, threshold), GXOK);
        if (definite) {
            ASSERT_EQ(GxCholeskyDecomposition(G, a), GXOK);
        }
        {
            // The guard scales GxTolerance by k only inside this block, so the unit runs used the
            // default and the scaled runs see the same ratio of pivot to tolerance.
            GxTestTolerance guard(GxTolerance * k);
            ASSERT_EQ(GxLUDecomposition(Ls, Us, as), GXOK);
            ASSERT_EQ(GxFindEigenValueEigenVectorByJacobiMethod(Es, Vs, as, k * threshold), GXOK);
            if (definite) {
                ASSERT_EQ(GxCholeskyDecomposition(Gs, as), GXOK);
            }
        }
        // For the non-definite case G and Gs were never filled; both stay empty, and their
        // comparison covers zero elements.
        ExpectScaledElements(Ls, L, 1.0, "L");
        ExpectScaledElements(Us, U, k, "U");
        // sqrt(2^-10) = 2^-5 exactly, since G G^T must rebuild a matrix scaled by k.
        ExpectScaledElements(Gs, G, std::sqrt(k), "G");
        ExpectScaledElements(Es, E, k, "E");
        ExpectScaledElements(Vs, V, 1.0, "V");
    }
}
