// Tests of STL writing (the ASCII text byte for byte, facet normals, the
// binary layout byte for byte, failures of the output file) and of STL
// reading (kind detection, both readers, corner merging, round trips).
#include "gxshell.h"
#include "gxshell_tree.h"
#include "gxtest_extreme.h"
#include "gxtest_shellscale.h"
#include "gxtest_stlfiles.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

const char *const header = "solid STL created by GXTOOLS\n";

// A file name of the running test's own, so that tests may run in parallel.
std::string TempPath(const char *name)
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "gxshellstl_" + info->name() + "_" + std::to_string(getpid()) + "_" + name;
}

std::string SaveAscii(const GxShell &s, const char *title = nullptr)
{
    const std::string path = TempPath("ascii.stl");
    EXPECT_EQ(s.SaveStl(path.c_str(), title), GXOK);
    const std::string text = ReadFile(path);
    std::remove(path.c_str());
    return text;
}

PH AddPolygon(GxShell &s, std::vector<GxVec3> pos)
{
    return s.AddPolygonVertexH(static_cast<long>(pos.size()), pos.data());
}

std::string Facet(const char *normal, const char *a, const char *b, const char *c)
{
    return std::string("facet normal ") + normal + "\nouter loop\nvertex " + a + "\nvertex " + b + "\nvertex " + c +
           "\nendloop\nendfacet\n";
}

// Little-endian bytes of an unsigned int and of floats, as the binary
// form stores them.
void PutU32(std::string &out, unsigned int v)
{
    for (int k = 0; k < 4; ++k) {
        out += static_cast<char>((v >> (8 * k)) & 0xff);
    }
}

void PutFloats(std::string &out, std::vector<float> values)
{
    for (float f : values) {
        unsigned int bits;
        std::memcpy(&bits, &f, 4);
        PutU32(out, bits);
    }
    out += std::string(2, '\0');
}

} // namespace

TEST(ShellStlAscii, HeaderTitleAndClosingLine)
{
    GxShell empty;
    EXPECT_EQ(SaveAscii(empty), std::string(header) + "endsolid\n");
    const std::string titled = SaveAscii(empty, "abcdef");
    EXPECT_EQ(titled, "solid \"abcdef\"\nendsolid\n");
    EXPECT_EQ(titled.find('\n'), 14u);
}

TEST(ShellStlAscii, FacetNormals)
{
    struct Case {
        const char *name;
        std::vector<GxVec3> corners;
        bool storeNormal;
        GxVec3 stored;
        const char *normalText;
    } cases[] = {
        {"computed",
         {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(0, 2, 0)},
         false,
         GxVec3(),
         "0.000000 0.000000 1.000000"},
        {"stored as given",
         {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)},
         true,
         GxVec3(0, 0, 2),
         "0.000000 0.000000 2.000000"},
        // A cell 0.001 wide has a cross product below the tolerance; its
        // normal must still be a unit vector.
        {"small cell",
         {GxVec3(0, 0, 0), GxVec3(0.001, 0, 0), GxVec3(0.001, 0.001, 0)},
         false,
         GxVec3(),
         "0.000000 0.000000 1.000000"},
        {"tiny cell",
         {GxVec3(0, 0, 0), GxVec3(0, 1e-100, 0), GxVec3(0, 0, 1e-100)},
         false,
         GxVec3(),
         "1.000000 0.000000 0.000000"},
        // Cross products that underflow to zero or overflow to infinity.
        {"vanishing cell",
         {GxVec3(0, 0, 0), GxVec3(1e-170, 0, 0), GxVec3(0, 1e-170, 0)},
         false,
         GxVec3(),
         "0.000000 0.000000 1.000000"},
        {"huge cell",
         {GxVec3(0, 0, 0), GxVec3(0, 0, 1e200), GxVec3(1e200, 0, 0)},
         false,
         GxVec3(),
         "0.000000 1.000000 0.000000"},
        {"zero area",
         {GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(2, 2, 2)},
         false,
         GxVec3(),
         "0.000000 0.000000 0.000000"},
        // Finite corners whose differences overflow to infinity.
        {"corners at the ends of the range",
         {GxVec3(-1e308, 0, 0), GxVec3(1e308, 0, 0), GxVec3(-1e308, 1e308, 0)},
         false,
         GxVec3(),
         "0.000000 0.000000 1.000000"},
        {"corners far apart on every axis",
         {GxVec3(-1.5e308, -1.5e308, 0), GxVec3(1.5e308, -1.5e308, 0), GxVec3(1.5e308, 1.5e308, 1e308)},
         false,
         GxVec3(),
         "0.000000 -0.316228 0.948683"},
    };
    for (const Case &c : cases) {
        GxShell s;
        const PH h = AddPolygon(s, c.corners);
        if (c.storeNormal) {
            s.SetNormalOfPolygon(h, c.stored);
        }
        const std::string text = SaveAscii(s);
        EXPECT_NE(text.find(std::string("facet normal ") + c.normalText + "\n"), std::string::npos) << c.name << "\n"
                                                                                                    << text;
    }
}

TEST(ShellStlAscii, TriangleFacetInFull)
{
    GxShell s;
    AddPolygon(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0.5)});
    EXPECT_EQ(SaveAscii(s), std::string(header) +
                                Facet("0.000000 -0.447214 0.894427", "0.000000 0.000000 0.000000",
                                      "1.000000 0.000000 0.000000", "1.000000 1.000000 0.500000") +
                                "endsolid\n");
}

TEST(ShellStlAscii, MatrixGivesReportedPositions)
{
    GxShell s;
    AddPolygon(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)});
    GxMatrix4x4 m(GXTRUE);
    m.Translate(0, 0, 5);
    m.RotateXZ(GxPi / 2);
    s.SetMatrix(m);
    // +X turned onto +Z, then lifted by 5; the normal (0,0,1) turns to (-1,0,0).
    EXPECT_EQ(SaveAscii(s), std::string(header) +
                                Facet("-1.000000 0.000000 0.000000", "0.000000 0.000000 5.000000",
                                      "0.000000 0.000000 6.000000", "0.000000 1.000000 5.000000") +
                                "endsolid\n");
}

