// Tests of the predefined values.
#include "gxpredefined.h"

#include <gtest/gtest.h>

TEST(Predefined, ValuesAndIdentity)
{
    // Each case pairs an accessor that returns a const reference with the coordinates it must
    // hold, and the address check beside it shows that a second call hands back the object the
    // first call did.
    struct Case3 {
        const GxVec3 &(*get)();
        double x, y, z;
    } cases3[] = {
        {GxOrigin, 0, 0, 0}, {GxXVec, 1, 0, 0}, {GxYVec, 0, 1, 0}, {GxZVec, 0, 0, 1}, {GxXYZ, 1, 1, 1},
    };
    for (const Case3 &c : cases3) {
        const GxVec3 &v = c.get();
        EXPECT_EQ(v.x(), c.x);
        EXPECT_EQ(v.y(), c.y);
        EXPECT_EQ(v.z(), c.z);
        EXPECT_EQ(&c.get(), &v); // one shared object
    }
    struct Case2 {
        const GxVec2 &(*get)();
        double x, y;
    } cases2[] = {{GxOrigin2, 0, 0}, {GxXVec2, 1, 0}, {GxYVec2, 0, 1}, {GxXYVec2, 1, 1}};
    for (const Case2 &c : cases2) {
        EXPECT_EQ(c.get().x(), c.x);
        EXPECT_EQ(c.get().y(), c.y);
        EXPECT_EQ(&c.get(), &c.get());
    }
    // The zero attitude reads 0 from each of h, p and b, and the static Origin of GxVec3 compares
    // equal to the accessor's origin.
    EXPECT_EQ(GxZeroAtt().h(), 0);
    EXPECT_EQ(GxZeroAtt().p(), 0);
    EXPECT_EQ(GxZeroAtt().b(), 0);
    EXPECT_EQ(GxVec3::Origin() == GxOrigin(), GXTRUE);
}

TEST(Predefined, CoordinatePlanes)
{
    EXPECT_EQ(GxXYPlane().GetNormal() == GxVec3(0, 0, 1), GXTRUE);
    EXPECT_EQ(GxXZPlane().GetNormal() == GxVec3(0, -1, 0), GXTRUE);
    EXPECT_EQ(GxYZPlane().GetNormal() == GxVec3(1, 0, 0), GXTRUE);
    // GxXZPlane's normal points along -y, so the point (0, 1, 0) lies on its negative side, hence
    // -1.
    EXPECT_EQ(GxXZPlane().GetSideOfPlane(GxVec3(0, 1, 0)), -1);
    EXPECT_EQ(GxXYPlane().GetOrigin() == GxOrigin(), GXTRUE);
    EXPECT_EQ(&GxYZPlane(), &GxYZPlane());
}
