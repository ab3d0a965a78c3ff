// test_gxsword_utility.cpp -- tests of the unique colour assignment and the
// similar-vector finder.
#include "gxsword_utility.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

GxColor Rgb(int r, int g, int b)
{
    GxColor c;
    c.SetIntRGB(r, g, b);
    return c;
}

// Checks the three integer channels and also that alpha is 255, so a colour that matches in red,
// green and blue but is translucent fails here.
void ExpectColor(const GxColor &c, int r, int g, int b)
{
    EXPECT_EQ(c.Ri(), r);
    EXPECT_EQ(c.Gi(), g);
    EXPECT_EQ(c.Bi(), b);
    EXPECT_EQ(c.Ai(), 255);
}

// The colours the util is expected to hand out first, in this order: blue, red, magenta, green,
// cyan and yellow at full intensity, then the same six at half intensity 128.
const int kStock[12][3] = {
    {0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 255, 0},
    {0, 0, 128}, {128, 0, 0}, {128, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 128, 0},
};

} // namespace

// GetUnused returns the first colour not yet used, and only Use moves it on. Once all twelve are
// used, FindUnused returns null: the stock list itself is exhausted, and only GetUnused goes on to
// make new colours.
TEST(GxUniqueColorAssignmentUtil, HandsOutTheStockColoursInOrder)
{
    GxUniqueColorAssignmentUtil util;
    for (const int *c : kStock) {
        const GxColor col = util.GetUnused();
        ExpectColor(col, c[0], c[1], c[2]);
        ExpectColor(util.GetUnused(), c[0], c[1], c[2]); // not marked by itself
        util.Use(col);
    }
    EXPECT_EQ(util.FindUnused(), nullptr);
}

// The expected values trace GetMaximumSpacing over each channel's values. With the stock in use
// those are 0, 128 and 255, so the gaps are 128 and 127 and the first widest gap gives 64. After
// 64 is used, the values are 0, 64, 128 and 255, so the widest gap is 128 to 255 and its middle is
// (128 + 255) / 2 = 191.
TEST(GxUniqueColorAssignmentUtil, MakesNewColoursInTheWidestGaps)
{
    GxUniqueColorAssignmentUtil util;
    for (const int *c : kStock) {
        util.Use(Rgb(c[0], c[1], c[2]));
    }
    const GxColor first = util.GetUnused();
    ExpectColor(first, 64, 64, 64);
    ExpectColor(util.GetUnused(), 64, 64, 64); // now in the list, unused
    util.Use(first);
    ExpectColor(util.GetUnused(), 191, 191, 191);
}

// UseBlack and then UseWhite each put a colour ahead of the stock list, the later one foremost.
// Once both are used, the first stock colour, blue, comes next.
TEST(GxUniqueColorAssignmentUtil, BlackAndWhiteGoToTheFront)
{
    GxUniqueColorAssignmentUtil util;
    util.UseBlack();
    ExpectColor(util.GetUnused(), 0, 0, 0);
    util.UseWhite();
    ExpectColor(util.GetUnused(), 255, 255, 255);
    util.Use(Rgb(255, 255, 255));
    ExpectColor(util.GetUnused(), 0, 0, 0);
    util.Use(Rgb(0, 0, 0));
    ExpectColor(util.GetUnused(), 0, 0, 255);
}

// Use matches a colour in the list only when the whole colour matches, alpha included. An RGB
// triple not in the list, or blue with alpha 10, leaves the first unused entry where it was.
TEST(GxUniqueColorAssignmentUtil, UseOfAnUnknownColourChangesNothingAndClearUsedResets)
{
    GxUniqueColorAssignmentUtil util;
    const GxUniqueColorAssignmentUtil::ColorInfo *before = util.FindUnused();
    util.Use(Rgb(1, 2, 3));
    GxColor translucentBlue;
    translucentBlue.SetIntRGBA(0, 0, 255, 10);
    util.Use(translucentBlue);
    EXPECT_EQ(util.FindUnused(), before);
    util.Use(Rgb(0, 0, 255));
    util.Use(Rgb(255, 0, 0));
    ExpectColor(util.GetUnused(), 255, 0, 255);
    // ClearUsed marks every colour unused again, so the order restarts at blue.
    util.ClearUsed();
    ExpectColor(util.GetUnused(), 0, 0, 255);
}

// GetMaximumSpacing sorts the values and returns the middle of the first widest gap between
// neighbours. Fewer than two values give 0. For example, 30, 0, 20, 10 sorts to 0, 10, 20, 30; all
// three gaps are 10 wide, so the first one gives 5.
TEST(GxUniqueColorAssignmentUtil, MaximumSpacingTakesTheFirstWidestGap)
{
    GxUniqueColorAssignmentUtil util;
    struct Case {
        std::vector<int> values;
        int middle;
    };
    const Case cases[] = {
        {{}, 0}, {{77}, 0}, {{30, 0, 20, 10}, 5}, {{0, 255, 128}, 64}, {{255, 0, 128, 64}, 191},
    };
    for (const Case &c : cases) {
        GxArray<int, 1, long> values((long)c.values.size(), c.values.data());
        EXPECT_EQ(util.GetMaximumSpacing(values), c.middle);
        for (long i = 1; i < values.GetN(); i++) {
            EXPECT_LE(values[i - 1], values[i]); // sorted in place
        }
    }
}

// The default state that the finder holds before any search.
TEST(GxSimilarVectorFinder, StartsEmpty)
{
    GxSimilarVectorFinder f;
    EXPECT_EQ(f.ignoreSign, GXTRUE);
    EXPECT_EQ(f.index1, 0);
    EXPECT_EQ(f.index2, 0);
    EXPECT_EQ(f.vec1 == GxVec3(0, 0, 0), GXTRUE);
    EXPECT_EQ(f.vec2 == GxVec3(0, 0, 0), GXTRUE);
    EXPECT_EQ(f.similarity, 0.0);
}