TEST(ShellStlAscii, LargerPolygonsAreTriangulatedInPlace)
{
    GxShell s;
    AddPolygon(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 1, 0)});
    const std::string text = SaveAscii(s);
    size_t facets = 0;
    for (size_t at = text.find("facet normal 0.000000 0.000000 1.000000\n"); at != std::string::npos;
         at = text.find("facet normal 0.000000 0.000000 1.000000\n", at + 1)) {
        ++facets;
    }
    EXPECT_EQ(facets, 2u);
    EXPECT_EQ(text.find("facet normal", text.rfind("facet normal 0.000000 0.000000 1.000000") + 1), std::string::npos);
}

TEST(ShellStlAscii, UntriangulablePolygonIsCountedAndReported)
{
    GxShell s;
    AddPolygon(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0)});
    const std::string path = TempPath("ignored.stl");
    int nIgnored = -1;
    GXRESULT res = GXERR;
    const std::string printed = CapturedStdout([&] { res = s.SaveStl(nIgnored, path.c_str(), nullptr); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(printed, "1 polygons were not written in STL because they are not triangular.\n");
    EXPECT_EQ(nIgnored, 1);
    EXPECT_EQ(ReadFile(path), std::string(header) + "endsolid\n");
    std::remove(path.c_str());
}

namespace {

// Area of a triangle, from its corners.
double TriangleArea(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    return ((b - a) ^ (c - a)).GetLength() / 2.0;
}

// The triangles of an ASCII STL text, from its "vertex" lines in threes.
std::vector<GxVec3> AsciiCorners(const std::string &text)
{
    std::vector<GxVec3> out;
    for (size_t at = text.find("vertex "); at != std::string::npos; at = text.find("vertex ", at + 1)) {
        double x, y, z;
        EXPECT_EQ(std::sscanf(text.c_str() + at, "vertex %lf %lf %lf", &x, &y, &z), 3);
        out.push_back(GxVec3(x, y, z));
    }
    return out;
}

// The triangles of a binary STL file's bytes, their facet count checked.
std::vector<GxVec3> BinaryCorners(const std::string &bytes)
{
    std::vector<GxVec3> out;
    unsigned int count = 0;
    for (int k = 0; k < 4; ++k) {
        count |= static_cast<unsigned int>(static_cast<unsigned char>(bytes[80 + k])) << (8 * k);
    }
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
    for (unsigned int f = 0; f < count; ++f) {
        for (int v = 1; v <= 3; ++v) {
            float c[3];
            std::memcpy(c, bytes.data() + 84 + 50 * f + 12 * v, 12);
            out.push_back(GxVec3(c[0], c[1], c[2]));
        }
    }
    return out;
}

double TotalArea(const std::vector<GxVec3> &corners)
{
    double sum = 0.0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        sum += TriangleArea(corners[i], corners[i + 1], corners[i + 2]);
    }
    return sum;
}

// A plus-shaped 12-gon of area 5, whose every diagonal runs through a third
// vertex, and a self-crossing quadrilateral (a bow tie) that no diagonal
// can split.
GxShell PlusAndBowTie()
{
    GxShell s;
    AddPolygon(s,
               {GxVec3(1, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(3, 1, 0), GxVec3(3, 2, 0), GxVec3(2, 2, 0),
                GxVec3(2, 3, 0), GxVec3(1, 3, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0), GxVec3(0, 1, 0), GxVec3(1, 1, 0)});
    AddPolygon(s, {GxVec3(5, 0, 0), GxVec3(6, 1, 0), GxVec3(6, 0, 0), GxVec3(5, 1, 0)});
    return s;
}

} // namespace

// Every piece of a triangulated polygon is written or counted: the plus
// comes out whole as 10 facets of total area 5, the bow tie is counted as
// ignored (ASCII: with the message) and written not at all.
TEST(ShellStl, PiecesThatAreNotTrianglesAreCountedNotDropped)
{
    const GxShell s = PlusAndBowTie();
    const std::string path = TempPath("pieces.stl");
    int nIgnored = -1;
    GXRESULT res = GXERR;
    const std::string printed = CapturedStdout([&] { res = s.SaveStl(nIgnored, path.c_str(), nullptr); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(printed, "1 polygons were not written in STL because they are not triangular.\n");
    EXPECT_EQ(nIgnored, 1);
    const std::vector<GxVec3> ascii = AsciiCorners(ReadFile(path));
    EXPECT_EQ(ascii.size(), 30u);
    EXPECT_NEAR(TotalArea(ascii), 5.0, 1e-9);

    nIgnored = -1;
    EXPECT_EQ(s.SaveBinStl(nIgnored, path.c_str(), nullptr), GXOK);
    EXPECT_EQ(nIgnored, 1);
    const std::vector<GxVec3> binary = BinaryCorners(ReadFile(path));
    EXPECT_EQ(binary.size(), 30u);
    EXPECT_NEAR(TotalArea(binary), 5.0, 1e-6);
    std::remove(path.c_str());
}

// A keyhole polygon (the square 0..4 with the hole 1..3, reached by a bridge
// along y = 2 run there and back) is written as the ten facets around the
// hole, each turning the polygon's way, of total area 12.
TEST(ShellStl, KeyholeIsWrittenAroundItsHole)
{
    GxShell s;
    AddPolygon(s,
               {GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(4, 4, 0), GxVec3(0, 4, 0), GxVec3(0, 2, 0), GxVec3(1, 2, 0),
                GxVec3(1, 3, 0), GxVec3(3, 3, 0), GxVec3(3, 1, 0), GxVec3(1, 1, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0)});
    const std::string path = TempPath("keyhole.stl");
    int nIgnored = -1;
    ASSERT_EQ(s.SaveStl(nIgnored, path.c_str(), nullptr), GXOK);
    const std::vector<GxVec3> ascii = AsciiCorners(ReadFile(path));
    ASSERT_EQ(s.SaveBinStl(nIgnored, path.c_str(), nullptr), GXOK);
    const std::vector<GxVec3> binary = BinaryCorners(ReadFile(path));
    std::remove(path.c_str());
    for (const std::vector<GxVec3> &corners : {ascii, binary}) {
        EXPECT_EQ(corners.size(), 30u);
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            EXPECT_GT(((corners[i + 1] - corners[i]) ^ (corners[i + 2] - corners[i])).z(), 0.0) << "facet " << i / 3;
        }
        EXPECT_NEAR(TotalArea(corners), 12.0, 1e-6);
    }
}

// The finite cubes of the extreme table are written whole as ASCII: two
// facets per face with the corners as they are, wound outward (their
// volume, the corners divided by the cube's size, is 1). The sword's plane
// measures overflowed from about 1e77 and dropped faces, the 1e300 cube's
// file held no facet. As binary, corners past the range of floats are an
// error: GXERR with the message and no file, rather than infinite floats.
TEST(ShellStl, ExtremeCubesAreWrittenWholeOrRefused)
{
    for (const ExtremeModel &m : ExtremeModels()) {
        if (!m.Finite()) {
            continue;
        }
        SCOPED_TRACE(m.name);
        GxShell s;
        AddExtremeModel(s, m);
        const std::string path = TempPath("extreme.stl");
        int nIgnored = -1;
        GXRESULT res = GXERR;
        std::string printed = CapturedStdout([&] { res = s.SaveStl(nIgnored, path.c_str(), nullptr); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(nIgnored, 0);
        EXPECT_EQ(printed, "");
        const std::vector<GxVec3> corners = AsciiCorners(ReadFile(path));
        std::remove(path.c_str());
        EXPECT_EQ(corners.size(), 36u);
        double volume = 0.0;
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            GxVec3 q[3];
            for (int k = 0; k < 3; ++k) {
                q[k] = corners[i + k] / m.size;
                for (int a = 0; a < 3; ++a) {
                    EXPECT_TRUE(q[k][a] == 0.0 || q[k][a] == 1.0) << corners[i + k][a];
                }
            }
            volume += q[0] * (q[1] ^ q[2]) / 6.0;
        }
        EXPECT_NEAR(volume, 1.0, 1e-12);

        printed = CapturedStdout([&] { res = s.SaveBinStl(nIgnored, path.c_str(), nullptr); });
        if (m.size <= std::numeric_limits<float>::max()) {
            EXPECT_EQ(res, GXOK);
            EXPECT_EQ(BinaryCorners(ReadFile(path)).size(), 36u);
            std::remove(path.c_str());
            continue;
        }
        char message[160];
        std::snprintf(message, sizeof message,
                      "GxShell::SaveBinStl()\n  %g lies beyond the range of the file's single-precision numbers.\n",
                      m.size);
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, message);
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0);
    }
}

TEST(ShellStlBinary, BytesOfTrianglesAndPieces)
{
    GxShell s;
    const PH kite = AddPolygon(s, {GxVec3(0, 0, 0), GxVec3(2, -1, 0), GxVec3(4, 0, 0), GxVec3(2, 1, 0)});
    (void)kite;
    const PH tri = AddPolygon(s, {GxVec3(0, 0, 1), GxVec3(1, 0, 1), GxVec3(0, 1, 1)});
    s.SetNormalOfPolygon(tri, GxVec3(0, 0, 2));
    const std::string path = TempPath("bin.stl");
    EXPECT_EQ(s.SaveBinStl(path.c_str(), "abc"), GXOK);

    std::string expected = "binstlabc" + std::string(71, ' ');
    PutU32(expected, 3);
    // Triangles first, with the stored normal as given...
    PutFloats(expected, {0, 0, 2, 0, 0, 1, 1, 0, 1, 0, 1, 1});
    // ...then the kite's pieces over its diagonal 1-3, each with its own
    // normal (the first one's x comes out of the cross product as -0).
    PutFloats(expected, {-0.0f, 0, 1, 0, 0, 0, 2, -1, 0, 2, 1, 0});
    PutFloats(expected, {0, 0, 1, 2, -1, 0, 4, 0, 0, 2, 1, 0});
    EXPECT_EQ(ReadFile(path), expected);
    std::remove(path.c_str());
}

// A piece of a larger polygon takes the polygon's stored normal, as given,
// and computes its own only when the polygon has none.
TEST(ShellStlBinary, PiecesTakeTheirPolygonsStoredNormal)
{
    GxShell s;
    const PH kite = AddPolygon(s, {GxVec3(0, 0, 0), GxVec3(2, -1, 0), GxVec3(4, 0, 0), GxVec3(2, 1, 0)});
    ASSERT_EQ(s.SetNormalOfPolygon(kite, GxVec3(0, 0, 3)), GXOK);
    const std::string path = TempPath("bin.stl");
    ASSERT_EQ(s.SaveBinStl(path.c_str(), "abc"), GXOK);
    std::string expected = "binstlabc" + std::string(71, ' ');
    PutU32(expected, 2);
    PutFloats(expected, {0, 0, 3, 0, 0, 0, 2, -1, 0, 2, 1, 0});
    PutFloats(expected, {0, 0, 3, 2, -1, 0, 4, 0, 0, 2, 1, 0});
    EXPECT_EQ(ReadFile(path), expected);
    std::remove(path.c_str());
}

// Facet normals come out alike, bit for bit, at every scale: that of a
// small facet whose cross product has an x component of exactly 0 (scaled
// down, the product must not be taken again from scaled edges, which gives
// the x component 2^-56 or so: its use must not hang on the tolerance, as
// it is an area), and the normal (0, 0, 0.05) that a triangle stores, short
// but a direction all the same.
TEST(ShellStlBinary, FacetNormalsAtEveryScale)
{
    ExpectSameAtScale("facets", [](GxScaleAnswer &a) {
        GxShell s;
        const double k = a.s / 16;
        AddPolygon(s, {GxVec3(0, 0, 0), k * GxVec3(0.1, 0.1, 0.1 * 6), k * GxVec3(0.3 * 6 + 0.7, 0.2, 0.2 * 6)});
        const PH hinted = AddPolygon(s, {GxVec3(0, 0, 0), a.Scaled(GxVec3(1, 0, 0)), a.Scaled(GxVec3(0, 1, 0))});
        s.SetNormalOfPolygon(hinted, GxVec3(0, 0, 0.05));
        const std::string path = TempPath("bin.stl");
        ASSERT_EQ(s.SaveBinStl(path.c_str(), nullptr), GXOK);
        const std::string bytes = ReadFile(path);
        std::remove(path.c_str());
        ASSERT_EQ(bytes.size(), 84u + 2 * 50u);
        float normal[2][3];
        for (int f = 0; f < 2; ++f) {
            std::memcpy(normal[f], bytes.data() + 84 + 50 * f, sizeof normal[f]);
            for (float c : normal[f]) {
                a.Add(c);
            }
        }
        EXPECT_EQ(normal[0][0], 0.0f);
        EXPECT_EQ(normal[1][2], 0.05f);
    });
}

TEST(ShellStlBinary, HeaderIsPaddedOrCut)
{
    GxShell empty;
    const std::string path = TempPath("hdr.stl");
    struct Case {
        const char *title;
        std::string header;
    } cases[] = {
        {nullptr, "binstlSTL Created by GXTOOLS" + std::string(80 - 28, ' ')},
        {"abc", "binstlabc" + std::string(71, ' ')},
        {"", "binstl" + std::string(74, ' ')},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(empty.SaveBinStl(path.c_str(), c.title), GXOK);
        std::string expected = c.header;
        PutU32(expected, 0);
        EXPECT_EQ(ReadFile(path), expected);
    }
    const std::string longTitle(100, 'x');
    EXPECT_EQ(empty.SaveBinStl(path.c_str(), longTitle.c_str()), GXOK);
    EXPECT_EQ(ReadFile(path).substr(0, 80), "binstl" + std::string(74, 'x'));
    std::remove(path.c_str());
}

TEST(ShellStlFailure, UnwritableOutputIsAnError)
{
    GxShell s;
    AddPolygon(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)});
    const std::string missingDir = TempPath("no/such/dir/out.stl");
    // /dev/full accepts the open and refuses every write (a full disk).
    for (const char *path : {missingDir.c_str(), "/dev/full"}) {
        EXPECT_EQ(s.SaveStl(path, nullptr), GXERR) << path;
        EXPECT_EQ(s.SaveBinStl(path, nullptr), GXERR) << path;
    }
    FILE *fp = std::fopen("/dev/full", "w");
    ASSERT_NE(fp, nullptr);
    std::setvbuf(fp, nullptr, _IONBF, 0);
    EXPECT_EQ(s.SaveStl(fp, nullptr), GXERR);
    std::fclose(fp);
}

