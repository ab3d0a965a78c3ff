// gxshellstl.cpp -- writing a shell as ASCII or binary STL, with the
// little-endian byte helpers of the binary form.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gxfile.h"
#include "gxshell.h"
#include "gxsword.h"

namespace {

const char *const defaultAsciiHeader = "solid STL created by GXTOOLS\n";
const char *const defaultBinaryTitle = "STL Created by GXTOOLS";
const char *const binaryTitlePrefix = "binstl";
const int binaryHeaderSize = 80;

// Bytes of stdio buffer for a file the writers open themselves: the output
// of a large mesh is formatted in big blocks rather than 4 KiB ones.
const size_t writeBufferSize = 1 << 20;

// Writes the value's bytes low to high, whatever the host's byte order.
void WriteBinStlUnsignedInt(FILE *fp, std::uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value & 0xff),
                                    static_cast<unsigned char>((value >> 8) & 0xff),
                                    static_cast<unsigned char>((value >> 16) & 0xff),
                                    static_cast<unsigned char>((value >> 24) & 0xff)};
    fwrite(bytes, 1, 4, fp);
}

// Writes the IEEE-754 bits of the float low byte first, as the integers.
void WriteBinStlFloat(FILE *fp, float value)
{
    static_assert(sizeof(float) == sizeof(std::uint32_t), "binary STL needs 32-bit floats");
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteBinStlUnsignedInt(fp, bits);
}

void WriteBinStlTriangle(FILE *fp, const double *nom, const double *v1, const double *v2, const double *v3)
{
    const double *vec[4] = {nom, v1, v2, v3};
    for (const double *v : vec) {
        for (int k = 0; k < 3; ++k) {
            WriteBinStlFloat(fp, static_cast<float>(v[k]));
        }
    }
    const unsigned char attribute[2] = {0, 0};
    fwrite(attribute, 1, 2, fp);
}

void WriteBinStlTitle(FILE *fp, const char *title)
{
    char header[binaryHeaderSize];
    std::memset(header, ' ', sizeof(header));
    const size_t prefixLen = std::strlen(binaryTitlePrefix);
    std::memcpy(header, binaryTitlePrefix, prefixLen);
    const size_t room = sizeof(header) - prefixLen;
    const size_t titleLen = std::strlen(title);
    std::memcpy(header + prefixLen, title, titleLen < room ? titleLen : room);
    fwrite(header, 1, sizeof(header), fp);
}