// With ignoreSign set, the similarity is the absolute dot product. (1,0,0) with (-1,0,0) gives
// |-1| = 1, which beats (0,0,1) with (0,0.5,0.5) at 0.5. The pair at indices 1 and 1 wins, and
// vec2 keeps its original sign.
TEST(GxSimilarVectorFinder, OppositeVectorsAreParallelWhenSignIsIgnored)
{
    GxSimilarVectorFinder f;
    const GxVec3 a[2] = {GxVec3(0, 0, 1), GxVec3(1, 0, 0)};
    const GxVec3 b[2] = {GxVec3(0, 0.5, 0.5), GxVec3(-1, 0, 0)};
    EXPECT_EQ(f.FindSimilarVector(2, a, 2, b), GXOK);
    EXPECT_EQ(f.index1, 1);
    EXPECT_EQ(f.index2, 1);
    EXPECT_EQ(f.vec2 == GxVec3(-1, 0, 0), GXTRUE);
    EXPECT_DOUBLE_EQ(f.similarity, 1.0);
}

// With ignoreSign cleared, the raw dot product is compared and the largest wins. In the first case
// the products are -1, -0.5 and -0.8, so index 1 wins at -0.5.
TEST(GxSimilarVectorFinder, WithSignTheLargestProductWinsEvenBelowMinusOne)
{
    struct Case {
        std::vector<GxVec3> a;
        std::vector<GxVec3> b;
        int index1;
        int index2;
        double similarity;
    };
    const Case cases[] = {
        // All negative: the least negative still wins.
        {{GxVec3(1, 0, 0)}, {GxVec3(-1, 0, 0), GxVec3(-0.5, -0.5, 0), GxVec3(-0.8, 0.6, 0)}, 0, 1, -0.5},
        // Vectors are not normalised: products below -1 compete as well.
        {{GxVec3(1, 0, 0)}, {GxVec3(-3, 0, 0), GxVec3(-2, 1, 0)}, 0, 1, -2.0},
        {{GxVec3(3, 0, 0), GxVec3(2, 0, 0)}, {GxVec3(-1, 0, 0)}, 1, 0, -2.0},
    };
    for (const Case &c : cases) {
        GxSimilarVectorFinder f;
        f.ignoreSign = GXFALSE;
        EXPECT_EQ(f.FindSimilarVector((long)c.a.size(), c.a.data(), (long)c.b.size(), c.b.data()), GXOK);
        EXPECT_EQ(f.index1, c.index1);
        EXPECT_EQ(f.index2, c.index2);
        EXPECT_EQ(f.vec1 == c.a[c.index1], GXTRUE);
        EXPECT_EQ(f.vec2 == c.b[c.index2], GXTRUE);
        EXPECT_DOUBLE_EQ(f.similarity, c.similarity);
        // The single-vector form, with each vector of b as the reference.
        for (size_t j = 0; j < c.b.size(); j++) {
            // Starting this far below any product means the first vector always sets best; the
            // strict > then keeps the first of equal products, matching what the finder is
            // expected to choose.
            double best = -1e300;
            int winner = 0;
            for (size_t i = 0; i < c.a.size(); i++) {
                if (c.a[i] * c.b[j] > best) {
                    best = c.a[i] * c.b[j];
                    winner = (int)i;
                }
            }
            EXPECT_EQ(f.FindSimilarVector((long)c.a.size(), c.a.data(), c.b[j]), GXOK);
            EXPECT_EQ(f.index1, winner);
            // The single-vector form has no second set, so index2 is -1.
            EXPECT_EQ(f.index2, -1);
            EXPECT_DOUBLE_EQ(f.similarity, best);
        }
    }
}

// ignoreSign keeps its default of true. With the first two vectors, the products are 3 and -3,
// whose absolute values tie. With all three, (0,2,0) gives 6.
TEST(GxSimilarVectorFinder, FirstOfEqualValuesWinsAndLengthsCount)
{
    GxSimilarVectorFinder f;
    const GxVec3 a[3] = {GxVec3(0, 1, 0), GxVec3(0, -1, 0), GxVec3(0, 2, 0)};
    EXPECT_EQ(f.FindSimilarVector(2, a, GxVec3(0, 3, 0)), GXOK);
    EXPECT_EQ(f.index1, 0); // |+3| and |-3| tie: the first stays
    EXPECT_EQ(f.index2, -1);
    EXPECT_EQ(f.vec2 == GxVec3(0, 0, 0), GXTRUE);
    EXPECT_DOUBLE_EQ(f.similarity, 3.0);
    f.FindSimilarVector(3, a, GxVec3(0, 3, 0));
    EXPECT_EQ(f.index1, 2); // not normalised: the longer vector wins
    EXPECT_EQ(f.vec1 == GxVec3(0, 2, 0), GXTRUE);
    EXPECT_DOUBLE_EQ(f.similarity, 6.0);
}

// Each call with an empty set ends the process, with output that contains the condition shown.
TEST(GxSimilarVectorFinderDeathTest, EmptySetStopsTheProgram)
{
    GxSimilarVectorFinder f;
    const GxVec3 a[1] = {GxVec3(1, 0, 0)};
    EXPECT_DEATH(f.FindSimilarVector(1, a, 0, a), "nB >= 1");
    EXPECT_DEATH(f.FindSimilarVector(0, a, GxVec3(1, 0, 0)), "n >= 1");
}
