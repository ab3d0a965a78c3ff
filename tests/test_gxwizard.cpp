// Tests of the wizard base and the bounding-box makers.
#include "gxwizard.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

TEST(Wizard, ClassNamesThroughTheBase)
{
    GxWizard w;
    GxBoundingBoxMaker2 b2;
    GxBoundingBoxMaker3 b3;
    GxWizard *all[] = {&w, &b2, &b3};
    const char *names[] = {"GxWizard", "GxBoundingBoxMaker2", "GxBoundingBoxMaker3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(all[i]->WhatItIs(), names[i]);
    }
}

TEST(BoxMaker3, BeginAddMakeAndQueries)
{
    GxBoundingBoxMaker3 b;
    b.Begin();
    ExpectVec(b[0], 0, 0, 0, 0.0); // the origin until a point is taken
    b.Add(GxVec3(2, 3, 4));
    ExpectVec(b[0], 2, 3, 4, 0.0); // Begin() then Add(p): p..p, not including the origin
    ExpectVec(b[1], 2, 3, 4, 0.0);
    b.Add(GxVec3(-1, 5, 4));
    b.Add(GxVec3(0, 0, 6));
    GxVec3 mn, mx;
    b.Get(mn, mx);
    ExpectVec(mn, -1, 0, 4, 0.0);
    ExpectVec(mx, 2, 5, 6, 0.0);
    // The dimension is the maximum minus the minimum on each axis: (2-(-1), 5-0, 6-4) = (3, 5, 2).
    ExpectVec(b.GetDimension(), 3, 5, 2, 0.0);
    // The centre is the midpoint of the two corners: ((-1+2)/2, (0+5)/2, (4+6)/2) = (0.5, 2.5, 5).
    ExpectVec(b.Center(), 0.5, 2.5, 5, 0.0);
    ExpectVec(b.GetCenter(), 0.5, 2.5, 5, 0.0);
    GxVec3 c;
    b.GetCenter(c);
    ExpectVec(c, 0.5, 2.5, 5, 0.0);
    // The diagonal length is the norm of the dimension, sqrt(3*3 + 5*5 + 2*2) = sqrt(38).
    EXPECT_DOUBLE_EQ(b.GetDiagonalLength(), std::sqrt(9.0 + 25 + 4));
    // Any index other than 0, negative ones included, returns the maximum corner by reference.
    for (long i : {1L, 2L, -1L}) {
        EXPECT_EQ(&b[i], &b[1]);
    }
    GxVec3 corners[2];
    b.Get(corners);
    ExpectVec(corners[1], 2, 5, 6, 0.0);

    // Make with no points leaves box and state alone.
    b.Make(0, nullptr);
    ExpectVec(b[0], -1, 0, 4, 0.0);
    b.Add(GxVec3(-3, 0, 5)); // still holding points: widens
    ExpectVec(b[0], -3, 0, 4, 0.0);

    const GxVec3 pts[3] = {GxVec3(1, 1, 1), GxVec3(3, 0, 2), GxVec3(2, 2, 0)};
    // Make starts again from the given points, so the earlier minimum x of -3 is dropped, leaving
    // (1,0,0) to (3,2,2).
    b.Make(3, pts);
    ExpectVec(b[0], 1, 0, 0, 0.0);
    ExpectVec(b[1], 3, 2, 2, 0.0);
    b.Add(1, pts + 2); // keeps what it holds
    ExpectVec(b[1], 3, 2, 2, 0.0);
    // Begin with a point sets both corners to it, so later Adds only widen around (9,9,9): the
    // maximum stays there while the minimum drops to (1,0,0).
    b.Begin(GxVec3(9, 9, 9));
    b.Add(3, pts);
    ExpectVec(b[1], 9, 9, 9, 0.0);
    ExpectVec(b[0], 1, 0, 0, 0.0);

    GxBoundingBoxMaker3 one;
    one.Make(1, pts);
    // A single point gives equal corners, so the dimension and the diagonal are both zero.
    EXPECT_EQ(one.GetDiagonalLength(), 0);
    ExpectVec(one.GetDimension(), 0, 0, 0, 0.0);
}