// The float stored low byte first at p, whatever the host's byte order
// (the reading counterpart of WriteBinStlFloat, for the STL reader).
[[maybe_unused]] float GxGetFloat(const unsigned char *p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A stored normal this short counts as "no normal known".
bool IsNoNormal(const GxVec3 &nom)
{
    return GxIsDegenerateSq(nom.GetSquareLength());
}

// Unit normal of the triangle p0, p1, p2 from its corners. A facet of any
// non-zero area gets a unit vector, however small or large it is: when the
// cross product is too short for Normalize or too long to square, it is
// taken again from edges scaled to components of at most 1, which keeps its
// direction. Corners so far apart that their differences overflow are
// scaled down first, so finite corners never give an infinite or NaN
// normal. A facet of zero area keeps the zero vector.
GxVec3 UnitFacetNormal(const GxVec3 &p0, const GxVec3 &p1, const GxVec3 &p2)
{
    GxVec3 e1 = p1 - p0;
    GxVec3 e2 = p2 - p0;
    if (!std::isfinite(e1.GetLongestDimension()) || !std::isfinite(e2.GetLongestDimension())) {
        const double s = std::max({p0.GetLongestDimension(), p1.GetLongestDimension(), p2.GetLongestDimension()});
        if (std::isfinite(s)) {
            e1 = p1 / s - p0 / s;
            e2 = p2 / s - p0 / s;
        }
    }
    GxVec3 nom = e1 ^ e2;
    if (std::isfinite(nom.GetSquareLength()) && nom.Normalize() == GXOK) {
        return nom;
    }
    const double s1 = e1.GetLongestDimension();
    const double s2 = e2.GetLongestDimension();
    if (!(s1 > 0.0 && s2 > 0.0 && std::isfinite(s1) && std::isfinite(s2))) {
        return nom;
    }
    e1 /= s1;
    e2 /= s2;
    nom = e1 ^ e2;
    const double largest = nom.GetLongestDimension();
    if (largest > 0.0) {
        nom /= largest;
        nom /= nom.GetLength();
    }
    return nom;
}

// Widest "%lf" text of a double: sign, 309 integer digits, point, 6 decimals.
const int fixedTextMax = 1 + 309 + 1 + 6;

// Appends value as printf's "%lf" would write it (std::to_chars with a
// precision is specified to give the same text) and returns the new end.
// The ASCII writer spends most of its time here, and to_chars is several
// times faster than the printf family.
char *AppendFixed6(char *p, char *end, double value)
{
    return std::to_chars(p, end, value, std::chars_format::fixed, 6).ptr;
}

char *AppendText(char *p, const char *text)
{
    const size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

// Appends the three components separated by blanks and a line feed.
char *AppendTriple(char *p, char *end, const GxVec3 &v)
{
    p = AppendFixed6(p, end, v.x());
    *p++ = ' ';
    p = AppendFixed6(p, end, v.y());
    *p++ = ' ';
    p = AppendFixed6(p, end, v.z());
    *p++ = '\n';
    return p;
}

void WriteAsciiFacet(FILE *fp, const GxVec3 &nom, const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    char text[12 * (fixedTextMax + 1) + 64];
    char *const end = text + sizeof text;
    char *p = AppendText(text, "facet normal ");
    p = AppendTriple(p, end, nom);
    p = AppendText(p, "outer loop\nvertex ");
    p = AppendTriple(p, end, a);
    p = AppendText(p, "vertex ");
    p = AppendTriple(p, end, b);
    p = AppendText(p, "vertex ");
    p = AppendTriple(p, end, c);
    p = AppendText(p, "endloop\nendfacet\n");
    fwrite(text, 1, static_cast<size_t>(p - text), fp);
}

// Writes the file at fName through write, complete or not at all: GXOK
// only when the file could be started, write succeeded and the finished
// file was put in place; otherwise a file already at fName stays as it was.
template <class Writer>
GXRESULT SaveToPath(const char *fName, Writer write)
{
    GxOutputFile out(fName);
    if (!out.IsOpen()) {
        return GXERR;
    }
    out.File().SetBuffer(writeBufferSize);
    if (write(out.Get()) != GXOK) {
        out.Abandon();
        return GXERR;
    }
    return out.Commit();
}

// One triangle of a polygon that the binary writer had to split.
struct BinaryPiece {
    GxShellPolygonHandle plHd;
    GxShellVertexHandle vtHd[3];
};

} // namespace

GXRESULT GxShell::SaveStl(int &nIgnored, const char *fName, const char *title) const
{
    return SaveToPath(fName, [&](FILE *fp) { return SaveStl(nIgnored, fp, title); });
}

GXRESULT GxShell::SaveStl(const char *fName, const char *title) const
{
    int nIgnored;
    return SaveStl(nIgnored, fName, title);
}

GXRESULT GxShell::SaveStl(FILE *fp, const char *title) const
{
    int nIgnored;
    return SaveStl(nIgnored, fp, title);
}

GXRESULT GxShell::SaveStl(int &nIgnored, FILE *fp, const char *title) const
{
    nIgnored = 0;
    if (title) {
        fprintf(fp, "solid \"%s\"\n", title);
    } else {
        fputs(defaultAsciiHeader, fp);
    }
    GxArray<GxVec3, 1> pos;
    GxVec3 nom;
    for (GxShellPolygonHandle h : AllPolygon()) {
        const long n = GetVertexListOfPolygon(pos, h) == GXOK ? pos.GetN() : 0;
        GetNormalOfPolygon(nom, h);
        if (IsNoNormal(nom) && n >= 3) {
            nom = UnitFacetNormal(pos[0], pos[1], pos[2]);
        }
        if (n == 3) {
            WriteAsciiFacet(fp, nom, pos[0], pos[1], pos[2]);
            continue;
        }
        GxSword sword;
        if (sword.SetInitialPolygon(n, pos.GetArray(), nullptr) != GXOK ||
            sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(0)) != GXOK) {
            ++nIgnored;
            continue;
        }
        sword.Encache();
        for (long i = 0; i < sword.GetNumPolygon(); ++i) {
            const GxArray<GxVec3, 1> *piece = sword.GetPolygon(i);
            if (piece && piece->GetN() == 3) {
                WriteAsciiFacet(fp, nom, (*piece)[0], (*piece)[1], (*piece)[2]);
            }
        }
    }
    fputs("endsolid\n", fp);
    if (nIgnored > 0) {
        GxPrintf("%d polygons were not written in STL because they are not triangular.\n", nIgnored);
    }
    return ferror(fp) ? GXERR : GXOK;
}

