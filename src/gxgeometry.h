// gxgeometry.h -- the geometry kernel's vocabulary: the global tolerance and
// the helpers through which every tolerance comparison goes, the side and
// penetration answers, 2D/3D double vectors, the integer triple, box tests on
// vectors, attitudes and axis rotations, and the segment tests.
#ifndef GXGEOMETRY_H
#define GXGEOMETRY_H

#include "gxprintf.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

// ---------------------------------------------------------------------------
// Constants and the global tolerance

constexpr double GxPi = 3.141592653589793;
// Starting value of minimum searches.
constexpr double GxInfinity = 1e32;

// Distance tolerance of every geometric comparison of the library.
extern double GxTolerance;

// Sets GxTolerance to a model dimension times a ratio.
void GxSetToleranceFromDimension(double dimension, double ratio);

// The square of GxTolerance, the bound of squared-distance comparisons.
inline double GxToleranceSquare()
{
    return GxTolerance * GxTolerance;
}
// True when a squared distance makes two points coincide (strictly below the
// squared tolerance).
inline bool GxIsCoincidentSq(double squareDistance)
{
    return squareDistance < GxToleranceSquare();
}
// True when a squared length is too short to normalise (at most the squared
// tolerance).
inline bool GxIsDegenerateSq(double squareLength)
{
    return squareLength <= GxToleranceSquare();
}
// True when a magnitude (a pivot, a length) lies strictly below GxTolerance.
inline bool GxIsBelowTolerance(double value)
{
    return std::fabs(value) < GxTolerance;
}
// True when a magnitude lies strictly above GxTolerance.
inline bool GxIsAboveTolerance(double value)
{
    return std::fabs(value) > GxTolerance;
}
// True when an elimination must not divide by the pivot: its magnitude lies
// below GxTolerance or it is not a number.
inline bool GxIsUnusablePivot(double pivot)
{
    return !(std::fabs(pivot) >= GxTolerance);
}

// The bound of every dimensionless comparison: a unit vector's length against
// 1, a sine or a cosine against 0, the cross product or the difference of two
// unit vectors. Unlike GxTolerance (a length) it is fixed; its value is
// GxTolerance's default, so at that default both give the same answers.
constexpr double GxRelativeTolerance = 1e-5;
// True when a dimensionless magnitude (a sine, a cosine) lies strictly below
// GxRelativeTolerance.
inline bool GxIsBelowRelativeTolerance(double ratio)
{
    return std::fabs(ratio) < GxRelativeTolerance;
}
// True when a dimensionless magnitude lies strictly above GxRelativeTolerance.
inline bool GxIsAboveRelativeTolerance(double ratio)
{
    return std::fabs(ratio) > GxRelativeTolerance;
}
// The length of which GxTolerance is the part GxRelativeTolerance: one model
// unit at the default tolerance, and as many as the model's dimension when
// a caller sets the tolerance in proportion to it. For a construction that
// needs some length far above the tolerance whose value does not otherwise
// matter (a wall standing on an edge, a step along a line): a fixed number
// there would be a length that does not follow the model's scale.
inline double GxToleranceUnitLength()
{
    return GxTolerance / GxRelativeTolerance;
}
// True when the squared length of a dimensionless vector (the difference or
// the cross product of unit vectors) lies strictly below GxRelativeTolerance
// squared: two unit vectors that coincide, or are parallel.
inline bool GxIsCoincidentRelativeSq(double squareLength)
{
    return squareLength < GxRelativeTolerance * GxRelativeTolerance;
}
// True when a dimensionless vector is too short to normalise: its squared
// length is at most GxRelativeTolerance squared.
inline bool GxIsDegenerateRelativeSq(double squareLength)
{
    return squareLength <= GxRelativeTolerance * GxRelativeTolerance;
}
// True when the elimination of a dimensionless system (one normalised to
// its own scale) must not divide by the pivot: its magnitude lies below
// GxRelativeTolerance or it is not a number.
inline bool GxIsUnusableRelativePivot(double pivot)
{
    return !(std::fabs(pivot) >= GxRelativeTolerance);
}