namespace {

// While alive, files of this process cannot grow beyond `bytes`: a write
// past it fails (EFBIG) as on a full disk instead of stopping the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit old;
    void (*oldHandler)(int);
};

} // namespace

// A write that fails half-way leaves an earlier file at the path exactly as
// it was, and no temporary file behind.
TEST(ShellStlFailure, FailedWriteKeepsTheOldFile)
{
    GxShell s;
    for (int i = 0; i < 200; ++i) {
        AddPolygon(s, {GxVec3(i, 0, 0), GxVec3(i + 1, 0, 0), GxVec3(i, 1, 0)});
    }
    std::string dir = testing::TempDir() + "gxshellstl_keep_XXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    const std::string path = dir + "/out.stl";
    const std::string good = "solid good\nendsolid\n";
    for (int binary = 0; binary < 2; ++binary) {
        WriteWholeFile(path, good);
        {
            FileSizeLimit limit(4096);
            const GXRESULT r = binary ? s.SaveBinStl(path.c_str(), nullptr) : s.SaveStl(path.c_str(), nullptr);
            EXPECT_EQ(r, GXERR) << binary;
        }
        EXPECT_EQ(ReadFile(path), good) << binary;
        EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"out.stl"}) << binary;
        // Without the limit the same call replaces the file in full.
        ASSERT_EQ(binary ? s.SaveBinStl(path.c_str(), nullptr) : s.SaveStl(path.c_str(), nullptr), GXOK);
        const std::string written = ReadFile(path);
        EXPECT_GT(written.size(), 4096u) << binary;
        if (binary) {
            EXPECT_EQ(written.size(), 84u + 200u * 50u);
        }
        EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"out.stl"}) << binary;
    }
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

