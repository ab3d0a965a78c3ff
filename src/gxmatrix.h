// gxmatrix.h -- matrices of doubles: the fixed-size template with 1-based
// element access, row operations and the Gauss-Jordan inverse, the 3x3
// rotation matrix and the 4x4 homogeneous transformation, and the general
// heap-held matrix GxMatrix with inverse, determinant, adjugate, products,
// and the LU, Cholesky and Jacobi eigen decompositions. Transforms
// post-multiply: the operation added last acts on a vector first.
#ifndef GXMATRIX_H
#define GXMATRIX_H

#include "gxgeometry.h"

#include <cstring>

// Prints the two lines of an out-of-range element read.
void GxMatrixReportIndexOutOfRange();
// Prints the two lines of a transpose asked of a non-square matrix.
void GxMatrixReportNotSquare();

namespace gxmatrix_detail {

// Gauss-Jordan reduction of the n x n matrix a, every row step repeated on
// b: for each column, rows below the diagonal whose element is larger in
// magnitude are exchanged into place one after the other, the pivot row is
// divided by the pivot and the column cleared in every other row. With b the
// identity, b ends as the inverse. GXERR as soon as unusable(pivot) holds
// (a and b then partly reduced): by default a pivot below GxTolerance in
// magnitude or not a number. Shared by the fixed-size and the general
// matrix.
template <class M>
GXRESULT ReduceGaussJordan(M &a, M &b, int n, bool (*unusable)(double) = GxIsUnusablePivot)
{
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            if (std::fabs(a.v(j, i)) > std::fabs(a.v(i, i))) {
                a.SwapRow(i, j);
                b.SwapRow(i, j);
            }
        }
        const double p = a.v(i, i);
        if (unusable(p)) {
            return GXERR;
        }
        a.DivRow(i, p);
        b.DivRow(i, p);
        for (int j = 1; j <= n; ++j) {
            if (j != i) {
                const double f = a.v(j, i);
                a.Row1MinusRow2Mul(j, i, f);
                b.Row1MinusRow2Mul(j, i, f);
            }
        }
    }
    return GXOK;
}

} // namespace gxmatrix_detail

template <int NR, int NC>
class GxMatrixTemplate {
public:
    // Elements unset.
    GxMatrixTemplate() {}

    // Element (r, c), both from 1; out of range: prints two lines and gives
    // element (1, 1).
    const double &v(int r, int c) const
    {
        if (!InRange(r, c)) {
            GxMatrixReportIndexOutOfRange();
            return e[0];
        }
        return e[(r - 1) * NC + (c - 1)];
    }
    // Stores x in element (r, c), GXOK; GXERR and nothing changed when out of
    // range.
    GXRESULT Set(int r, int c, double x)
    {
        if (!InRange(r, c)) {
            return GXERR;
        }
        e[(r - 1) * NC + (c - 1)] = x;
        return GXOK;
    }
    // Adds x to element (r, c), GXOK; GXERR when out of range.
    GXRESULT Add(int r, int c, double x)
    {
        if (!InRange(r, c)) {
            return GXERR;
        }
        e[(r - 1) * NC + (c - 1)] += x;
        return GXOK;
    }
    // Every element 0.
    void MakeZero()
    {
        for (double &x : e) {
            x = 0.0;
        }
    }
    // 1 on the diagonal, 0 elsewhere.
    void LoadIdentity()
    {
        for (int r = 0; r < NR; ++r) {
            for (int c = 0; c < NC; ++c) {
                e[r * NC + c] = (r == c) ? 1.0 : 0.0;
            }
        }
    }
    // The elements row by row.
    const double *GetArray() const { return e; }

