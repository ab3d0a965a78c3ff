// gxmatrix4x4.cpp -- the 4x4 transformation's axis and attitude rotations,
// translation, inverse product and plane mapping, and the shared 4x4
// identity.
#include "gxmatrix.h"
#include "gxequation.h"

GXRESULT GxMatrix4x4::MulInverse(GxVec3 &out, const GxVec3 &in, const double &w) const
{
    // A w within tolerance of zero makes the input a direction: only the upper-left 3x3 block is
    // inverted, which also avoids dividing by a near-zero r[3] below.
    if (GxIsBelowTolerance(w)) {
        GxMatrix3x3 block;
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) {
                block.Set(r, c, At(r, c));
            }
        }
        return block.MulInverse(out, in);
    }
    double r[4] = {in.x(), in.y(), in.z(), w};
    const GXRESULT res = GxMulInverse4x4(r, GetArray(), r);
    // Dividing by the fourth component returns to Cartesian coordinates, e.g. r = (2, 4, 6, 2)
    // gives (1, 2, 3).
    out.Set(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
    return res;
}

void GxMatrix4x4::Translate(const double &x, const double &y, const double &z)
{
    for (int i = 1; i <= 4; ++i) {
        // Column 4 becomes M times (x, y, z, 1), a translation applied before M; each row reads
        // its own column 4 before writing it. From the identity with x = 5, At(1, 4) becomes 5 and
        // At(4, 4) stays 1.
        At(i, 4) = At(i, 1) * x + At(i, 2) * y + At(i, 3) * z + At(i, 4);
    }
}

void GxMatrix4x4::Rotate(const double &x, const double &y, const double &z, const double &a)
{
    gxmatrix_detail::RotateAboutAxis(*this, x, y, z, a,
                                     "GxMatrix4x4::Rotate\n  Zero Vector is specified for Rotation Axis\n");
}

void GxMatrix4x4::Rotate(const GxRotation &rot)
{
    gxmatrix_detail::RotateByRotation(*this, rot);
}

void GxMatrix4x4::Rotate(const GxAtt3 &att)
{
    gxmatrix_detail::RotateByAttitude(*this, att);
}

GXRESULT GxMatrix4x4::MakeToXY(const GxVec3 &org, const GxVec3 &nom)
{
    gxmatrix_detail::LoadTurnOntoForward(*this, nom);
    // Because Translate multiplies on the right, the translation acts on a point before the loaded
    // turn, so org is carried to the origin first and then turned.
    Translate(-org);
    return GXOK;
}

const GxMatrix4x4 &GxIdentity4x4()
{
    static const GxMatrix4x4 *identity = new GxMatrix4x4(GXTRUE);
    return *identity;
}
