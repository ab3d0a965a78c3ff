// gxmatrix_general.cpp -- the general heap-held matrix: storage and checked
// access, row operations, inverse, transpose, determinant and adjugate by
// cofactors, sum and product; the LU, Cholesky and Jacobi eigen
// decompositions; and the assignment of a general matrix to a 4x4 one.
#include "gxmatrix.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Storage and access

GxMatrix::~GxMatrix()
{
    delete temporary;
    delete[] e;
}

GxMatrix &GxMatrix::operator=(const GxMatrix &other)
{
    if (&other != this) {
        Create(other.nRow, other.nCol, other.e);
    }
    return *this;
}

void GxMatrix::CreateWithoutClear(int rows, int columns)
{
    // The largest element count whose byte size still fits the address
    // space; beyond it (and for negative counts) the matrix becomes empty.
    constexpr long maxCount = PTRDIFF_MAX / static_cast<long>(sizeof(double));
    if (rows < 0 || columns < 0 || (columns > 0 && rows > maxCount / columns)) {
        rows = 0;
        columns = 0;
    }
    if (e != nullptr && rows == nRow && columns == nCol) {
        return;
    }
    delete[] e;
    e = nullptr;
    nRow = rows;
    nCol = columns;
    if (Count() > 0) {
        e = new double[Count()];
    }
}

void GxMatrix::Create(int rows, int columns)
{
    CreateWithoutClear(rows, columns);
    for (long i = 0; i < Count(); ++i) {
        e[i] = 0.0;
    }
}

void GxMatrix::Create(int rows, int columns, const double *src)
{
    CreateWithoutClear(rows, columns);
    for (long i = 0; i < Count(); ++i) {
        e[i] = src[i];
    }
}

const double &GxMatrix::v(int r, int c) const
{
    if (RowInRange(r) && c >= 1 && c <= nCol) {
        return At(r, c);
    }
    GxErrOut("GxMatrix::v()\n");
    GxErrOut("  Index out of range.  (Note : Row/Column begins with 1\n");
    // An empty matrix has no element (1, 1) to lend.
    static const double zero = 0.0;
    return e != nullptr ? e[0] : zero;
}

GXRESULT GxMatrix::Set(int r, int c, const double &x)
{
    if (!RowInRange(r) || c < 1 || c > nCol) {
        return GXERR;
    }
    At(r, c) = x;
    return GXOK;
}

void GxMatrix::LoadIdentity()
{
    for (int r = 1; r <= nRow; ++r) {
        for (int c = 1; c <= nCol; ++c) {
            At(r, c) = (r == c) ? 1.0 : 0.0;
        }
    }
}

GXRESULT GxMatrix::SwapRow(int r1, int r2)
{
    if (!RowInRange(r1) || !RowInRange(r2)) {
        return GXERR;
    }
    for (int c = 1; c <= nCol; ++c) {
        std::swap(At(r1, c), At(r2, c));
    }
    return GXOK;
}

GXRESULT GxMatrix::MulRow(int r, double x)
{
    if (!RowInRange(r)) {
        return GXERR;
    }
    for (int c = 1; c <= nCol; ++c) {
        At(r, c) *= x;
    }
    return GXOK;
}

GXRESULT GxMatrix::DivRow(int r, double x)
{
    if (!RowInRange(r)) {
        return GXERR;
    }
    for (int c = 1; c <= nCol; ++c) {
        At(r, c) /= x;
    }
    return GXOK;
}

GXRESULT GxMatrix::Row1MinusRow2Mul(int r1, int r2, double x)
{
    if (!RowInRange(r1) || !RowInRange(r2)) {
        return GXERR;
    }
    for (int c = 1; c <= nCol; ++c) {
        At(r1, c) = At(r1, c) - At(r2, c) * x;
    }
    return GXOK;
}

// ---------------------------------------------------------------------------
// Transpose, inverse, determinant

