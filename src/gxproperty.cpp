// gxproperty.cpp -- GxColor conversions, the predefined colours, the
// eight-colour palette and the grey-scale maker.
#include "gxproperty.h"

#include "gxarray.h"
#include "gxgeometry.h"

namespace {

// A fraction as a byte: times 255 in the fraction's own precision (float or
// double), truncated, limited to 0..255; a NaN gives 0.
template <class F>
unsigned char ByteOf(F x)
{
    // Multiplying in F keeps float input in float precision. Examples: 0.5 gives 127.5, truncated
    // to 127; 1.0 gives 255; -0.2 gives 0.
    const F p = x * static_cast<F>(255);
    // Written as !(p > 0) rather than p <= 0 so that a NaN, for which every comparison is false,
    // lands here and becomes 0.
    if (!(p > 0)) {
        return 0;
    }
    // Values at or above 255 are capped; the rest truncate toward zero, so 254.9 gives 254.
    return p >= 255 ? 255 : static_cast<unsigned char>(p);
}

// An integer as a byte, limited to 0..255.
unsigned char ByteOf(int x)
{
    // Integers are clamped, not wrapped: 300 gives 255 and -5 gives 0.
    return static_cast<unsigned char>(GxBound(x, 0, 255));
}

// A 5-bit channel as a byte.
unsigned char ByteOf5Bit(int v, int shift)
{
    // Takes the five bits at shift and scales 0..31 onto 0..255 with integer division: 31 gives
    // 255, and 16 gives 4080 / 31 = 131.
    return static_cast<unsigned char>(((v >> shift) & 31) * 255 / 31);
}

// A byte as a 5-bit channel, rounded.
int FiveBitOf(int c)
{
    // Adding 4 before dividing by 8 rounds to nearest. The bound matters at the top, where 255
    // gives 259 / 8 = 32, capped to 31; 128 gives 16.
    return GxBound((c + 4) / 8, 0, 31);
}

} // namespace

// Fails the build if the class ever holds more than its four channel bytes, padding included.
static_assert(sizeof(GxColor) == 4, "a colour is its four bytes and nothing else");

void GxColor::SetIntRGB(int ri, int gi, int bi)
{
    SetIntRGBA(ri, gi, bi, 255);
}

// One template serves the int, double and float setters, each channel going through the ByteOf
// overload for V.
template <class V>
void GxColor::SetChannels(V rv, V gv, V bv, V av)
{
    r = ByteOf(rv);
    g = ByteOf(gv);
    b = ByteOf(bv);
    a = ByteOf(av);
}

void GxColor::SetIntRGBA(int ri, int gi, int bi, int ai)
{
    SetChannels(ri, gi, bi, ai);
}

void GxColor::SetDoubleRGB(double rd, double gd, double bd)
{
    SetDoubleRGBA(rd, gd, bd, 1.0);
}

void GxColor::SetDoubleRGBA(double rd, double gd, double bd, double ad)
{
    SetChannels(rd, gd, bd, ad);
}

void GxColor::SetFloatRGB(float rf, float gf, float bf)
{
    SetFloatRGBA(rf, gf, bf, 1.0f);
}

void GxColor::SetFloatRGBA(float rf, float gf, float bf, float af)
{
    SetChannels(rf, gf, bf, af);
}

void GxColor::Set15BitRGB(int v)
{
    g = ByteOf5Bit(v, 10);
    r = ByteOf5Bit(v, 5);
    b = ByteOf5Bit(v, 0);
    a = 255;
}

void GxColor::SetDoubleHSV(double h, double s, double v)
{
    SetDoubleHSVA(h, s, v, 1.0);
}

