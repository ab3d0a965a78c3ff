// Tests of the plain-array inverses and linear solvers.
#include "gxequation.h"
#include "gxmatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the plain-array 2x2, 3x3, 4x4 and N x N inverses, the MulInverse solvers and the two- and
// three-equation solvers. Each is checked against hand-worked answers, singular and near-singular
// matrices, pivots just below and at the tolerance, and NaN pivots. The array passed as input is
// often also passed as output, and the tests require a refused call to leave that array bit for
// bit as it was. ExpectArray compares element by element within eps, and an eps of 0 demands exact
// equality.
template <int N>
void ExpectArray(const double *got, const double (&want)[N], double eps = 1e-12)
{
    for (int i = 0; i < N; ++i) {
        EXPECT_NEAR(got[i], want[i], eps) << "index " << i;
    }
}

} // namespace

TEST(Equation, Invert2x2)
{
    const double swap[4] = {0, 1, 1, 0};
    double out[4];
    EXPECT_EQ(GxInvertMatrix2x2(out, swap), GXOK);
    ExpectArray(out, {0, 1, 1, 0}, 0);
    // Worked example: [[4,7],[2,6]] has determinant 24 - 14 = 10, so its inverse is
    // [[6,-7],[-2,4]] / 10.
    double m[4] = {4, 7, 2, 6};
    EXPECT_EQ(GxInvertMatrix2x2(m, m), GXOK); // in place
    ExpectArray(m, {0.6, -0.7, -0.2, 0.4});

    struct Case {
        const char *name;
        double in[4];
        GXRESULT res;
    } cases[] = {
        {"singular", {1, 2, 2, 4}, GXERR},
        {"first pivot below", {0.9e-5, 0, 0, 1}, GXERR},
        {"first pivot at tolerance", {1e-5, 0, 0, 1}, GXOK},
        {"second pivot below", {1, 0, 0, 0.9e-5}, GXERR},
        {"second pivot at tolerance", {1, 0, 0, 1e-5}, GXOK},
    };
    for (const Case &c : cases) {
        double copy[4];
        std::memcpy(copy, c.in, sizeof copy);
        EXPECT_EQ(GxInvertMatrix2x2(copy, copy), c.res) << c.name;
        if (c.res == GXERR) {
            // On a refusal, the array that served as both input and output must equal the input
            // exactly.
            ExpectArray(copy, c.in, 0); // in used as out stays unchanged
        }
    }
}

TEST(Equation, InvertNxN)
{
    const double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
    double out[9];
    ASSERT_EQ(GxInvertMatrix3x3(out, m), GXOK);
    double inPlace[9];
    std::memcpy(inPlace, m, sizeof inPlace);
    ASSERT_EQ(GxInvertMatrix3x3(inPlace, inPlace), GXOK);
    for (int i = 0; i < 9; ++i) {
        // Inverting in place must give bit-identical results to inverting into a separate array.
        EXPECT_EQ(out[i], inPlace[i]);
    }
    // m * out = identity.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) {
                s += m[r * 3 + k] * out[k * 3 + c];
            }
            EXPECT_NEAR(s, r == c ? 1 : 0, 1e-12);
        }
    }
    // Scaled anti-diagonal: entry (row 0, col 3) = 2 becomes (row 3, col 0) = 0.5 in the inverse,
    // and every leading element is zero, so rows must be exchanged.
    const double m4[16] = {0, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 0};
    double out4[16];
    ASSERT_EQ(GxInvertMatrix4x4(out4, m4), GXOK);
    ExpectArray(out4, {0, 0, 0, 0.2, 0, 0, 0.25, 0, 0, 1.0 / 3, 0, 0, 0.5, 0, 0, 0});

    struct Case {
        const char *name;
        double in[9];
    } singular[] = {
        {"equal rows", {1, 2, 3, 1, 2, 3, 0, 0, 1}},
        {"tiny diagonal", {1e-6, 0, 0, 0, 1e-6, 0, 0, 0, 1e-6}},
        {"zero column", {1, 0, 3, 2, 0, 1, 0, 0, 1}},
    };
    for (const Case &c : singular) {
        double copy[9];
        std::memcpy(copy, c.in, sizeof copy);
        EXPECT_EQ(GxInvertMatrix3x3(copy, copy), GXERR) << c.name;
        ExpectArray(copy, c.in, 0);
        // The N x N template with a separate output refuses the same singular matrices.
        double sep[9];
        EXPECT_EQ(GxInvertMatrixNxN<3>(sep, c.in), GXERR) << c.name;
    }
}