GXRESULT GxMatrix::Transpose()
{
    if (nRow != nCol) {
        GxErrOut("GxMatrix::Transpose() doesn't suppose non-square matrix currently.\n");
        return GXERR;
    }
    for (int i = 1; i <= nRow; ++i) {
        for (int j = i + 1; j <= nCol; ++j) {
            std::swap(At(i, j), At(j, i));
        }
    }
    return GXOK;
}

GXRESULT GxMatrix::Invert()
{
    // The reduction walks the diagonal: a non-square matrix has none to walk.
    if (nRow != nCol) {
        return GXERR;
    }
    GxMatrix b;
    b.CreateWithoutClear(nRow, nCol);
    b.LoadIdentity();
    if (gxmatrix_detail::ReduceGaussJordan(*this, b, nRow) != GXOK) {
        return GXERR;
    }
    *this = b;
    return GXOK;
}

GXRESULT GxMatrix::GetSubMatrix(GxMatrix &sub, int r, int c) const
{
    if (!RowInRange(r) || c < 1 || c > nCol) {
        return GXERR;
    }
    if (&sub == this) {
        GxMatrix copy;
        GetSubMatrix(copy, r, c);
        sub = copy;
        return GXOK;
    }
    sub.CreateWithoutClear(nRow - 1, nCol - 1);
    int sr = 1;
    for (int i = 1; i <= nRow; ++i) {
        if (i == r) {
            continue;
        }
        int sc = 1;
        for (int j = 1; j <= nCol; ++j) {
            if (j != c) {
                sub.At(sr, sc++) = At(i, j);
            }
        }
        ++sr;
    }
    return GXOK;
}

namespace {

// Sign of the cofactor (i, j), indexed by (i + j) mod 2.
const double kCofactorSign[2] = {1.0, -1.0};

// Determinant of the minor of an n x n matrix (elements e, row by row, from
// 0) made of the m rows rows[0..m-1] (ascending) and the last m columns,
// expanded along its first column exactly as the adjugate-based rule does:
// the sum over i of (minor without rows[i]) * sign * element, 2 x 2 minors by
// the 2 x 2 rule. The minors below are shared between the terms, so each is
// computed once and kept in memo under its row set (bit set of rows; no memo
// for n > 64). scratch holds at least m * (m - 1) / 2 ints for the row lists
// of the levels below.
double MinorDeterminant(const double *e, int n, const int *rows, int m, std::uint64_t mask,
                        std::unordered_map<std::uint64_t, double> *memo, int *scratch)
{
    const int k = n - m;
    if (m == 1) {
        return e[rows[0] * n + k];
    }
    if (m == 2) {
        return e[rows[0] * n + k] * e[rows[1] * n + k + 1] - e[rows[1] * n + k] * e[rows[0] * n + k + 1];
    }
    if (memo != nullptr) {
        const auto found = memo->find(mask);
        if (found != memo->end()) {
            return found->second;
        }
    }
    int *sub = scratch;
    double det = 0.0;
    for (int i = 0; i < m; ++i) {
        int s = 0;
        for (int j = 0; j < m; ++j) {
            if (j != i) {
                sub[s++] = rows[j];
            }
        }
        const std::uint64_t subMask = (memo != nullptr) ? (mask & ~(std::uint64_t{1} << rows[i])) : 0;
        const double minor = MinorDeterminant(e, n, sub, m - 1, subMask, memo, scratch + (m - 1));
        det += (minor * kCofactorSign[i % 2]) * e[rows[i] * n + k];
    }
    if (memo != nullptr) {
        (*memo)[mask] = det;
    }
    return det;
}

} // namespace