TEST(BoxMaker3, InsideTestsAreWidened)
{
    GxBoundingBoxMaker3 b;
    b.Begin(GxVec3(0, 0, 0));
    b.Add(GxVec3(1, 1, 1));
    // The inside test allows an overshoot of somewhere between 0.5e-5 and 2e-5 past a face.
    EXPECT_EQ(b.IsInside(GxVec3(1 + 0.5e-5, 0.5, 0.5)), GXTRUE);
    EXPECT_EQ(b.IsInside(GxVec3(1 + 2e-5, 0.5, 0.5)), GXFALSE);
    EXPECT_EQ(b.IsInside(GxVec2(0.5, 0.5)), GXTRUE); // z taken as 0
    EXPECT_EQ(b.IsInsideXY(GxVec3(0.5, 0.5, 100)), GXTRUE);
    EXPECT_EQ(b.IsInsideXY(GxVec3(0.5, 1 + 2e-5, 100)), GXFALSE);
    EXPECT_EQ(b.IsInsideXY(GxVec2(-0.5e-5, 1)), GXTRUE);
    GxBoundingBoxMaker3 shifted;
    // The box is only the point (0,0,5); a GxVec2 is tested at z = 0, so it falls outside.
    shifted.Begin(GxVec3(0, 0, 5));
    EXPECT_EQ(shifted.IsInside(GxVec2(0, 0)), GXFALSE);
}

TEST(BoxMaker2, BeginAddMakeAndQueries)
{
    GxBoundingBoxMaker2 b;
    b.Begin();
    EXPECT_EQ(b[0].x(), 0);
    b.Add(GxVec2(2, 3));
    b.Add(GxVec2(-1, 4));
    GxVec2 mn, mx;
    b.Get(mn, mx);
    EXPECT_EQ(mn.x(), -1);
    EXPECT_EQ(mn.y(), 3);
    EXPECT_EQ(mx.x(), 2);
    EXPECT_EQ(mx.y(), 4);
    EXPECT_EQ(b.GetDimension().x(), 3);
    EXPECT_EQ(b.Center().y(), 3.5);
    GxVec2 c, v[2];
    b.GetCenter(c);
    EXPECT_EQ(c.x(), 0.5);
    b.Get(v);
    EXPECT_EQ(v[1].y(), 4);
    EXPECT_EQ(&b[-1], &b[1]);
    // A negative count is treated like zero: the box is left unchanged.
    b.Make(-2, nullptr);
    EXPECT_EQ(b[0].x(), -1);
    EXPECT_EQ(b.IsInside(GxVec2(2 + 0.5e-5, 3)), GXTRUE);
    EXPECT_EQ(b.IsInside(GxVec2(2 + 2e-5, 3)), GXFALSE);
    EXPECT_EQ(b.IsInside(GxVec3(0, 3.5, -50)), GXTRUE); // z ignored
    const GxVec2 pts[2] = {GxVec2(5, 5), GxVec2(6, 4)};
    // Make replaces the box outright: the old minimum x of -1 gives way to 5, and the minimum y
    // becomes 4, taken from the second point.
    b.Make(2, pts);
    EXPECT_EQ(b[0].x(), 5);
    EXPECT_EQ(b[0].y(), 4);
}

TEST(BoxMaker, MakeFromListsAndArrays)
{
    GxList<GxVec3> n3[3];
    n3[0].Set(1, 1, 1);
    n3[1].Set(3, 0, 2);
    n3[2].Set(2, 2, 0);
    GxList<GxVec3> *top = &n3[0];
    // The value returned by Append is kept as the list passed to the next call and then to Make.
    top = GxList<GxVec3>::Append(top, &n3[1]);
    top = GxList<GxVec3>::Append(top, &n3[2]);
    GxBoundingBoxMaker3 b3;
    // The cast picks the Make overload that takes a list, not the one that takes a count and an
    // array.
    b3.Make(static_cast<const GxList<GxVec3> *>(top));
    ExpectVec(b3[0], 1, 0, 0, 0.0);
    ExpectVec(b3[1], 3, 2, 2, 0.0);
    b3.Make(static_cast<const GxList<GxVec3> *>(nullptr)); // changes nothing
    ExpectVec(b3[1], 3, 2, 2, 0.0);

    GxList<GxVec2> n2[2];
    n2[0].Set(1, 5);
    n2[1].Set(-1, 2);
    GxList<GxVec2> *top2 = GxList<GxVec2>::Append(&n2[0], &n2[1]);
    GxBoundingBoxMaker2 b2;
    b2.Make(top2);
    EXPECT_EQ(b2[0].x(), -1);
    EXPECT_EQ(b2[1].y(), 5);

    GxArray<GxVec2, 1, long> a;
    b2.Make(a); // empty: nothing changes
    EXPECT_EQ(b2[0].x(), -1);
    a.Append(GxVec2(7, 7));
    a.Append(GxVec2(8, 6));
    // The minimum and maximum take their coordinates from different points: the minimum is (7,6)
    // and the maximum is (8,7).
    b2.Make(a);
    EXPECT_EQ(b2[0].x(), 7);
    EXPECT_EQ(b2[0].y(), 6);
    EXPECT_EQ(b2[1].x(), 8);
    EXPECT_EQ(b2[1].y(), 7);
}