// Coordinates are written exactly as printf's "%lf" writes them, also for
// signed zeros, rounding ties, tiny, huge and non-finite values.
TEST(ShellStlAscii, NumbersMatchPrintfFixedFormat)
{
    const double values[] = {
        -0.0, 0.0000005, 0.0000015, -2.5e-7,  123456.7890125, 1e-300,      1e300, -1.7976931348623157e308,
        0.1,  2.0 / 3.0, 1e22,      HUGE_VAL, -HUGE_VAL,      std::nan("")};
    for (double v : values) {
        GxShell s;
        GxVec3 n(v, 0.0, 1.0);
        PH h = AddPolygon(s, {GxVec3(v, v, v), GxVec3(v, 1, 0), GxVec3(0, v, 1)});
        ASSERT_EQ(s.SetNormalOfPolygon(h, n), GXOK);
        char expected[2048];
        snprintf(expected, sizeof expected,
                 "facet normal %lf %lf %lf\nouter loop\nvertex %lf %lf %lf\nvertex %lf %lf %lf\nvertex %lf %lf "
                 "%lf\nendloop\nendfacet\n",
                 v, 0.0, 1.0, v, v, v, v, 1.0, 0.0, 0.0, v, 1.0);
        EXPECT_EQ(SaveAscii(s), std::string(header) + expected + "endsolid\n") << v;
    }
}

// ====================================================================
// Reading
// ====================================================================