GXRESULT GxMatrix::GetDeterminant(double &det) const
{
    if (nRow != nCol) {
        return GXERR;
    }
    const int n = nRow;
    if (n == 2) {
        det = At(1, 1) * At(2, 2) - At(2, 1) * At(1, 2);
        return GXOK;
    }
    if (n == 1) {
        det = At(1, 1);
        return GXOK;
    }
    if (n == 0) {
        det = 0.0;
        return GXOK;
    }
    std::vector<int> rows(n);
    std::uint64_t mask = 0;
    for (int i = 0; i < n; ++i) {
        rows[i] = i;
        if (n <= 64) {
            mask |= std::uint64_t{1} << i;
        }
    }
    std::vector<int> scratch(static_cast<size_t>(n) * n);
    std::unordered_map<std::uint64_t, double> memo;
    det = MinorDeterminant(e, n, rows.data(), n, mask, n <= 64 ? &memo : nullptr, scratch.data());
    return GXOK;
}

void GxMatrix::Adjugate(GxMatrix &adj) const
{
    adj.CreateWithoutClear(nRow, nCol);
    GxMatrix sub;
    for (int i = 1; i <= nRow; ++i) {
        for (int j = 1; j <= nCol; ++j) {
            GetSubMatrix(sub, i, j);
            double d = 0.0;
            sub.GetDeterminant(d);
            adj.At(i, j) = d * kCofactorSign[(i + j) % 2];
        }
    }
    adj.Transpose();
}

GXRESULT GxMatrix::GetDeterminantMatrix(GxMatrix &adj) const
{
    if (nRow != nCol) {
        return GXERR;
    }
    if (&adj == this) {
        GxMatrix result;
        Adjugate(result);
        adj = result;
    } else {
        Adjugate(adj);
    }
    return GXOK;
}

// ---------------------------------------------------------------------------
// Printing, sum and product

void GxMatrix::Print(const char *fmt) const
{
    for (int r = 1; r <= nRow; ++r) {
        for (int c = 1; c <= nCol; ++c) {
            GxPrintf(fmt, At(r, c));
        }
        GxPrintf("\n");
    }
}

GxMatrix &GxMatrix::operator+=(const GxMatrix &m)
{
    if (&m == this) {
        for (long i = 0; i < Count(); ++i) {
            e[i] *= 2.0;
        }
    } else if (m.nRow == nRow && m.nCol == nCol) {
        for (long i = 0; i < Count(); ++i) {
            e[i] += m.e[i];
        }
    } else {
        GxErrOut("GxMatirx::operator+=\n  Number of rows and/or columns doesn't match.\n");
    }
    return *this;
}

GxMatrix *GxMatrix::UseTemporaryMatrix() const
{
    if (temporary == nullptr) {
        temporary = new GxMatrix;
    }
    return temporary;
}

namespace {

// out = a b, out distinct from a and b. The elements are read through the
// checked access, so mismatched counts report every element of b that is
// out of range.
void Multiply(GxMatrix &out, const GxMatrix &a, const GxMatrix &b)
{
    out.CreateWithoutClear(a.nr(), b.nc());
    for (int i = 1; i <= a.nr(); ++i) {
        for (int j = 1; j <= b.nc(); ++j) {
            double s = 0.0;
            for (int k = 1; k <= a.nc(); ++k) {
                s += a.v(i, k) * b.v(k, j);
            }
            out.Set(i, j, s);
        }
    }
}

} // namespace

const GxMatrix &operator*(const GxMatrix &a, const GxMatrix &b)
{
    if (a.nc() != b.nr()) {
        puts("Warning : Invalid Matrix Multiplier.");
    }
    GxMatrix *out = a.UseTemporaryMatrix();
    if (out == &b) {
        // b is a's temporary (a * (a * c)): resizing it would free the
        // elements being read, so the product is formed aside first.
        GxMatrix aside;
        Multiply(aside, a, b);
        *out = aside;
    } else {
        Multiply(*out, a, b);
    }
    return *out;
}

// ---------------------------------------------------------------------------
// Decompositions

