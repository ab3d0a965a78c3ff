// gxmatrix3x3.cpp -- the 3x3 matrix's rotations, inverse product and plane
// turning, the fixed matrices' shared messages, and the shared 3x3 identity.
#include "gxmatrix.h"
#include "gxequation.h"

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
    const GXRESULT res = GxMulInverse3x3(r, GetArray(), r);
    out.Set(r[0], r[1], r[2]);
    return res;
}

void GxMatrix3x3::RotateXY(const double &a)
{
    const double c = std::cos(a), s = std::sin(a);
    for (int i = 1; i <= 3; ++i) {
        const double m1 = At(i, 1), m2 = At(i, 2);
        At(i, 1) = c * m1 + s * m2;
        At(i, 2) = c * m2 - s * m1;
    }
}

void GxMatrix3x3::RotateXZ(const double &a)
{
    const double c = std::cos(a), s = std::sin(a);
    for (int i = 1; i <= 3; ++i) {
        const double m1 = At(i, 1), m3 = At(i, 3);
        At(i, 1) = c * m1 + s * m3;
        At(i, 3) = c * m3 - s * m1;
    }
}

void GxMatrix3x3::RotateZY(const double &a)
{
    const double c = std::cos(a), s = std::sin(a);
    for (int i = 1; i <= 3; ++i) {
        const double m2 = At(i, 2), m3 = At(i, 3);
        At(i, 2) = c * m2 - s * m3;
        At(i, 3) = c * m3 + s * m2;
    }
}

void GxMatrix3x3::Rotate(const double &x, const double &y, const double &z, const double &a)
{
    gxmatrix_detail::RotateAboutAxis(*this, x, y, z, a, "GxMatrix3x3::Rotate\n  Zero Vector is specified for Rotation Axis\n");
}

void GxMatrix3x3::Rotate(const GxRotation &rot)
{
    GxVec3 axis;
    double a;
    rot.Get(axis, a);
    Rotate(axis.x(), axis.y(), axis.z(), a);
}

void GxMatrix3x3::Rotate(const GxAtt3 &att)
{
    gxmatrix_detail::RotateByAttitude(*this, att);
}

GXRESULT GxMatrix3x3::MakeToXY(const GxVec3 &nom)
{
    GxAtt3 att(0.0, 0.0, 0.0);
    att.SetForwardVector(nom);
    LoadIdentity();
    *this *= att;
    Transpose();
    return GXOK;
}

const GxMatrix3x3 &GxIdentity3x3()
{
    static const GxMatrix3x3 *identity = new GxMatrix3x3(GXTRUE);
    return *identity;
}