void GxColor::SetDoubleHSVA(double h, double s, double v, double ad)
{
    // k is the hue's place on a scale of six sextants, the hue being clamped first. Each branch
    // gives the fully saturated, full-value colour of its sextant, with one channel ramping
    // linearly. Example: h = 0.5 gives k = 3, the fourth branch, w = (0, 1, 1), cyan.
    const double k = GxBound(6.0 * h, 0.0, 6.0);
    double w[3];
    if (k < 1.0) {
        w[0] = 1.0, w[1] = k, w[2] = 0.0;
    } else if (k < 2.0) {
        w[0] = 2.0 - k, w[1] = 1.0, w[2] = 0.0;
    } else if (k < 3.0) {
        w[0] = 0.0, w[1] = 1.0, w[2] = k - 2.0;
    } else if (k < 4.0) {
        w[0] = 0.0, w[1] = 4.0 - k, w[2] = 1.0;
    } else if (k < 5.0) {
        w[0] = k - 4.0, w[1] = 0.0, w[2] = 1.0;
    } else {
        // k = 6, a hue of 1 or more, lands here with w = (1, 0, 0), red, the same as hue 0.
        w[0] = 1.0, w[1] = 0.0, w[2] = 6.0 - k;
    }
    for (double &x : w) {
        // Blends each channel toward white by 1 - s and scales it by v. With s = 0 every channel
        // becomes v, a grey. With s = 1 and v = 0.5, cyan becomes (0, 0.5, 0.5).
        x = (1.0 - s + x * s) * v;
    }
    SetDoubleRGBA(w[0], w[1], w[2], ad);
}

void GxColor::SetRainbowColor(const double &t)
{
    // Four linear ramps of a quarter each; t = 0.125 gives (0, 0.5, 1), stored as bytes (0, 127,
    // 255).
    if (t < 0.0) {
        SetIntRGB(0, 0, 255);
    } else if (t < 0.25) {
        SetDoubleRGB(0.0, t / 0.25, 1.0);
    } else if (t < 0.5) {
        SetDoubleRGB(0.0, 1.0, 1.0 - (t - 0.25) / 0.25);
    } else if (t < 0.75) {
        SetDoubleRGB((t - 0.5) / 0.25, 1.0, 0.0);
    } else if (t < 1.0) {
        SetDoubleRGB(1.0, 1.0 - (t - 0.75) / 0.25, 0.0);
    } else {
        SetIntRGB(255, 0, 0);
    }
}

void GxColor::GetIntRGB(int &ri, int &gi, int &bi) const
{
    ri = Ri();
    gi = Gi();
    bi = Bi();
}

void GxColor::GetDoubleRGB(double &rd, double &gd, double &bd) const
{
    rd = Rd();
    gd = Gd();
    bd = Bd();
}

double GxColor::Hd() const
{
    const double rd = Rd();
    const double gd = Gd();
    const double bd = Bd();
    const double mx = GxGreatestOf(rd, gd, bd);
    const double mn = GxSmallestOf(rd, gd, bd);
    // A grey has max equal to min within tolerance, and the division below would blow up, so its
    // hue is 0.
    if (GxIsBelowTolerance(mx - mn)) {
        return 0.0;
    }
    // Stretches the channels so the smallest is 0 and the largest is 1; the remaining one then
    // places the hue inside its sextant.
    const double rn = (rd - mn) / (mx - mn);
    const double gn = (gd - mn) / (mx - mn);
    const double bn = (bd - mn) / (mx - mn);
    double k;
    // Branches first on which channel is largest, then on which of the other two is second.
    // Example: (255, 128, 0) gives rn = 1, gn ≈ 0.502, bn = 0, so k ≈ 0.502 and hue ≈ 0.084. Ties
    // for largest fall to later branches: red equal to green gives k = 2 - 1 = 1.
    if (rn > gn && rn > bn) {
        k = gn > bn ? gn : 6.0 - bn;
    } else if (gn > bn) {
        k = rn > bn ? 2.0 - rn : 2.0 + bn;
    } else {
        k = gn > rn ? 4.0 - gn : 4.0 + rn;
    }
    return GxBound(k / 6.0, 0.0, 1.0);
}

double GxColor::Sd() const
{
    const double mx = Vd();
    // Black has no saturation, and the division below would be by zero.
    if (GxIsBelowTolerance(mx)) {
        return 0.0;
    }
    return 1.0 - GxSmallestOf(Rd(), Gd(), Bd()) / mx;
}

double GxColor::Vd() const
{
    return GxGreatestOf(Rd(), Gd(), Bd());
}