namespace {

// True for a square A; otherwise prints the function's line and the detail
// line.
bool IsSquareOrReport(const GxMatrix &A, const char *function, const char *detail)
{
    if (A.nr() == A.nc()) {
        return true;
    }
    GxErrOut("%s", function);
    GxErrOut("%s", detail);
    return false;
}

// The LU decomposition's report of the pivot (i, i) it cannot divide by.
void ReportUnusableLUPivot(int i)
{
    GxErrOut("GxLUDecomposition()\n");
    GxErrOut("  Cannot find the decomposition.\n");
    GxErrOut("  Original Matrix's (%d,%d)=0.0\n", i, i);
}

// Doolittle's elimination A = L U without row exchanges. Every pivot but
// the last must be a finite number above GxTolerance; false, after the LU
// decomposition's report, for a non-square A or a pivot that is not. A
// non-finite element of A always reaches some pivot, the last one at the
// latest, so a caller that takes the last pivot only as a finite number
// refuses every such A.
bool EliminateLU(GxMatrix &L, GxMatrix &U, const GxMatrix &A)
{
    if (!IsSquareOrReport(A, "GxLUDecomposition()\n", "  The original matrix is not a square matrix.\n")) {
        return false;
    }
    const int n = A.nr();
    U = A;
    L.Create(n, n);
    L.LoadIdentity();
    for (int i = 1; i < n; ++i) {
        const double p = U.v(i, i);
        if (!GxIsAboveTolerance(p) || !std::isfinite(p)) {
            ReportUnusableLUPivot(i);
            return false;
        }
        for (int j = i + 1; j <= n; ++j) {
            const double l = U.v(j, i) / p;
            L.Set(j, i, l);
            U.Row1MinusRow2Mul(j, i, l);
        }
    }
    return true;
}

} // namespace

GXRESULT GxLUDecomposition(GxMatrix &L, GxMatrix &U, const GxMatrix &A)
{
    if (!EliminateLU(L, U, A)) {
        return GXERR;
    }
    // The last pivot may vanish (a singular matrix still has the factors)
    // but must be a number.
    const int n = A.nr();
    if (n > 0 && !std::isfinite(U.v(n, n))) {
        ReportUnusableLUPivot(n);
        return GXERR;
    }
    return GXOK;
}

GXRESULT GxCholeskyDecomposition(GxMatrix &G, const GxMatrix &A)
{
    GxMatrix L, U;
    if (!EliminateLU(L, U, A)) {
        GxErrOut("GxCholeskyDecomposition()\n");
        GxErrOut("  Cannot find LUDecomposition.\n");
        return GXERR;
    }
    const int n = A.nr();
    GxMatrix D;
    D.Create(n, n);
    for (int i = 1; i <= n; ++i) {
        const double p = U.v(i, i);
        // A negative pivot (or one that is not a finite number) means A is
        // not positive definite: there is no real factor.
        if (!(p >= 0.0) || std::isinf(p)) {
            GxErrOut("GxCholeskyDecomposition()\n");
            GxErrOut("  The matrix is not positive definite.\n");
            return GXERR;
        }
        D.Set(i, i, std::sqrt(p));
    }
    G = L * D;
    return GXOK;
}

