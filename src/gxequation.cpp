// gxequation.cpp -- Gauss-Jordan inverses and eliminations on plain arrays,
// with fixed-size working copies on the stack.
#include "gxequation.h"

#include <cstring>

namespace {

// Row of the largest magnitude in column r from row r down; the uppermost
// row stays on ties.
template <int N>
int PivotRow(const double *a, int r)
{
    // Matrices are row-major, with element (row j, column k) at j * N + k. Choosing the largest
    // magnitude as pivot is partial pivoting, which limits the growth of rounding error.
    int choice = r;
    for (int j = r + 1; j < N; ++j) {
        if (std::fabs(a[j * N + r]) > std::fabs(a[choice * N + r])) {
            choice = j;
        }
    }
    return choice;
}

template <int N>
void SwapRows(double *a, int r1, int r2, int fromColumn)
{
    // Columns before fromColumn are skipped; callers pass r for the working matrix because its
    // columns left of r are not read again.
    for (int k = fromColumn; k < N; ++k) {
        const double t = a[r1 * N + k];
        a[r1 * N + k] = a[r2 * N + k];
        a[r2 * N + k] = t;
    }
}

// Row j -= f * row r over the columns from fromColumn on.
template <int N>
void SubtractRow(double *a, int j, int r, double f, int fromColumn)
{
    for (int k = fromColumn; k < N; ++k) {
        a[j * N + k] -= f * a[r * N + k];
    }
}

} // namespace

template <int N>
GXRESULT GxInvertMatrixNxN(double *out, const double *in)
{
    double local[N * N];
    // When out is in, the result is built in local and copied to out at the end.
    double *res = (out == in) ? local : out;
    double a[N * N];
    std::memcpy(a, in, sizeof a);
    for (int j = 0; j < N; ++j) {
        for (int k = 0; k < N; ++k) {
            // res starts as the identity and receives every row operation done on a, so it ends as
            // the inverse.
            res[j * N + k] = (j == k) ? 1.0 : 0.0;
        }
    }
    for (int r = 0; r < N; ++r) {
        const int choice = PivotRow<N>(a, r);
        // The call returns GXERR when GxIsUnusablePivot rejects even the largest candidate; out
        // may then hold partial values.
        if (GxIsUnusablePivot(a[choice * N + r])) {
            return GXERR;
        }
        if (choice != r) {
            SwapRows<N>(res, choice, r, 0);
            SwapRows<N>(a, choice, r, r);
        }
        // Forward elimination clears column r below the diagonal.
        for (int j = r + 1; j < N; ++j) {
            const double f = a[j * N + r] / a[r * N + r];
            SubtractRow<N>(res, j, r, f, 0);
            SubtractRow<N>(a, j, r, f, r);
        }
    }
    // Back elimination clears the entries above the diagonal, column by column, leaving a diagonal
    // matrix.
    for (int r = 1; r < N; ++r) {
        for (int j = 0; j < r; ++j) {
            const double f = a[j * N + r] / a[r * N + r];
            SubtractRow<N>(res, j, r, f, 0);
            SubtractRow<N>(a, j, r, f, r);
        }
    }
    for (int j = 0; j < N; ++j) {
        for (int k = 0; k < N; ++k) {
            // Dividing each row by its diagonal entry turns a into the identity and res into the
            // inverse.
            res[j * N + k] /= a[j * N + j];
        }
    }
    if (res == local) {
        std::memcpy(out, local, sizeof local);
    }
    return GXOK;
}

template GXRESULT GxInvertMatrixNxN<3>(double *, const double *);
template GXRESULT GxInvertMatrixNxN<4>(double *, const double *);

GXRESULT GxInvertMatrix3x3(double *out, const double *in)
{
    return GxInvertMatrixNxN<3>(out, in);
}

GXRESULT GxInvertMatrix4x4(double *out, const double *in)
{
    return GxInvertMatrixNxN<4>(out, in);
}

