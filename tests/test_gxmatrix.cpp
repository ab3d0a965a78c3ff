// Tests of the fixed-size matrices: element access, row operations,
// inverses, rotations, translation and the products with vectors.
#include "gxmatrix.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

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
    GxMatrix4x4 m(GXTRUE);
    EXPECT_EQ(m.Set(1, 1, 7.0), GXOK);
    EXPECT_EQ(m.Set(2, 3, 5.0), GXOK);
    EXPECT_EQ(m.v(2, 3), 5.0);
    EXPECT_EQ(m.GetArray()[(2 - 1) * 4 + (3 - 1)], 5.0);
    const std::string msg =
        "GxMatrixTemplate::v()\n  Index out of range.  (Note : Row/Column begins with 1\n";
    for (auto rc : {std::pair<int, int>{0, 1}, {5, 5}, {1, 0}, {1, 5}}) {
        CaptureStdout();
        const double &x = m.v(rc.first, rc.second);
        EXPECT_EQ(GetCapturedStdout(), msg);
        EXPECT_EQ(&x, &m.v(1, 1));
    }
    CaptureStdout();
    EXPECT_EQ(m.Set(0, 1, 3.0), GXERR);
    EXPECT_EQ(m.Set(1, 5, 3.0), GXERR);
    EXPECT_EQ(m.Add(5, 1, 3.0), GXERR);
    EXPECT_EQ(m.SwapRow(0, 1), GXERR);
    EXPECT_EQ(m.DivRow(5, 2.0), GXERR);
    EXPECT_EQ(m.Row1MinusRow2Mul(1, 5, 2.0), GXERR);
    EXPECT_EQ(GetCapturedStdout(), "");
    const double want[16] = {7, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix<4>(m, want, 0.0);
}

TEST(MatrixTemplate, RowOperationsAndTranspose)
{
    GxMatrixTemplate<3, 3> m;
    const double vals[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i) {
        m.Set(i / 3 + 1, i % 3 + 1, vals[i]);
    }
    EXPECT_EQ(m.SwapRow(1, 3), GXOK);
    EXPECT_EQ(m.DivRow(2, 2.0), GXOK);
    EXPECT_EQ(m.Row1MinusRow2Mul(1, 3, 2.0), GXOK);
    EXPECT_EQ(m.Add(3, 3, 1.0), GXOK);
    const double want[9] = {5, 4, 3, 2, 2.5, 3, 1, 2, 4};
    ExpectMatrix<3>(m, want, 0.0);
    EXPECT_EQ(m.Transpose(), GXOK);
    const double wantT[9] = {5, 2, 1, 4, 2.5, 2, 3, 3, 4};
    ExpectMatrix<3>(m, wantT, 0.0);

    GxMatrixTemplate<3, 1> b;
    b.MakeZero();
    b.Set(1, 1, 1);
    b.Set(3, 1, 2);
    const GxMatrixTemplate<3, 1> p = m * b;
    EXPECT_EQ(p.v(1, 1), 7);
    EXPECT_EQ(p.v(2, 1), 8);
    EXPECT_EQ(p.v(3, 1), 11);

    CaptureStdout();
    EXPECT_EQ(b.Transpose(), GXERR);
    EXPECT_EQ(GetCapturedStdout(),
              "GxMatrixTemplate<>::Transpose()\n  This function is only for square matrix.\n");
}

TEST(MatrixTemplate, InvertExchangesRowsAndRefusesSingular)
{
    // Swaps x and y: A(1,1) = 0, so rows must be exchanged.
    GxMatrix4x4 swap(GXTRUE);
    swap.Set(1, 1, 0);
    swap.Set(1, 2, 1);
    swap.Set(2, 1, 1);
    swap.Set(2, 2, 0);
    GxMatrix4x4 inv = swap;
    EXPECT_EQ(inv.Invert(), GXOK);
    ExpectMatrix<4>(inv, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // First column (0, 2, 0).
    GxMatrix3x3 m;
    const double vals[9] = {0, 1, 0, 2, 0, 0, 0, 0, 4};
    for (int i = 0; i < 9; ++i) {
        m.Set(i / 3 + 1, i % 3 + 1, vals[i]);
    }
    EXPECT_EQ(m.Invert(), GXOK);
    ExpectMatrix<3>(m, {0, 0.5, 0, 1, 0, 0, 0, 0, 0.25});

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
        EXPECT_EQ(s.Invert(), c.res) << c.name;
    }
}

TEST(MatrixTemplate, InvertedCopyUndoesTheMatrix)
{
    GxMatrix4x4 m(GXTRUE);
    m.RotateXY(0.3);
    m.Translate(1, -2, 3);
    m.RotateZY(-1.1);
    m.Set(4, 1, 0.01); // not purely rigid
    GxMatrix4x4 inv = m;
    ASSERT_EQ(inv.Invert(), GXOK);
    GxVec3 p(0.7, -1.3, 2.9), q, r;
    m.Mul(q, p, 1.0);
    inv.Mul(r, q, 1.0);
    ExpectVec(r, p.x(), p.y(), p.z(), 1e-12);
}

