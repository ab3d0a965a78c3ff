// gxwizard.h -- the polymorphic base of the geometry utility objects, and the
// incremental 2D and 3D axis-aligned bounding-box makers.
#ifndef GXWIZARD_H
#define GXWIZARD_H

#include "gxarray.h"
#include "gxgeometry.h"
#include "gxlist.h"

class GxShell;
class GxShellVertex;
template <class T, int Shift>
class GxEditArrayObjectHandle;

// Base of the geometry utility objects; names the object's class. No virtual
// destructor: objects are never deleted through this base.
class GxWizard {
public:
    // The class's name, which WhatItIs gives.
    static const char *ClassName;
    // The name of the object's class.
    virtual const char *WhatItIs() { return ClassName; }
};

// Steps shared by the 2D and 3D box makers.
namespace gxwizard_detail {

// The box of the n points: Begin at the first, Add the others; n <= 0
// changes nothing.
template <class Maker, class V>
void MakeFromPoints(Maker &m, long n, const V *p)
{
    if (n <= 0) {
        return;
    }
    m.Begin(p[0]);
    for (long i = 1; i < n; ++i) {
        m.Add(p[i]);
    }
}

// The box of the list's points: Begin at the first, then Add for every item
// from the first on; a null list changes nothing.
template <class Maker, class V>
void MakeFromList(Maker &m, const GxList<V> *list)
{
    if (!list) {
        return;
    }
    m.Begin(*list);
    for (const GxList<V> *node = list; node; node = node->Next()) {
        m.Add(*node);
    }
}

} // namespace gxwizard_detail

// Incremental 2D box. The corners are unset until the first Begin, Add or
// non-empty Make.
class GxBoundingBoxMaker2 : public GxWizard {
public:
    // The class's name, which WhatItIs gives.
    static const char *ClassName;

    // Empty; corners unset.
    GxBoundingBoxMaker2() : first(GXTRUE) {}

    // Both corners at (0, 0), empty: the next Add starts afresh.
    void Begin()
    {
        min.Set(0.0, 0.0);
        max.Set(0.0, 0.0);
        first = GXTRUE;
    }
    // Both corners at p.
    void Begin(const GxVec2 &p)
    {
        min = p;
        max = p;
        first = GXFALSE;
    }
    // Widens the box to p; an empty box becomes p.
    void Add(const GxVec2 &p)
    {
        if (first == GXTRUE) {
            Begin(p);
            return;
        }
        min.Set(Smaller(min.x(), p.x()), Smaller(min.y(), p.y()));
        max.Set(Greater(max.x(), p.x()), Greater(max.y(), p.y()));
    }
    // The box of the n points; n <= 0 changes nothing.
    void Make(long n, const GxVec2 *p) { gxwizard_detail::MakeFromPoints(*this, n, p); }
    // The box of the list's points: Begin at the first, then Add for every
    // item from the first on. A null list changes nothing.
    void Make(const GxList<GxVec2> *list) { gxwizard_detail::MakeFromList(*this, list); }
    // The box of the array's points (the first taken twice, as with a list);
    // an empty array changes nothing.
    void Make(const GxArray<GxVec2, 1, long> &a)
    {
        if (a.GetN() <= 0) {
            return;
        }
        Begin(a[0]);
        for (long i = 0; i < a.GetN(); ++i) {
            Add(a[i]);
        }
    }
    // Copies the two corners out.
    void Get(GxVec2 &mn, GxVec2 &mx) const
    {
        mn = min;
        mx = max;
    }
    // The corners into v[0] (min) and v[1] (max).
    void Get(GxVec2 *v) const { Get(v[0], v[1]); }
    // min for i = 0, max for every other i.
    const GxVec2 &operator[](long i) const { return i == 0 ? min : max; }
    // max - min.
    GxVec2 GetDimension() const { return max - min; }
    // The centre (min + max) / 2.
    void GetCenter(GxVec2 &c) const { c = (min + max) / 2.0; }
    GxVec2 Center() const { return (min + max) / 2.0; }
    // Inside the box widened by GxTolerance, ends included.
    GXBOOL IsInside(const GxVec2 &p) const { return GxCheckInsideBoundingBox2(p, min, max); }
    // The same for (p.x, p.y); z is ignored.
    GXBOOL IsInside(const GxVec3 &p) const { return GxCheckInsideBoundingBox2(p.xy(), min, max); }
    // "GxBoundingBoxMaker2".
    const char *WhatItIs() override { return ClassName; }

private:
    static double Smaller(double a, double b) { return a < b ? a : b; }
    static double Greater(double a, double b) { return a > b ? a : b; }

