// Tests of GxColor's conversions at their edges, the predefined colours, the
// eight-colour palette and the grey-scale maker.
#include "gxproperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Rgba {
    int r, g, b, a;
};

// Compares each channel's 0 to 255 byte reading with the expected one, so one call checks all four
// channels.
void ExpectBytes(const GxColor &c, Rgba e)
{
    EXPECT_EQ(c.Ri(), e.r);
    EXPECT_EQ(c.Gi(), e.g);
    EXPECT_EQ(c.Bi(), e.b);
    EXPECT_EQ(c.Ai(), e.a);
}

// A quiet NaN, used to see how each setter treats a fraction that is not a number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(GxColor, DefaultHasOpaqueAlpha)
{
    GxColor c;
    EXPECT_EQ(c.Ai(), 255);
}

TEST(GxColor, FractionsTruncateAndClamp)
{
    // Fractions are multiplied by 255, truncated and clamped: 0.5 gives 127 (127.5), 0.25 gives 63
    // (63.75), 0.999 gives 254 (254.745), 1.0039 clamps to 255 and 0.00392 gives 0 (0.9996); NaN
    // and -0.0 give 0. The setter and the constructor must agree on every case.
    const struct {
        double r, g, b, a;
        Rgba out;
    } cases[] = {
        {0.5, 1.0, 0.25, 1.0, {127, 255, 63, 255}},
        {1.5, -0.5, 2.0, 0.0, {255, 0, 255, 0}},
        {kNaN, 0.999, 1.0 / 255.0, 0.5, {0, 254, 1, 127}},
        {-0.0, 1.0039, 0.00392, 2.0, {0, 255, 0, 255}},
    };
    for (const auto &c : cases) {
        GxColor color;
        color.SetDoubleRGBA(c.r, c.g, c.b, c.a);
        ExpectBytes(color, c.out);
        ExpectBytes(GxColor(c.r, c.g, c.b, c.a), c.out);
    }
    // The RGB-only setter and constructor leave alpha at 255; 0.2, 0.4 and 0.6 map to 51, 102 and
    // 153.
    GxColor color;
    color.SetDoubleRGB(0.5, 1.0, 0.25);
    ExpectBytes(color, {127, 255, 63, 255});
    color.SetDoubleRGB(1.5, -0.5, 2.0);
    ExpectBytes(color, {255, 0, 255, 255});
    ExpectBytes(GxColor(0.2, 0.4, 0.6), {51, 102, 153, 255});
}

TEST(GxColor, FloatFractionsUseFloatPrecision)
{
    GxColor c;
    // 0.2f * 255.0f rounds to 51.0f in float; in double it would be 50.99...
    c.SetFloatRGBA(0.2f, 1.5f, -1.0f, 0.5f);
    // 1.5f clamps to 255, -1.0f to 0, and an alpha of 0.5f truncates 127.5 to 127.
    ExpectBytes(c, {51, 255, 0, 127});
    // A float NaN reads as 0, and the RGB form keeps alpha at 255.
    c.SetFloatRGB(std::numeric_limits<float>::quiet_NaN(), 0.5f, 1.0f);
    ExpectBytes(c, {0, 127, 255, 255});
}

TEST(GxColor, IntegersClamp)
{
    GxColor c;
    c.SetIntRGB(300, -5, 128);
    ExpectBytes(c, {255, 0, 128, 255});
    c.SetIntRGBA(0, 255, 1, -7);
    ExpectBytes(c, {0, 255, 1, 0});
    c.SetIntRGBA(1, 2, 3, 999);
    ExpectBytes(c, {1, 2, 3, 255});
    // GetIntRGB gives back 1, 2 and 3; folding them as r + 10g + 100b into 321 checks their order
    // as well. GetDoubleRGB reads a byte over 255, so red 1 reads 1/255.
    int r = 0, g = 0, b = 0;
    c.GetIntRGB(r, g, b);
    EXPECT_EQ(r + g * 10 + b * 100, 321);
    double rd = 0, gd = 0, bd = 0;
    c.GetDoubleRGB(rd, gd, bd);
    EXPECT_DOUBLE_EQ(rd, 1 / 255.0);
    EXPECT_DOUBLE_EQ(bd, c.Bd());
}