namespace {

// Cosine and sine of the angle t with tan 2t = 2 eij / (eii - ejj), the turn
// that clears E(i, j). The half-angle formula is taken for the larger of the
// two, the other from sin 2t = 2 c s: for eii << ejj the cosine's formula
// cancels to 0 and would make the sine infinite.
void JacobiFindAngle(double eii, double ejj, double eij, double &c, double &s)
{
    const double d = eii - ejj;
    // b = |(2 eij, d)| without forming the squares, which overflow (or
    // underflow) for elements far from 1 whose b is still a number.
    const double b = std::hypot(2.0 * eij, d);
    if (b == 0.0) {
        // Equal diagonal and nothing to clear: any turn will do, take none.
        c = 1.0;
        s = 0.0;
    } else if (d >= 0.0) {
        c = std::sqrt((b + d) / (2.0 * b));
        s = eij / (c * b);
    } else {
        s = std::sqrt((b - d) / (2.0 * b));
        if (eij < 0.0) {
            s = -s;
        }
        c = eij / (s * b);
    }
}

// E = R^T E R and V = V R for the plane rotation R of rows and columns i, j
// (R(i,i) = R(j,j) = c, R(j,i) = s, R(i,j) = -s).
void JacobiRotate(GxMatrix &E, GxMatrix &V, int i, int j, double c, double s)
{
    const int n = E.nr();
    for (int k = 1; k <= n; ++k) {
        const double x = E.v(i, k);
        E.Set(i, k, c * x + s * E.v(j, k));
        E.Set(j, k, c * E.v(j, k) - s * x);
    }
    for (int k = 1; k <= n; ++k) {
        const double x = E.v(k, i);
        const double w = V.v(k, i);
        E.Set(k, i, c * x + s * E.v(k, j));
        E.Set(k, j, c * E.v(k, j) - s * x);
        V.Set(k, i, c * w + s * V.v(k, j));
        V.Set(k, j, c * V.v(k, j) - s * w);
    }
}

// Sweeps before giving up on a threshold the arithmetic cannot reach.
constexpr int kJacobiMaxSweep = 100;

const char *const kJacobiName = "GxFindEigenValueEigenVectorByJacobiMethod()\n";

// True when every element of m is a finite number.
bool HasFiniteElements(const GxMatrix &m)
{
    for (int r = 1; r <= m.nr(); ++r) {
        for (int c = 1; c <= m.nc(); ++c) {
            if (!std::isfinite(m.v(r, c))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

GXRESULT GxFindEigenValueEigenVectorByJacobiMethod(GxMatrix &E, GxMatrix &V, const GxMatrix &A, const double &threshold)
{
    if (!IsSquareOrReport(A, kJacobiName, "  The matrix must be square, symmetric.\n")) {
        return GXERR;
    }
    const int n = A.nr();
    E = A;
    V.CreateWithoutClear(n, n);
    V.LoadIdentity();
    for (int sweep = 0; sweep < kJacobiMaxSweep; ++sweep) {
        bool rotated = false;
        for (int i = 1; i < n; ++i) {
            for (int j = i + 1; j <= n; ++j) {
                if (std::fabs(E.v(i, j)) > threshold) {
                    double c, s;
                    JacobiFindAngle(E.v(i, i), E.v(j, j), E.v(i, j), c, s);
                    JacobiRotate(E, V, i, j, c, s);
                    rotated = true;
                }
            }
        }
        if (!rotated) {
            // A NaN element passes every threshold test unrotated, and an
            // overflow turns the rotations to NaN.
            if (!HasFiniteElements(E) || !HasFiniteElements(V)) {
                GxErrOut("%s", kJacobiName);
                GxErrOut("  An element is not a finite number.\n");
                return GXERR;
            }
            return GXOK;
        }
    }
    GxErrOut("%s", kJacobiName);
    GxErrOut("  No convergence after %d sweeps.\n", kJacobiMaxSweep);
    return GXERR;
}

// ---------------------------------------------------------------------------
// Assignment to the fixed 4x4 matrix

GxMatrix4x4 &GxMatrix4x4::operator=(const GxMatrix &mat)
{
    const bool is3 = mat.nr() == 3 && mat.nc() == 3;
    const bool is4 = mat.nr() == 4 && mat.nc() == 4;
    if (!is3 && !is4) {
        puts("GxMatrix4x4::operator=(const GxMatrix &mat)");
        puts("  Warning:");
        puts("  Right hand side of the substitution is not 3x3 nor 4x4 matrix.");
    }
    for (int i = 1; i <= 4 && i <= mat.nr(); ++i) {
        for (int j = 1; j <= 4 && j <= mat.nc(); ++j) {
            At(i, j) = mat.v(i, j);
        }
    }
    if (is3) {
        for (int k = 1; k <= 3; ++k) {
            At(k, 4) = 0.0;
            At(4, k) = 0.0;
        }
        At(4, 4) = 1.0;
    }
    return *this;
}