TEST(Matrix4x4, PlaneRotationsAndTranslation)
{
    struct Case {
        const char *name;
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
        m.Mul(r, c.in, 1.0);
        ExpectVec(r, c.out.x(), c.out.y(), c.out.z());
        GxVec3 back;
        EXPECT_EQ(m.MulInverse(back, r, 1.0), GXOK) << c.name;
        ExpectVec(back, c.in.x(), c.in.y(), c.in.z());
        EXPECT_EQ(m.MulInverse(back, r, 0.0), GXOK) << c.name;
        ExpectVec(back, c.in.x(), c.in.y(), c.in.z());
    }

    // Post-multiplied: the rotation added last acts first.
    GxMatrix4x4 m(GXTRUE);
    m.RotateXY(0.4);
    m.RotateXZ(0.9);
    GxVec3 want(0.3, -0.2, 1.5);
    want.RotateXZ(0.9);
    want.RotateXY(0.4);
    ExpectVec(m * GxVec3(0.3, -0.2, 1.5), want.x(), want.y(), want.z());

    GxMatrix4x4 t(GXTRUE);
    t.Translate(1, 2, 3);
    GxVec3 r;
    t.Mul(r, GxVec3(0, 0, 0), 1.0);
    ExpectVec(r, 1, 2, 3, 0);
    t.Mul(r, GxVec3(0, 0, 0), 0.0);
    ExpectVec(r, 0, 0, 0, 0);
    EXPECT_EQ(t.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXOK);
    ExpectVec(r, 0, 0, 0, 0);
    EXPECT_EQ(t.MulInverse(r, GxVec3(5, 5, 5), 0.0), GXOK);
    ExpectVec(r, 5, 5, 5, 0);
    t.Translate(GxVec3(1, 1, 1));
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
    ExpectVec(m * p, 0.3, -1.2 * std::cos(a) - 2.5 * std::sin(a), 2.5 * std::cos(a) - 1.2 * std::sin(a));

    GxMatrix4x4 both(GXTRUE);
    both.RotateXY(0.4);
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
    m.Set(4, 4, 2.0);
    GxVec3 r;
    m.Mul(r, GxVec3(2, 4, 6), 1.0);
    ExpectVec(r, 1, 2, 3, 0);
    // Row 4 all zero: w' = 0, no division.
    GxMatrix4x4 z(GXTRUE);
    z.Set(4, 4, 0.0);
    z.Translate(1, 1, 1);
    z.Mul(r, GxVec3(2, 4, 6), 1.0);
    ExpectVec(r, 3, 5, 7, 0);
    // w' exactly at the tolerance is not divided, just above it is.
    z.Set(4, 4, 1e-5);
    z.Mul(r, GxVec3(0, 0, 0), 1.0);
    ExpectVec(r, 1, 1, 1, 0);
    z.Set(4, 4, 2e-5);
    z.Mul(r, GxVec3(0, 0, 0), 1.0);
    ExpectVec(r, 1 / 2e-5, 1 / 2e-5, 1 / 2e-5, 1e-6);
    // In place.
    GxVec3 p(2, 4, 6);
    m.Mul(p, p, 1.0);
    ExpectVec(p, 1, 2, 3, 0);
}

TEST(Matrix4x4, MulInverseOnSingularMatrices)
{
    GxMatrix4x4 m(GXTRUE);
    m.Set(2, 2, 0.0);
    GxVec3 r;
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXERR);
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 0.0), GXERR);
    // Near-singular: a pivot just below the tolerance.
    m.Set(2, 2, 0.9e-5);
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXERR);
    m.Set(2, 2, 1.1e-5);
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3), 1.0), GXOK);
    EXPECT_NEAR(r.y(), 2 / 1.1e-5, 1e-6);
    // A w below the tolerance takes the 3x3 block only: the translation
    // plays no part, even with a singular row 4.
    GxMatrix4x4 t(GXTRUE);
    t.Translate(9, 9, 9);
    t.Set(4, 4, 0.0);
    EXPECT_EQ(t.MulInverse(r, GxVec3(1, 2, 3), 0.9e-5), GXOK);
    ExpectVec(r, 1, 2, 3, 0);
}

