// gxgeometry.cpp -- the global tolerance, the ring of vector texts, the side
// texts, the vector members that lean on the line and in-between functions,
// and the attitude.
#include "gxgeometry.h"
#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxmatrix.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Every tolerance helper reads this global when it is called, so a change takes effect for all
// later comparisons in the process.
double GxTolerance = 0.00001;

void GxSetToleranceFromDimension(double dimension, double ratio)
{
    // Neither factor is checked; for example, dimension 1000 with ratio 1e-8 gives 1e-5.
    GxTolerance = dimension * ratio;
}

int GxDoubleToInt(double d)
{
    if (std::isnan(d)) {
        return 0;
    }
    // The range tests come before the cast because converting an out-of-range double to int is
    // undefined; for example, 3e9 gives INT_MAX and -3e9 gives INT_MIN.
    if (d >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (d <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(d);
}

double GxLargestCoordinate(const GxVec3 &v)
{
    double largest = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double a = std::fabs(v[i]);
        // The scan ends at the first infinite or NaN component, since fabs of NaN is still NaN and
        // isfinite rejects it.
        if (!std::isfinite(a)) {
            return HUGE_VAL;
        }
        largest = a > largest ? a : largest;
    }
    return largest;
}

namespace {

// Distance from a finite magnitude to the next double above it; 0 at 0.
double SpacingOfDoublesAt(double magnitude)
{
    // Zero is answered directly, so a magnitude of 0 passes any spacing test.
    if (magnitude == 0.0) {
        return 0.0;
    }
    // nextafter toward +infinity gives the next representable double; at 1.0, for example, the gap
    // is 2^-52.
    return std::nextafter(magnitude, HUGE_VAL) - magnitude;
}

const char *const msgNotFinite = "  A coordinate is not a finite number.\n";
const char *const msgSpacing = "  Coordinates reach %g, where doubles lie further apart than the tolerance %g: the "
                               "model is too large.\n";
const char *const msgBeyondRange = "  Coordinates reach %g, beyond the largest the geometry works at (%g): the model "
                                   "is too large.\n";

} // namespace

bool GxResolvesTolerance(double magnitude)
{
    const double m = std::fabs(magnitude);
    // A NaN or infinite magnitude fails isfinite before the spacing is computed. At the default
    // 1e-5, 2^35 has a spacing of 2^-17 (about 7.6e-6) and passes, while 2^36 has a spacing of
    // 2^-16 (about 1.5e-5) and fails.
    return std::isfinite(m) && m <= GxLargestWorkingCoordinate && SpacingOfDoublesAt(m) <= GxTolerance;
}

GXRESULT GxCheckCoordinateMagnitude(const char *fn, double magnitude)
{
    if (GxResolvesTolerance(magnitude)) {
        return GXOK;
    }
    const double m = std::fabs(magnitude);
    GxErrOut("%s()\n", fn);
    // The branches test in the same order as GxResolvesTolerance, so the message names the first
    // condition that failed.
    if (!std::isfinite(m)) {
        GxErrOut("%s", msgNotFinite);
    } else if (!(SpacingOfDoublesAt(m) <= GxTolerance)) {
        GxErrOut(msgSpacing, m, GxTolerance);
    } else {
        GxErrOut(msgBeyondRange, m, GxLargestWorkingCoordinate);
    }
    return GXERR;
}

const char *GxSideToStr(GXSIDE s)
{
    switch (s) {
    case INSIDE: return "INSIDE";
    case OUTSIDE: return "OUTSIDE";
    case BOUNDARY: return "BOUNDARY";
    // Any value cast from outside the enum reaches this text.
    default: return "UNKNOWNSIDE";
    }
}

// ---------------------------------------------------------------------------
// Ring of vector texts

namespace {

constexpr int GxPrintBufSize = 4096;
// Room for one formatted text before it goes into the ring.
constexpr int GxFormatAreaSize = 1024;

// A single ring shared by every Txt call: texts lie back to back with their terminators, and
// GxPrintBufUsed is the offset of the next free byte.
char GxPrintBuf[GxPrintBufSize];
int GxPrintBufUsed = 0;

// Formats the components into a bounded area and copies the text into the
// ring, starting the ring over when the rest of it is too short; a text of
// the area's size or more gives the overflow text and leaves the ring alone.
const char *GxPutInRing(const char *overflowText, const char *fmt, ...)
{
    char area[GxFormatAreaSize];
    va_list args;
    va_start(args, fmt);
    // vsnprintf returns the full length the text needed, so an n at or above the area size means
    // the text was cut short.
    const int n = std::vsnprintf(area, sizeof area, fmt, args);
    va_end(args);
    if (n < 0 || n >= GxFormatAreaSize) {
        return overflowText;
    }
    // Starting over overwrites the oldest texts; for example, with 4000 bytes used, a 200-byte
    // text needs 201 bytes, does not fit in the 96 left and is placed at offset 0.
    if (GxPrintBufSize - GxPrintBufUsed < n + 1) {
        GxPrintBufUsed = 0;
    }
    char *place = GxPrintBuf + GxPrintBufUsed;
    std::memcpy(place, area, static_cast<size_t>(n) + 1);
    GxPrintBufUsed += n + 1;
    return place;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
const char *GxVec2::Txt(const char *fmt) const
{
    // fmt is given exactly two doubles, so it must consume no more than that.
    return GxPutInRing("Cannot print GxVec2.  Buffer Overflow.\n", fmt, c[0], c[1]);
}

const char *GxVec3::Txt(const char *fmt) const
{
    return GxPutInRing("Cannot print GxVec3.  Buffer Overflow.\n", fmt, c[0], c[1], c[2]);
}
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------
// Vector members that call the line and in-between functions

namespace {

// Whether p lies in the sphere (circle) whose diameter is a-b: its distance
// from the centre strictly below the radius plus GxTolerance.
template <class V>
GXBOOL InsideDiameter(const V &p, const V &a, const V &b)
{
    // The centre is the midpoint and the radius is half of |a-b|; a=(0,0) and b=(2,0) give centre
    // (1,0) and radius 1, so p=(1,1.000005) is inside at the default tolerance.
    const V cen = (a + b) / 2.0;
    const double r = (b - cen).GetLength();
    return (p - cen).GetLength() < r + GxTolerance ? GXTRUE : GXFALSE;
}

} // namespace

GXBOOL GxVec2::IsInBetween(const GxVec2 &a, const GxVec2 &b) const
{
    return GxCheckInBetween2(*this, a, b);
}

GXBOOL GxVec2::IsInsideDiameter(const GxVec2 &a, const GxVec2 &b) const
{
    return InsideDiameter(*this, a, b);
}

double GxVec2::GetDistanceFromLine(const GxVec2 &a, const GxVec2 &b) const
{
    return GxGetPointLineDistance2(a, b, *this);
}

double GxVec2::GetDistanceFromLineSegment(const GxVec2 &a, const GxVec2 &b) const
{
    return GxGetPointLineSegDistance2(a, b, *this);
}

GxVec2 GxVec2::GetNearestPointOnLine(const GxVec2 &a, const GxVec2 &b) const
{
    GxVec2 r;
    // r is returned only on GXOK, so its unset components never reach the caller.
    if (GxGetNearestPointOnLine2(r, a, b, *this) == GXOK) {
        return r;
    }
    return a;
}

GXBOOL GxVec3::IsInBetween(const GxVec3 &a, const GxVec3 &b) const
{
    return GxCheckInBetween3(*this, a, b);
}

GXBOOL GxVec3::IsInsideDiameter(const GxVec3 &a, const GxVec3 &b) const
{
    return InsideDiameter(*this, a, b);
}

double GxVec3::GetDistanceFromLine(const GxVec3 &a, const GxVec3 &b) const
{
    return GxGetPointLineDistance3(a, b, *this);
}

double GxVec3::GetDistanceFromLineSegment(const GxVec3 &a, const GxVec3 &b) const
{
    return GxGetPointLineSegDistance3(a, b, *this);
}

GxVec3 GxVec3::GetNearestPointOnLine(const GxVec3 &a, const GxVec3 &b) const
{
    GxVec3 r;
    if (GxGetNearestPointOnLine3(r, a, b, *this) == GXOK) {
        return r;
    }
    return a;
}

GxVec2 GxUnitVector(const GxVec2 &v)
{
    const double l = v.GetLength();
    // Lengths below the tolerance are returned without dividing, so a zero vector stays zero
    // instead of becoming NaN.
    return GxIsBelowTolerance(l) ? v : v / l;
}

GxVec3 GxUnitVector(const GxVec3 &v)
{
    const double l = v.GetLength();
    return GxIsBelowTolerance(l) ? v : v / l;
}

double GxGetPointLineDistance3(const GxVec3 *ln, const GxVec3 &p)
{
    // Only ln[0] and ln[1] are read, so ln must hold at least two points.
    return GxGetPointLineDistance3(ln[0], ln[1], p);
}

// ---------------------------------------------------------------------------
// Attitude

int GxCoordSysModel = GXCS_LEFTHANDED;
// This is above 20140529, so CurrentRules holds unless a caller lowers the level.
int GxAtt3::compatibilityLevel = 20140530;

void GxAtt3::Mul(GxVec3 &out, const GxVec3 &in) const
{
    out = in;
    // Bank turns first in the body frame, then pitch, then heading; the current rules reverse the
    // signs that the legacy right-handed rules give pitch and heading.
    out.RotateXY(bank);
    if (CurrentRules()) {
        out.RotateYZ(-pitch);
        out.RotateXZ(heading);
    } else {
        out.RotateYZ(pitch);
        out.RotateXZ(-heading);
    }
}

void GxAtt3::MulInverse(GxVec3 &out, const GxVec3 &in) const
{
    out = in;
    // Mul's steps are undone in reverse order with negated angles, so MulInverse after Mul returns
    // the input, up to rounding.
    if (CurrentRules()) {
        out.RotateXZ(-heading);
        out.RotateYZ(pitch);
    } else {
        out.RotateXZ(heading);
        out.RotateYZ(-pitch);
    }
    out.RotateXY(-bank);
}

GxVec3 GxAtt3::GetForwardVector() const
{
    // Every model value other than right-handed takes +Z.
    const double z = (GxCoordSysModel == GXCS_RIGHTHANDED) ? -1.0 : 1.0;
    GxVec3 f;
    Mul(f, GxVec3(0.0, 0.0, z));
    return f;
}

GxVec3 GxAtt3::GetUpVector() const
{
    GxVec3 u;
    Mul(u, GxVec3(0.0, 1.0, 0.0));
    return u;
}

GXRESULT GxAtt3::SetForwardVector(GxVec3 v)
{
    if (v.IsNormalized() != GXTRUE) {
        // A vector at most GxTolerance long is left unchanged by Normalize, and the angles then
        // come from its raw components.
        v.Normalize();
    }
    // A normalised y may still lie just past +-1; it is limited to the range
    // so that the pitch comes out as +-pi/2, not NaN.
    if (GxCoordSysModel == GXCS_LEFTHANDED) {
        // For example, v=(-1,0,0) gives a heading of atan2(1,0)=pi/2, and Mul's RotateXZ(pi/2)
        // turns (0,0,1) back into (-1,0,0).
        heading = std::atan2(-v.x(), v.z());
        pitch = GxClampedAsin(v.y());
    } else if (GxCoordSysModel == GXCS_RIGHTHANDED) {
        if (CurrentRules()) {
            heading = std::atan2(v.x(), -v.z());
            pitch = GxClampedAsin(-v.y());
        } else {
            heading = std::atan2(-v.x(), -v.z());
            pitch = GxClampedAsin(v.y());
        }
    }
    // A model value other than the two leaves heading and pitch unchanged, but the bank is zeroed
    // in every case.
    bank = 0.0;
    return GXOK;
}

GXRESULT GxAtt3::SetUpVector(GxVec3 v)
{
    if (v.IsNormalized() != GXTRUE) {
        v.Normalize();
    }
    // The bank is zeroed first so that MulInverse undoes only heading and pitch. RotateXY(bank)
    // turns (0,1,0) into (-sin b, cos b), so atan2(-x, y) is the bank that meets v; a body-frame v
    // of (-1,0,0) gives pi/2.
    bank = 0.0;
    MulInverse(v, v);
    if (GxCoordSysModel == GXCS_LEFTHANDED || GxCoordSysModel == GXCS_RIGHTHANDED) {
        bank = std::atan2(-v.x(), v.y());
    }
    return GXOK;
}

GXRESULT GxAtt3::SetTwoVector(const GxVec3 &forward, const GxVec3 &up)
{
    // The order matters: SetForwardVector zeroes the bank, and SetUpVector reads the heading and
    // pitch it has just set.
    SetForwardVector(forward);
    SetUpVector(up);
    return GXOK;
}

void GxAtt3::NoseUp(const double &a)
{
    const double s = std::sin(a), c = std::cos(a);
    const bool right = (GxCoordSysModel == GXCS_RIGHTHANDED);
    // f and u are the body-frame forward and up tilted by a; Mul carries them outward before
    // SetTwoVector rebuilds all three angles. With a=pi/2 in the left-handed model, f=(0,1,0) and
    // u=(0,0,-1), up to rounding.
    GxVec3 f = right ? GxVec3(0.0, s, -c) : GxVec3(0.0, s, c);
    GxVec3 u = right ? GxVec3(0.0, c, s) : GxVec3(0.0, c, -s);
    Mul(f, f);
    Mul(u, u);
    SetTwoVector(f, u);
}

void GxAtt3::YawLeft(const double &a)
{
    const double s = std::sin(a), c = std::cos(a);
    const bool right = (GxCoordSysModel == GXCS_RIGHTHANDED);
    // Up stays (0,1,0) in the body frame, and forward turns by a toward -X.
    GxVec3 f = right ? GxVec3(-s, 0.0, -c) : GxVec3(-s, 0.0, c);
    GxVec3 u(0.0, 1.0, 0.0);
    Mul(f, f);
    Mul(u, u);
    SetTwoVector(f, u);
}

GxMatrix4x4 &GxAtt3::GetMatrix4x4(GxMatrix4x4 &m) const
{
    m.Initialize();
    // m itself is returned so that the call can be chained.
    m.Rotate(*this);
    return m;
}
