// Tests of STL writing: the ASCII text byte for byte, facet normals, the
// binary layout byte for byte, and failures of the output file.
#include "gxshell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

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
        {"computed", {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(0, 2, 0)}, false, GxVec3(), "0.000000 0.000000 1.000000"},
        {"stored as given", {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)}, true, GxVec3(0, 0, 2),
         "0.000000 0.000000 2.000000"},
        // A cell 0.001 wide has a cross product below the tolerance; its
        // normal must still be a unit vector.
        {"small cell", {GxVec3(0, 0, 0), GxVec3(0.001, 0, 0), GxVec3(0.001, 0.001, 0)}, false, GxVec3(),
         "0.000000 0.000000 1.000000"},
        {"tiny cell", {GxVec3(0, 0, 0), GxVec3(0, 1e-100, 0), GxVec3(0, 0, 1e-100)}, false, GxVec3(),
         "1.000000 0.000000 0.000000"},
        // Cross products that underflow to zero or overflow to infinity.
        {"vanishing cell", {GxVec3(0, 0, 0), GxVec3(1e-170, 0, 0), GxVec3(0, 1e-170, 0)}, false, GxVec3(),
         "0.000000 0.000000 1.000000"},
        {"huge cell", {GxVec3(0, 0, 0), GxVec3(0, 0, 1e200), GxVec3(1e200, 0, 0)}, false, GxVec3(),
         "0.000000 1.000000 0.000000"},
        {"zero area", {GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(2, 2, 2)}, false, GxVec3(),
         "0.000000 0.000000 0.000000"},
    };
    for (const Case &c : cases) {
        GxShell s;
        const PH h = AddPolygon(s, c.corners);
        if (c.storeNormal) {
            s.SetNormalOfPolygon(h, c.stored);
        }
        const std::string text = SaveAscii(s);
        EXPECT_NE(text.find(std::string("facet normal ") + c.normalText + "\n"), std::string::npos)
            << c.name << "\n" << text;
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
    CaptureStdout();
    EXPECT_EQ(s.SaveStl(nIgnored, path.c_str(), nullptr), GXOK);
    EXPECT_EQ(GetCapturedStdout(), "1 polygons were not written in STL because they are not triangular.\n");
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
    AddPolygon(s, {GxVec3(1, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(3, 1, 0), GxVec3(3, 2, 0),
                   GxVec3(2, 2, 0), GxVec3(2, 3, 0), GxVec3(1, 3, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0),
                   GxVec3(0, 1, 0), GxVec3(1, 1, 0)});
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
    CaptureStdout();
    EXPECT_EQ(s.SaveStl(nIgnored, path.c_str(), nullptr), GXOK);
    EXPECT_EQ(GetCapturedStdout(), "1 polygons were not written in STL because they are not triangular.\n");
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

// Coordinates are written exactly as printf's "%lf" writes them, also for
// signed zeros, rounding ties, tiny, huge and non-finite values.
TEST(ShellStlAscii, NumbersMatchPrintfFixedFormat)
{
    const double values[] = {-0.0,    0.0000005, 0.0000015, -2.5e-7, 123456.7890125, 1e-300,
                             1e300,   -1.7976931348623157e308, 0.1,  2.0 / 3.0,     1e22,
                             HUGE_VAL, -HUGE_VAL, std::nan("")};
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