// The largest coordinate magnitude the geometry works at, 2^250. Planes
// and areas are measured by the squared length of the cross product of two
// edges, a product of four coordinates, which passes the range of doubles
// (2^1024) a little above 2^255.
constexpr double GxLargestWorkingCoordinate = 0x1p250;
// True when coordinates of magnitude up to `magnitude` (the largest |x|,
// |y|, |z| of a model) resolve GxTolerance: the magnitude is a finite number
// no larger than GxLargestWorkingCoordinate, and neighbouring doubles there
// lie at most GxTolerance apart. Beyond that spacing two points a tolerance
// apart may round to one and a comparison with the tolerance decides by
// rounding; at the default tolerance the line lies at 2^36 (about 6.9e10).
bool GxResolvesTolerance(double magnitude);
// GXOK when GxResolvesTolerance(magnitude); otherwise GXERR after the
// message "fn()\n" and a line saying why, the first that holds: "  A
// coordinate is not a finite number.\n", "  Coordinates reach %g, where
// doubles lie further apart than the tolerance %g: the model is too
// large.\n", "  Coordinates reach %g, beyond the largest the geometry works
// at (%g): the model is too large.\n".
GXRESULT GxCheckCoordinateMagnitude(const char *fn, double magnitude);

// Degrees to radians: (deg * GxPi) / 180.
inline double GxDegToRad(const double &deg)
{
    return (deg * GxPi) / 180.0;
}

// Arcsine and arccosine of a value that rounding may have pushed just past
// the ends of [-1, 1]: the value is limited to the range first, so the end of
// the range comes back instead of NaN.
inline double GxClampedAsin(double v)
{
    return std::asin(v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v));
}
inline double GxClampedAcos(double v)
{
    return std::acos(v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v));
}

// Converts a double to int without undefined behaviour: NaN gives 0, values
// beyond the int range give the nearest end of it, others are truncated.
int GxDoubleToInt(double d);

// ---------------------------------------------------------------------------
// Answers of the side and penetration tests

enum GXSIDE { INSIDE = 0, OUTSIDE = 1, BOUNDARY = 2, UNKNOWNSIDE = 3 };

// "INSIDE", "OUTSIDE", "BOUNDARY", and "UNKNOWNSIDE" for every other value.
const char *GxSideToStr(GXSIDE s);

enum GXPENETRATION { GXCROSSING = 0, GXOVERLAPPING = 1, GXTOUCHING = 2, GXSHAREDENDPOINT = 3, GXAPART = 4 };

// ---------------------------------------------------------------------------
// 2D vector

// Enables the text forms of the vector constructors and setters for char
// only.
template <class C>
using GxIfChar = std::enable_if_t<std::is_same_v<C, char>>;

class GxVec2 {
public:
    // Components unset.
    GxVec2() {}
    // (x, y).
    GxVec2(const double &x, const double &y) : c{x, y} {}
    // Each component is atof of its text. (A template, so that a literal 0
    // still picks the numeric constructor.)
    template <class C, class = GxIfChar<C>>
    GxVec2(const C *tx, const C *ty) : c{std::atof(tx), std::atof(ty)}
    {
    }

    // Sets the components, from numbers or with atof from texts.
    void Set(const double &x, const double &y)
    {
        c[0] = x;
        c[1] = y;
    }
    template <class C, class = GxIfChar<C>>
    void Set(const C *tx, const C *ty)
    {
        c[0] = std::atof(tx);
        c[1] = std::atof(ty);
    }
    // Sets one component.
    void SetX(const double &x) { c[0] = x; }
    void SetY(const double &y) { c[1] = y; }
    // x = p[0], y = p[1].
    void GetXY(const double *p)
    {
        c[0] = p[0];
        c[1] = p[1];
    }

    // The components; GetValue and the conversion give both as an array.
    double x() const { return c[0]; }
    double y() const { return c[1]; }
    const double *GetValue() const { return c; }
    operator const double *() const { return c; }