    // Exchanges rows r1 and r2; GXERR when either is out of range.
    GXRESULT SwapRow(int r1, int r2)
    {
        if (!RowInRange(r1) || !RowInRange(r2)) {
            return GXERR;
        }
        for (int c = 0; c < NC; ++c) {
            const double t = e[(r1 - 1) * NC + c];
            e[(r1 - 1) * NC + c] = e[(r2 - 1) * NC + c];
            e[(r2 - 1) * NC + c] = t;
        }
        return GXOK;
    }
    // Divides row r by d (no test for zero); GXERR when r is out of range.
    GXRESULT DivRow(int r, double d)
    {
        if (!RowInRange(r)) {
            return GXERR;
        }
        for (int c = 0; c < NC; ++c) {
            e[(r - 1) * NC + c] /= d;
        }
        return GXOK;
    }
    // Row r1 -= row r2 * f; GXERR when either row is out of range.
    GXRESULT Row1MinusRow2Mul(int r1, int r2, double f)
    {
        if (!RowInRange(r1) || !RowInRange(r2)) {
            return GXERR;
        }
        for (int c = 0; c < NC; ++c) {
            e[(r1 - 1) * NC + c] = e[(r1 - 1) * NC + c] - e[(r2 - 1) * NC + c] * f;
        }
        return GXOK;
    }

    // Replaces a square matrix by its inverse (Gauss-Jordan with row
    // exchanges toward the larger magnitude), GXOK. GXERR as soon as a pivot
    // is below GxTolerance in magnitude or not a number; the matrix is then
    // left partly reduced.
    GXRESULT Invert() { return InvertWith(GxIsUnusablePivot); }
    // The same for a matrix of dimensionless elements (a system normalised
    // to its own scale): a pivot is held against GxRelativeTolerance.
    GXRESULT InvertDimensionless() { return InvertWith(GxIsUnusableRelativePivot); }

    // Transposes a square matrix in place, GXOK; a non-square one prints two
    // lines and gives GXERR.
    GXRESULT Transpose()
    {
        if (NR != NC) {
            GxMatrixReportNotSquare();
            return GXERR;
        }
        for (int i = 0; i < NR; ++i) {
            for (int j = i + 1; j < NC; ++j) {
                const double t = e[i * NC + j];
                e[i * NC + j] = e[j * NC + i];
                e[j * NC + i] = t;
            }
        }
        return GXOK;
    }

    // The product M b.
    template <int K>
    GxMatrixTemplate<NR, K> operator*(const GxMatrixTemplate<NC, K> &b) const
    {
        GxMatrixTemplate<NR, K> m;
        m.MakeZero();
        for (int i = 1; i <= NR; ++i) {
            for (int k = 1; k <= K; ++k) {
                double s = 0.0;
                for (int j = 1; j <= NC; ++j) {
                    s += At(i, j) * b.v(j, k);
                }
                m.Set(i, k, s);
            }
        }
        return m;
    }

protected:
    // Unchecked element access for members that tested the range already.
    double &At(int r, int c) { return e[(r - 1) * NC + (c - 1)]; }
    const double &At(int r, int c) const { return e[(r - 1) * NC + (c - 1)]; }
    // Post-multiplies by a turn in the plane of columns a and b: in every row
    // (m_a, m_b) becomes (c m_a + s m_b, c m_b - s m_a), both from the old
    // elements. With c = cos t and s = sin t the new factor turns axis a
    // toward axis b by t; every plane rotation of the square matrices is one
    // such turn.
    void TurnColumns(int a, int b, double c, double s)
    {
        for (int r = 1; r <= NR; ++r) {
            const double ma = At(r, a), mb = At(r, b);
            At(r, a) = c * ma + s * mb;
            At(r, b) = c * mb - s * ma;
        }
    }

private:
    GXRESULT InvertWith(bool (*unusable)(double))
    {
        static_assert(NR == NC, "only square matrices are inverted");
        GxMatrixTemplate b;
        b.LoadIdentity();
        if (gxmatrix_detail::ReduceGaussJordan(*this, b, NR, unusable) != GXOK) {
            return GXERR;
        }
        *this = b;
        return GXOK;
    }
    static bool RowInRange(int r) { return r >= 1 && r <= NR; }
    static bool InRange(int r, int c) { return RowInRange(r) && c >= 1 && c <= NC; }

    double e[NR * NC];
};

class GxMatrix4x4;

// 3x3 matrix: rotations in the coordinate planes, about an axis and by an
// attitude, products with vectors and the inverse product.
class GxMatrix3x3 : public GxMatrixTemplate<3, 3> {
public:
    // The identity when init is GXTRUE; otherwise the elements stay unset.
    explicit GxMatrix3x3(GXBOOL init = GXFALSE)
    {
        if (init == GXTRUE) {
            LoadIdentity();
        }
    }
    // Loads the identity.
    void Initialize() { LoadIdentity(); }

