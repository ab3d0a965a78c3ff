// gxshellstl.cpp -- reading ASCII and binary STL files into a shell (kind
// detection, both readers, merging coincident corners) and writing a shell
// as ASCII or binary STL, with the little-endian byte helpers of the binary
// form.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "gxargs.h"
#include "gxfile.h"
#include "gxshell.h"
#include "gxshellstl_merge.h"
#include "gxstring.h"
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
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value & 0xff), static_cast<unsigned char>((value >> 8) & 0xff),
        static_cast<unsigned char>((value >> 16) & 0xff), static_cast<unsigned char>((value >> 24) & 0xff)};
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

const char *const msgBinHead = "GxShell::SaveBinStl()\n";
const char *const msgBeyondFloat = "  %g lies beyond the range of the file's single-precision numbers.\n";

// Writes the facet, or nothing and false when one of its 12 values is a
// finite number beyond the range of floats: it would come out infinite (a
// value not a number, or infinite, is written as it is).
bool WriteBinStlTriangle(FILE *fp, const double *nom, const double *v1, const double *v2, const double *v3)
{
    const double *vec[4] = {nom, v1, v2, v3};
    for (const double *v : vec) {
        for (int k = 0; k < 3; ++k) {
            if (std::isfinite(v[k]) && std::fabs(v[k]) > std::numeric_limits<float>::max()) {
                GxErrOut("%s", msgBinHead);
                GxErrOut(msgBeyondFloat, v[k]);
                return false;
            }
        }
    }
    for (const double *v : vec) {
        for (int k = 0; k < 3; ++k) {
            WriteBinStlFloat(fp, static_cast<float>(v[k]));
        }
    }
    const unsigned char attribute[2] = {0, 0};
    fwrite(attribute, 1, 2, fp);
    return true;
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
// (the reading counterpart of WriteBinStlFloat).
float GxGetFloat(const unsigned char *p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A stored normal this short counts as "no normal known". A normal is a
// direction, held against the dimensionless bound.
bool IsNoNormal(const GxVec3 &nom)
{
    return GxIsDegenerateRelativeSq(nom.GetSquareLength());
}

// Unit normal of the triangle p0, p1, p2 from its corners. A facet of any
// non-zero area gets a unit vector, however small or large it is: the cross
// product is divided by its own length when its square is an ordinary
// double; when that square underflows or overflows, the product is taken
// again from edges scaled to components of at most 1, which keeps its
// direction. Which way is taken depends on the range of doubles only, not
// on the tolerance (the cross product is an area), so a facet scaled by a
// power of two keeps its normal. Corners so far apart that their
// differences overflow are scaled down first, so finite corners never give
// an infinite or NaN normal. A facet of zero area keeps the zero vector.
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
    const double square = nom.GetSquareLength();
    if (std::isnormal(square)) {
        nom /= std::sqrt(square);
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

// Splits the polygon of the n corners pos into triangles with sword, the
// corners numbered 0 to n-1 in the ids that its pieces keep; GXOK when the
// sword took the polygon. The sword measures a polygon's plane and its
// triangles by products of four coordinates, which pass the range of
// doubles above GxLargestWorkingCoordinate and leave it no plane: larger
// corners are handed to it scaled by a power of two (exact) to just below
// that bound. The spacing of doubles there is still far beyond any
// tolerance that leaves the original size unresolved, so the pieces are
// those the sword would cut at that size if its products did not overflow.
GXRESULT SplitIntoTriangles(GxSword &sword, long n, const GxVec3 *pos, GxArray<int, 16> &ids)
{
    ids.Resize(n);
    double largest = 0.0;
    for (long i = 0; i < n; ++i) {
        ids[i] = static_cast<int>(i);
        largest = std::max(largest, GxLargestCoordinate(pos[i]));
    }
    GXRESULT set;
    if (largest > GxLargestWorkingCoordinate && std::isfinite(largest)) {
        const int shift = std::ilogb(GxLargestWorkingCoordinate) - 1 - std::ilogb(largest);
        std::vector<GxVec3> scaled(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i) {
            const GxVec3 &p = pos[i];
            scaled[static_cast<size_t>(i)].Set(std::ldexp(p.x(), shift), std::ldexp(p.y(), shift),
                                               std::ldexp(p.z(), shift));
        }
        set = sword.SetInitialPolygon(n, scaled.data(), ids.GetArray());
    } else {
        set = sword.SetInitialPolygon(n, pos, ids.GetArray());
    }
    if (set != GXOK || sword.Triangulate(static_cast<GXCONVEXNIZESTRATEGY>(0)) != GXOK) {
        return GXERR;
    }
    sword.Encache();
    return GXOK;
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
    GxArray<int, 16> ids;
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
        if (SplitIntoTriangles(sword, n, pos.GetArray(), ids) != GXOK) {
            ++nIgnored;
            continue;
        }
        // A piece the sword could not split into triangles (a self-crossing
        // polygon) is missing from the file, so it is counted.
        for (long i = 0; i < sword.GetNumPolygon(); ++i) {
            const GxArray<int, 1> *id = sword.GetVertexIdList(i);
            if (id && id->GetN() == 3) {
                WriteAsciiFacet(fp, nom, pos[(*id)[0]], pos[(*id)[1]], pos[(*id)[2]]);
            } else {
                ++nIgnored;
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
        GxSword sword;
        if (SplitIntoTriangles(sword, nPos, pos.GetArray(), ids) != GXOK) {
            ++nIgnored;
            continue;
        }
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
            } else {
                ++nIgnored; // not a triangle: missing from the file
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
        if (!WriteBinStlTriangle(fp, nom.GetValue(), pos[0].GetValue(), pos[1].GetValue(), pos[2].GetValue())) {
            return GXERR;
        }
    }

    for (const BinaryPiece &piece : pieces) {
        const GxVec3 q0 = GetVertexPosition(piece.vtHd[0]);
        const GxVec3 q1 = GetVertexPosition(piece.vtHd[1]);
        const GxVec3 q2 = GetVertexPosition(piece.vtHd[2]);
        nom = GetNormal(piece.plHd);
        if (IsNoNormal(nom)) {
            nom = UnitFacetNormal(q0, q1, q2);
        }
        if (!WriteBinStlTriangle(fp, nom.GetValue(), q0.GetValue(), q1.GetValue(), q2.GetValue())) {
            return GXERR;
        }
    }
    return ferror(fp) ? GXERR : GXOK;
}

// ====================================================================
// Reading
// ====================================================================

namespace {

const char *const msgLooksAscii = "It looks like an ASCII stl.\n";
const char *const msgLooksBinary = "It looks like a binary stl.\n";
const char *const msgCannotIdentify = "Cannot identify the STL file (binary or ascii).\n";
const char *const msgNonTriangular = "Warning! Non-triangular polygon exists.\n";
const char *const msgReadHead = "GxShell::MergeStl()\n";
const char *const msgTooShort =
    "  %s is not an STL file: it ends within the 84-byte header of a binary STL file (%ld bytes).\n";
const char *const msgNotWholeFacets = "  %s is not an STL file: the %ld bytes after its 84-byte header are not a whole "
                                      "number of 50-byte facets, and they hold %ld whole facets where the header "
                                      "gives %u.\n";
const char *const msgCountMismatch = "  The header gives %u facets, the file holds %ld.\n";
const char *const msgTrailing = "  %ld bytes after the last whole facet are ignored.\n";
const char *const msgBadCorner = "  %ld facets skipped: a corner coordinate is not a finite number.\n";
const char *const msgBadNormal = "  %ld facet normals that are not finite numbers were taken as (0,0,0).\n";
const char *const msgNoFacet = "  %s holds no facet.\n";
const char *const msgOpenFacet = "  The file ends inside a facet: its %ld corners are ignored.\n";

const int detectBytes = 1024;
const int lastKeywordOffset = 1017;
const long binaryHeaderBytes = 84;
const long facetBytes = 50;
const size_t readBlockBytes = 1 << 20;
const int maxWords = 256;

enum StlKind { STLASCII, STLBINARY, STLUNKNOWN };

// Whether the keyword starts in the n bytes of head at an offset up to last.
bool HoldsKeyword(const unsigned char *head, long n, const char *keyword, long last)
{
    const long len = static_cast<long>(std::strlen(keyword));
    for (long i = 0; i <= last && i + len <= n; ++i) {
        if (std::memcmp(head + i, keyword, static_cast<size_t>(len)) == 0) {
            return true;
        }
    }
    return false;
}

// The kind of STL file by its first bytes (lower-cased here): ASCII when
// all four keywords start at an offset up to 1017, unknown when only some of
// the last three do, binary otherwise. A file too short for a binary header
// that starts with "solid" and holds "endsolid" is an ASCII file without
// facets.
StlKind DetectStlKind(unsigned char *head, long n)
{
    for (long i = 0; i < n; ++i) {
        if (head[i] >= 'A' && head[i] <= 'Z') {
            head[i] = static_cast<unsigned char>(head[i] - 'A' + 'a');
        }
    }
    const char *const keyword[4] = {"solid", "facet", "loop", "vertex"};
    bool seen[4];
    for (int k = 0; k < 4; ++k) {
        seen[k] = HoldsKeyword(head, n, keyword[k], lastKeywordOffset);
    }
    if (seen[0] && seen[1] && seen[2] && seen[3]) {
        return STLASCII;
    }
    if (seen[1] || seen[2] || seen[3]) {
        return STLUNKNOWN;
    }
    const bool emptyAscii = n < binaryHeaderBytes && HoldsKeyword(head, n, keyword[0], 0) &&
                            HoldsKeyword(head, n, "endsolid", lastKeywordOffset);
    return emptyAscii ? STLASCII : STLBINARY;
}

// Reports a file too short to be a binary STL file.
void ReportTooShort(const char *fName, long n)
{
    GxErrOut("%s", msgReadHead);
    GxErrOut(msgTooShort, fName, n);
}

bool IsFinite(const GxVec3 &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Turns facets into shell polygons, merging their corners; settles the
// corners that had several candidates at the end (Finish).
class StlFacetSink {
public:
    // About expectedPoints vertices are expected (a sizing hint).
    StlFacetSink(GxShell &s, long expectedPoints)
        : shl(s), merger(GxTolerance, expectedPoints), nFacet(0), nBadCorner(0), nBadNormal(0)
    {
        vertexOf.reserve(static_cast<size_t>(expectedPoints > 0 ? expectedPoints : 0));
    }

    // The merger's key of corner p (see Key there).
    std::uint32_t Key(const GxVec3 &p) const { return merger.Key(p); }
    // Hints that the corner with the key will be merged soon (see the
    // merger's Prefetch).
    void Prefetch(std::uint32_t key, int stage) const { merger.Prefetch(key, stage); }
    // Hints that the vertex a corner with the key will most likely take is
    // read soon, once the cell's first entry has been fetched: stage 0
    // fetches the vertex's handle, stage 1 (later) its record.
    void PrefetchVertex(std::uint32_t key, int stage) const
    {
        const int point = merger.FirstListed(key);
        if (point < 0 || static_cast<size_t>(point) >= vertexOf.size()) {
            return;
        }
        if (stage == 0) {
            __builtin_prefetch(&vertexOf[point]);
        } else {
            shl.PrefetchVertex(vertexOf[point]);
        }
    }

    // Adds the facet of n corners, whose merger keys are key, with the
    // given normal; a facet with a corner coordinate that is not finite (or
    // not read: cornersOk false) is counted and skipped, and a normal that
    // is not finite (or not read: normalOk false) is counted and stored as
    // (0,0,0).
    void AddFacet(long n, const GxVec3 *corner, const std::uint32_t *key, const GxVec3 &normal, bool cornersOk,
                  bool normalOk)
    {
        ++nFacet;
        for (long i = 0; i < n && cornersOk; ++i) {
            cornersOk = IsFinite(corner[i]);
        }
        if (!cornersOk) {
            ++nBadCorner;
            return;
        }
        handles.Resize(n);
        const size_t firstPending = pending.size();
        for (long i = 0; i < n; ++i) {
            merger.Find(corner[i], key[i], found);
            if (found.empty()) {
                handles[i] = shl.AddVertexH(corner[i]);
                merger.AddPoint(corner[i]);
                vertexOf.push_back(handles[i]);
                continue;
            }
            handles[i] = vertexOf[found[0]];
            if (found.size() > 1) {
                merger.AddAmbiguous(found);
                pending.push_back(Pending{GxShellPolygonHandle(), i});
            }
        }
        const GxShellPolygonHandle h = shl.AddPolygonH(n, handles.GetArray());
        for (size_t k = firstPending; k < pending.size(); ++k) {
            pending[k].plHd = h;
        }
        shl.SetColorOfPolygon(h, GxWhite());
        if (normalOk && IsFinite(normal)) {
            shl.SetNormalOfPolygon(h, normal);
        } else {
            ++nBadNormal;
            shl.SetNormalOfPolygon(h, GxVec3(0.0, 0.0, 0.0));
        }
    }

    // The facets offered so far, skipped ones included.
    long NumFacet() const { return nFacet; }

    // Gives each corner with several candidates the one the vertex tree
    // reports first, and reports skipped facets and replaced normals.
    void Finish(bool &headPrinted)
    {
        if (!pending.empty()) {
            std::vector<int> choice;
            merger.Resolve(choice);
            GxArray<GxShellVertexHandle, 16> list;
            for (size_t k = 0; k < pending.size(); ++k) {
                const GxShellVertexHandle want = vertexOf[choice[k]];
                if (shl.GetPolygon(list, pending[k].plHd) != GXOK || list[pending[k].corner] == want) {
                    continue;
                }
                list[pending[k].corner] = want;
                shl.ModifyPolygon(pending[k].plHd, list.GetN(), list.GetArray());
            }
        }
        if (nBadCorner > 0) {
            ReportHead(headPrinted);
            GxErrOut(msgBadCorner, nBadCorner);
        }
        if (nBadNormal > 0) {
            ReportHead(headPrinted);
            GxErrOut(msgBadNormal, nBadNormal);
        }
    }

    // The first line of the reading's messages, once.
    static void ReportHead(bool &printed)
    {
        if (!printed) {
            GxErrOut("%s", msgReadHead);
            printed = true;
        }
    }

private:
    struct Pending {
        GxShellPolygonHandle plHd;
        long corner;
    };
    GxShell &shl;
    GxStlCornerMerger merger;
    std::vector<GxShellVertexHandle> vertexOf; // by merger point number
    std::vector<int> found;
    GxArray<GxShellVertexHandle, 16> handles;
    std::vector<Pending> pending;
    long nFacet, nBadCorner, nBadNormal;
};

// The number at the start of word as atof reads it; false when the word
// does not start with a number.
bool ParseNumber(const char *word, double &value)
{
    const char *end = word + std::strlen(word);
    const std::from_chars_result r = std::from_chars(word, end, value);
    if (r.ec == std::errc() && r.ptr != word && (r.ptr == end || (*r.ptr != 'x' && *r.ptr != 'X'))) {
        return true;
    }
    // Forms from_chars leaves to strtod: a leading '+', hexadecimal, and
    // values out of range (which strtod takes to infinity or zero).
    char *stop;
    value = std::strtod(word, &stop);
    return stop != word;
}

// Reads the three numbers of words w[0..2]; false when one is no number or
// is not finite. A triple with a word that is no number is refused whole:
// v becomes (0,0,0).
bool ParseTriple(char *const *w, GxVec3 &v)
{
    double c[3];
    for (int k = 0; k < 3; ++k) {
        if (!ParseNumber(w[k], c[k])) {
            v.Set(0.0, 0.0, 0.0);
            return false;
        }
    }
    v.Set(c[0], c[1], c[2]);
    return IsFinite(v);
}

// Offset of the first byte c in text[from, n), n when there is none.
size_t FindByte(const char *text, size_t from, size_t n, char c)
{
    const void *at = std::memchr(text + from, c, n - from);
    return at ? static_cast<size_t>(static_cast<const char *>(at) - text) : n;
}

// Calls handle(line) for every line of the file, whatever its length (the
// line end removed, the text NUL-terminated and writable), and progress
// with the position after the line. A line ends at a line feed, at a
// carriage return alone (old Mac files) or at the two together.
template <class LineHandler>
void ForEachLine(FILE *fp, GxLoopCounter &counter, LineHandler handle)
{
    // Not zero-filled: only the bytes read into it are used.
    std::unique_ptr<char[]> block(new char[readBlockBytes]);
    const char *const text = block.get();
    std::vector<char> line;
    long consumed = 0;
    size_t got;
    bool pendingLine = false;
    // The last block ended in a carriage return: a line feed starting the
    // next one belongs to that line end.
    bool endedInCr = false;
    while ((got = fread(block.get(), 1, readBlockBytes, fp)) > 0) {
        size_t i = 0;
        if (endedInCr && text[0] == '\n') {
            i = 1;
            ++consumed;
        }
        endedInCr = false;
        // The next line feed and carriage return, each searched for again
        // only once it has been passed, so that a file using only one of
        // them is not searched to the block's end for the other per line.
        size_t lf = FindByte(text, i, got, '\n'), cr = FindByte(text, i, got, '\r');
        while (i < got) {
            if (lf < i) {
                lf = FindByte(text, i, got, '\n');
            }
            if (cr < i) {
                cr = FindByte(text, i, got, '\r');
            }
            const size_t stop = GxSmaller(lf, cr);
            line.insert(line.end(), text + i, text + stop);
            pendingLine = true;
            if (stop == got) {
                consumed += static_cast<long>(got - i);
                break;
            }
            size_t next = stop + 1;
            if (text[stop] == '\r') {
                if (next < got && text[next] == '\n') {
                    ++next;
                } else {
                    endedInCr = next == got;
                }
            }
            consumed += static_cast<long>(next - i);
            i = next;
            line.push_back(0);
            counter.ShowCounter(consumed);
            handle(line.data());
            line.clear();
            pendingLine = false;
        }
    }
    if (pendingLine) {
        line.push_back(0);
        counter.ShowCounter(consumed);
        handle(line.data());
    }
}

GXRESULT ReadAsciiStl(GxShell &shl, const char *fName)
{
    GxPrintf("%s", msgLooksAscii);
    GxFile in(fName, "r");
    if (!in.IsOpen()) {
        return GXERR;
    }
    FILE *fp = in.Get();
    fseek(fp, 0, SEEK_END);
    const long size = ftell(fp);
    fseek(fp, 0, SEEK_SET);
    GxLoopCounter counter;
    counter.BeginCounter(size);

    // A closed mesh has about half as many vertices as facets, and an
    // ASCII facet takes some 250 bytes.
    StlFacetSink sink(shl, size / 500);
    bool inLoop = false;
    bool cornersOk = true;
    bool normalOk = true;
    GxVec3 normal(0.0, 0.0, 0.0);
    std::vector<GxVec3> points;
    std::vector<std::uint32_t> keys;
    char *av[maxWords];
    ForEachLine(fp, counter, [&](char *line) {
        int ac;
        GxUncapitalize(line);
        GxArguments(&ac, av, maxWords, line);
        if (!inLoop) {
            if (ac >= 5 && std::strcmp(av[0], "facet") == 0 && std::strcmp(av[1], "normal") == 0) {
                normalOk = ParseTriple(av + 2, normal);
            } else if (ac >= 2 && std::strcmp(av[0], "outer") == 0 && std::strcmp(av[1], "loop") == 0) {
                inLoop = true;
                cornersOk = true;
                points.clear();
                keys.clear();
            }
            return;
        }
        if (ac >= 4 && std::strcmp(av[0], "vertex") == 0) {
            GxVec3 p;
            cornersOk = ParseTriple(av + 1, p) && cornersOk;
            points.push_back(p);
            keys.push_back(sink.Key(p));
            sink.Prefetch(keys.back(), 0); // merged at the loop's end, some lines on
        } else if (ac >= 1 && std::strcmp(av[0], "endloop") == 0) {
            if (points.size() != 3) {
                GxPrintf("%s", msgNonTriangular);
            }
            sink.AddFacet(static_cast<long>(points.size()), points.data(), keys.data(), normal, cornersOk, normalOk);
            points.clear();
            keys.clear();
            normal.Set(0.0, 0.0, 0.0);
            normalOk = true;
            inLoop = false;
        }
    });
    bool headPrinted = false;
    sink.Finish(headPrinted);
    // A file cut short within a facet: that facet is not made, and not
    // lost without a word.
    if (inLoop) {
        StlFacetSink::ReportHead(headPrinted);
        GxErrOut(msgOpenFacet, static_cast<long>(points.size()));
    }
    // Nothing read from a file that looked like ASCII STL is worth a word:
    // an empty solid, or lines the reader does not take.
    if (sink.NumFacet() == 0) {
        StlFacetSink::ReportHead(headPrinted);
        GxErrOut(msgNoFacet, fName);
    }
    return GXOK;
}

// A binary facet widened to double: its normal, its corners and the
// corners' merger keys.
struct DecodedFacet {
    GxVec3 normal;
    GxVec3 corner[3];
    std::uint32_t key[3];
};

// How many facets ahead of its merging each fetch for a facet's corners is
// asked for. The merger's memory and the vertex records are read at random,
// so they are fetched while earlier facets are merged; each step reads what
// the one before it brought in: the cell's slot (at decoding), the cell's
// first entry, the handle of the vertex that entry names, that vertex's
// record.
const long slotAhead = 16;
const long entryAhead = 8;
const long handleAhead = 6;
const long vertexAhead = 3;

void DecodeFacet(const unsigned char *f, const StlFacetSink &sink, DecodedFacet &d)
{
    d.normal.Set(GxGetFloat(f), GxGetFloat(f + 4), GxGetFloat(f + 8));
    for (int c = 0; c < 3; ++c) {
        const unsigned char *q = f + 12 * (c + 1);
        d.corner[c].Set(GxGetFloat(q), GxGetFloat(q + 4), GxGetFloat(q + 8));
        d.key[c] = sink.Key(d.corner[c]);
        sink.Prefetch(d.key[c], 0);
    }
}

// Calls fetch with the corner keys of facet f + ahead of the n, when there
// is one; ring holds the facets decoded ahead.
template <class Fetch>
void FetchAhead(const DecodedFacet *ring, long f, long ahead, long n, Fetch fetch)
{
    if (f + ahead < n) {
        for (std::uint32_t key : ring[(f + ahead) % slotAhead].key) {
            fetch(key);
        }
    }
}

// Merges the n whole facets at bytes; nFacet counts them on, shown by
// counter.
void AddBinaryFacets(StlFacetSink &sink, const unsigned char *bytes, long n, long &nFacet, GxLoopCounter &counter)
{
    DecodedFacet ring[slotAhead];
    for (long f = 0; f < n && f < slotAhead; ++f) {
        DecodeFacet(bytes + f * facetBytes, sink, ring[f]);
    }
    for (long f = 0; f < n; ++f) {
        counter.ShowCounter(nFacet);
        ++nFacet;
        FetchAhead(ring, f, entryAhead, n, [&](std::uint32_t key) { sink.Prefetch(key, 1); });
        FetchAhead(ring, f, handleAhead, n, [&](std::uint32_t key) { sink.PrefetchVertex(key, 0); });
        FetchAhead(ring, f, vertexAhead, n, [&](std::uint32_t key) { sink.PrefetchVertex(key, 1); });
        DecodedFacet &d = ring[f % slotAhead];
        sink.AddFacet(3, d.corner, d.key, d.normal, true, true);
        if (f + slotAhead < n) {
            DecodeFacet(bytes + (f + slotAhead) * facetBytes, sink, d);
        }
    }
}

GXRESULT ReadBinaryStl(GxShell &shl, const char *fName)
{
    GxPrintf("%s", msgLooksBinary);
    GxFile in(fName, "rb");
    if (!in.IsOpen()) {
        return GXERR;
    }
    FILE *fp = in.Get();
    unsigned char header[binaryHeaderBytes];
    const long headerGot = static_cast<long>(fread(header, 1, sizeof header, fp));
    if (headerGot < binaryHeaderBytes) {
        ReportTooShort(fName, headerGot);
        return GXERR;
    }
    const unsigned int count = static_cast<unsigned int>(header[80]) | static_cast<unsigned int>(header[81]) << 8 |
                               static_cast<unsigned int>(header[82]) << 16 |
                               static_cast<unsigned int>(header[83]) << 24;
    fseek(fp, 0, SEEK_END);
    const long bodyBytes = ftell(fp) - binaryHeaderBytes;
    fseek(fp, binaryHeaderBytes, SEEK_SET);
    const long wholeFacets = bodyBytes / facetBytes;
    // A binary file either ends on a facet boundary or holds the facets its
    // header counts: text or random bytes taken for binary do neither, and a
    // file cut within a facet short of its count lost data. (A count of 0, as
    // some writers leave it, and a file cut on a facet boundary still read.)
    if (bodyBytes % facetBytes != 0 && wholeFacets != static_cast<long>(count)) {
        GxErrOut("%s", msgReadHead);
        GxErrOut(msgNotWholeFacets, fName, bodyBytes, wholeFacets, count);
        return GXERR;
    }
    GxPrintf("%u Polygons\n", count);
    GxLoopCounter counter;
    counter.BeginCounter(static_cast<long>(count));

    // Sized by the whole facets the file holds, not by the header's count.
    StlFacetSink sink(shl, wholeFacets / 2);
    // Not zero-filled: every byte used is read into it first.
    const size_t blockBytes = readBlockBytes / facetBytes * facetBytes;
    std::unique_ptr<unsigned char[]> block(new unsigned char[blockBytes]);
    long nFacet = 0;
    size_t have = 0; // bytes in block, less than a facet after each pass
    size_t got;
    while ((got = fread(block.get() + have, 1, blockBytes - have, fp)) > 0) {
        have += got;
        const long n = static_cast<long>(have / facetBytes);
        AddBinaryFacets(sink, block.get(), n, nFacet, counter);
        const size_t used = static_cast<size_t>(n * facetBytes);
        std::memmove(block.get(), block.get() + used, have - used);
        have -= used;
    }
    counter.EndCounter();
    GxPrintf("nPlg in the file %u\n", count);
    GxPrintf("Actual           %ld\n", nFacet);
    bool headPrinted = false;
    if (static_cast<unsigned long>(nFacet) != count) {
        StlFacetSink::ReportHead(headPrinted);
        GxErrOut(msgCountMismatch, count, nFacet);
    }
    if (have > 0) {
        StlFacetSink::ReportHead(headPrinted);
        GxErrOut(msgTrailing, static_cast<long>(have));
    }
    sink.Finish(headPrinted);
    return GXOK;
}

} // namespace

GXRESULT GxShell::LoadStl(const char *fName)
{
    CleanUp();
    return MergeStl(fName);
}

GXRESULT GxShell::MergeStl(const char *fName)
{
    unsigned char head[detectBytes];
    long n;
    {
        GxFile in(fName, "rb");
        if (!in.IsOpen()) {
            return GXERR;
        }
        n = static_cast<long>(fread(head, 1, sizeof head, in.Get()));
        if (ferror(in.Get())) {
            return GXERR;
        }
    }
    switch (DetectStlKind(head, n)) {
    case STLASCII: return ReadAsciiStl(*this, fName);
    case STLUNKNOWN: GxPrintf("%s", msgCannotIdentify); return GXERR;
    case STLBINARY: break;
    }
    if (n < binaryHeaderBytes) {
        ReportTooShort(fName, n);
        return GXERR;
    }
    return ReadBinaryStl(*this, fName);
}
