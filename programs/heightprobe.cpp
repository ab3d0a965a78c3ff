// heightprobe.cpp -- samples an STL mesh on a regular grid of heights: loads
// the mesh, optionally turns it so that the X or Y axis points up, casts one
// ray straight down through the centre of every cell of an nx by ny grid over
// its bounding box and writes the first hits, turned back into the mesh's own
// orientation, as a height-grid file named after the input with ".grd".
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "gxtools.h"
#include "heightprobe_stages.h"

namespace {

int Fail(const char *message)
{
    fputs(message, stderr);
    return 1;
}

// Says on the standard output, where reasons go, why path could not be
// opened or written, as the C library told in errno (nothing when it told
// nothing); the program's own line on the standard error stream follows.
void PrintReason(const char *path)
{
    if (errno != 0) {
        printf("%s: %s\n", path, std::strerror(errno));
    }
}

// The STL reader says why a file it opened is no mesh, but nothing of a
// file it cannot open: that reason is found by opening the file here.
void PrintWhyUnopenable(const char *path)
{
    GxFile probe(path, "rb");
    if (!probe.IsOpen()) {
        PrintReason(path);
    }
}

int Usage()
{
    fputs("Usage: HEIGHTPROBE filename.stl nx ny\n"
          "        or\n"
          "       HEIGHTPROBE filename.stl nx ny X/Y/Z\n"
          "  Default direction is Z\n",
          stdout);
    return 1;
}

// The grid count written in text as atoi reads it (leading blanks, a sign,
// the digits up to the first other character); 0 for a text without digits
// and for a number outside the int range, which atoi would turn into an
// arbitrary count.
long long ReadCount(const char *text)
{
    errno = 0;
    const long long n = strtoll(text, nullptr, 10);
    if (errno == ERANGE || n > INT_MAX || n < INT_MIN) {
        return 0;
    }
    return n;
}

// Takes room for the nx * ny points of the grid (both positive), every one
// of which the rays will write; false when the process cannot hold them:
// more points than a list can count, more memory than the machine has, or
// an allocation refused.
bool ReservePoints(std::vector<GxVec3> &points, long long nx, long long ny)
{
    const unsigned long long n = static_cast<unsigned long long>(nx) * static_cast<unsigned long long>(ny);
    if (n > points.max_size() || n > GxMemoryBound() / sizeof(GxVec3)) {
        return false;
    }
    try {
        points.reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        return Usage();
    }
    const char *const stlName = argv[1];
    // Refused before anything is read: a grid given as the input would be
    // loaded and probed only to be refused at the end.
    GxString outName(stlName);
    outName.ReplaceExtension(".grd");
    if (GxString::Strcmp(outName, stlName) == 0) {
        fprintf(stderr, "Output file %s would replace the input.\n", stlName);
        return 1;
    }

    // A grid too large to hold is refused before the mesh is read. Counts
    // that are not positive are refused after reading, as always.
    const long long nx = ReadCount(argv[2]);
    const long long ny = ReadCount(argv[3]);
    std::vector<GxVec3> points;
    if (nx > 0 && ny > 0 && !ReservePoints(points, nx, ny)) {
        return Fail("NX and NY make a grid too large to hold.\n");
    }

    GxShell shell;
    // A file without a single facet gives nothing to probe: it is not read
    // as an empty mesh with made-up heights.
    if (shell.LoadStl(stlName) != GXOK || shell.GetNumPolygon() == 0) {
        PrintWhyUnopenable(stlName);
        fprintf(stderr, "Cannot read %s\n", stlName);
        return 1;
    }

    // A negative count is refused like zero: it would give a header with no
    // point lines, which no reader of the grid can use.
    if (nx <= 0 || ny <= 0) {
        return Fail("NX and NY must both be non-zero.\n");
    }

    const char axis = argc > 4 ? argv[4][0] : 'Z';
    GxMatrix4x4 turn(GXTRUE);
    if (heightprobe::MakeAxisTurn(turn, axis) != GXOK) {
        return Fail("Axis needs to be X, Y, or Z\n");
    }
    heightprobe::TurnShell(shell, turn);

    GxShellLattice lattice(256);
    if (lattice.SetDomain(shell, shell.GetNumPolygon() + 1) != GXOK) {
        fprintf(stderr, "Cannot build the lattice over %s\n", stlName);
        return 1;
    }

    GxVec3 min, max;
    shell.GetBoundingBox(min, max);
    const heightprobe::RayGrid grid(nx, ny, min, max);
    heightprobe::CastRays(grid, lattice, points);

    // Complete or not at all: a failed run leaves no grid cut short.
    errno = 0;
    GxOutputFile out(outName);
    if (!out.IsOpen()) {
        PrintReason(outName);
        return Fail("Failed to open output file.\n");
    }
    out.File().SetBuffer(heightprobe::outputBufferSize);
    if (heightprobe::WriteGrid(out.Get(), nx, ny, points, turn) != GXOK || out.Commit() != GXOK) {
        PrintReason(outName);
        return Fail("Failed to write output file.\n");
    }
    return 0;
}