    // Store one element, named row digit first.
    void Set11(const double &d) { At(1, 1) = d; }
    void Set12(const double &d) { At(1, 2) = d; }
    void Set13(const double &d) { At(1, 3) = d; }
    void Set21(const double &d) { At(2, 1) = d; }
    void Set22(const double &d) { At(2, 2) = d; }
    void Set23(const double &d) { At(2, 3) = d; }
    void Set31(const double &d) { At(3, 1) = d; }
    void Set32(const double &d) { At(3, 2) = d; }
    void Set33(const double &d) { At(3, 3) = d; }
    // Read one element, named row digit first.
    const double &v11() const { return At(1, 1); }
    const double &v12() const { return At(1, 2); }
    const double &v13() const { return At(1, 3); }
    const double &v21() const { return At(2, 1); }
    const double &v22() const { return At(2, 2); }
    const double &v23() const { return At(2, 3); }
    const double &v31() const { return At(3, 1); }
    const double &v32() const { return At(3, 2); }
    const double &v33() const { return At(3, 3); }

    // out = M in; out may be in. GXOK.
    GXRESULT Mul(GxVec3 &out, const GxVec3 &in) const
    {
        const double x = At(1, 1) * in.x() + At(1, 2) * in.y() + At(1, 3) * in.z();
        const double y = At(2, 1) * in.x() + At(2, 2) * in.y() + At(2, 3) * in.z();
        const double z = At(3, 1) * in.x() + At(3, 2) * in.y() + At(3, 3) * in.z();
        out.Set(x, y, z);
        return GXOK;
    }
    // out = M^T in; out may be in. GXOK.
    GXRESULT MulTranspose(GxVec3 &out, const GxVec3 &in) const
    {
        const double x = At(1, 1) * in.x() + At(2, 1) * in.y() + At(3, 1) * in.z();
        const double y = At(1, 2) * in.x() + At(2, 2) * in.y() + At(3, 2) * in.z();
        const double z = At(1, 3) * in.x() + At(2, 3) * in.y() + At(3, 3) * in.z();
        out.Set(x, y, z);
        return GXOK;
    }
    // M^T in by value.
    GxVec3 MulTranspose(const GxVec3 &in) const
    {
        GxVec3 out;
        MulTranspose(out, in);
        return out;
    }
    // Solves M out = in (out may be in); GXERR on a pivot below GxTolerance,
    // out then meaningless.
    GXRESULT MulInverse(GxVec3 &out, const GxVec3 &in) const;

    // Post-multiply by a rotation in a coordinate plane: XY turns +X toward
    // +Y, XZ turns +X toward +Z, ZY turns +Z toward +Y (that is +Y toward +Z
    // by the negated angle).
    void RotateXY(const double &a) { TurnColumns(1, 2, std::cos(a), std::sin(a)); }
    void RotateXZ(const double &a) { TurnColumns(1, 3, std::cos(a), std::sin(a)); }
    void RotateZY(const double &a) { TurnColumns(2, 3, std::cos(a), -std::sin(a)); }
    // Post-multiply by the right-handed rotation of angle a about the axis
    // (x, y, z); a zero axis prints a message and changes nothing.
    void Rotate(const double &x, const double &y, const double &z, const double &a);
    void Rotate(const GxRotation &rot);
    // Post-multiply by the attitude's rotation.
    void Rotate(const GxAtt3 &att);
    GxMatrix3x3 &operator*=(const GxAtt3 &att)
    {
        Rotate(att);
        return *this;
    }
    // Loads the matrix that turns nom onto the attitude's forward axis (+Z
    // in the left-handed model). GXOK.
    GXRESULT MakeToXY(const GxVec3 &nom);
};

// M v.
inline GxVec3 operator*(const GxMatrix3x3 &m, const GxVec3 &v)
{
    GxVec3 out;
    m.Mul(out, v);
    return out;
}

class GxMatrix;

// 4x4 homogeneous transformation of the column (x, y, z, w).
class GxMatrix4x4 : public GxMatrixTemplate<4, 4> {
public:
    // The identity when init is GXTRUE; otherwise the elements stay unset.
    explicit GxMatrix4x4(GXBOOL init = GXFALSE)
    {
        if (init == GXTRUE) {
            LoadIdentity();
        }
    }
    // Loads the identity.
    void Initialize() { LoadIdentity(); }