// MulInverse undoes Mul for random rigid transforms, points and directions.
TEST(Matrix4x4, MulInverseUndoesMulForRigidTransforms)
{
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> angle(-GxPi, GxPi), coord(-100.0, 100.0);
    for (int trial = 0; trial < 200; ++trial) {
        GxMatrix4x4 m(GXTRUE);
        for (int k = 0; k < 4; ++k) {
            switch (gen() % 4) {
            case 0:
                m.RotateXY(angle(gen));
                break;
            case 1:
                m.RotateXZ(angle(gen));
                break;
            case 2:
                m.RotateZY(angle(gen));
                break;
            default:
                m.Translate(coord(gen), coord(gen), coord(gen));
            }
        }
        const GxVec3 p(coord(gen), coord(gen), coord(gen));
        for (double w : {0.0, 1.0}) {
            GxVec3 q, back;
            m.Mul(q, p, w);
            ASSERT_EQ(m.MulInverse(back, q, w), GXOK);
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
    for (const Case &c : cases) {
        GxMatrix3x3 m(GXTRUE);
        (m.*c.rotate)(GxPi / 2);
        const GxVec3 r = m * c.in;
        ExpectVec(r, c.out.x(), c.out.y(), c.out.z());
        ExpectVec(m.MulTranspose(r), c.in.x(), c.in.y(), c.in.z());
        GxVec3 back = r;
        EXPECT_EQ(m.MulInverse(back, back), GXOK);
        ExpectVec(back, c.in.x(), c.in.y(), c.in.z());
    }
    GxMatrix3x3 m;
    const double vals[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    for (int i = 0; i < 9; ++i) {
        m.Set(i / 3 + 1, i % 3 + 1, vals[i]);
    }
    EXPECT_EQ(m.v23(), 6);
    EXPECT_EQ(m.v32(), 8);
    GxVec3 v(1, 1, 1);
    m.MulTranspose(v, v);
    ExpectVec(v, 12, 15, 19, 0);
    m.Set33(9);
    GxVec3 r;
    EXPECT_EQ(m.MulInverse(r, GxVec3(1, 2, 3)), GXERR); // singular now
    EXPECT_EQ(GxIdentity3x3().v22(), 1);
    EXPECT_EQ(&GxIdentity3x3(), &GxIdentity3x3());
    EXPECT_EQ(GxIdentity4x4().v(4, 4), 1);
    EXPECT_EQ(GxIdentity4x4().v(4, 3), 0);
}

TEST(Matrix3x3, RotateAboutAnAxis)
{
    GxMatrix3x3 xy(GXTRUE);
    xy.RotateXY(GxPi / 2);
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
    rot.RotatePositive(viaRotation, GxVec3(0.3, -0.7, 0.2));
    const GxVec3 viaMatrix = r * GxVec3(0.3, -0.7, 0.2);
    ExpectVec(viaMatrix, viaRotation.x(), viaRotation.y(), viaRotation.z());
    // An axis inside the unit window but |y| above 1 still rotates about Y
    // instead of producing NaN.
    GxMatrix3x3 w(GXTRUE);
    w.Rotate(0, 1.004, 0, GxPi / 2);
    ExpectVec(w * GxVec3(0, 0, 1), 1, 0, 0, 1e-12);

    for (int size : {3, 4}) {
        CaptureStdout();
        if (size == 3) {
            GxMatrix3x3 z(GXTRUE);
            z.Rotate(0, 0, 0, 1.0);
            EXPECT_EQ(z.v11(), 1);
        } else {
            GxMatrix4x4 z(GXTRUE);
            z.Rotate(0, 0, 0, 1.0);
            EXPECT_EQ(z.v(1, 1), 1);
        }
        EXPECT_EQ(GetCapturedStdout(), std::string("GxMatrix") + (size == 3 ? "3x3" : "4x4") +
                                           "::Rotate\n  Zero Vector is specified for Rotation Axis\n");
    }
    GxMatrix4x4 m4(GXTRUE);
    m4.Rotate(GxRotation(GxVec3(0, 0, 3), GxPi / 2));
    ExpectVec(m4 * GxVec3(1, 0, 0), 0, 1, 0);
}

TEST(Matrix3x3, MakeToXYTurnsTheNormalOntoZ)
{
    GxMatrix3x3 m;
    EXPECT_EQ(m.MakeToXY(GxVec3(0, 0, 1)), GXOK);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(m.GetArray()[i], GxIdentity3x3().GetArray()[i], 1e-15);
    }
    m.MakeToXY(GxVec3(0, 0, -1));
    ExpectVec(m * GxVec3(0, 0, -1), 0, 0, 1);
    const GxVec3 n = GxUnitVector(GxVec3(1, -2, 3));
    m.MakeToXY(GxVec3(1, -2, 3));
    ExpectVec(m * n, 0, 0, 1);

    GxMatrix4x4 t;
    EXPECT_EQ(t.MakeToXY(GxVec3(1, 2, 3), GxVec3(0, 2, 0)), GXOK);
    ExpectVec(t * GxVec3(1, 2, 3), 0, 0, 0);
    EXPECT_NEAR((t * GxVec3(5, 2, -4)).z(), 0, 1e-12);
    EXPECT_NEAR((t * GxVec3(5, 3, -4)).z(), 1, 1e-12);
}

TEST(Matrix4x4, AttitudeMatrixMatchesAttitudeMul)
{
    const GxAtt3 att(0.7, -0.4, 1.3);
    GxMatrix4x4 m;
    EXPECT_EQ(&att.GetMatrix4x4(m), &m);
    for (const GxVec3 &v : {GxVec3(1, 0, 0), GxVec3(0.2, -3, 5), GxVec3(0, 0, 1)}) {
        GxVec3 a, b;
        att.Mul(a, v);
        m.Mul(b, v, 0.0);
        ExpectVec(b, a.x(), a.y(), a.z());
    }
    GxMatrix3x3 m3(GXTRUE);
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
    GxCoordSysModel = GXCS_LEFTHANDED;
    GxAtt3::compatibilityLevel = 20140530;
}