    // Componentwise sum.
    GxVec2 &operator+=(const GxVec2 &o)
    {
        c[0] += o.c[0];
        c[1] += o.c[1];
        return *this;
    }
    // No test for zero.
    GxVec2 &operator/=(double d)
    {
        c[0] /= d;
        c[1] /= d;
        return *this;
    }

    // x*x + y*y, and its square root.
    double GetSquareLength() const { return c[0] * c[0] + c[1] * c[1]; }
    double GetLength() const { return std::sqrt(GetSquareLength()); }
    // GXERR and unchanged when the squared length is at most GxTolerance
    // squared; else scaled to unit length and GXOK.
    GXRESULT Normalize()
    {
        const double s = GetSquareLength();
        if (GxIsDegenerateSq(s)) {
            return GXERR;
        }
        const double l = std::sqrt(s);
        c[0] /= l;
        c[1] /= l;
        return GXOK;
    }

    // Whether this point projects onto the closed segment a-b.
    GXBOOL IsInBetween(const GxVec2 &a, const GxVec2 &b) const;
    // Whether this point lies in the box min..max widened by GxTolerance.
    GXBOOL IsInsideBoundingBox(const GxVec2 &min, const GxVec2 &max) const;
    // Whether this point lies in the circle whose diameter is a-b, within
    // GxTolerance.
    GXBOOL IsInsideDiameter(const GxVec2 &a, const GxVec2 &b) const;
    // Distance to the infinite line through a and b.
    double GetDistanceFromLine(const GxVec2 &a, const GxVec2 &b) const;
    // Distance to the segment a-b.
    double GetDistanceFromLineSegment(const GxVec2 &a, const GxVec2 &b) const;
    // Foot of this point on the line through a and b; a when they coincide.
    GxVec2 GetNearestPointOnLine(const GxVec2 &a, const GxVec2 &b) const;
    // Formats x and y with fmt into the ring of vector texts; the text stays
    // valid until the ring wraps over it.
    const char *Txt(const char *fmt) const;

private:
    double c[2];
};

// Componentwise arithmetic; division not tested for zero.
inline GxVec2 operator+(const GxVec2 &a, const GxVec2 &b)
{
    return GxVec2(a.x() + b.x(), a.y() + b.y());
}
inline GxVec2 operator-(const GxVec2 &a, const GxVec2 &b)
{
    return GxVec2(a.x() - b.x(), a.y() - b.y());
}
inline GxVec2 operator-(const GxVec2 &a)
{
    return GxVec2(-a.x(), -a.y());
}
inline GxVec2 operator*(const GxVec2 &a, const double &d)
{
    return GxVec2(a.x() * d, a.y() * d);
}
inline GxVec2 operator*(const double &d, const GxVec2 &a)
{
    return GxVec2(d * a.x(), d * a.y());
}
inline GxVec2 operator/(const GxVec2 &a, const double &d)
{
    return GxVec2(a.x() / d, a.y() / d);
}
// Dot product.
inline double operator*(const GxVec2 &a, const GxVec2 &b)
{
    return a.x() * b.x() + a.y() * b.y();
}
// Z component of the 3D cross product; positive when b lies counter-clockwise
// from a.
inline double operator^(const GxVec2 &a, const GxVec2 &b)
{
    return a.x() * b.y() - a.y() * b.x();
}
// Equal when the squared distance is strictly below GxTolerance squared.
inline GXBOOL operator==(const GxVec2 &a, const GxVec2 &b)
{
    return GxIsCoincidentSq((a - b).GetSquareLength()) ? GXTRUE : GXFALSE;
}
// Exact complement of ==.
inline GXBOOL operator!=(const GxVec2 &a, const GxVec2 &b)
{
    return GxIsCoincidentSq((a - b).GetSquareLength()) ? GXFALSE : GXTRUE;
}

// v / |v| when |v| >= GxTolerance, else v unchanged.
GxVec2 GxUnitVector(const GxVec2 &v);

// True when both components are finite numbers (neither infinite nor NaN).
inline bool GxIsFinite(const GxVec2 &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y());
}

// ---------------------------------------------------------------------------
// 3D vector