int GxColor::Hi() const
{
    // Truncated, so a hue of 0.999 gives 254 and only exactly 1 gives 255.
    return static_cast<int>(255.0 * Hd());
}

int GxColor::Si() const
{
    return static_cast<int>(255.0 * Sd());
}

int GxColor::Vi() const
{
    return static_cast<int>(255.0 * Vd());
}

int GxColor::Get15BitColor() const
{
    // Each channel is a 5-bit field: white, 255 in each channel, gives 31 * 1024 + 31 * 32 + 31 =
    // 32767.
    return FiveBitOf(g) * 1024 + FiveBitOf(r) * 32 + FiveBitOf(b);
}

bool operator==(const GxColor &x, const GxColor &y)
{
    // Alpha counts, so two colours with the same RGB but different alpha are not equal.
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// Each predefined colour is a function-local constant, built on first use.

const GxColor &GxBlack()
{
    // Built by the double constructor, so alpha is 255. As a function-local static it lives until
    // the program ends, so the returned reference stays valid.
    static const GxColor color(0.0, 0.0, 0.0);
    return color;
}

const GxColor &GxBlue()
{
    static const GxColor color(0.0, 0.0, 1.0);
    return color;
}

const GxColor &GxRed()
{
    static const GxColor color(1.0, 0.0, 0.0);
    return color;
}

const GxColor &GxMagenta()
{
    static const GxColor color(1.0, 0.0, 1.0);
    return color;
}

const GxColor &GxGreen()
{
    static const GxColor color(0.0, 1.0, 0.0);
    return color;
}

const GxColor &GxCyan()
{
    static const GxColor color(0.0, 1.0, 1.0);
    return color;
}

const GxColor &GxYellow()
{
    static const GxColor color(1.0, 1.0, 0.0);
    return color;
}

const GxColor &GxWhite()
{
    static const GxColor color(1.0, 1.0, 1.0);
    return color;
}

const GxColor &GxDarkBlue()
{
    // Truncation turns 0.5 into 127, so the dark colours hold 127, not 128.
    static const GxColor color(0.0, 0.0, 0.5);
    return color;
}

const GxColor &GxDarkRed()
{
    static const GxColor color(0.5, 0.0, 0.0);
    return color;
}

const GxColor &GxDarkMagenta()
{
    static const GxColor color(0.5, 0.0, 0.5);
    return color;
}

const GxColor &GxDarkGreen()
{
    static const GxColor color(0.0, 0.5, 0.0);
    return color;
}

const GxColor &GxDarkCyan()
{
    static const GxColor color(0.0, 0.5, 0.5);
    return color;
}

const GxColor &GxDarkYellow()
{
    static const GxColor color(0.5, 0.5, 0.0);
    return color;
}

const GxColor &GxGray()
{
    static const GxColor color(0.5, 0.5, 0.5);
    return color;
}

const GxColor &GxDarkGray()
{
    // 0.25 gives 63.75, truncated to 63.
    static const GxColor color(0.25, 0.25, 0.25);
    return color;
}

const GxColor &GxThreeBitColor(int n)
{
    // These are separate objects from GxDarkGray and the other predefined colours, so their
    // addresses differ even where the values match.
    static const GxColor black(0.25, 0.25, 0.25);
    static const GxColor blue(0.0, 0.0, 1.0);
    static const GxColor red(1.0, 0.0, 0.0);
    static const GxColor magenta(1.0, 0.0, 1.0);
    static const GxColor green(0.0, 1.0, 0.0);
    static const GxColor cyan(0.0, 1.0, 1.0);
    static const GxColor yellow(1.0, 1.0, 0.0);
    static const GxColor white(0.75, 0.75, 0.75);
    // n = 9 and n = 1 both give blue. For n = -1, % leaves -1, which reaches the default.
    switch (n % 8) {
    case 1: return blue;
    case 2: return red;
    case 3: return magenta;
    case 4: return green;
    case 5: return cyan;
    case 6: return yellow;
    case 7: return white;
    default: return black;
    }
}

GxColor GxGrayScale(const double &v)
{
    // Goes through the double setters, so v above 1 gives white, v below 0 or a NaN gives black,
    // and alpha is 255.
    return GxColor(v, v, v);
}