TEST(GxColor, FifteenBitBothWays)
{
    GxColor c;
    // As these cases show, blue sits in bits 0 to 4, red in bits 5 to 9 and green in bits 10 to
    // 14: 0x7C00 is green alone, and a field of 1 decodes to 8.
    c.Set15BitRGB(0x7FFF);
    EXPECT_TRUE(c == GxWhite());
    c.Set15BitRGB(0x7C00);
    ExpectBytes(c, {0, 255, 0, 255});
    c.Set15BitRGB((1 << 5) | 1);
    ExpectBytes(c, {8, 0, 8, 255});
    // Encoding, as these cases show, rounds each byte to the nearest of the 32 steps and stops at
    // 31: red 4 becomes 1 (bits 32), red 3 becomes 0, and blue 251 and 252 both give 31, not 32.
    const struct {
        Rgba in;
        int bits;
    } cases[] = {
        {{255, 0, 0, 255}, 992},       {{4, 0, 0, 255}, 32},   {{3, 0, 0, 255}, 0},
        {{0, 255, 0, 255}, 31 * 1024}, {{0, 0, 251, 255}, 31}, {{0, 0, 252, 255}, 31},
    };
    for (const auto &k : cases) {
        c.SetIntRGB(k.in.r, k.in.g, k.in.b);
        EXPECT_EQ(c.Get15BitColor(), k.bits);
    }
}

TEST(GxColor, RainbowStops)
{
    const struct {
        double t;
        Rgba out;
    } cases[] = {
        {-1.0, {0, 0, 255, 255}},   {0.0, {0, 0, 255, 255}}, {0.125, {0, 127, 255, 255}},
        {0.25, {0, 255, 255, 255}}, {0.5, {0, 255, 0, 255}}, {0.75, {255, 255, 0, 255}},
        {1.0, {255, 0, 0, 255}},    {2.0, {255, 0, 0, 255}}, {kNaN, {255, 0, 0, 255}},
    };
    // Parameters below 0 read as 0 and above 1 as 1; stops at 0, 0.25, 0.5, 0.75 and 1 are blue,
    // cyan, green, yellow and red, with 0.125 halfway to cyan at 127. NaN lands on red here, not
    // on 0 as in the fraction setters.
    for (const auto &k : cases) {
        GxColor c;
        c.SetRainbowColor(k.t);
        ExpectBytes(c, k.out);
    }
}

TEST(GxColor, HsvToRgb)
{
    const struct {
        double h, s, v;
        Rgba out;
    } cases[] = {
        {0.0, 1.0, 1.0, {255, 0, 0, 255}},       {1.0 / 3.0, 1.0, 1.0, {0, 255, 0, 255}},
        {2.0 / 3.0, 1.0, 1.0, {0, 0, 255, 255}}, {0.7, 0.0, 1.0, {255, 255, 255, 255}},
        {1.0, 1.0, 1.0, {255, 0, 0, 255}},       {-0.5, 1.0, 0.5, {127, 0, 0, 255}},
        {5.0, 1.0, 1.0, {255, 0, 0, 255}},       {0.5, 1.0, 0.0, {0, 0, 0, 255}},
    };
    // Hue runs from 0 to 1 over the full circle: 1/3 is green and 2/3 blue. Saturation 0 gives
    // white whatever the hue, value 0 gives black, and every hue outside 0 to 1 here gives red, at
    // half strength for -0.5 with value 0.5.
    for (const auto &k : cases) {
        GxColor c;
        c.SetDoubleHSV(k.h, k.s, k.v);
        ExpectBytes(c, k.out);
    }
    GxColor c;
    c.SetDoubleHSVA(0.0, 1.0, 1.0, 0.5);
    ExpectBytes(c, {255, 0, 0, 127});
}

