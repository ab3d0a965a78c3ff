// Command-line tests of heightprobe: closed and open meshes probed along each
// axis with the grids they must give, rays that miss, output names, the error
// cases with their messages and exit codes, and a terrain from heightmesh
// probed back against the heights of its own triangles.
#include "gxtest_stlfiles.h"
#include "gxtest_util.h"
#include "../programs/heightprobe_stages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program = GX_BIN_DIR "/heightprobe";
const std::string heightmesh = GX_BIN_DIR "/heightmesh";

const char *const tooLarge = "NX and NY make a grid too large to hold.\n";

const char *const usage = "Usage: HEIGHTPROBE filename.stl nx ny\n"
                          "        or\n"
                          "       HEIGHTPROBE filename.stl nx ny X/Y/Z\n"
                          "  Default direction is Z\n";

struct P {
    double x, y, z;
};

void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The last line of a text, with its line feed: where a program puts the
// reason for a failure, after the library's progress.
std::string LastLine(const std::string &text)
{
    const size_t start = text.size() < 2 ? std::string::npos : text.rfind('\n', text.size() - 2);
    return start == std::string::npos ? text : text.substr(start + 1);
}

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// An ASCII STL of the triangles (three corners each), normals left zero:
// the program does not read them.
std::string Stl(const std::vector<P> &corners)
{
    std::ostringstream s;
    s << "solid test\n";
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        s << "facet normal 0 0 0\nouter loop\n";
        for (size_t k = i; k < i + 3; ++k) {
            s << "vertex " << corners[k].x << " " << corners[k].y << " " << corners[k].z << "\n";
        }
        s << "endloop\nendfacet\n";
    }
    s << "endsolid test\n";
    return s.str();
}

