// heightprobe_stages.h -- the stages of heightprobe after loading: turning
// the mesh so that the chosen axis points up, casting one downward ray
// through the centre of every cell of the grid, and writing the height-grid
// file. Shared by the program and by the benchmark's timing program, so that
// both run the very same code.
#ifndef HEIGHTPROBE_STAGES_H
#define HEIGHTPROBE_STAGES_H

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gxtools.h"
#include "gxshelllattice.h"

namespace heightprobe {

// A quarter turn, pi/2.
constexpr double quarterTurn = 1.5707963267948966;
// The grid file is written in pieces of this many bytes.
constexpr size_t outputBufferSize = 1 << 20;

// The turn that brings the axis letter's axis onto +Z: X and x turn +X onto
// +Z, Y and y turn +Y onto +Z, Z and z keep the identity. GXERR for any
// other letter (m is then the identity).
inline GXRESULT MakeAxisTurn(GxMatrix4x4 &m, char axis)
{
    m.Initialize();
    switch (axis) {
    case 'X':
    case 'x': m.RotateXZ(quarterTurn); return GXOK;
    case 'Y':
    case 'y': m.RotateYZ(quarterTurn); return GXOK;
    case 'Z':
    case 'z': return GXOK;
    default: return GXERR;
    }
}

// Moves every vertex of the shell to m p.
inline void TurnShell(GxShell &shell, const GxMatrix4x4 &m)
{
    for (GxShellVertexHandle vtHd : shell.AllVertex()) {
        GxVec3 p;
        if (shell.GetVertexPosition(p, vtHd) == GXOK) {
            shell.ModifyVertexPosition(vtHd, m * p);
        }
    }
}

// The nx by ny grid of downward rays over the box min..max: the cell size,
// the first ray's origin (above the top of the box by half its height plus
// one) and the direction.
struct RayGrid {
    long long nx, ny;
    GxVec3 min, max;
    GxVec3 cell;
    GxVec3 first;
    GxVec3 dir;

    RayGrid(long long nxCells, long long nyCells, const GxVec3 &boxMin, const GxVec3 &boxMax)
        : nx(nxCells), ny(nyCells), min(boxMin), max(boxMax), dir(0.0, 0.0, -1.0)
    {
        const GxVec3 d = max - min;
        cell.Set(d.x() / static_cast<double>(nx), d.y() / static_cast<double>(ny), d.z());
        first = min + cell / 2.0;
        first.AddZ(1.0 + d.z());
    }
    // The origin of the ray of column x, row y.
    GxVec3 Origin(long long x, long long y) const
    {
        return first + GxVec3(static_cast<double>(x) * cell.x(), 0.0, 0.0) +
               GxVec3(0.0, static_cast<double>(y) * cell.y(), 0.0);
    }
    // What a ray that hits nothing yields: its origin at the box's lowest z.
    GxVec3 Miss(const GxVec3 &origin) const { return GxVec3(origin.x(), origin.y(), min.z()); }
};

// Casts the grid's rays row by row, column fastest, with hit(point, origin,
// dir) answering true and the first hit, or false for a miss; appends the
// hit or the miss point of each ray to points.
template <class Hit>
void CastRays(const RayGrid &grid, Hit hit, std::vector<GxVec3> &points)
{
    points.reserve(points.size() + static_cast<size_t>(grid.nx * grid.ny));
    for (long long y = 0; y < grid.ny; ++y) {
        for (long long x = 0; x < grid.nx; ++x) {
            const GxVec3 org = grid.Origin(x, y);
            GxVec3 p;
            points.push_back(hit(p, org, grid.dir) ? p : grid.Miss(org));
        }
    }
}

// The first hit of each ray through the lattice.
inline void CastRays(const RayGrid &grid, const GxShellLattice &lattice, std::vector<GxVec3> &points)
{
    CastRays(
        grid,
        [&lattice](GxVec3 &p, const GxVec3 &org, const GxVec3 &dir) {
            GxShellPolygonHandle plHd;
            return lattice.FindFirstIntersection(plHd, p, org, dir, GxShellPolygonHandle()) == GXOK &&
                   plHd != GxShellPolygonHandle();
        },
        points);
}

// Widest "%lf" text of a double: sign, 309 integer digits, point, 6 decimals.
constexpr int fixedTextMax = 1 + 309 + 1 + 6;

// The six-decimal text of value by integer arithmetic, into p (room for 24
// characters), and its end; null when that cannot be sure of printf's
// rounding: a value that is not below 1e9 in size (or not a number), or
// whose millionths lie too near a half for the product value * 1e6 to tell
// on which side of it the exact value lies. The product is off the exact
// one by at most half its unit in the last place, far below the margin
// kept here.
inline char *AppendFixed6Exact(char *p, double value)
{
    const double size = std::fabs(value);
    if (!(size < 1e9)) {
        return nullptr;
    }
    const double scaled = size * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (!(std::fabs(fraction - 0.5) > scaled * 1e-15 + 1e-300)) {
        return nullptr;
    }
    unsigned long long millionths = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1 : 0);
    if (std::signbit(value)) {
        *p++ = '-';
    }
    char digits[24];
    int n = 0;
    for (int i = 0; i < 7 || millionths > 0; ++i) {
        digits[n++] = static_cast<char>('0' + millionths % 10);
        millionths /= 10;
    }
    while (n > 6) {
        *p++ = digits[--n];
    }
    *p++ = '.';
    while (n > 0) {
        *p++ = digits[--n];
    }
    return p;
}

