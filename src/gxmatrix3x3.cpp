// gxmatrix3x3.cpp -- the 3x3 matrix's axis and attitude rotations, inverse
// product and plane turning, the fixed matrices' shared messages, and the
// shared 3x3 identity.
#include "gxmatrix.h"
#include "gxequation.h"

// Both reports go through GxErrOut, so GxTurnOffErrorOutput silences them, though each call is
// still counted.
void GxMatrixReportIndexOutOfRange()
{
    GxErrOut("GxMatrixTemplate::v()\n");
    GxErrOut("  Index out of range.  (Note : Row/Column begins with 1\n");
}

void GxMatrixReportNotSquare()
{
    GxErrOut("GxMatrixTemplate<>::Transpose()\n");
    GxErrOut("  This function is only for square matrix.\n");
}

GXRESULT GxMatrix3x3::MulInverse(GxVec3 &out, const GxVec3 &in) const
{
    double r[3] = {in.x(), in.y(), in.z()};
    // r is passed both as the vector and as the place for the result, and out takes r's contents
    // whatever res reports.
    const GXRESULT res = GxMulInverse3x3(r, GetArray(), r);
    out.Set(r[0], r[1], r[2]);
    return res;
}

void GxMatrix3x3::Rotate(const double &x, const double &y, const double &z, const double &a)
{
    gxmatrix_detail::RotateAboutAxis(*this, x, y, z, a,
                                     "GxMatrix3x3::Rotate\n  Zero Vector is specified for Rotation Axis\n");
}

void GxMatrix3x3::Rotate(const GxRotation &rot)
{
    gxmatrix_detail::RotateByRotation(*this, rot);
}

void GxMatrix3x3::Rotate(const GxAtt3 &att)
{
    gxmatrix_detail::RotateByAttitude(*this, att);
}

GXRESULT GxMatrix3x3::MakeToXY(const GxVec3 &nom)
{
    gxmatrix_detail::LoadTurnOntoForward(*this, nom);
    return GXOK;
}

const GxMatrix3x3 &GxIdentity3x3()
{
    // Made with new and never deleted, so the reference stays valid even while other static
    // objects are destroyed at exit; C++ builds a function-local static once, on the first call.
    static const GxMatrix3x3 *identity = new GxMatrix3x3(GXTRUE);
    return *identity;
}
