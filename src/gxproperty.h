// gxproperty.h -- the 8-bit RGBA colour GxColor with its integer, fraction,
// 15-bit, HSV and rainbow conversions, the predefined colours, the
// eight-colour palette and the grey-scale maker.
#ifndef GXPROPERTY_H
#define GXPROPERTY_H

#include "gxprintf.h"

// Red, green, blue and alpha bytes, in that order, and nothing else.
// Fractions become bytes by multiplying by 255 and truncating, limited to
// 0..255 (a NaN gives 0); bytes become fractions by dividing by 255.
class GxColor {
public:
    // Alpha 255; red, green and blue unset.
    GxColor() : a(255) {}
    // From fractions, alpha 255.
    GxColor(double r, double g, double b) { SetDoubleRGB(r, g, b); }
    // From fractions.
    GxColor(double r, double g, double b, double a) { SetDoubleRGBA(r, g, b, a); }

    // From integers limited to 0..255; alpha 255 unless given.
    void SetIntRGB(int r, int g, int b);
    void SetIntRGBA(int r, int g, int b, int a);
    // From double fractions; alpha 255 unless given.
    void SetDoubleRGB(double r, double g, double b);
    void SetDoubleRGBA(double r, double g, double b, double a);
    // From float fractions (multiplied by 255 in float); alpha 255 unless given.
    void SetFloatRGB(float r, float g, float b);
    void SetFloatRGBA(float r, float g, float b, float a);
    // From a 15-bit value: green in bits 10-14, red 5-9, blue 0-4, each c
    // becoming c * 255 / 31; alpha 255.
    void Set15BitRGB(int v);
    // From hue, saturation and value fractions; alpha 255 unless given.
    void SetDoubleHSV(double h, double s, double v);
    void SetDoubleHSVA(double h, double s, double v, double a);
    // Blue at 0, cyan 0.25, green 0.5, yellow 0.75, red at 1 and beyond
    // (a NaN included), blue below 0.
    void SetRainbowColor(const double &t);

    // The bytes as int.
    int Ri() const { return r; }
    int Gi() const { return g; }
    int Bi() const { return b; }
    int Ai() const { return a; }
    // The bytes as fractions (byte / 255).
    double Rd() const { return r / 255.0; }
    double Gd() const { return g / 255.0; }
    double Bd() const { return b / 255.0; }
    // Red, green and blue as int and as fractions.
    void GetIntRGB(int &ri, int &gi, int &bi) const;
    void GetDoubleRGB(double &rd, double &gd, double &bd) const;

    // Hue, saturation and value as fractions 0..1; hue and saturation are 0
    // for colours too grey or too dark to have them (within GxTolerance).
    double Hd() const;
    double Sd() const;
    double Vd() const;
    // The same times 255, truncated.
    int Hi() const;
    int Si() const;
    int Vi() const;
    // Green * 1024 + red * 32 + blue, each byte c becoming (c + 4) / 8
    // limited to 0..31.
    int Get15BitColor() const;

    friend bool operator==(const GxColor &x, const GxColor &y);

private:
    // Each channel from an int, double or float (the byte conversions).
    template <class V>
    void SetChannels(V rv, V gv, V bv, V av);

    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
};

// True when red, green, blue and alpha are all equal.
bool operator==(const GxColor &x, const GxColor &y);

// The predefined colours, each one shared constant made on first use.
const GxColor &GxBlack();
const GxColor &GxBlue();
const GxColor &GxRed();
const GxColor &GxMagenta();
const GxColor &GxGreen();
const GxColor &GxCyan();
const GxColor &GxYellow();
const GxColor &GxWhite();
const GxColor &GxDarkBlue();
const GxColor &GxDarkRed();
const GxColor &GxDarkMagenta();
const GxColor &GxDarkGreen();
const GxColor &GxDarkCyan();
const GxColor &GxDarkYellow();
const GxColor &GxGray();
const GxColor &GxDarkGray();

// One of eight shared colours by n % 8: black (a dark grey 63), blue, red,
// magenta, green, cyan, yellow, white (a light grey 191); a negative
// remainder gives the dark grey.
const GxColor &GxThreeBitColor(int n);
// The grey of fraction v.
GxColor GxGrayScale(const double &v);

#endif
