// gxpredefined.cpp -- the predefined values, each a function-local object
// built on the first call.
#include "gxpredefined.h"

const GxVec2 &GxOrigin2()
{
    // Each value is a function-local static, built once on its first call and returned by
    // reference after that, so callers share one object.
    static const GxVec2 v(0.0, 0.0);
    return v;
}

const GxVec2 &GxXVec2()
{
    static const GxVec2 v(1.0, 0.0);
    return v;
}

const GxVec2 &GxYVec2()
{
    static const GxVec2 v(0.0, 1.0);
    return v;
}

const GxVec2 &GxXYVec2()
{
    static const GxVec2 v(1.0, 1.0);
    return v;
}

const GxVec3 &GxOrigin()
{
    static const GxVec3 v(0.0, 0.0, 0.0);
    return v;
}

const GxVec3 &GxXVec()
{
    static const GxVec3 v(1.0, 0.0, 0.0);
    return v;
}

const GxVec3 &GxYVec()
{
    static const GxVec3 v(0.0, 1.0, 0.0);
    return v;
}

const GxVec3 &GxZVec()
{
    static const GxVec3 v(0.0, 0.0, 1.0);
    return v;
}

const GxVec3 &GxXYZ()
{
    static const GxVec3 v(1.0, 1.0, 1.0);
    return v;
}

const GxAtt3 &GxZeroAtt()
{
    static const GxAtt3 a(0.0, 0.0, 0.0);
    return a;
}

const GxPlane &GxXYPlane()
{
    // The plane is built from a point and a normal; here the normal is +Z.
    static const GxPlane p(GxVec3(0.0, 0.0, 0.0), GxVec3(0.0, 0.0, 1.0));
    return p;
}

const GxPlane &GxXZPlane()
{
    // The normal is (0, -1, 0), not +Y, so this plane faces the negative Y side.
    static const GxPlane p(GxVec3(0.0, 0.0, 0.0), GxVec3(0.0, -1.0, 0.0));
    return p;
}

const GxPlane &GxYZPlane()
{
    static const GxPlane p(GxVec3(0.0, 0.0, 0.0), GxVec3(1.0, 0.0, 0.0));
    return p;
}