// The closed box lo..hi as 12 outward triangles.
std::vector<P> Box(P lo, P hi)
{
    const P c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                    {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<P> t;
    for (const auto &q : quads) {
        for (int k : {q[0], q[1], q[2], q[2], q[3], q[0]}) {
            t.push_back(c[k]);
        }
    }
    return t;
}

// The closed L-shaped block over (0,0)-(3,1) and (0,1)-(1,2), height h: the
// L's top and bottom as fans from (0,0), its six walls as two triangles each.
std::vector<P> LBlock(double h)
{
    const P outline[6] = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    std::vector<P> t;
    auto up = [](P p, double z) { return P{p.x, p.y, z}; };
    for (int i = 1; i + 1 < 6; ++i) {
        for (P p : {outline[0], outline[i], outline[i + 1]}) {
            t.push_back(up(p, h));
        }
        for (P p : {outline[0], outline[i + 1], outline[i]}) {
            t.push_back(p);
        }
    }
    for (int i = 0; i < 6; ++i) {
        const P a = outline[i], b = outline[(i + 1) % 6];
        for (P p : {a, b, up(b, h), up(b, h), up(a, h), a}) {
            t.push_back(p);
        }
    }
    return t;
}

// A grid file's text from its counts and points, as the program prints it.
std::string Grid(int nx, int ny, const std::vector<P> &points)
{
    std::string s = std::to_string(nx) + " " + std::to_string(ny) + "\n";
    for (const P &p : points) {
        char line[128];
        std::snprintf(line, sizeof line, "%10.6lf %10.6lf %10.6lf\n", p.x, p.y, p.z);
        s += line;
    }
    return s;
}

// Parses a grid file: counts and points; false when it is malformed.
bool ParseGrid(const std::string &text, int &nx, int &ny, std::vector<P> &points)
{
    std::istringstream in(text);
    if (!(in >> nx >> ny)) {
        return false;
    }
    points.clear();
    P p;
    while (in >> p.x >> p.y >> p.z) {
        points.push_back(p);
    }
    return in.eof();
}

// A fresh directory per test, removed afterwards.
class Heightprobe : public testing::Test {
protected:
    std::string dir;
    std::string out;
    std::string err;

    void SetUp() override
    {
        std::string tmpl = testing::TempDir() + "heightprobe_XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the program with the argument text in dir; returns its exit code
    // and keeps its standard output and error in out and err.
    int Run(const std::string &prog, const std::string &args)
    {
        const std::string cmd =
            "cd '" + dir + "' && '" + prog + "' " + args + " >'" + dir + "/.out' 2>'" + dir + "/.err'";
        const int status = std::system(cmd.c_str());
        out = ReadFile(dir + "/.out");
        err = ReadFile(dir + "/.err");
        std::remove((dir + "/.out").c_str());
        std::remove((dir + "/.err").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Run(const std::string &args) { return Run(program, args); }
    std::string File(const std::string &name) const { return ReadFile(dir + "/" + name); }
};

} // namespace

TEST_F(Heightprobe, UnitCubeAlongEachAxis)
{
    WriteFile(dir + "/cube.stl", Stl(Box({0, 0, 0}, {1, 1, 1})));
    struct Case {
        const char *axis;
        std::vector<P> points;
    } cases[] = {
        // Rows along y, columns along x, the top face at z = 1.
        {"", {{0.25, 0.25, 1}, {0.75, 0.25, 1}, {0.25, 0.75, 1}, {0.75, 0.75, 1}}},
        {" Z", {{0.25, 0.25, 1}, {0.75, 0.25, 1}, {0.25, 0.75, 1}, {0.75, 0.75, 1}}},
        // Y up: heights along the cube's y, points in its own coordinates.
        {" Y", {{0.25, 1, 0.75}, {0.75, 1, 0.75}, {0.25, 1, 0.25}, {0.75, 1, 0.25}}},
        {" y", {{0.25, 1, 0.75}, {0.75, 1, 0.75}, {0.25, 1, 0.25}, {0.75, 1, 0.25}}},
        // X up: heights along x; any word starting with x counts as X.
        {" X", {{1, 0.25, 0.75}, {1, 0.25, 0.25}, {1, 0.75, 0.75}, {1, 0.75, 0.25}}},
        {" xylophone and more", {{1, 0.25, 0.75}, {1, 0.25, 0.25}, {1, 0.75, 0.75}, {1, 0.75, 0.25}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Run(std::string("cube.stl 2 2") + c.axis), 0) << c.axis;
        EXPECT_EQ(err, "") << c.axis;
        EXPECT_EQ(File("cube.grd"), Grid(2, 2, c.points)) << c.axis;
        std::remove((dir + "/cube.grd").c_str());
    }
}

TEST_F(Heightprobe, RaysBesideTheMeshGiveTheLowestLevel)
{
    // Shifted off the origin so that the miss level is not zero.
    std::vector<P> l = LBlock(1.5);
    for (P &p : l) {
        p.z -= 0.5;
    }
    WriteFile(dir + "/l.stl", Stl(l));
    ASSERT_EQ(Run("l.stl 3 2"), 0);
    EXPECT_EQ(err, "");
    // The cells over (1,1)-(3,2) lie beside the L.
    EXPECT_EQ(
        File("l.grd"),
        Grid(3, 2, {{0.5, 0.5, 1}, {1.5, 0.5, 1}, {2.5, 0.5, 1}, {0.5, 1.5, 1}, {1.5, 1.5, -0.5}, {2.5, 1.5, -0.5}}));
    // Probed along X: the L's end wall at x = 3 for the row over the long
    // arm, the short arm's end wall at x = 1 for the row above it.
    ASSERT_EQ(Run("l.stl 2 2 X"), 0);
    int nx = 0, ny = 0;
    std::vector<P> points;
    ASSERT_TRUE(ParseGrid(File("l.grd"), nx, ny, points));
    ASSERT_EQ(points.size(), 4u);
    // Turned, the box spans x' = -z from -1 to 0.5 and y from 0 to 2.
    const P want[4] = {{3, 0.5, 0.625}, {3, 0.5, -0.125}, {1, 1.5, 0.625}, {1, 1.5, -0.125}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(points[i].y, want[i].y, 1e-6) << i;
        EXPECT_NEAR(points[i].z, want[i].z, 1e-6) << i;
    }
}

TEST_F(Heightprobe, OutputIsNamedAfterTheInput)
{
    ASSERT_EQ(mkdir((dir + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/a/b.c").c_str(), 0755), 0);
    const std::string cube = Stl(Box({0, 0, 0}, {1, 1, 1}));
    const struct {
        const char *input;
        const char *output;
    } cases[] = {
        {"model.stl", "model.grd"},
        {"model", "model.grd"},
        {"a/b.c/model", "a/b.c/model.grd"},
        {"two.dots.stl", "two.dots.grd"},
    };
    for (const auto &c : cases) {
        WriteFile(dir + "/" + c.input, cube);
        EXPECT_EQ(Run(std::string(c.input) + " 1 1"), 0) << c.input;
        EXPECT_EQ(File(c.output), Grid(1, 1, {{0.5, 0.5, 1}})) << c.input;
    }
}

TEST_F(Heightprobe, ErrorsGiveMessageExitOneAndNoFile)
{
    const std::string cube = Stl(Box({0, 0, 0}, {1, 1, 1}));
    // A binary STL announcing no facet, and one whose only facet has three
    // equal corners (a mesh of one point, over which no lattice can be set).
    const std::string noFacet = std::string(80, ' ') + std::string(4, '\0');
    const std::string point = Stl({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    struct Case {
        const char *name;
        const std::string *stl; // null: no input file
        std::string args;
        std::string out, err; // out: checked when not empty
        bool folder = false;  // a folder named e.stl in the input's place
    } cases[] = {
        {"no argument", &cube, "", usage, ""},
        {"two arguments", &cube, "e.stl 2", usage, ""},
        // The reader says nothing of a file it cannot open: the program
        // says why.
        {"missing input", nullptr, "e.stl 2 2", "e.stl: No such file or directory\n", "Cannot read e.stl\n"},
        {"folder as input", nullptr, "e.stl 2 2", "e.stl: Is a directory\n", "Cannot read e.stl\n", true},
        {"no facet", &noFacet, "e.stl 2 2", "", "Cannot read e.stl\n"},
        {"nx zero", &cube, "e.stl 0 2", "", "NX and NY must both be non-zero.\n"},
        {"ny not a number", &cube, "e.stl 2 abc", "", "NX and NY must both be non-zero.\n"},
        {"nx negative", &cube, "e.stl -3 2", "", "NX and NY must both be non-zero.\n"},
        {"ny negative", &cube, "e.stl 2 -1", "", "NX and NY must both be non-zero.\n"},
        {"nx past the int range", &cube, "e.stl 4294967298 2", "", "NX and NY must both be non-zero.\n"},
        // Grids too large to hold: more points than a list can count, and
        // 24 petabytes of points; refused before the input is read.
        {"grid past a list", &cube, "e.stl 2147483647 2147483647", "", tooLarge},
        {"grid past any memory", nullptr, "e.stl 1000000000 1000000", "", tooLarge},
        {"axis W", &cube, "e.stl 2 2 W", "", "Axis needs to be X, Y, or Z\n"},
        {"axis empty", &cube, "e.stl 2 2 ''", "", "Axis needs to be X, Y, or Z\n"},
        {"axis word", &cube, "e.stl 2 2 up", "", "Axis needs to be X, Y, or Z\n"},
        {"mesh of one point", &point, "e.stl 2 2", "", "Cannot build the lattice over e.stl\n"},
    };
    for (const Case &c : cases) {
        if (c.stl) {
            WriteFile(dir + "/e.stl", *c.stl);
        }
        if (c.folder) {
            ASSERT_EQ(mkdir((dir + "/e.stl").c_str(), 0755), 0) << c.name;
        }
        EXPECT_EQ(Run(c.args), 1) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        if (!c.out.empty()) {
            EXPECT_EQ(out, c.out) << c.name;
        }
        EXPECT_FALSE(Exists(dir + "/e.grd")) << c.name;
        std::remove((dir + "/e.stl").c_str()); // a file or an empty folder
    }
}

TEST_F(Heightprobe, GridTooLargeToHoldLeavesTheOldOutput)
{
    WriteFile(dir + "/big.stl", Stl(Box({0, 0, 0}, {1, 1, 1})));
    WriteFile(dir + "/big.grd", "1 1\n  0.500000   0.500000   1.000000\n");
    EXPECT_EQ(Run("big.stl 100000000 100000000 Y"), 1);
    EXPECT_EQ(err, tooLarge);
    EXPECT_EQ(out, "");
    EXPECT_EQ(File("big.grd"), "1 1\n  0.500000   0.500000   1.000000\n");
}

// Refused before the input is read: nothing of the mesh is loaded.
TEST_F(Heightprobe, InputNamedLikeItsOutputIsKept)
{
    const std::string cube = Stl(Box({0, 0, 0}, {1, 1, 1}));
    WriteFile(dir + "/mesh.grd", cube);
    EXPECT_EQ(Run("mesh.grd 2 2"), 1);
    EXPECT_EQ(err, "Output file mesh.grd would replace the input.\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(File("mesh.grd"), cube);
}

// A file that the reader refuses, a height grid renamed among them, gives
// exit 1 and leaves the grid beside it as it was; binary files that fit the
// layout give the grid of their ASCII twin.
TEST_F(Heightprobe, FilesThatAreNoStlLeaveTheGridBesideThem)
{
    WriteFile(dir + "/cube.stl", GxTestCubeAsciiStl());
    ASSERT_EQ(Run("cube.stl 3 2"), 0);
    const std::string cubeGrid = File("cube.grd");
    const std::vector<GxTestStlFile> files = GxTestBinaryLookingFiles();
    const std::string oldGrid = files[0].bytes; // the text grid of the first file
    for (const GxTestStlFile &f : files) {
        const std::string name = f.name;
        const std::string grd = name.substr(0, name.rfind('.')) + ".grd";
        WriteFile(dir + "/" + name, f.bytes);
        WriteFile(dir + "/" + grd, oldGrid);
        if (f.readable) {
            EXPECT_EQ(Run(name + " 3 2"), 0) << name << ": " << err;
            EXPECT_EQ(File(grd), cubeGrid) << name;
        } else {
            EXPECT_EQ(Run(name + " 3 2"), 1) << name;
            EXPECT_EQ(err, "Cannot read " + name + "\n") << name;
            EXPECT_EQ(File(grd), oldGrid) << name;
        }
    }
}

TEST_F(Heightprobe, UnwritableOutputIsReported)
{
    WriteFile(dir + "/w.stl", Stl(Box({0, 0, 0}, {1, 1, 1})));
    // A directory where the output file should go.
    ASSERT_EQ(mkdir((dir + "/w.grd").c_str(), 0755), 0);
    EXPECT_EQ(Run("w.stl 2 2"), 1);
    EXPECT_EQ(err, "Failed to open output file.\n");
    EXPECT_EQ(LastLine(out), "w.grd: Is a directory\n");
    struct stat st;
    ASSERT_EQ(stat((dir + "/w.grd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(rmdir((dir + "/w.grd").c_str()), 0);
    // A link to /dev/full opens but refuses every write, as a full disk
    // does: the failure is reported, not taken for success.
    ASSERT_EQ(symlink("/dev/full", (dir + "/w.grd").c_str()), 0);
    EXPECT_EQ(Run("w.stl 2 2"), 1);
    EXPECT_EQ(err, "Failed to write output file.\n");
    EXPECT_EQ(LastLine(out), "w.grd: No space left on device\n");
}

TEST_F(Heightprobe, TerrainFromHeightmeshGivesItsTriangleHeights)
{
    // A 5 x 4 point terrain over (0,0)-(4,3) with uneven heights.
    const int nxPt = 5, nyPt = 4;
    auto height = [](int k, int j) { return 0.3 * k * k - 0.7 * j + 0.25 * ((k * 7 + j * 3) % 5); };
    std::string grd = std::to_string(nxPt) + " " + std::to_string(nyPt) + "\n";
    for (int j = 0; j < nyPt; ++j) {
        for (int k = 0; k < nxPt; ++k) {
            grd += std::to_string(k) + " " + std::to_string(j) + " " + std::to_string(height(k, j)) + "\n";
        }
    }
    WriteFile(dir + "/t.grd", grd);
    ASSERT_EQ(Run(heightmesh, "t.grd"), 0);
    ASSERT_TRUE(Exists(dir + "/t_grd.stl"));

    // The height of the heightmesh triangles at (px, py): each cell splits
    // over its diagonal from (k, j) to (k+1, j+1).
    auto surface = [&](double px, double py) {
        const int k = static_cast<int>(px), j = static_cast<int>(py);
        const double u = px - k, v = py - j;
        const double z0 = std::stod(std::to_string(height(k, j)));
        const double z1 = std::stod(std::to_string(height(k + 1, j)));
        const double z2 = std::stod(std::to_string(height(k + 1, j + 1)));
        const double z3 = std::stod(std::to_string(height(k, j + 1)));
        return u >= v ? z0 + u * (z1 - z0) + v * (z2 - z1) : z0 + v * (z3 - z0) + u * (z2 - z3);
    };
    // At the cells' own centres (on the diagonals), and at four probes per
    // cell (inside one triangle each).
    for (int split : {1, 2}) {
        const int nx = (nxPt - 1) * split, ny = (nyPt - 1) * split;
        ASSERT_EQ(Run("t_grd.stl " + std::to_string(nx) + " " + std::to_string(ny)), 0) << split;
        EXPECT_EQ(err, "");
        int gx = 0, gy = 0;
        std::vector<P> points;
        ASSERT_TRUE(ParseGrid(File("t_grd.grd"), gx, gy, points));
        ASSERT_EQ(gx, nx);
        ASSERT_EQ(gy, ny);
        ASSERT_EQ(points.size(), static_cast<size_t>(nx * ny));
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                const P &p = points[y * nx + x];
                const double px = (x + 0.5) / split, py = (y + 0.5) / split;
                EXPECT_NEAR(p.x, px, 1e-6);
                EXPECT_NEAR(p.y, py, 1e-6);
                EXPECT_NEAR(p.z, surface(px, py), 2e-6) << px << " " << py;
            }
        }
    }
}

TEST_F(Heightprobe, SampleMeshGivesItsTopAndMisses)
{
    const std::string sample = GX_EXAMPLES_DIR "/lblock.stl";
    ASSERT_EQ(std::system(("cp '" + sample + "' '" + dir + "/lblock.stl'").c_str()), 0);
    ASSERT_EQ(Run("lblock.stl 6 4"), 0);
    EXPECT_EQ(err, "");
    int nx = 0, ny = 0;
    std::vector<P> points;
    ASSERT_TRUE(ParseGrid(File("lblock.grd"), nx, ny, points));
    ASSERT_EQ(points.size(), 24u);
    for (const P &p : points) {
        const bool onL = p.y < 1 || p.x < 1;
        EXPECT_DOUBLE_EQ(p.z, onL ? 1.5 : 0.0) << p.x << " " << p.y;
    }
}

// A model whose coordinates doubles no longer resolve to the tolerance is
// refused, exit 1 with the library's message that it is too large and no
// grid; one just below that size is probed right. Over a cube of 1e154 the
// squared lengths overflowed and every cell came out at the cube's bottom,
// with exit 0.
TEST_F(Heightprobe, ModelTooLargeForTheToleranceIsRefused)
{
    WriteFile(dir + "/big.stl", Stl(Box({0, 0, 0}, {6e10, 6e10, 6e10})));
    ASSERT_EQ(Run("big.stl 2 2"), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(
        File("big.grd"),
        Grid(2, 2, {{1.5e10, 1.5e10, 6e10}, {4.5e10, 1.5e10, 6e10}, {1.5e10, 4.5e10, 6e10}, {4.5e10, 4.5e10, 6e10}}));

    WriteFile(dir + "/huge.stl", Stl(Box({0, 0, 0}, {1e154, 1e154, 1e154})));
    EXPECT_EQ(Run("huge.stl 2 2"), 1);
    EXPECT_EQ(err, "Cannot build the lattice over huge.stl\n");
    EXPECT_NE(out.find("GxShellLattice::SetDomain()\n  Coordinates reach 1e+154, where doubles lie further apart than "
                       "the tolerance 1e-05: the model is too large.\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(Exists(dir + "/huge.grd"));
}

// The grid writer formats the numbers itself; its text must be printf's
// "%10.6lf" byte for byte: ties of the sixth decimal (exact in binary, e.g.
// 1/128), values a hair to either side of a half-millionth, negative zero
// and small negatives that print as "-0.000000", widths around ten, large
// values, infinities and NaN, with enough points to fill several blocks,
// written back through the identity and through an axis turn.
TEST(HeightprobeWriteGrid, TextIsPrintfsForEveryValue)
{
    std::vector<double> values = {0.0,         -0.0,       1.0 / 128,   -1.0 / 128, 0.0000005,    2.5e-6,
                                  1.0000005,   -1.0000005, 999.9999995, 999.999999, -999.9999996, 12345.678901,
                                  123.456789,  -12.345678, 1e-7,        -1e-7,      5e-7,         -5e-7,
                                  999999999.0, 1e9,        -1e9,        1e15,       1e300,        -1e300,
                                  DBL_MAX,     DBL_MIN,    HUGE_VAL,    -HUGE_VAL,  std::nan(""), -std::nan("")};
    // Halves of the last decimal that binary holds exactly, and their
    // neighbours on both sides.
    for (long long k = 1; k < 4000; k += 7) {
        const double tie = (static_cast<double>(k) + 0.5) / 1e6;
        for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1.0), static_cast<double>(k) / 64.0,
                         static_cast<double>(k) / 1024.0 + 1e5}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    unsigned long long state = 12345;
    auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 60000; ++i) {
        const double v = (next() - 0.5) * std::pow(10.0, static_cast<int>(next() * 20.0) - 8);
        values.push_back(v);
    }
    std::vector<GxVec3> points;
    for (size_t i = 0; i + 2 < values.size(); ++i) {
        points.emplace_back(values[i], values[i + 1], values[i + 2]);
    }
    for (char axis : {'Z', 'X'}) {
        GxMatrix4x4 turn(GXTRUE);
        ASSERT_EQ(heightprobe::MakeAxisTurn(turn, axis), GXOK);
        std::string expected = "7 9\n";
        for (const GxVec3 &p : points) {
            GxVec3 q;
            turn.MulInverse(q, p, 1.0);
            char line[1100];
            std::snprintf(line, sizeof line, "%10.6lf %10.6lf %10.6lf\n", q.x(), q.y(), q.z());
            expected += line;
        }
        FILE *fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(heightprobe::WriteGrid(fp, 7, 9, points, turn), GXOK);
        std::string text(static_cast<size_t>(std::ftell(fp)), '\0');
        std::rewind(fp);
        ASSERT_EQ(std::fread(&text[0], 1, text.size(), fp), text.size());
        std::fclose(fp);
        EXPECT_TRUE(text == expected) << "axis " << axis;
        // Name the first line that differs.
        for (size_t i = 0, n = std::min(text.size(), expected.size()); i < n; ++i) {
            if (text[i] != expected[i]) {
                const size_t from = expected.rfind('\n', i) + 1;
                ADD_FAILURE() << "expected " << expected.substr(from, expected.find('\n', i) - from) << "\ngot      "
                              << text.substr(from, text.find('\n', i) - from);
                break;
            }
        }
    }
}