template <int N>
GXRESULT GxMulInverseNxN(double *out, const double *m, const double *v)
{
    // Solves m · x = v for x into out without forming the inverse. v is copied first unless out
    // and v are the same array, and its entries follow every row swap and subtraction.
    if (out != v) {
        std::memcpy(out, v, N * sizeof(double));
    }
    double a[N * N];
    std::memcpy(a, m, sizeof a);
    for (int r = 0; r < N; ++r) {
        const int choice = PivotRow<N>(a, r);
        if (GxIsUnusablePivot(a[choice * N + r])) {
            return GXERR;
        }
        if (choice != r) {
            const double t = out[choice];
            out[choice] = out[r];
            out[r] = t;
            SwapRows<N>(a, choice, r, r);
        }
        for (int j = r + 1; j < N; ++j) {
            const double f = a[j * N + r] / a[r * N + r];
            out[j] -= out[r] * f;
            SubtractRow<N>(a, j, r, f, r);
            // The eliminated entry is set to exactly zero rather than left as a rounding
            // remainder.
            a[j * N + r] = 0.0;
        }
    }
    for (int r = 1; r < N; ++r) {
        for (int j = 0; j < r; ++j) {
            const double f = a[j * N + r] / a[r * N + r];
            out[j] -= out[r] * f;
            SubtractRow<N>(a, j, r, f, r);
            a[j * N + r] = 0.0;
        }
    }
    for (int j = 0; j < N; ++j) {
        out[j] /= a[j * N + j];
    }
    return GXOK;
}

template GXRESULT GxMulInverseNxN<3>(double *, const double *, const double *);
template GXRESULT GxMulInverseNxN<4>(double *, const double *, const double *);

GXRESULT GxMulInverse3x3(double *out, const double *m, const double *v)
{
    return GxMulInverseNxN<3>(out, m, v);
}

GXRESULT GxMulInverse4x4(double *out, const double *m, const double *v)
{
    return GxMulInverseNxN<4>(out, m, v);
}

GXRESULT GxInvertMatrix2x2(double *out, const double *in)
{
    double local[4];
    double *res = (out == in) ? local : out;
    double a[4] = {in[0], in[1], in[2], in[3]};
    res[0] = 1.0;
    res[1] = 0.0;
    res[2] = 0.0;
    res[3] = 1.0;
    // The rows are swapped when the second row's first entry is larger in magnitude. Example: in
    // {2, 1, 4, 3} swaps to a {4, 3, 2, 1}, and the steps below end with res {1.5, −0.5, −2, 1},
    // the inverse.
    if (std::fabs(in[2]) > std::fabs(in[0])) {
        SwapRows<2>(a, 0, 1, 0);
        SwapRows<2>(res, 0, 1, 0);
    }
    if (GxIsUnusablePivot(a[0])) {
        return GXERR;
    }
    const double f = a[2] / a[0];
    a[2] = 0.0;
    a[3] -= a[1] * f;
    SubtractRow<2>(res, 1, 0, f, 0);
    a[1] /= a[0];
    res[0] /= a[0];
    res[1] /= a[0];
    // a[3] is the second pivot after elimination, so it can be checked only at this point.
    if (GxIsUnusablePivot(a[3])) {
        return GXERR;
    }
    const double g = a[1] / a[3];
    SubtractRow<2>(res, 0, 1, g, 0);
    res[2] /= a[3];
    res[3] /= a[3];
    if (res == local) {
        std::memcpy(out, local, sizeof local);
    }
    return GXOK;
}

GXRESULT GxSolveTwoLinearEquation(double *x, double *y, const double &a, const double &b, const double &c,
                                  const double &d, const double &e, const double &f)
{
    // Solves a x + b y + c = 0 and d x + e y + f = 0: (x, y) is minus the inverse of [[a, b], [d,
    // e]] applied to (c, f).
    const double m[4] = {a, b, d, e};
    double inv[4];
    if (GxInvertMatrix2x2(inv, m) != GXOK) {
        return GXERR;
    }
    *x = -c * inv[0] - inv[1] * f;
    *y = -c * inv[2] - inv[3] * f;
    return GXOK;
}

GXRESULT GxSolveThreeLinearEquation(double *x, double *y, double *z, const double &a1, const double &b1,
                                    const double &c1, const double &d1, const double &a2, const double &b2,
                                    const double &c2, const double &d2, const double &a3, const double &b3,
                                    const double &c3, const double &d3)
{
    // Solves ai x + bi y + ci z + di = 0 for i = 1 to 3 in the same way, using the inverse of the
    // coefficient rows applied to minus (d1, d2, d3).
    const double m[9] = {a1, b1, c1, a2, b2, c2, a3, b3, c3};
    double inv[9];
    if (GxInvertMatrixNxN<3>(inv, m) != GXOK) {
        return GXERR;
    }
    *x = -(inv[0] * d1 + inv[1] * d2 + inv[2] * d3);
    *y = -(inv[3] * d1 + inv[4] * d2 + inv[5] * d3);
    *z = -(inv[6] * d1 + inv[7] * d2 + inv[8] * d3);
    return GXOK;
}
