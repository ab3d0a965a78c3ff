// Command-line tests of heightmesh: grid inputs with the STL they must give,
// the error cases with their exit codes and messages, and the sample grid.
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string program = GX_BIN_DIR "/heightmesh";
const char *const header = "solid STL created by GXTOOLS\n";
const char *const closing = "endsolid\n";

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// All bytes of a literal, NUL bytes inside it included.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

std::string Facet(const char *normal, const char *a, const char *b, const char *c)
{
    return std::string("facet normal ") + normal + "\nouter loop\nvertex " + a + "\nvertex " + b + "\nvertex " + c +
           "\nendloop\nendfacet\n";
}

// A fresh directory per test, removed afterwards.
class Heightmesh : public testing::Test {
protected:
    std::string dir;
    std::string err;

    void SetUp() override
    {
        std::string tmpl = testing::TempDir() + "heightmesh_XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs heightmesh with the given argument text in dir, after the shell
    // commands of setup (limits, for example); returns its exit code and
    // keeps its standard error in err. Standard output must hold reason:
    // nothing, unless a file could not be opened or written.
    int Run(const std::string &args, const std::string &setup = "", const std::string &reason = "")
    {
        const std::string cmd =
            "cd '" + dir + "' && " + setup + " '" + program + "' " + args + " >'" + dir + "/.out' 2>'" + dir + "/.err'";
        const int status = std::system(cmd.c_str());
        err = ReadFile(dir + "/.err");
        EXPECT_EQ(ReadFile(dir + "/.out"), reason) << args;
        std::remove((dir + "/.out").c_str());
        std::remove((dir + "/.err").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

const std::string unitSquare = Facet("0.000000 0.000000 1.000000", "0.000000 0.000000 0.000000",
                                     "1.000000 0.000000 0.000000", "1.000000 1.000000 0.000000") +
                               Facet("0.000000 0.000000 1.000000", "1.000000 1.000000 0.000000",
                                     "0.000000 1.000000 0.000000", "0.000000 0.000000 0.000000");

} // namespace

TEST_F(Heightmesh, GridsGiveTheirMeshes)
{
    struct Case {
        const char *name;
        const char *input;
        std::string grid;
        const char *output;
        std::string stl;
    } cases[] = {
        {"2x2 golden", "g.grd", "2 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n", "g_grd.stl", header + unitSquare + closing},
        {"extra words and lines", "extra.grd", "2 2 three four\n0 0 0 9\n1 0 0 x y\n0 1 0\n1 1 0\nmore\n\n",
         "extra_grd.stl", header + unitSquare + closing},
        {"no extension", "grid", "2 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0", "grid_grd.stl", header + unitSquare + closing},
        {"dotted name", "a.b.grd", "2 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n", "a.b_grd.stl", header + unitSquare + closing},
        {"nx 1", "c.grd", "1 3\n0 0 0\n0 1 0\n0 2 0\n", "c_grd.stl", std::string(header) + closing},
        {"ny 1", "r.grd", "3 1\n0 0 0\n1 0 0\n2 0 0\n", "r_grd.stl", std::string(header) + closing},
        {"nx 0", "z.grd", "0 5\n", "z_grd.stl", std::string(header) + closing},
        {"ny negative", "n.grd", "4 -2\n", "n_grd.stl", std::string(header) + closing},
        {"commas, tabs and CRLF", "m.grd", "3,2\r\n0,0,0\r\n1\t0 , 0\r\n2 ,0,\t0\r\n0 1 1\r\n1,1,1\r\n2\t1\t1\r\n",
         "m_grd.stl",
         header +
             Facet("0.000000 -0.707107 0.707107", "0.000000 0.000000 0.000000", "1.000000 0.000000 0.000000",
                   "1.000000 1.000000 1.000000") +
             Facet("0.000000 -0.707107 0.707107", "1.000000 1.000000 1.000000", "0.000000 1.000000 1.000000",
                   "0.000000 0.000000 0.000000") +
             Facet("0.000000 -0.707107 0.707107", "1.000000 0.000000 0.000000", "2.000000 0.000000 0.000000",
                   "2.000000 1.000000 1.000000") +
             Facet("0.000000 -0.707107 0.707107", "2.000000 1.000000 1.000000", "1.000000 1.000000 1.000000",
                   "1.000000 0.000000 0.000000") +
             closing},
        // Cells 0.001 wide still get unit normals.
        {"small cells", "s.grd", "2 2\n0 0 0\n0.001 0 0\n0 0.001 0\n0.001 0.001 0\n", "s_grd.stl",
         header +
             Facet("0.000000 0.000000 1.000000", "0.000000 0.000000 0.000000", "0.001000 0.000000 0.000000",
                   "0.001000 0.001000 0.000000") +
             Facet("0.000000 0.000000 1.000000", "0.001000 0.001000 0.000000", "0.000000 0.001000 0.000000",
                   "0.000000 0.000000 0.000000") +
             closing},
    };
    for (const Case &c : cases) {
        WriteWholeFile(dir + "/" + c.input, c.grid);
        EXPECT_EQ(Run(std::string("'") + c.input + "'"), 0) << c.name;
        EXPECT_EQ(err, "") << c.name;
        EXPECT_EQ(ReadFile(dir + "/" + c.output), c.stl) << c.name;
    }
}

TEST_F(Heightmesh, ErrorsGiveMessageExitOneAndNoFile)
{
    struct Case {
        const char *name;
        const char *grid; // null: no input file is written
        std::string args;
        std::string message;
        // The reason on the standard output, for an input that cannot be
        // opened, and the shell commands that make such an input.
        std::string reason = "";
        std::string setup = "";
    } cases[] = {
        {"no argument", nullptr, "", "Usage: heightmesh filename.grd\n"},
        {"two arguments", "2 2\n", "e.grd e.grd", "Usage: heightmesh filename.grd\n"},
        {"missing input", nullptr, "e.grd", "Cannot open e.grd\n", "e.grd: No such file or directory\n"},
        {"folder as input", nullptr, "e.grd", "Cannot open e.grd\n", "e.grd: Is a directory\n", "mkdir e.grd &&"},
        // A path that cannot be opened, whoever runs the test (one without
        // read permission can be opened by root).
        {"input under a file", nullptr, "e.grd/e.grd", "Cannot open e.grd/e.grd\n", "e.grd/e.grd: Not a directory\n",
         "touch e.grd &&"},
        {"empty file", "", "e.grd", "Cannot read nx and ny\n"},
        {"one number", "5\n", "e.grd", "Cannot read nx and ny from the first line\n"},
        {"blank first line", "\n2 2\n", "e.grd", "Cannot read nx and ny from the first line\n"},
        {"two words on a point line", "2 2\n0 0 0\n1 0\n0 1 0\n1 1 0\n", "e.grd", "Cannot get x,y,z\n"},
        {"short file", "2 2\n0 0 0\n1 0 0\n0 1 0\n", "e.grd", "Cannot get x,y,z\n"},
        // Far more points announced than the file holds: the short-file
        // message, not an allocation failure.
        {"huge header", "2000000000 2000000000\n0 0 0\n", "e.grd", "Cannot get x,y,z\n"},
    };
    for (const Case &c : cases) {
        if (c.grid) {
            WriteWholeFile(dir + "/e.grd", c.grid);
        }
        EXPECT_EQ(Run(c.args, c.setup, c.reason), 1) << c.name;
        EXPECT_EQ(err, c.message) << c.name;
        EXPECT_FALSE(Exists(dir + "/e_grd.stl")) << c.name;
        std::remove((dir + "/e.grd").c_str()); // a file or an empty folder
    }
}

TEST_F(Heightmesh, UnwritableOutputIsReported)
{
    WriteWholeFile(dir + "/w.grd", "2 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n");
    const std::string out = dir + "/w_grd.stl";
    // A directory where the output file should go cannot be created,
    // whoever runs the test; a link to /dev/full opens but refuses every
    // write, as a full disk does.
    const struct {
        const char *name;
        int (*block)(const std::string &path);
        int (*unblock)(const char *path);
        const char *reason;
    } cases[] = {
        {"directory in the way", [](const std::string &path) { return mkdir(path.c_str(), 0755); }, rmdir,
         "w_grd.stl: Is a directory\n"},
        {"full disk", [](const std::string &path) { return symlink("/dev/full", path.c_str()); }, unlink,
         "w_grd.stl: No space left on device\n"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(c.block(out), 0) << c.name;
        EXPECT_EQ(Run("w.grd", "", c.reason), 1) << c.name;
        EXPECT_EQ(err, "Cannot write w_grd.stl\n") << c.name;
        EXPECT_EQ(c.unblock(out.c_str()), 0) << c.name;
    }
}

TEST_F(Heightmesh, SampleTerrainGivesUpwardUnitFacets)
{
    const std::string sample = GX_EXAMPLES_DIR "/terrain.grd";
    ASSERT_EQ(std::system(("cp '" + sample + "' '" + dir + "/terrain.grd'").c_str()), 0);
    EXPECT_EQ(Run("terrain.grd"), 0);
    EXPECT_EQ(err, "");
    const std::string stl = ReadFile(dir + "/terrain_grd.stl");
    ASSERT_GE(stl.size(), 40u);
    EXPECT_EQ(stl.substr(0, 29), header);
    EXPECT_EQ(stl.substr(stl.size() - 9), closing);
    // 40 x 30 points: 39 x 29 cells of two facets each, every facet a unit
    // normal pointing up (the terrain has no overhangs).
    size_t facets = 0;
    for (size_t at = stl.find("facet normal "); at != std::string::npos; at = stl.find("facet normal ", at + 1)) {
        double nx, ny, nz;
        ASSERT_EQ(std::sscanf(stl.c_str() + at, "facet normal %lf %lf %lf", &nx, &ny, &nz), 3);
        EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0, 1e-5);
        EXPECT_GT(nz, 0.0);
        ++facets;
    }
    EXPECT_EQ(facets, 2u * 39u * 29u);
}

// Input that is not a sound grid never becomes a mesh: the message, exit
// code 1 and no output file.
TEST_F(Heightmesh, UnsoundInputIsRefused)
{
    const std::string points = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n";
    const char *const badHeader = "Cannot read nx and ny from the first line\n";
    const char *const badPoint = "Cannot get x,y,z\n";
    const struct {
        const char *name;
        std::string grid;
        const char *message;
    } cases[] = {
        {"count beyond int", "4294967298 2\n" + points, badHeader},
        {"negative count beyond int", "2 -2147483649\n" + points, badHeader},
        {"words for counts", "a b\n" + points, badHeader},
        {"hexadecimal count", "0x2 2\n" + points, badHeader},
        {"fractional count", "2.5 2\n" + points, badHeader},
        {"count with a tail", "2 2x\n" + points, badHeader},
        {"NaN and infinity", "2 2\nnan 0 0\n1 0 0\n0 1 0\n1 1 inf\n", badPoint},
        {"overflowing coordinate", "2 2\n0 0 0\n1e400 0 0\n0 1 0\n1 1 0\n", badPoint},
        {"negative infinity", "2 2\n0 0 0\n1 0 0\n0 1 -infinity\n1 1 0\n", badPoint},
        {"words for coordinates", "2 2\nx y z\n1 0 0\n0 1 0\n1 1 0\n", badPoint},
        {"coordinate with a tail", "2 2\n0 0 0\n1 0 0abc\n0 1 0\n1 1 0\n", badPoint},
        // A NUL byte ends the text of its line; the line is not joined to
        // the next one (which would give the point 1 7 7).
        {"NUL byte in a point line", Bytes("2 2\n0 0 0\n1 0\0 0\n7 7 7\n0 1 0\n1 1 0\n"), badPoint},
    };
    for (const auto &c : cases) {
        WriteWholeFile(dir + "/e.grd", c.grid);
        EXPECT_EQ(Run("e.grd"), 1) << c.name;
        EXPECT_EQ(err, c.message) << c.name;
        EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"e.grd"}) << c.name;
    }
    std::remove((dir + "/e.grd").c_str());
}

// Lines are read whole, whatever their length, CR placement and NUL bytes,
// and a byte-order mark before the first line is skipped.
TEST_F(Heightmesh, LinesAreReadWhole)
{
    // "1 0 0" padded so that a CR falls on byte 254 of the line, followed by
    // words that, as a line of their own, would shift the grid.
    const std::string crLine = "1 0 0" + std::string(248, ' ') + "\r 5 5 5\n";
    const struct {
        const char *name;
        std::string grid;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF"
                            "2 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"},
        {"CR at byte 254", "2 2\n0 0 0\n" + crLine + "0 1 0\n1 1 0\n"},
        {"long lines",
         "2 2" + std::string(3000, ' ') + "\n0 0 0" + std::string(5000, '\t') + "\n1 0 0\n0 1 0\n1 1 0\n"},
        {"NUL byte after the point", Bytes("2 2\n0 0 0\0 8 8\n1 0 0\n0 1 0\n1 1 0\n")},
    };
    for (const auto &c : cases) {
        WriteWholeFile(dir + "/w.grd", c.grid);
        EXPECT_EQ(Run("w.grd"), 0) << c.name;
        EXPECT_EQ(err, "") << c.name;
        EXPECT_EQ(ReadFile(dir + "/w_grd.stl"), header + unitSquare + closing) << c.name;
        std::remove((dir + "/w_grd.stl").c_str());
    }
}