class GxVec3 {
public:
    // Components unset.
    GxVec3() {}
    // (x, y, z).
    GxVec3(const double &x, const double &y, const double &z) : c{x, y, z} {}
    // Each component is atof of its text. (A template, so that a literal 0
    // still picks the numeric constructor.)
    template <class C, class = GxIfChar<C>>
    GxVec3(const C *tx, const C *ty, const C *tz) : c{std::atof(tx), std::atof(ty), std::atof(tz)}
    {
    }

    // Sets the components, from numbers or with atof from texts.
    void Set(const double &x, const double &y, const double &z)
    {
        c[0] = x;
        c[1] = y;
        c[2] = z;
    }
    template <class C, class = GxIfChar<C>>
    void Set(const C *tx, const C *ty, const C *tz)
    {
        c[0] = std::atof(tx);
        c[1] = std::atof(ty);
        c[2] = std::atof(tz);
    }
    // Sets one component.
    void SetX(const double &d) { c[0] = d; }
    void SetY(const double &d) { c[1] = d; }
    void SetZ(const double &d) { c[2] = d; }

    // The components.
    double x() const { return c[0]; }
    double y() const { return c[1]; }
    double z() const { return c[2]; }
    // (x, y).
    GxVec2 xy() const { return GxVec2(c[0], c[1]); }
    // The components as an array of three doubles.
    const double *GetValue() const { return c; }
    operator const double *() const { return c; }
    // Component i (0 x, 1 y, 2 z); not range-tested. (Any integer index
    // type, so that the pointer conversion never competes.)
    template <class I, class = std::enable_if_t<std::is_integral_v<I>>>
    double &operator[](I i)
    {
        return c[i];
    }
    template <class I, class = std::enable_if_t<std::is_integral_v<I>>>
    const double &operator[](I i) const
    {
        return c[i];
    }

    // Add to or subtract from one component.
    void AddX(const double &d) { c[0] += d; }
    void AddY(const double &d) { c[1] += d; }
    void AddZ(const double &d) { c[2] += d; }
    void SubX(const double &d) { c[0] -= d; }
    void SubY(const double &d) { c[1] -= d; }
    void SubZ(const double &d) { c[2] -= d; }
    // Divide one component, no test for zero.
    void DivX(const double &d) { c[0] /= d; }
    void DivY(const double &d) { c[1] /= d; }
    void DivZ(const double &d) { c[2] /= d; }

    // Componentwise sum and difference.
    GxVec3 &operator+=(const GxVec3 &o)
    {
        c[0] += o.c[0];
        c[1] += o.c[1];
        c[2] += o.c[2];
        return *this;
    }
    GxVec3 &operator-=(const GxVec3 &o)
    {
        c[0] -= o.c[0];
        c[1] -= o.c[1];
        c[2] -= o.c[2];
        return *this;
    }
    // No test for zero.
    GxVec3 &operator/=(double d)
    {
        c[0] /= d;
        c[1] /= d;
        c[2] /= d;
        return *this;
    }