TEST(GxColor, RgbToHsv)
{
    const struct {
        Rgba in;
        double h, s, v;
    } cases[] = {
        // Pure red takes the 6 - b branch: hue 1, not 0.
        {{255, 0, 0, 255}, 1.0, 1.0, 1.0},         {{0, 255, 0, 255}, 2.0 / 6.0, 1.0, 1.0},
        {{0, 0, 255, 255}, 4.0 / 6.0, 1.0, 1.0},   {{255, 0, 255, 255}, 5.0 / 6.0, 1.0, 1.0},
        {{255, 255, 0, 255}, 1.0 / 6.0, 1.0, 1.0}, {{100, 100, 100, 255}, 0.0, 0.0, 100 / 255.0},
        {{0, 0, 0, 255}, 0.0, 0.0, 0.0},           {{255, 0, 51, 255}, (6.0 - 0.2) / 6.0, 1.0, 1.0},
    };
    // Hue comes out in sixths of a turn; for (255, 0, 51) blue is 0.2 of red, giving (6 - 0.2)/6.
    // Greys have hue and saturation 0.
    for (const auto &k : cases) {
        GxColor c;
        c.SetIntRGB(k.in.r, k.in.g, k.in.b);
        EXPECT_NEAR(c.Hd(), k.h, 1e-12);
        EXPECT_NEAR(c.Sd(), k.s, 1e-12);
        EXPECT_NEAR(c.Vd(), k.v, 1e-12);
    }
    // Byte readings truncate: yellow's hue of 1/6 times 255 is 42.5, so 42; (100, 100, 50) has
    // saturation 50/100, so 127, and value 100.
    GxColor c;
    c.SetIntRGB(255, 255, 0);
    EXPECT_EQ(c.Hi(), 42);
    EXPECT_EQ(c.Si(), 255);
    c.SetIntRGB(100, 100, 50);
    EXPECT_EQ(c.Si(), 127);
    EXPECT_EQ(c.Vi(), 100);
    // Too dark for a saturation within the tolerance.
    c.SetIntRGB(0, 0, 0);
    EXPECT_EQ(c.Si(), 0);
}

// Equality compares alpha too, so colours that differ only there are unequal.
TEST(GxColor, EqualityIncludesAlpha)
{
    GxColor a;
    a.SetIntRGBA(1, 2, 3, 4);
    GxColor b;
    b.SetIntRGBA(1, 2, 3, 5);
    EXPECT_FALSE(a == b);
    b.SetIntRGBA(1, 2, 3, 4);
    EXPECT_TRUE(a == b);
}

TEST(GxColor, PredefinedColours)
{
    // Dark colours use 127 for each full channel and dark grey uses 63; each accessor returns the
    // same object on every call.
    const struct {
        const GxColor &(*make)();
        Rgba bytes;
    } cases[] = {
        {GxBlack, {0, 0, 0, 255}},        {GxBlue, {0, 0, 255, 255}},          {GxRed, {255, 0, 0, 255}},
        {GxMagenta, {255, 0, 255, 255}},  {GxGreen, {0, 255, 0, 255}},         {GxCyan, {0, 255, 255, 255}},
        {GxYellow, {255, 255, 0, 255}},   {GxWhite, {255, 255, 255, 255}},     {GxDarkBlue, {0, 0, 127, 255}},
        {GxDarkRed, {127, 0, 0, 255}},    {GxDarkMagenta, {127, 0, 127, 255}}, {GxDarkGreen, {0, 127, 0, 255}},
        {GxDarkCyan, {0, 127, 127, 255}}, {GxDarkYellow, {127, 127, 0, 255}},  {GxGray, {127, 127, 127, 255}},
        {GxDarkGray, {63, 63, 63, 255}},
    };
    for (const auto &k : cases) {
        ExpectBytes(k.make(), k.bytes);
        EXPECT_EQ(&k.make(), &k.make());
    }
}

TEST(GxColor, ThreeBitPaletteAndGrayScale)
{
    // Indices of 8 and up repeat from 0 (15 gives 7's light grey, 12 gives green like 4), while
    // both negative indices here give entry 0's dark grey.
    const struct {
        int n;
        Rgba bytes;
    } cases[] = {
        {0, {63, 63, 63, 255}},     {1, {0, 0, 255, 255}},   {2, {255, 0, 0, 255}},   {3, {255, 0, 255, 255}},
        {4, {0, 255, 0, 255}},      {5, {0, 255, 255, 255}}, {6, {255, 255, 0, 255}}, {7, {191, 191, 191, 255}},
        {15, {191, 191, 191, 255}}, {-1, {63, 63, 63, 255}}, {-8, {63, 63, 63, 255}}, {12, {0, 255, 0, 255}},
    };
    for (const auto &k : cases) {
        ExpectBytes(GxThreeBitColor(k.n), k.bytes);
    }
    // Indices 1 and 9 reach the same palette object. Grey scale 0.5 gives 127 on each channel, and
    // -1.0 clamps to black.
    EXPECT_EQ(&GxThreeBitColor(1), &GxThreeBitColor(9));
    ExpectBytes(GxGrayScale(0.5), {127, 127, 127, 255});
    ExpectBytes(GxGrayScale(-1.0), {0, 0, 0, 255});
}
