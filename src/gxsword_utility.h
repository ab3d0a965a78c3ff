// gxsword_utility.h -- two small utilities of the geometry kernel: handing
// out mutually distinct colours (GxUniqueColorAssignmentUtil) and finding the
// most nearly parallel vectors by dot product (GxSimilarVectorFinder).
#ifndef GXSWORD_UTILITY_H
#define GXSWORD_UTILITY_H

#include "gxprintf.h"
#include "gxarray.h"
#include "gxproperty.h"
#include "gxgeometry.h"

// Hands out colours distinct from each other: twelve stock colours first,
// then new ones placed in the middle of the widest gaps of the red, green and
// blue values already known.
class GxUniqueColorAssignmentUtil {
public:
    class ColorInfo {
    public:
        GxColor color;
        GXBOOL used;

        // Colour with alpha 255 only; the flag is set by whoever adds it.
        ColorInfo() {}
    };

    // The twelve stock colours, all unused.
    GxUniqueColorAssignmentUtil();

    // Puts black (or white) unused at the front, so it is handed out first.
    void UseBlack();
    void UseWhite();
    // Marks every colour unused.
    void ClearUsed();
    // Marks as used every entry equal to col.
    void Use(const GxColor &col);
    // The first unused entry in list order, or null.
    const ColorInfo *FindUnused() const;
    // The first unused colour, or a new one when all are used; does not mark
    // it used.
    GxColor GetUnused();
    // Appends a new unused colour in the widest gaps and returns it.
    GxColor MakeNewColor();
    // The middle of the first widest gap between the values (sorted in place
    // ascending); 0 for fewer than two values.
    int GetMaximumSpacing(GxArray<int, 1, long> &values) const;

private:
    GxArray<ColorInfo, 8, long> colors;

    void AddColor(int r, int g, int b);
};

// Finds, by the largest (absolute) dot product, the most nearly parallel
// pair between two vector sets, or the vector of a set most nearly parallel
// to a given one. The caller reads the result from the fields.
class GxSimilarVectorFinder {
public:
    GXBOOL ignoreSign; // compare absolute dot products
    int index1;        // chosen index in the first set
    int index2;        // chosen index in the second set; -1 after a single-vector search
    GxVec3 vec1;       // the chosen vector of the first set
    GxVec3 vec2;       // the chosen vector of the second set, or zero
    double similarity; // the winning dot product

    // Ignore sign, indices 0, zero vectors, similarity 0.
    GxSimilarVectorFinder();

    // Best pair over a[0..nA-1] x b[0..nB-1], the first of equal values
    // winning; both counts must be at least 1 (an empty set stops the
    // program by an assertion). GXOK.
    GXRESULT FindSimilarVector(long nA, const GxVec3 *a, long nB, const GxVec3 *b);
    // Best a[i] against ref, the first of equal values winning; n must be
    // at least 1 (asserted). GXOK.
    GXRESULT FindSimilarVector(long n, const GxVec3 *a, const GxVec3 &ref);

private:
    double Measure(const GxVec3 &p, const GxVec3 &q) const;
};

#endif