GXRESULT GxShell::SaveBinStl(int &nIgnored, const char *fName, const char *title) const
{
    return SaveToPath(fName, [&](FILE *fp) { return SaveBinStl(nIgnored, fp, title); });
}

GXRESULT GxShell::SaveBinStl(const char *fName, const char *title) const
{
    int nIgnored;
    return SaveBinStl(nIgnored, fName, title);
}

GXRESULT GxShell::SaveBinStl(FILE *fp, const char *title) const
{
    int nIgnored;
    return SaveBinStl(nIgnored, fp, title);
}

GXRESULT GxShell::SaveBinStl(int &nIgnored, FILE *fp, const char *title) const
{
    nIgnored = 0;
    unsigned int count = 0;
    std::vector<BinaryPiece> pieces;
    GxArray<GxVec3, 1> pos;
    GxArray<int, 16> ids;

    // Counting pass: triangles count once, other polygons by their pieces.
    for (GxShellPolygonHandle h : AllPolygon()) {
        const GxShellPolygon *p = plg[h];
        const long n = p->GetNumVertex();
        if (n == 3) {
            ++count;
            continue;
        }
        const long nPos = GetVertexListOfPolygon(pos, h) == GXOK ? pos.GetN() : 0;
        ids.Resize(nPos);
        for (long i = 0; i < nPos; ++i) {
            ids[i] = static_cast<int>(i);
        }
        GxSword sword;
        if (sword.SetInitialPolygon(nPos, pos.GetArray(), ids.GetArray()) != GXOK ||
            sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(0)) != GXOK) {
            ++nIgnored;
            continue;
        }
        sword.Encache();
        for (long i = 0; i < sword.GetNumPolygon(); ++i) {
            const GxArray<int, 1> *idList = sword.GetVertexIdList(i);
            if (idList && idList->GetN() == 3) {
                ++count;
                BinaryPiece piece;
                piece.plHd = h;
                for (int k = 0; k < 3; ++k) {
                    piece.vtHd[k] = p->vertexList[(*idList)[k]];
                }
                pieces.push_back(piece);
            }
        }
    }

    WriteBinStlTitle(fp, title ? title : defaultBinaryTitle);
    WriteBinStlUnsignedInt(fp, count);

    GxVec3 nom;
    for (GxShellPolygonHandle h : AllPolygon()) {
        if (plg[h]->GetNumVertex() != 3 || GetVertexListOfPolygon(pos, h) != GXOK) {
            continue;
        }
        GetNormalOfPolygon(nom, h);
        if (IsNoNormal(nom)) {
            nom = UnitFacetNormal(pos[0], pos[1], pos[2]);
        }
        WriteBinStlTriangle(fp, nom.GetValue(), pos[0].GetValue(), pos[1].GetValue(), pos[2].GetValue());
    }

    for (const BinaryPiece &piece : pieces) {
        const GxVec3 q0 = GetVertexPosition(piece.vtHd[0]);
        const GxVec3 q1 = GetVertexPosition(piece.vtHd[1]);
        const GxVec3 q2 = GetVertexPosition(piece.vtHd[2]);
        nom = GetNormal(piece.plHd);
        if (IsNoNormal(nom)) {
            nom = UnitFacetNormal(q0, q1, q2);
        }
        WriteBinStlTriangle(fp, nom.GetValue(), q0.GetValue(), q1.GetValue(), q2.GetValue());
    }
    return ferror(fp) ? GXERR : GXOK;
}