namespace {

const char *const asciiFacet =
    "facet normal 0 0 2\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
const char *const noKind = "Cannot identify the STL file (binary or ascii).\n";
const char *const looksAscii = "It looks like an ASCII stl.\n";
const char *const nonTriangular = "Warning! Non-triangular polygon exists.\n";
const float fNaN = std::numeric_limits<float>::quiet_NaN();

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Writes bytes to a file of the test's own, loads it into s and returns what
// the loading printed.
std::string LoadText(GxShell &s, const std::string &bytes, GXRESULT expected, const char *name = "in.stl")
{
    const std::string path = TempPath(name);
    WriteBytes(path, bytes);
    GxTestStillClock clock;
    GXRESULT res = expected == GXOK ? GXERR : GXOK;
    const std::string out = CapturedStdout([&] { res = s.LoadStl(path.c_str()); });
    EXPECT_EQ(res, expected);
    std::remove(path.c_str());
    return out;
}

// A binary file: an 80-byte header, the count, and the facets (12 floats).
std::string BinaryStl(unsigned int count, const std::vector<std::vector<float>> &facets, const char *head = "")
{
    std::string out(head);
    out.resize(80, ' ');
    PutU32(out, count);
    for (const std::vector<float> &f : facets) {
        PutFloats(out, f);
    }
    return out;
}

// The vertex lists of all polygons as vertex ids (creation order).
std::vector<std::vector<long>> PolygonIds(const GxShell &s)
{
    s.Encache();
    std::vector<std::vector<long>> all;
    for (PH h : s.AllPolygon()) {
        std::vector<long> ids;
        for (VH v : s.GetPolygonVertex(h)) {
            ids.push_back(s.GetVertexIdFromHandle(v));
        }
        all.push_back(ids);
    }
    return all;
}

std::string Upper(std::string text)
{
    for (char &c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

TEST(ShellStlReadKind, DetectionTable)
{
    // "solid" and three keywords placed so that "vertex" starts at the given
    // offset, then one whole facet.
    auto keywordAt = [](long offset) {
        std::string t = "solid facet loop";
        t.resize(static_cast<size_t>(offset), ' ');
        return t + "vertex\n" + asciiFacet;
    };
    const std::string facet = asciiFacet;
    struct Case {
        const char *name;
        std::string bytes;
        GXRESULT result;
        long nPolygon;
        const char *kindLine;
    } cases[] = {
        {"lower", "solid t\n" + facet + "endsolid\n", GXOK, 1, looksAscii},
        {"capitals", Upper("solid t\n" + facet + "endsolid\n"), GXOK, 1, looksAscii},
        {"vertexAt1017", keywordAt(1017), GXOK, 1, looksAscii},
        {"vertexAt1018", keywordAt(1018), GXERR, 0, noKind},
        {"noSolid", facet, GXERR, 0, noKind},
        {"solidOnly", BinaryStl(1, {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}}, "solid binary"), GXOK, 1,
         "It looks like a binary stl.\n"},
        {"binaryHeaderWithLoop", BinaryStl(0, {}, "loop"), GXERR, 0, noKind},
    };
    for (const Case &c : cases) {
        GxShell s;
        const std::string out = LoadText(s, c.bytes, c.result, c.name);
        EXPECT_EQ(out.compare(0, std::strlen(c.kindLine), c.kindLine), 0) << c.name << ": " << out;
        EXPECT_EQ(s.GetNumPolygon(), c.nPolygon) << c.name;
    }
}

TEST(ShellStlReadKind, FileEndingInsideTheBinaryHeaderIsNoStlFile)
{
    for (size_t size : {0, 1, 80, 83}) {
        GxShell s;
        s.AddVertexH(GxVec3(1, 1, 1));
        const std::string out = LoadText(s, std::string(size, 'x'), GXERR);
        EXPECT_NE(out.find("GxShell::MergeStl()\n  "), std::string::npos) << size;
        EXPECT_NE(out.find("ends within the 84-byte header"), std::string::npos) << size;
        EXPECT_EQ(s.GetNumVertex(), 0);
    }
    // 84 bytes with a count of 0: a valid empty binary file.
    GxShell s;
    const std::string out = LoadText(s, BinaryStl(0, {}), GXOK);
    EXPECT_EQ(out, "It looks like a binary stl.\n0 Polygons\nDone!\nnPlg in the file 0\nActual           0\n");
    // No file: GXERR without a word.
    const std::string missing = TempPath("missing.stl");
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = s.LoadStl(missing.c_str()); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "");
}

// An ASCII file that gives no facet, or ends inside one, says so; the
// facets it closes are kept.
TEST(ShellStlReadKind, AsciiFileWithoutFacetsOrCutInsideOneSaysSo)
{
    const std::string facet = asciiFacet;
    const std::string cut = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n";
    struct Case {
        const char *name;
        std::string bytes;
        long nPolygon;
        const char *openFacet; // the report of a facet left open, or null
    } cases[] = {
        {"emptySolid", "solid empty\nendsolid empty\n", 0, nullptr},
        {"emptySolidCapitals", "SOLID\r\nENDSOLID\r\n", 0, nullptr},
        {"noEndloop", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nendsolid t\n", 0,
         "  The file ends inside a facet: its 1 corners are ignored.\n"},
        {"oneFacet", "solid t\n" + facet + "endsolid t\n", 1, nullptr},
        {"cutAfterOneFacet", "solid t\n" + facet + cut, 1,
         "  The file ends inside a facet: its 2 corners are ignored.\n"},
    };
    for (const Case &c : cases) {
        GxShell s;
        const std::string out = LoadText(s, c.bytes, GXOK, c.name);
        std::string says = std::string(c.openFacet ? c.openFacet : "") +
                           (c.nPolygon == 0 ? "  " + TempPath(c.name) + " holds no facet.\n" : "");
        if (!says.empty()) {
            says = "GxShell::MergeStl()\n" + says;
        }
        EXPECT_EQ(out, looksAscii + says) << c.name;
        EXPECT_EQ(s.GetNumPolygon(), c.nPolygon) << c.name;
        EXPECT_EQ(s.GetNumVertex(), 3 * c.nPolygon) << c.name;
    }
    // Short files that do not hold both ends of an ASCII solid stay too
    // short for a binary file.
    for (const char *bytes : {"solid empty\n", "xsolid\nendsolid\n", "endsolid\n"}) {
        GxShell s;
        const std::string out = LoadText(s, bytes, GXERR);
        EXPECT_NE(out.find("ends within the 84-byte header"), std::string::npos) << bytes;
    }
}

TEST(ShellStlReadAscii, UnreadableNormalWordIsStoredAsZero)
{
    const std::string first = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                              "endloop\nendfacet\n";
    for (const char *normal : {"x 0.5 0.25", "0.5 y 0.25", "0.5 0.25 z"}) {
        GxShell s;
        const std::string text = first + "facet normal " + normal +
                                 "\nouter loop\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\nendfacet\n"
                                 "endsolid t\n";
        const std::string out = LoadText(s, text, GXOK);
        ASSERT_EQ(s.GetNumPolygon(), 2) << normal;
        EXPECT_EQ(s.GetNumVertex(), 4) << normal;
        const PH firstPolygon = s.FindNextPolygon(PH());
        const GxVec3 n1 = s.GetNormal(firstPolygon);
        const GxVec3 n2 = s.GetNormal(s.FindNextPolygon(firstPolygon));
        EXPECT_TRUE(n1.x() == 0 && n1.y() == 0 && n1.z() == 1) << normal;
        EXPECT_TRUE(n2.x() == 0 && n2.y() == 0 && n2.z() == 0)
            << normal << ": " << n2.x() << " " << n2.y() << " " << n2.z();
        EXPECT_NE(out.find("GxShell::MergeStl()\n  1 facet normals that are not finite numbers were taken as "
                           "(0,0,0).\n"),
                  std::string::npos)
            << normal << ": " << out;
    }
}

TEST(ShellStlReadAscii, LineTable)
{
    const std::string v0 = "vertex 0 0 0\n", v1 = "vertex 1 0 0\n", v2 = "vertex 0 1 0\n", v3 = "vertex 1 1 0\n";
    const std::string open = "solid t\nfacet normal 0 0 1\nouter loop\n", close = "endloop\nendfacet\n";
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::vector<long>> polygons;
        bool warned;
    } cases[] = {
        {"fourVertexLines", open + v0 + v1 + v3 + v2 + close, {{0, 1, 2, 3}}, true},
        {"emptyLoop", open + close + open + v0 + v1 + v2 + close, {{}, {0, 1, 2}}, true},
        {"missingEndloop",
         open + v0 + v1 + v2 + "endfacet\nfacet normal 0 0 1\nouter loop\n" + v1 + v3 + v2 + close,
         {{0, 1, 2, 1, 3, 2}},
         true},
        {"crlfAndTabs",
         "solid t\r\n\tfacet\tnormal 0 0 1\r\n outer  loop\r\n\tvertex\t0 0 0\r\nvertex 1\t0 0 \r\n"
         "vertex 0 1 0\r\nendloop\r\nendfacet\r\n",
         {{0, 1, 2}},
         false},
        {"longLines",
         open + "vertex 0" + std::string(300, ' ') + "0 0\n" + std::string(255, 'x') + "vertex 5 5 5\n" + v1 +
             "vertex" + std::string(600, '\t') + "0 1 0\n" + close,
         {{0, 1, 2}},
         false},
        {"noFinalLineFeed", open + v0 + v1 + v2 + "endloop", {{0, 1, 2}}, false},
        {"crOnly",
         "solid t\rfacet normal 0 0 1\router loop\rvertex 0 0 0\rvertex 1 0 0\rvertex 0 1 0\rendloop\r",
         {{0, 1, 2}},
         false},
        {"mixedLineEnds",
         "solid t\r\nfacet normal 0 0 1\router loop\n\r\rvertex 0 0 0\r\r\nvertex 1 0 0\n"
         "vertex 0 1 0\rendloop",
         {{0, 1, 2}},
         false},
    };
    for (const Case &c : cases) {
        GxShell s;
        const std::string out = LoadText(s, c.text, GXOK, c.name);
        EXPECT_EQ(PolygonIds(s), c.polygons) << c.name;
        EXPECT_EQ(out.find(nonTriangular) != std::string::npos, c.warned) << c.name;
        // Every vertex lies where the file put it: no coordinate invented.
        for (VH v : s.AllVertex()) {
            const GxVec3 p = s.GetVertexPosition(v);
            EXPECT_TRUE(p.z() == 0 && (p.x() == 0 || p.x() == 1) && (p.y() == 0 || p.y() == 1)) << c.name;
        }
    }
}