    // Store one element, named row digit first.
    void Set11(const double &d) { At(1, 1) = d; }
    void Set12(const double &d) { At(1, 2) = d; }
    void Set13(const double &d) { At(1, 3) = d; }
    void Set14(const double &d) { At(1, 4) = d; }
    void Set21(const double &d) { At(2, 1) = d; }
    void Set22(const double &d) { At(2, 2) = d; }
    void Set23(const double &d) { At(2, 3) = d; }
    void Set24(const double &d) { At(2, 4) = d; }
    void Set31(const double &d) { At(3, 1) = d; }
    void Set32(const double &d) { At(3, 2) = d; }
    void Set33(const double &d) { At(3, 3) = d; }
    void Set34(const double &d) { At(3, 4) = d; }
    void Set41(const double &d) { At(4, 1) = d; }
    void Set42(const double &d) { At(4, 2) = d; }
    void Set43(const double &d) { At(4, 3) = d; }
    void Set44(const double &d) { At(4, 4) = d; }

    // out = M (in, w), divided by the resulting w' when |w'| > GxTolerance;
    // out may be in.
    void Mul(GxVec3 &out, const GxVec3 &in, const double &w) const
    {
        double x = At(1, 1) * in.x() + At(1, 2) * in.y() + At(1, 3) * in.z() + At(1, 4) * w;
        double y = At(2, 1) * in.x() + At(2, 2) * in.y() + At(2, 3) * in.z() + At(2, 4) * w;
        double z = At(3, 1) * in.x() + At(3, 2) * in.y() + At(3, 3) * in.z() + At(3, 4) * w;
        const double ww = At(4, 1) * in.x() + At(4, 2) * in.y() + At(4, 3) * in.z() + At(4, 4) * w;
        if (GxIsAboveTolerance(ww)) {
            x /= ww;
            y /= ww;
            z /= ww;
        }
        out.Set(x, y, z);
    }
    // The vector that M maps onto (in, w): for |w| < GxTolerance the inverse
    // of the upper-left 3x3 block applied to in, else the 4x4 solve divided
    // by its fourth component. GXERR on a pivot below GxTolerance (out is
    // written even then).
    GXRESULT MulInverse(GxVec3 &out, const GxVec3 &in, const double &w) const;

    // Post-multiply by a rotation in a coordinate plane: XY turns +X toward
    // +Y, XZ turns +X toward +Z, ZY turns +Z toward +Y (that is +Y toward +Z
    // by the negated angle).
    void RotateXY(const double &a) { TurnColumns(1, 2, std::cos(a), std::sin(a)); }
    void RotateXZ(const double &a) { TurnColumns(1, 3, std::cos(a), std::sin(a)); }
    void RotateZY(const double &a) { TurnColumns(2, 3, std::cos(a), -std::sin(a)); }
    // Post-multiply by the rotation that turns +Y toward +Z: RotateZY(-a),
    // so y' = y cos a - z sin a and z' = z cos a + y sin a.
    void RotateYZ(const double &a) { RotateZY(-a); }
    // Post-multiply by the translation (x, y, z).
    void Translate(const double &x, const double &y, const double &z);
    void Translate(const GxVec3 &t) { Translate(t.x(), t.y(), t.z()); }
    // Post-multiply by the right-handed rotation of angle a about the axis
    // (x, y, z); a zero axis prints a message and changes nothing.
    void Rotate(const double &x, const double &y, const double &z, const double &a);
    void Rotate(const GxRotation &rot);
    // Post-multiply by the attitude's rotation.
    void Rotate(const GxAtt3 &att);
    GxMatrix4x4 &operator*=(const GxAtt3 &att)
    {
        Rotate(att);
        return *this;
    }
    // Loads the matrix that maps the plane (org, nom) onto z = 0, org going
    // to the origin. GXOK.
    GXRESULT MakeToXY(const GxVec3 &org, const GxVec3 &nom);

    // Copies the elements of a general matrix that fall within 4 x 4; a 3x3
    // one gets (0, 0, 0, 1) as row and column 4 (no translation). Any other
    // shape prints a three-line warning on standard output and still copies
    // what fits, the rest kept.
    GxMatrix4x4 &operator=(const GxMatrix &mat);
};

