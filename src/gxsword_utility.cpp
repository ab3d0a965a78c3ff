// gxsword_utility.cpp -- unique colour assignment and the similar-vector
// finder.
#include "gxsword_utility.h"

#include "gxsort.h"

#include <cassert>
#include <cmath>

namespace {

// The stock colours, in hand-out order.
const int stockColors[12][3] = {
    {0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 255, 0},
    {0, 0, 128}, {128, 0, 0}, {128, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 128, 0},
};

// An unused entry of the given colour.
GxUniqueColorAssignmentUtil::ColorInfo UnusedColor(int r, int g, int b)
{
    GxUniqueColorAssignmentUtil::ColorInfo info;
    info.color.SetIntRGB(r, g, b);
    // ColorInfo's constructor leaves the flag unset, so it must be set here before the entry is
    // stored.
    info.used = GXFALSE;
    return info;
}

} // namespace

// ---------------------------------------------------------------- colours

GxUniqueColorAssignmentUtil::GxUniqueColorAssignmentUtil()
{
    // Each row of the table decays to a pointer to its three ints, and AddColor appends, so the
    // list keeps the table's order.
    for (const int *c : stockColors) {
        AddColor(c[0], c[1], c[2]);
    }
}

void GxUniqueColorAssignmentUtil::AddColor(int r, int g, int b)
{
    colors.Append(UnusedColor(r, g, b));
}

void GxUniqueColorAssignmentUtil::UseBlack()
{
    // Inserting at the front shifts every entry back, so calling UseBlack and then UseWhite leaves
    // white first and black second.
    colors.Insert(0, UnusedColor(0, 0, 0));
}

void GxUniqueColorAssignmentUtil::UseWhite()
{
    colors.Insert(0, UnusedColor(255, 255, 255));
}

void GxUniqueColorAssignmentUtil::ClearUsed()
{
    for (long i = 0; i < colors.GetN(); i++) {
        colors[i].used = GXFALSE;
    }
}

void GxUniqueColorAssignmentUtil::Use(const GxColor &col)
{
    for (long i = 0; i < colors.GetN(); i++) {
        // Every equal entry is marked, not just the first, since neither AddColor nor the front
        // inserts refuse a colour already listed.
        if (colors[i].color == col) {
            colors[i].used = GXTRUE;
        }
    }
}

const GxUniqueColorAssignmentUtil::ColorInfo *GxUniqueColorAssignmentUtil::FindUnused() const
{
    for (long i = 0; i < colors.GetN(); i++) {
        // Any flag value other than GXTRUE counts as unused.
        if (colors[i].used != GXTRUE) {
            return &colors[i];
        }
    }
    return nullptr;
}

GxColor GxUniqueColorAssignmentUtil::GetUnused()
{
    const ColorInfo *info = FindUnused();
    if (info != nullptr) {
        return info->color;
    }
    // The new colour is appended unused, so a later GetUnused with no Use in between returns it
    // again.
    return MakeNewColor();
}

GxColor GxUniqueColorAssignmentUtil::MakeNewColor()
{
    // Each channel is gathered and spaced on its own, so the new colour joins three independent
    // midpoints. For the twelve stock colours alone, each channel holds six 0s, three 128s and
    // three 255s, and gives 64, so the first new colour is (64, 64, 64).
    GxArray<int, 1, long> reds;
    GxArray<int, 1, long> greens;
    GxArray<int, 1, long> blues;
    for (long i = 0; i < colors.GetN(); i++) {
        reds.Append(colors[i].color.Ri());
        greens.Append(colors[i].color.Gi());
        blues.Append(colors[i].color.Bi());
    }
    AddColor(GetMaximumSpacing(reds), GetMaximumSpacing(greens), GetMaximumSpacing(blues));
    // AddColor appends, so the new colour is the last entry.
    return colors[colors.GetN() - 1].color;
}

int GxUniqueColorAssignmentUtil::GetMaximumSpacing(GxArray<int, 1, long> &values) const
{
    const long n = values.GetN();
    if (n < 2) {
        return 0;
    }
    // The sort reorders the caller's array.
    GxSimpleMergeSort(n, values.GetEditableArray());
    long best = 0;
    // Starting from the first gap with best 0, and replacing it only on a strictly wider gap,
    // keeps the first of equal gaps. With 0, 128, 255 the gaps are 128 and 127, so best stays 0
    // and the result is 64.
    int widest = values[1] - values[0];
    for (long i = 0; i + 1 < n; i++) {
        const int gap = values[i + 1] - values[i];
        if (gap > widest) {
            widest = gap;
            best = i;
        }
    }
    // Integer division rounds the midpoint down. When all values are equal, every gap is 0 and the
    // common value comes back.
    return (values[best] + values[best + 1]) / 2;
}

// ---------------------------------------------------------------- similar vectors

GxSimilarVectorFinder::GxSimilarVectorFinder()
    : ignoreSign(GXTRUE), index1(0), index2(0), vec1(0.0, 0.0, 0.0), vec2(0.0, 0.0, 0.0), similarity(0.0)
{
}

double GxSimilarVectorFinder::Measure(const GxVec3 &p, const GxVec3 &q) const
{
    const double dot = p * q;
    return (ignoreSign == GXTRUE) ? std::fabs(dot) : dot;
}

GXRESULT GxSimilarVectorFinder::FindSimilarVector(long nA, const GxVec3 *a, long nB, const GxVec3 *b)
{
    // The result names a vector of each set, so neither may be empty.
    assert(nA >= 1 && nB >= 1);
    // The first pair is the first candidate: the vectors are not unit
    // vectors, so no fixed start (such as -1) lies below every product.
    double best = Measure(a[0], b[0]);
    long bestA = 0;
    long bestB = 0;
    for (long i = 0; i < nA; i++) {
        for (long j = 0; j < nB; j++) {
            const double value = Measure(a[i], b[j]);
            // The strict comparison keeps the earliest pair of equal value, scanning each a[i]
            // against every b[j] before moving to the next i.
            if (value > best) {
                best = value;
                bestA = i;
                bestB = j;
            }
        }
    }
    index1 = (int)bestA;
    index2 = (int)bestB;
    vec1 = a[bestA];
    vec2 = b[bestB];
    // With ignoreSign set this holds the absolute value, so the sign of the real dot product is
    // not kept.
    similarity = best;
    return GXOK;
}

GXRESULT GxSimilarVectorFinder::FindSimilarVector(long n, const GxVec3 *a, const GxVec3 &ref)
{
    // The result names a vector of the set, so it may not be empty.
    assert(n >= 1);
    // As above, the first vector is the first candidate.
    double best = Measure(a[0], ref);
    long bestA = 0;
    for (long i = 0; i < n; i++) {
        const double value = Measure(a[i], ref);
        if (value > best) {
            best = value;
            bestA = i;
        }
    }
    index1 = (int)bestA;
    index2 = -1;
    vec1 = a[bestA];
    vec2 = GxVec3(0.0, 0.0, 0.0);
    similarity = best;
    return GXOK;
}