TEST(ShellStlReadAscii, NormalColourAndNumbers)
{
    GxShell s;
    const std::string text = "solid\nfacet normal 0 0 2\nouter loop\nvertex +1.5 1e2 0x10\nvertex 1 0 0\n"
                             "vertex 0 1 0\nendloop\nendfacet\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\n"
                             "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
    const std::string out = LoadText(s, text, GXOK);
    EXPECT_EQ(out, looksAscii);
    ASSERT_EQ(s.GetNumPolygon(), 2);
    const PH first = s.FindNextPolygon(PH());
    const PH second = s.FindNextPolygon(first);
    ExpectVec(s.GetNormal(first), 0, 0, 2, 0);  // stored as given
    ExpectVec(s.GetNormal(second), 0, 0, 0, 0); // no normal computed
    EXPECT_EQ(s.GetColor(first), GxWhite());
    ExpectVec(s.GetVertexPosition(s.GetPolygonVertex(first)[0]), 1.5, 100, 16, 0);
}

TEST(ShellStlReadAscii, NonFiniteCoordinatesSkipTheFacet)
{
    const std::string good = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n";
    for (const char *bad : {"nan 0 0", "0 inf 0", "0 0 -infinity", "1e999 0 0", "0 x 0"}) {
        GxShell s;
        const std::string text = "solid\n" + good + "facet normal 0 0 1\nouter loop\nvertex " + bad +
                                 "\nvertex 1 0 0\nvertex 0 1 0\nendloop\nfacet normal nan 0 1\nouter loop\n"
                                 "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 1\nendloop\n";
        const std::string out = LoadText(s, text, GXOK);
        EXPECT_EQ(s.GetNumPolygon(), 2) << bad;
        EXPECT_EQ(s.GetNumVertex(), 4) << bad;
        EXPECT_NE(out.find("  1 facets skipped: a corner coordinate is not a finite number.\n"), std::string::npos);
        EXPECT_NE(out.find("  1 facet normals that are not finite numbers were taken as (0,0,0).\n"),
                  std::string::npos);
        GxVec3 mn, mx;
        s.GetBoundingBox(mn, mx);
        ExpectVec(mn, 0, 0, 0, 0);
        ExpectVec(mx, 1, 1, 1, 0);
    }
}