// M applied to the point v (w = 1).
inline GxVec3 operator*(const GxMatrix4x4 &m, const GxVec3 &v)
{
    GxVec3 out;
    m.Mul(out, v, 1.0);
    return out;
}

// Steps shared by the 3x3 and 4x4 matrices.
namespace gxmatrix_detail {

// Post-multiplies m by the rotation of angle a about the axis (x, y, z):
// the axis turned onto +Z, the turn about +Z, the axis turned back. A zero
// axis prints message and changes nothing.
template <class M>
void RotateAboutAxis(M &m, double x, double y, double z, const double &a, const char *message)
{
    const double l2 = x * x + y * y + z * z;
    if (l2 == 0.0) {
        GxErrOut("%s", message);
        return;
    }
    // Lengths inside the single-precision window 0.99 .. 1.01 count as unit.
    if (l2 <= 0.9900000095367432 || l2 >= 1.0099999904632568) {
        const double l = std::sqrt(l2);
        x /= l;
        y /= l;
        z /= l;
    }
    const double heading = (x == 0.0 && z == 0.0) ? 0.0 : std::atan2(-x, z);
    const double pitch = GxClampedAsin(y);
    m.RotateXZ(heading);
    m.RotateZY(pitch);
    m.RotateXY(a);
    m.RotateZY(-pitch);
    m.RotateXZ(-heading);
}

// Post-multiplies m by the rotation's angle about its axis.
template <class M>
void RotateByRotation(M &m, const GxRotation &rot)
{
    GxVec3 axis;
    double a;
    rot.Get(axis, a);
    m.Rotate(axis.x(), axis.y(), axis.z(), a);
}

// Post-multiplies m by the attitude's rotation.
template <class M>
void RotateByAttitude(M &m, const GxAtt3 &att)
{
    if (GxAtt3::CurrentRules()) {
        m.RotateXZ(att.h());
        m.RotateZY(att.p());
    } else {
        m.RotateXZ(-att.h());
        m.RotateZY(-att.p());
    }
    m.RotateXY(att.b());
}

// Loads m with the inverse of the rotation of the attitude whose forward
// direction is nom (bank 0): the matrix that turns nom onto the forward axis.
template <class M>
void LoadTurnOntoForward(M &m, const GxVec3 &nom)
{
    GxAtt3 att(0.0, 0.0, 0.0);
    att.SetForwardVector(nom);
    m.LoadIdentity();
    m *= att;
    m.Transpose();
}

} // namespace gxmatrix_detail

// ---------------------------------------------------------------------------
// General matrix

// Matrix of any number of rows and columns held on the heap, elements row by
// row, addressed (row, column) from 1. Products with this matrix on the left
// are written into a second matrix it owns (its temporary), so repeated
// products allocate only when the result's size changes.
class GxMatrix {
public:
    // Empty: no rows, no columns, no elements.
    GxMatrix() {}
    // An empty matrix assigned the other.
    GxMatrix(const GxMatrix &other) { *this = other; }
    // Frees the elements and the temporary.
    ~GxMatrix();
    // Takes the other's counts and elements (nothing for self-assignment);
    // the temporary is not copied.
    GxMatrix &operator=(const GxMatrix &other);

    // rows x columns elements with unset values; the block is kept when the
    // counts are already these. Negative counts, or counts whose product
    // overflows, give an empty matrix.
    void CreateWithoutClear(int rows, int columns);
    // The same, every element 0.
    void Create(int rows, int columns);
    // The same, the elements copied row by row from src.
    void Create(int rows, int columns, const double *src);

    // Row count and column count.
    int nr() const { return nRow; }
    int nc() const { return nCol; }
    // Element (r, c). Out of range: prints two lines and gives element
    // (1, 1), or a shared zero when the matrix holds no element.
    const double &v(int r, int c) const;
    // Stores x in element (r, c), GXOK; GXERR and nothing changed when out
    // of range.
    GXRESULT Set(int r, int c, const double &x);
    // 1 where row equals column, 0 elsewhere, over the whole rectangle.
    void LoadIdentity();