TEST(Equation, MulInverse)
{
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double v[3] = {4, -5, 6};
    double out[3];
    EXPECT_EQ(GxMulInverse3x3(out, id, v), GXOK);
    ExpectArray(out, {4, -5, 6}, 0);
    // Row exchange needed (zero leading element), in place.
    const double m[9] = {0, 1, 0, 2, 0, 0, 0, 0, 4};
    double x[3] = {1, 2, 3};
    // Worked example: the rows say y = 1, 2x = 2 and 4z = 3, so x is (1, 1, 0.75).
    EXPECT_EQ(GxMulInverse3x3(x, m, x), GXOK);
    ExpectArray(x, {1, 1, 0.75});
    const double m4[16] = {2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 0, 0, 1, 5};
    const double b[4] = {3, 5, 6, 6};
    double y[4];
    // Each row of the tridiagonal m4 sums to the matching entry of b, so the solution is all ones.
    EXPECT_EQ(GxMulInverse4x4(y, m4, b), GXOK);
    ExpectArray(y, {1, 1, 1, 1});
    const double sing[9] = {1, 2, 3, 2, 4, 6, 1, 1, 1};
    EXPECT_EQ(GxMulInverseNxN<3>(out, sing, v), GXERR);
    const double near[9] = {1, 0, 0, 0, 0.9e-5, 0, 0, 0, 1};
    // A diagonal pivot of 0.9e-5 is below the tolerance and is refused.
    EXPECT_EQ(GxMulInverse3x3(out, near, v), GXERR);
}

// A pivot that is not a number is refused like a pivot below the
// tolerance, by every plain-array solver, as by the matrix class's Invert;
// a matrix used as its own output stays unchanged.
TEST(Equation, NaNPivotIsRefused)
{
    const double nan = std::nan("");
    const double m2[][4] = {{nan, 0, 0, 1}, {1, 0, 0, nan}, {1, nan, 0, 1}};
    for (const auto &m : m2) {
        double copy[4];
        std::memcpy(copy, m, sizeof copy);
        EXPECT_EQ(GxInvertMatrix2x2(copy, copy), GXERR);
        // memcmp is used because NaN never compares equal to itself.
        EXPECT_EQ(std::memcmp(copy, m, sizeof copy), 0);
        double x = 7, y = 7;
        EXPECT_EQ(GxSolveTwoLinearEquation(&x, &y, m[0], m[1], -1, m[2], m[3], -1), GXERR);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 7);
    }
    // NaN first on the diagonal, later on it, and off it (it reaches a later
    // pivot through the elimination).
    const double m3[][9] = {
        {nan, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, nan}, {1, nan, 0, 0, 1, 0, 0, 0, 1}};
    const double v[3] = {1, 2, 3};
    for (const auto &m : m3) {
        double copy[9];
        std::memcpy(copy, m, sizeof copy);
        EXPECT_EQ(GxInvertMatrix3x3(copy, copy), GXERR);
        EXPECT_EQ(std::memcmp(copy, m, sizeof copy), 0);
        double out[3];
        EXPECT_EQ(GxMulInverse3x3(out, m, v), GXERR);
        GxMatrixTemplate<3, 3> t;
        for (int k = 0; k < 9; ++k) {
            // Set takes 1-based row and column; k / 3 + 1 and k % 3 + 1 unpack the row-major
            // index.
            t.Set(k / 3 + 1, k % 3 + 1, m[k]);
        }
        EXPECT_EQ(t.Invert(), GXERR);
    }
    double m4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1};
    double out4[16];
    EXPECT_EQ(GxInvertMatrix4x4(out4, m4), GXERR);
    const double v4[4] = {1, 2, 3, 4};
    double y4[4];
    EXPECT_EQ(GxMulInverse4x4(y4, m4, v4), GXERR);
}

TEST(Equation, LinearEquations)
{
    double x = 7, y = 7, z = 7;
    // Each equation reads a x + b y + c = 0: x - 2 = 0 and y - 3 = 0 give x = 2 and y = 3.
    EXPECT_EQ(GxSolveTwoLinearEquation(&x, &y, 1, 0, -2, 0, 1, -3), GXOK);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    x = y = 7;
    // The second equation's coefficients are twice the first's, so there is no single solution and
    // x and y keep 7.
    EXPECT_EQ(GxSolveTwoLinearEquation(&x, &y, 1, 2, 0, 2, 4, 1), GXERR);
    EXPECT_EQ(x, 7); // untouched
    EXPECT_EQ(y, 7);
    EXPECT_EQ(GxSolveThreeLinearEquation(&x, &y, &z, 1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3), GXOK);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
    // Two equal coefficient rows are refused, and x keeps the 1 from the previous solve.
    EXPECT_EQ(GxSolveThreeLinearEquation(&x, &y, &z, 1, 1, 0, -1, 1, 1, 0, -2, 0, 0, 1, -3), GXERR);
    EXPECT_EQ(x, 1);
}