// Corners at the ends of the double range, whose differences overflow,
// still give unit normals: nothing infinite or NaN is written.
TEST_F(Heightmesh, ExtremeCoordinatesGiveFiniteNormals)
{
    WriteWholeFile(dir + "/x.grd", "2 2\n-1e308 -1e308 0\n1e308 -1e308 0\n-1e308 1e308 0\n1e308 1e308 0\n");
    EXPECT_EQ(Run("x.grd"), 0);
    EXPECT_EQ(err, "");
    const std::string stl = ReadFile(dir + "/x_grd.stl");
    EXPECT_EQ(stl.find("nan"), std::string::npos);
    EXPECT_EQ(stl.find("inf"), std::string::npos);
    size_t normals = 0;
    for (size_t at = stl.find("facet normal "); at != std::string::npos; at = stl.find("facet normal ", at + 1)) {
        EXPECT_EQ(stl.compare(at, 40, "facet normal 0.000000 0.000000 1.000000\n"), 0);
        ++normals;
    }
    EXPECT_EQ(normals, 2u);
}

// A zero count means nothing to read and nothing to make, however large the
// other count: the run ends at once (well within a CPU second) with an
// empty mesh.
TEST_F(Heightmesh, ZeroCountEndsAtOnce)
{
    for (const char *grid : {"0 2147483647\n", "2147483647 0\n"}) {
        WriteWholeFile(dir + "/z.grd", grid);
        EXPECT_EQ(Run("z.grd", "ulimit -t 1 &&"), 0) << grid;
        EXPECT_EQ(err, "") << grid;
        EXPECT_EQ(ReadFile(dir + "/z_grd.stl"), std::string(header) + closing) << grid;
    }
}

// A write that fails half-way (here: a file-size limit, as a full disk)
// leaves an earlier output exactly as it was and no temporary behind.
TEST_F(Heightmesh, FailedWriteKeepsTheOldOutput)
{
    std::string grid = "10 10\n";
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            grid += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string((i * j) % 7) + "\n";
        }
    }
    WriteWholeFile(dir + "/big.grd", grid);
    WriteWholeFile(dir + "/big_grd.stl", "the old mesh\n");
    EXPECT_EQ(Run("big.grd", "trap '' XFSZ && ulimit -f 8 &&", "big_grd.stl: File too large\n"), 1);
    EXPECT_EQ(err, "Cannot write big_grd.stl\n");
    EXPECT_EQ(ReadFile(dir + "/big_grd.stl"), "the old mesh\n");
    EXPECT_EQ(DirectoryEntries(dir), (std::vector<std::string>{"big.grd", "big_grd.stl"}));
    EXPECT_EQ(Run("big.grd"), 0);
    EXPECT_EQ(err, "");
    EXPECT_GT(ReadFile(dir + "/big_grd.stl").size(), 8u * 1024u);
    EXPECT_EQ(DirectoryEntries(dir), (std::vector<std::string>{"big.grd", "big_grd.stl"}));
}