    // x*x + y*y + z*z, and its square root.
    double GetSquareLength() const { return c[0] * c[0] + c[1] * c[1] + c[2] * c[2]; }
    double GetLength() const { return std::sqrt(GetSquareLength()); }
    // The largest of |x|, |y|, |z|.
    double GetLongestDimension() const
    {
        const double ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);
        const double m = ax > ay ? ax : ay;
        return m > az ? m : az;
    }
    // GXERR and unchanged when the squared length is at most GxTolerance
    // squared; else scaled to unit length and GXOK.
    GXRESULT Normalize()
    {
        const double s = GetSquareLength();
        if (GxIsDegenerateSq(s)) {
            return GXERR;
        }
        const double l = std::sqrt(s);
        c[0] /= l;
        c[1] /= l;
        c[2] /= l;
        return GXOK;
    }
    // GXTRUE when (1 - r)^2 <= squared length <= (1 + r)^2, r being
    // GxRelativeTolerance: a length of 1 is dimensionless, so whatever
    // GxTolerance is, a unit vector is one within that fixed bound.
    GXBOOL IsNormalized() const
    {
        const double s = GetSquareLength();
        const double lo = (1.0 - GxRelativeTolerance) * (1.0 - GxRelativeTolerance);
        const double hi = (1.0 + GxRelativeTolerance) * (1.0 + GxRelativeTolerance);
        return (lo <= s && s <= hi) ? GXTRUE : GXFALSE;
    }

    // Plane rotations in place: XY turns +X toward +Y, XZ turns +X toward
    // +Z, YZ turns +Y toward +Z.
    void RotateXY(const double &a)
    {
        const double co = std::cos(a), si = std::sin(a);
        const double nx = c[0] * co - c[1] * si, ny = c[0] * si + c[1] * co;
        c[0] = nx;
        c[1] = ny;
    }
    void RotateXZ(const double &a)
    {
        const double co = std::cos(a), si = std::sin(a);
        const double nx = c[0] * co - c[2] * si, nz = c[0] * si + c[2] * co;
        c[0] = nx;
        c[2] = nz;
    }
    void RotateYZ(const double &a)
    {
        const double co = std::cos(a), si = std::sin(a);
        const double ny = c[1] * co - c[2] * si, nz = c[1] * si + c[2] * co;
        c[1] = ny;
        c[2] = nz;
    }

    // (0, 0, 0).
    static GxVec3 Origin() { return GxVec3(0.0, 0.0, 0.0); }
    // A vector perpendicular to this one, not normalised; zero for zero.
    GxVec3 GetArbitraryPerpendicularVector() const
    {
        const double ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);
        if (az < ay && az < ax) {
            return GxVec3(-c[1], c[0], 0.0);
        }
        if (ax > ay) {
            return GxVec3(-c[2], 0.0, c[0]);
        }
        return GxVec3(0.0, -c[2], c[1]);
    }

    // Whether this point projects onto the closed segment a-b.
    GXBOOL IsInBetween(const GxVec3 &a, const GxVec3 &b) const;
    // Whether this point lies in the box min..max widened by GxTolerance.
    GXBOOL IsInsideBoundingBox(const GxVec3 &min, const GxVec3 &max) const;
    // Whether this point lies in the sphere whose diameter is a-b, within
    // GxTolerance.
    GXBOOL IsInsideDiameter(const GxVec3 &a, const GxVec3 &b) const;
    // Distance to the infinite line through a and b.
    double GetDistanceFromLine(const GxVec3 &a, const GxVec3 &b) const;
    // Distance to the segment a-b.
    double GetDistanceFromLineSegment(const GxVec3 &a, const GxVec3 &b) const;
    // Foot of this point on the line through a and b; a when they coincide.
    GxVec3 GetNearestPointOnLine(const GxVec3 &a, const GxVec3 &b) const;
    // Formats x, y and z with fmt into the ring of vector texts; the text
    // stays valid until the ring wraps over it.
    const char *Txt(const char *fmt) const;

private:
    double c[3];
};