    GXBOOL first;
    GxVec2 min;
    GxVec2 max;
};

// Incremental 3D box. The corners are unset until the first Begin, Add or
// non-empty Make.
class GxBoundingBoxMaker3 : public GxWizard {
public:
    // The class's name, which WhatItIs gives.
    static const char *ClassName;

    // Empty; corners unset.
    GxBoundingBoxMaker3() : first(GXTRUE) {}

    // Both corners at the origin, empty: the next Add starts afresh.
    void Begin();
    // Both corners at p.
    void Begin(const GxVec3 &p)
    {
        min = p;
        max = p;
        first = GXFALSE;
    }
    // Widens the box to p; an empty box becomes p.
    void Add(const GxVec3 &p)
    {
        if (first == GXTRUE) {
            Begin(p);
            return;
        }
        min.Set(Smaller(min.x(), p.x()), Smaller(min.y(), p.y()), Smaller(min.z(), p.z()));
        max.Set(Greater(max.x(), p.x()), Greater(max.y(), p.y()), Greater(max.z(), p.z()));
    }
    // Adds the n points to what the box holds; n <= 0 changes nothing.
    void Add(long n, const GxVec3 *p)
    {
        for (long i = 0; i < n; ++i) {
            Add(p[i]);
        }
    }
    // The box of the n points; n <= 0 changes nothing.
    void Make(long n, const GxVec3 *p) { gxwizard_detail::MakeFromPoints(*this, n, p); }
    // The box of the list's points: Begin at the first, then Add for every
    // item from the first on. A null list changes nothing.
    void Make(const GxList<GxVec3> *list) { gxwizard_detail::MakeFromList(*this, list); }
    // The box of the reported positions of n vertices of a shell: emptied
    // first, so n <= 0 leaves it empty (defined with the shell's stores).
    void Make(const GxShell &shl, long n, const GxEditArrayObjectHandle<GxShellVertex, 8> *v);
    // Copies the two corners out.
    void Get(GxVec3 &mn, GxVec3 &mx) const
    {
        mn = min;
        mx = max;
    }
    // The corners into v[0] (min) and v[1] (max).
    void Get(GxVec3 *v) const { Get(v[0], v[1]); }
    // min for i = 0, max for every other i.
    const GxVec3 &operator[](long i) const { return i == 0 ? min : max; }
    // max - min.
    GxVec3 GetDimension() const { return max - min; }
    // The centre (min + max) / 2.
    void GetCenter(GxVec3 &c) const { c = (min + max) / 2.0; }
    GxVec3 GetCenter() const { return (min + max) / 2.0; }
    GxVec3 Center() const { return (min + max) / 2.0; }
    // Length of max - min.
    double GetDiagonalLength() const { return (max - min).GetLength(); }
    // Inside the box widened by GxTolerance, ends included.
    GXBOOL IsInside(const GxVec3 &p) const { return GxCheckInsideBoundingBox3(p, min, max); }
    // The same for (p.x, p.y, 0).
    GXBOOL IsInside(const GxVec2 &p) const { return GxCheckInsideBoundingBox3(GxVec3(p.x(), p.y(), 0.0), min, max); }
    // Inside the widened rectangle on x and y; z plays no part.
    GXBOOL IsInsideXY(const GxVec3 &p) const { return GxCheckInsideBoundingBox2(p.xy(), min.xy(), max.xy()); }
    GXBOOL IsInsideXY(const GxVec2 &p) const { return GxCheckInsideBoundingBox2(p, min.xy(), max.xy()); }
    // "GxBoundingBoxMaker3".
    const char *WhatItIs() override { return ClassName; }

private:
    static double Smaller(double a, double b) { return a < b ? a : b; }
    static double Greater(double a, double b) { return a > b ? a : b; }

    GXBOOL first;
    GxVec3 min;
    GxVec3 max;
};

#endif