    // Row operations; GXERR without a message for a row out of range.
    // Exchanges two rows.
    GXRESULT SwapRow(int r1, int r2);
    // Multiplies row r by x.
    GXRESULT MulRow(int r, double x);
    // Divides row r by x (no test for zero).
    GXRESULT DivRow(int r, double x);
    // Row r1 -= x * row r2.
    GXRESULT Row1MinusRow2Mul(int r1, int r2, double x);

    // Transposes a square matrix in place, GXOK; a non-square one prints a
    // message and gives GXERR.
    GXRESULT Transpose();
    // Replaces a square matrix by its inverse (Gauss-Jordan with row
    // exchanges), GXOK. GXERR for a non-square matrix (unchanged) and when a
    // pivot is below GxTolerance or not a number (left partly reduced).
    GXRESULT Invert();
    // sub = this matrix without row r and column c, GXOK; GXERR with sub
    // untouched when r or c is out of range.
    GXRESULT GetSubMatrix(GxMatrix &sub, int r, int c) const;
    // adj = the adjugate (transposed cofactor matrix), GXOK; GXERR with adj
    // untouched for a non-square matrix.
    GXRESULT GetDeterminantMatrix(GxMatrix &adj) const;
    // det = the determinant by cofactor expansion along the first column,
    // GXOK; GXERR silently, det unchanged, for a non-square matrix. Meant for
    // small matrices: the work grows as 2^n.
    GXRESULT GetDeterminant(double &det) const;
    // Prints every element with fmt, a line per row.
    void Print(const char *fmt) const;
    // Element-wise sum (m += m doubles); counts that differ print a message
    // and change nothing.
    GxMatrix &operator+=(const GxMatrix &m);
    // The temporary, created empty on the first call.
    GxMatrix *UseTemporaryMatrix() const;

private:
    // Element (r, c) without a range test.
    double &At(int r, int c) { return e[static_cast<long>(r - 1) * nCol + (c - 1)]; }
    const double &At(int r, int c) const { return e[static_cast<long>(r - 1) * nCol + (c - 1)]; }
    bool RowInRange(int r) const { return r >= 1 && r <= nRow; }
    long Count() const { return static_cast<long>(nRow) * nCol; }
    // The adjugate written into adj, which must not be this matrix.
    void Adjugate(GxMatrix &adj) const;

    int nRow = 0;
    int nCol = 0;
    double *e = nullptr;
    mutable GxMatrix *temporary = nullptr;
};

// The product a b, written into a's temporary; the reference stays valid
// until the next product with a on the left or until a goes. Mismatched
// counts print a warning on standard output and the product is still formed
// (reading b through its checked access).
const GxMatrix &operator*(const GxMatrix &a, const GxMatrix &b);

// A = L U with L unit lower triangular and U upper triangular, no pivoting,
// GXOK. GXERR with a message for a non-square A, a pivot (other than the
// last) not above GxTolerance, or a pivot that is not a finite number (so
// for every A with an infinite or NaN element); the outputs are then partly
// written.
GXRESULT GxLUDecomposition(GxMatrix &L, GxMatrix &U, const GxMatrix &A);
// A = G G^T with G lower triangular, for a symmetric positive definite A,
// GXOK. GXERR with a message when the LU decomposition fails or a pivot is
// negative, infinite or not a number (not positive definite).
GXRESULT GxCholeskyDecomposition(GxMatrix &G, const GxMatrix &A);
// Eigenvalues and eigenvectors of a symmetric A by Jacobi rotations, GXOK:
// E is A turned diagonal (the eigenvalues on its diagonal), V holds the unit
// eigenvectors as columns, column k belonging to E(k, k). Rotations are
// applied while an off-diagonal element exceeds threshold in magnitude.
// GXERR with a message for a non-square A, when 100 sweeps leave an
// element above threshold, and when an element of E or V is not a finite
// number (A holds one, or the answer overflows); E and V then hold the last
// state.
GXRESULT GxFindEigenValueEigenVectorByJacobiMethod(GxMatrix &E, GxMatrix &V, const GxMatrix &A,
                                                   const double &threshold);

// The shared identity matrices, built on first use.
const GxMatrix3x3 &GxIdentity3x3();
const GxMatrix4x4 &GxIdentity4x4();

#endif