// Componentwise arithmetic.
inline GxVec3 operator+(const GxVec3 &a, const GxVec3 &b)
{
    return GxVec3(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}
inline GxVec3 operator-(const GxVec3 &a, const GxVec3 &b)
{
    return GxVec3(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}
inline GxVec3 operator-(const GxVec3 &a)
{
    return GxVec3(-a.x(), -a.y(), -a.z());
}
inline GxVec3 operator*(const GxVec3 &a, const double &d)
{
    return GxVec3(a.x() * d, a.y() * d, a.z() * d);
}
inline GxVec3 operator*(const double &d, const GxVec3 &a)
{
    return GxVec3(d * a.x(), d * a.y(), d * a.z());
}
// No test for zero.
inline GxVec3 operator/(const GxVec3 &a, const double &d)
{
    return GxVec3(a.x() / d, a.y() / d, a.z() / d);
}
// Dot product.
inline double operator*(const GxVec3 &a, const GxVec3 &b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}
// Cross product (mind the low precedence of ^: parenthesise it).
inline GxVec3 operator^(const GxVec3 &a, const GxVec3 &b)
{
    return GxVec3(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}
// Equal when the squared distance is strictly below GxTolerance squared.
inline GXBOOL operator==(const GxVec3 &a, const GxVec3 &b)
{
    return GxIsCoincidentSq((a - b).GetSquareLength()) ? GXTRUE : GXFALSE;
}
// Exact complement of ==.
inline GXBOOL operator!=(const GxVec3 &a, const GxVec3 &b)
{
    return GxIsCoincidentSq((a - b).GetSquareLength()) ? GXFALSE : GXTRUE;
}

// v / |v| when |v| >= GxTolerance, else v unchanged.
GxVec3 GxUnitVector(const GxVec3 &v);

// True when all three components are finite numbers (neither infinite nor
// NaN).
inline bool GxIsFinite(const GxVec3 &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The largest of |x|, |y|, |z| of v; +infinity when a component is infinite
// or not a number.
double GxLargestCoordinate(const GxVec3 &v);

// Distance from p to the infinite line through ln[0] and ln[1]; 0 when the
// two coincide.
double GxGetPointLineDistance3(const GxVec3 *ln, const GxVec3 &p);

// Scales a vector of dimensionless components (the cross product or the sum
// of unit vectors) to unit length, GXOK, as Normalize does; GXERR and
// unchanged when its squared length is at most GxRelativeTolerance squared,
// whatever GxTolerance is, or is no finite number (a component NaN or
// infinite), which has no direction.
template <class V>
GXRESULT GxNormalizeDimensionless(V &v)
{
    const double s = v.GetSquareLength();
    if (!std::isfinite(s) || GxIsDegenerateRelativeSq(s)) {
        return GXERR;
    }
    v /= std::sqrt(s);
    return GXOK;
}

// True when a direction (a stored polygon normal, a sum of unit vectors) is
// too short to tell one: its squared length lies strictly below
// GxRelativeTolerance squared, whatever GxTolerance is. (Vector equality
// with the origin is the test for a vector of the model's lengths.)
template <class V>
bool GxIsZeroDirection(const V &v)
{
    return GxIsCoincidentRelativeSq(v.GetSquareLength());
}

// ---------------------------------------------------------------------------
// Integer triple (block index of the lattice)

class GxVec3i {
public:
    // Components unset.
    GxVec3i() {}
    // (x, y, z).
    GxVec3i(int x, int y, int z) : c{x, y, z} {}
    // Sets the components.
    void Set(int x, int y, int z)
    {
        c[0] = x;
        c[1] = y;
        c[2] = z;
    }
    // The components.
    int x() const { return c[0]; }
    int y() const { return c[1]; }
    int z() const { return c[2]; }

private:
    int c[3];
};

// ---------------------------------------------------------------------------
// Attitude and axis rotation

// Coordinate-system models: left-handed (forward +Z, up +Y) and
// right-handed (forward -Z, up +Y).
enum { GXCS_LEFTHANDED = 0, GXCS_RIGHTHANDED = 1 };
// The process-wide coordinate-system model, 0 unless changed.
extern int GxCoordSysModel;

class GxMatrix4x4;

// Orientation by heading, pitch and bank in radians.
class GxAtt3 {
public:
    // Compatibility level; 20140529 or less selects the legacy rules of the
    // right-handed model.
    static int compatibilityLevel;

    // Angles unset.
    GxAtt3() {}
    // As Set.
    GxAtt3(const double &h, const double &p, const double &b) : heading(h), pitch(p), bank(b) {}

    // Set or add to the angles.
    void Set(const double &h, const double &p, const double &b)
    {
        heading = h;
        pitch = p;
        bank = b;
    }
    void SetH(const double &h) { heading = h; }
    void SetP(const double &p) { pitch = p; }
    void SetB(const double &b) { bank = b; }
    void AddH(const double &h) { heading += h; }
    void AddP(const double &p) { pitch += p; }
    void AddB(const double &b) { bank += b; }
    // Heading, pitch, bank.
    double h() const { return heading; }
    double p() const { return pitch; }
    double b() const { return bank; }

    // True when the current rules apply (always in the left-handed model).
    static bool CurrentRules() { return compatibilityLevel > 20140529 || GxCoordSysModel != GXCS_RIGHTHANDED; }

    // Turns in from the body frame to the outer frame; out may be in.
    void Mul(GxVec3 &out, const GxVec3 &in) const;
    // The inverse of Mul; out may be in.
    void MulInverse(GxVec3 &out, const GxVec3 &in) const;
    // Mul of the model's forward direction.
    GxVec3 GetForwardVector() const;
    // Mul of (0, 1, 0).
    GxVec3 GetUpVector() const;
    // Sets heading and pitch so that the forward direction is v (normalised),
    // bank 0. GXOK.
    GXRESULT SetForwardVector(GxVec3 v);
    // Sets the bank so that the up direction leans toward v, keeping heading
    // and pitch. GXOK.
    GXRESULT SetUpVector(GxVec3 v);
    // SetForwardVector(forward), then SetUpVector(up). GXOK.
    GXRESULT SetTwoVector(const GxVec3 &forward, const GxVec3 &up);
    // Pitches the body up about its own lateral axis.
    void NoseUp(const double &a);
    // Turns the body to its left about its own up axis.
    void YawLeft(const double &a);
    // Loads m with the attitude's rotation and returns m.
    GxMatrix4x4 &GetMatrix4x4(GxMatrix4x4 &m) const;

private:
    double heading;
    double pitch;
    double bank;
};

// Rotation about an axis by an angle (right-handed).
class GxRotation {
public:
    // Axis (x, y, z), normalised unless degenerate, and the angle.
    GxRotation(double x, double y, double z, double a) : angle(a), axis(x, y, z) { axis.Normalize(); }
    GxRotation(const GxVec3 &ax, double a) : angle(a), axis(ax) { axis.Normalize(); }

    // Rotates in by +angle about the axis into out (out may be in). GXOK.
    GXRESULT RotatePositive(GxVec3 &out, const GxVec3 &in) const
    {
        const GxVec3 q = axis * (axis * in);
        const GxVec3 r = in - q;
        out = r * std::cos(angle) + (axis ^ r) * std::sin(angle) + q;
        return GXOK;
    }
    // Rotates in by -angle about the axis into out (out may be in). GXOK.
    GXRESULT RotateNegative(GxVec3 &out, const GxVec3 &in) const
    {
        const GxVec3 q = axis * (axis * in);
        const GxVec3 r = in - q;
        out = r * std::cos(angle) + (r ^ axis) * std::sin(angle) + q;
        return GXOK;
    }
    // Copies out the axis and the angle.
    void Get(GxVec3 &ax, double &a) const
    {
        ax = axis;
        a = angle;
    }

private:
    double angle;
    GxVec3 axis;
};

// ---------------------------------------------------------------------------
// Box tests: boxes by their minimum and maximum corners

namespace gxgeometry_detail {

// True when the closed ranges [lo1, hi1] and [lo2, hi2] are no further apart
// than GxTolerance.
inline bool RangesMeet(double lo1, double hi1, double lo2, double hi2)
{
    return !(lo2 - GxTolerance > hi1 || lo1 - GxTolerance > hi2);
}

// True when v lies in [lo - tol, hi + tol].
inline bool InWidenedRange(double v, double lo, double hi)
{
    return lo - GxTolerance <= v && v <= hi + GxTolerance;
}

// The box rules on the first `axes` components of any vector type.
template <int axes, class V>
GXBOOL BoxesCollide(const V &min1, const V &max1, const V &min2, const V &max2)
{
    const double *a = min1, *b = max1, *c = min2, *d = max2;
    for (int i = 0; i < axes; ++i) {
        if (!RangesMeet(a[i], b[i], c[i], d[i])) {
            return GXFALSE;
        }
    }
    return GXTRUE;
}

template <int axes, class V>
GXBOOL InsideBox(const V &p, const V &min, const V &max)
{
    const double *q = p, *lo = min, *hi = max;
    for (int i = 0; i < axes; ++i) {
        if (!InWidenedRange(q[i], lo[i], hi[i])) {
            return GXFALSE;
        }
    }
    return GXTRUE;
}

// nom = a x b with a and b normalised first, then normalised itself, GXOK;
// normalising the edges first keeps the degeneracy test independent of
// their lengths. GXERR when a or b is too short (nom untouched) or the
// product is (its length, the sine of the angle between a and b, at most
// GxRelativeTolerance; nom then holds it as computed).
inline GXRESULT NormalOfUnitEdges(GxVec3 &nom, GxVec3 a, GxVec3 b)
{
    if (a.Normalize() != GXOK || b.Normalize() != GXOK) {
        return GXERR;
    }
    nom = a ^ b;
    return GxNormalizeDimensionless(nom);
}

} // namespace gxgeometry_detail

// GXFALSE when on some axis min2 - tol > max1 or min1 - tol > max2: boxes
// that overlap, or whose gap is at most the tolerance on every axis, collide.
inline GXBOOL GxCheckBoundingBoxCollision2(const GxVec2 &min1, const GxVec2 &max1, const GxVec2 &min2,
                                           const GxVec2 &max2)
{
    return gxgeometry_detail::BoxesCollide<2>(min1, max1, min2, max2);
}
inline GXBOOL GxCheckBoundingBoxCollision3(const GxVec3 &min1, const GxVec3 &max1, const GxVec3 &min2,
                                           const GxVec3 &max2)
{
    return gxgeometry_detail::BoxesCollide<3>(min1, max1, min2, max2);
}
// GXTRUE when min - tol <= p <= max + tol on every axis.
inline GXBOOL GxCheckInsideBoundingBox2(const GxVec2 &p, const GxVec2 &min, const GxVec2 &max)
{
    return gxgeometry_detail::InsideBox<2>(p, min, max);
}
inline GXBOOL GxCheckInsideBoundingBox3(const GxVec3 &p, const GxVec3 &min, const GxVec3 &max)
{
    return gxgeometry_detail::InsideBox<3>(p, min, max);
}

inline GXBOOL GxVec2::IsInsideBoundingBox(const GxVec2 &min, const GxVec2 &max) const
{
    return GxCheckInsideBoundingBox2(*this, min, max);
}
inline GXBOOL GxVec3::IsInsideBoundingBox(const GxVec3 &min, const GxVec3 &max) const
{
    return GxCheckInsideBoundingBox3(*this, min, max);
}

// ---------------------------------------------------------------------------
// Lines and segments against each other

// Crossing point of the infinite lines p1-p2 and q1-q2, GXOK; GXERR and out
// unchanged when the 2x2 elimination finds a pivot below GxTolerance
// (parallel or too short directions).
GXRESULT GxGetLineIntersection2(GxVec2 &out, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q1, const GxVec2 &q2);
// Whether the lines (point a, direction da) and (point b, direction db) are
// one line; GXFALSE when a direction cannot be normalised.
GXBOOL GxCheckLineOverlap2(const GxVec2 &a, const GxVec2 &da, const GxVec2 &b, const GxVec2 &db);
GXBOOL GxCheckLineOverlap3(const GxVec3 &a, const GxVec3 &da, const GxVec3 &b, const GxVec3 &db);
// How the segments p1-p2 and q1-q2 meet.
GXPENETRATION GxGetLinePenetration2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q1, const GxVec2 &q2);
// The same in space; skew segments whose mutually nearest points lie within
// both count as crossing, whatever their distance.
GXPENETRATION GxGetLinePenetration3(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1, const GxVec3 &q2);
// Whether an intersection of the segments can be trusted: GXFALSE when they
// are within about a degree of parallel and an end of one lies within 1/100 of
// the other's length from that one's line, or when one is degenerate.
GXBOOL GxIsLineSegIntersectionReliable2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q1, const GxVec2 &q2);
// Whether p lies within range times the edge length of the line of some edge
// of the polygon (n, v).
GXBOOL GxPointEdgeDistanceIsWithinRangeOf(const GxVec3 &p, int n, const GxVec3 *v, const double &range);

#endif