TEST(ShellStlReadBinary, CountsTrailingBytesAndNaN)
{
    const std::vector<float> f1 = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<float> f2 = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<float> fNanCorner = {0, 0, 1, 0, 0, 0, fNaN, 0, 0, 0, 1, 0};
    const std::vector<float> fNanNormal = {fNaN, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    struct Case {
        const char *name;
        std::string bytes;
        long nPolygon, nVertex;
        const char *counts; // the two count lines
        std::vector<const char *> reports;
    } cases[] = {
        {"exact", BinaryStl(2, {f1, f2}), 2, 4, "nPlg in the file 2\nActual           2\n", {}},
        {"countLarger",
         BinaryStl(5, {f1, f2}),
         2,
         4,
         "nPlg in the file 5\nActual           2\n",
         {"  The header gives 5 facets, the file holds 2.\n"}},
        {"countSmaller",
         BinaryStl(1, {f1, f2}),
         2,
         4,
         "nPlg in the file 1\nActual           2\n",
         {"  The header gives 1 facets, the file holds 2.\n"}},
        {"countHuge",
         BinaryStl(0xffffffffu, {f1}),
         1,
         3,
         "nPlg in the file 4294967295\nActual           1\n",
         {"  The header gives 4294967295 facets, the file holds 1.\n"}},
        {"trailing",
         BinaryStl(2, {f1, f2}) + std::string(20, '\7'),
         2,
         4,
         "nPlg in the file 2\nActual           2\n",
         {"  20 bytes after the last whole facet are ignored.\n"}},
        {"nan",
         BinaryStl(3, {f1, fNanCorner, fNanNormal}),
         2,
         3,
         "nPlg in the file 3\nActual           3\n",
         {"  1 facets skipped: a corner coordinate is not a finite number.\n",
          "  1 facet normals that are not finite numbers were taken as (0,0,0).\n"}},
    };
    for (const Case &c : cases) {
        GxShell s;
        const std::string out = LoadText(s, c.bytes, GXOK, c.name);
        EXPECT_EQ(s.GetNumPolygon(), c.nPolygon) << c.name;
        EXPECT_EQ(s.GetNumVertex(), c.nVertex) << c.name;
        EXPECT_NE(out.find(c.counts), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(out.find("GxShell::MergeStl()\n") != std::string::npos, !c.reports.empty()) << c.name;
        for (const char *r : c.reports) {
            EXPECT_NE(out.find(r), std::string::npos) << c.name << ": " << out;
        }
        for (PH h : s.AllPolygon()) {
            EXPECT_TRUE(std::isfinite(s.GetNormal(h).x())) << c.name;
        }
    }
    GxShell s;
    const std::string out = LoadText(s, BinaryStl(1, {f1}), GXOK);
    EXPECT_EQ(out, "It looks like a binary stl.\n1 Polygons\n1/1\nDone!\nnPlg in the file 1\nActual           1\n");
    ExpectVec(s.GetNormal(s.FindNextPolygon(PH())), 0, 0, 1, 0);
    EXPECT_EQ(s.GetColor(s.FindNextPolygon(PH())), GxWhite());
}

// Files that no keyword marks as ASCII are read as binary only when their
// length fits: they end on a facet boundary, or hold the facets the header
// counts. Text and random bytes are refused before a facet is added, so are
// facets cut in the middle; a count of 0 or one past the end still reads.
TEST(ShellStlReadBinary, FilesThatDoNotFitTheLayoutAreNoStlFiles)
{
    auto corners = [](const GxShell &s) {
        std::vector<GxVec3> all;
        for (PH h : s.AllPolygon()) {
            for (VH v : s.GetPolygonVertex(h)) {
                all.push_back(s.GetVertexPosition(v));
            }
        }
        return all;
    };
    GxShell twin;
    LoadText(twin, GxTestCubeAsciiStl(), GXOK);
    const std::vector<GxVec3> twinCorners = corners(twin);
    for (const GxTestStlFile &f : GxTestBinaryLookingFiles()) {
        GxShell s;
        const std::string out = LoadText(s, f.bytes, f.readable ? GXOK : GXERR, f.name);
        EXPECT_NE(out.find(f.report), std::string::npos) << f.name << ": " << out;
        if (!f.readable) {
            EXPECT_EQ(out.find("Polygons\n"), std::string::npos) << f.name << ": " << out;
            EXPECT_EQ(s.GetNumVertex(), 0) << f.name;
            continue;
        }
        const std::vector<GxVec3> got = corners(s);
        ASSERT_EQ(got.size(), twinCorners.size()) << f.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ExpectVec(got[i], twinCorners[i].x(), twinCorners[i].y(), twinCorners[i].z(), 0);
        }
    }
    // The refusal in full, after the kind line; nothing else is printed.
    const std::string path = TempPath("cut.stl");
    GxShell s;
    const std::string out = LoadText(s, GxTestCubeBinaryStl(12, 575), GXERR, "cut.stl");
    EXPECT_EQ(out, "It looks like a binary stl.\nGxShell::MergeStl()\n  " + path +
                       " is not an STL file: the 575 bytes after its 84-byte header are not a whole number of "
                       "50-byte facets, and they hold 11 whole facets where the header gives 12.\n");
}

TEST(ShellStlReadMerge, CornersWithinToleranceShareAVertex)
{
    // The box is half-open: a corner exactly one tolerance above an earlier
    // vertex reaches it, one exactly below does not.
    struct Case {
        const char *corner;
        long nVertex;
    } cases[] = {{"0.000005 0.000005 0.000005", 3}, {"0.00001 0 0", 3}, {"-0.00001 0 0", 4}, {"0 0.00002 0", 4}};
    for (const Case &c : cases) {
        GxShell s;
        const std::string text =
            std::string("solid\nfacet\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n") +
            "outer loop\nvertex " + c.corner + "\nvertex 0 1 0\nvertex 1 0 0\nendloop\n";
        LoadText(s, text, GXOK, "tol.stl");
        EXPECT_EQ(s.GetNumVertex(), c.nVertex) << c.corner;
    }
    // Two facets of a cube sharing an edge: four vertices; a facet whose
    // corners coincide keeps three corners through one vertex.
    GxShell s;
    LoadText(s,
             "solid\nfacet\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nendloop\nouter loop\nvertex 0 0 0\n"
             "vertex 1 1 0\nvertex 0 1 0\nendloop\nouter loop\nvertex 5 5 5\nvertex 5 5 5\nvertex 5 5 5\nendloop\n",
             GXOK);
    EXPECT_EQ(s.GetNumVertex(), 5);
    EXPECT_EQ(PolygonIds(s), (std::vector<std::vector<long>>{{0, 1, 2}, {0, 2, 3}, {4, 4, 4}}));
}

TEST(ShellStlReadMerge, MergeTwiceDoublesAndKeepsEarlierItems)
{
    const std::string path = TempPath("twice.stl");
    WriteBytes(path, std::string("solid\n") + asciiFacet);
    GxTestStillClock clock;
    GxShell s;
    const VH before = s.AddVertexH(GxVec3(0, 0, 0));
    GxMatrix4x4 m(GXTRUE);
    m.Translate(0, 0, 10);
    s.SetMatrix(m);
    GXRESULT merged[2] = {GXERR, GXERR};
    CapturedStdout([&] {
        merged[0] = s.MergeStl(path.c_str());
        merged[1] = s.MergeStl(path.c_str());
    });
    EXPECT_EQ(merged[0], GXOK);
    EXPECT_EQ(merged[1], GXOK);
    EXPECT_EQ(s.GetNumVertex(), 7);
    EXPECT_EQ(s.GetNumPolygon(), 2);
    EXPECT_EQ(s.GetVertexReferenceCount(before), 0);
    // Positions and normals are taken in the reported frame.
    const PH p = s.FindNextPolygon(PH());
    ExpectVec(s.GetVertexPosition(s.GetPolygonVertex(p)[1]), 1, 0, 0, 0);
    ExpectVec(s.GetNormal(p), 0, 0, 2, 0);
    GXRESULT loaded = GXERR;
    CapturedStdout([&] { loaded = s.LoadStl(path.c_str()); });
    EXPECT_EQ(loaded, GXOK);
    EXPECT_EQ(s.GetNumVertex(), 3);
    std::remove(path.c_str());
}

// Each corner must get the vertex that a plain vertex tree of the vertices
// made so far, in creation order, reports first in its box; corners on a
// lattice finer than the tolerance give boxes with several vertices. The
// dense crowds put far more vertices in one grid cell of the merger than it
// scans in place, so they are read through its finer index, which takes
// points both before and after the switch; the crowd near 100 has float
// coordinates about one tolerance apart.
TEST(ShellStlReadMerge, ChoiceMatchesTheVertexTreeOnCrowdedCorners)
{
    const double t = GxTolerance;
    struct Case {
        double base;
        int steps;
        int nFacet;
        long minVertex; // guards that the crowd is as dense as meant
    } cases[] = {{1.0, 8, 1500, 8}, {1.0, 25, 3000, 300}, {-2.0, 40, 2500, 300}, {100.0, 30, 2500, 300}};
    for (const Case &c : cases) {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> step(0, c.steps - 1);
        for (int order = 0; order < 3; ++order) {
            std::vector<std::vector<float>> facets;
            for (int i = 0; i < c.nFacet; ++i) {
                std::vector<float> f = {0, 0, 1};
                for (int k = 0; k < 9; ++k) {
                    f.push_back(static_cast<float>(c.base + step(rng) * 0.6 * t));
                }
                facets.push_back(f);
            }
            if (order == 1) { // sorted: the tree degenerates into long paths
                std::sort(facets.begin(), facets.end());
            } else if (order == 2) {
                std::sort(facets.begin(), facets.end(), std::greater<std::vector<float>>());
            }
            Gx3dTree<long> tree;
            long nVertex = 0;
            std::vector<std::vector<long>> expected;
            for (const std::vector<float> &f : facets) {
                std::vector<long> ids;
                for (int k = 0; k < 3; ++k) {
                    const GxVec3 p(f[3 + 3 * k], f[4 + 3 * k], f[5 + 3 * k]);
                    GxArray<long, 8> found;
                    tree.MakeItemList(found, p - GxVec3(t, t, t), p + GxVec3(t, t, t));
                    if (found.GetN() > 0) {
                        ids.push_back(found[0]);
                    } else {
                        tree.AddPoint(p, nVertex);
                        ids.push_back(nVertex++);
                    }
                }
                expected.push_back(ids);
            }
            EXPECT_GE(nVertex, c.minVertex) << c.base << " " << c.steps;
            GxShell s;
            LoadText(s, BinaryStl(static_cast<unsigned int>(facets.size()), facets), GXOK);
            EXPECT_EQ(s.GetNumVertex(), nVertex) << c.base << " " << c.steps << " " << order;
            EXPECT_EQ(PolygonIds(s), expected) << c.base << " " << c.steps << " " << order;
        }
    }
}

TEST(ShellStlReadMerge, GridRoundTrip)
{
    const int nx = 7, ny = 5;
    GxShell grid;
    std::vector<VH> v;
    for (int j = 0; j < ny; ++j) {
        for (int k = 0; k < nx; ++k) {
            v.push_back(grid.AddVertexH(GxVec3(k * 0.5, j * 0.25, std::sin(j + k))));
        }
    }
    for (int j = 0; j + 1 < ny; ++j) {
        for (int k = 0; k + 1 < nx; ++k) {
            const VH a = v[j * nx + k], b = v[j * nx + k + 1], c = v[(j + 1) * nx + k + 1], d = v[(j + 1) * nx + k];
            const VH t1[3] = {a, b, c}, t2[3] = {a, c, d};
            grid.AddPolygonH(3, t1);
            grid.AddPolygonH(3, t2);
        }
    }
    for (bool binary : {false, true}) {
        const std::string path = TempPath(binary ? "grid.bin.stl" : "grid.stl");
        ASSERT_EQ(binary ? grid.SaveBinStl(path.c_str(), nullptr) : grid.SaveStl(path.c_str(), nullptr), GXOK);
        GxTestStillClock clock;
        GxShell back;
        GXRESULT loaded = GXERR;
        CapturedStdout([&] { loaded = back.LoadStl(path.c_str()); });
        EXPECT_EQ(loaded, GXOK);
        std::remove(path.c_str());
        EXPECT_EQ(back.GetNumVertex(), nx * ny);
        EXPECT_EQ(back.GetNumPolygon(), 2 * (nx - 1) * (ny - 1));
        // Facet by facet, the corners lie where the grid's were.
        PH g = grid.FindNextPolygon(PH());
        for (PH h : back.AllPolygon()) {
            const GxArray<GxVec3, 4> a = back.GetPolygonVertexPosition(h), b = grid.GetPolygonVertexPosition(g);
            ASSERT_EQ(a.GetN(), 3);
            for (int i = 0; i < 3; ++i) {
                ExpectVec(a[i], b[i].x(), b[i].y(), b[i].z(), 1e-6);
            }
            g = grid.FindNextPolygon(g);
        }
    }
}

namespace {

// The value of the little-endian float at bytes[at].
float FloatAt(const std::string &bytes, std::size_t at)
{
    unsigned int bits = 0;
    for (int k = 3; k >= 0; --k) {
        bits = (bits << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

// The facet normals written for polygons without a stored normal, the
// corners, and the shell read back from the file answer alike with the
// model scaled by 2^13 or 2^-13 (the tolerance alike), also moved away from
// the origin.
TEST(ShellStlScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"SaveBinStl and LoadStl",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             const std::string path = TempPath("scale.stl");
             a.Add(s.SaveBinStl(path.c_str(), nullptr));
             const std::string bytes = ReadFile(path);
             for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
                 for (std::size_t k = 0; k < 12; ++k) {
                     const double f = FloatAt(bytes, at + 4 * k);
                     a.Add(k < 3 ? f : f / a.s);
                 }
             }
             GxShell back;
             a.Add(back.LoadStl(path.c_str()));
             std::remove(path.c_str());
             a.Add(back.GetNumVertex());
             for (PH h : back.AllPolygon()) {
                 GxAddScaleDirection(a, back.GetNormal(h));
             }
             for (VH h : back.AllVertex()) {
                 a.AddPoint(back.GetVertexPosition(h));
             }
         }},
    });
}