// Appends value as printf's "%10.6lf" writes it -- the fixed text with six
// decimals, blanks in front up to ten characters -- and returns the new
// end. p must have room for fixedTextMax characters. std::to_chars with a
// precision gives exactly printf's text, rounding included, where the
// integer form above cannot be sure.
inline char *AppendField(char *p, double value)
{
    char text[fixedTextMax];
    const char *end = AppendFixed6Exact(text, value);
    if (end == nullptr) {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
    }
    const size_t n = static_cast<size_t>(end - text);
    if (n < 10) {
        std::memset(p, ' ', 10 - n);
        p += 10 - n;
    }
    std::memcpy(p, text, n);
    return p + n;
}

// Writes the height-grid text to fp: the line "nx ny", then each point turned
// back by the inverse of m, one "%10.6lf %10.6lf %10.6lf" line each. GXERR
// when a write fails. The lines are formatted into a block of memory and
// handed to fp a block at a time: the printf family would take longer than
// all the rays.
inline GXRESULT WriteGrid(FILE *fp, long long nx, long long ny, const std::vector<GxVec3> &points, const GxMatrix4x4 &m)
{
    bool ok = fprintf(fp, "%lld %lld\n", nx, ny) >= 0;
    constexpr size_t lineMax = 3 * static_cast<size_t>(fixedTextMax) + 3;
    constexpr size_t blockSize = 1 << 16;
    std::vector<char> block(blockSize + lineMax);
    char *const begin = block.data();
    char *p = begin;
    auto flush = [&]() {
        const size_t n = static_cast<size_t>(p - begin);
        ok = ok && fwrite(begin, 1, n, fp) == n;
        p = begin;
    };
    for (const GxVec3 &pt : points) {
        GxVec3 q;
        m.MulInverse(q, pt, 1.0);
        p = AppendField(p, q.x());
        *p++ = ' ';
        p = AppendField(p, q.y());
        *p++ = ' ';
        p = AppendField(p, q.z());
        *p++ = '\n';
        if (static_cast<size_t>(p - begin) >= blockSize) {
            flush();
            if (!ok) {
                break;
            }
        }
    }
    flush();
    return ok ? GXOK : GXERR;
}

} // namespace heightprobe

#endif
