// heightmesh.cpp -- reads a height-grid file (a line "nx ny", then nx*ny
// lines "x y z", row after row) and writes the grid as an ASCII STL mesh of
// two triangles per cell next to the input, named <input>_grd.stl.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gxtools.h"

namespace {

const char *const blankChars = " \t";
const char *const commaChars = ",";
// A UTF-8 byte-order mark, which some editors put at the start of a text.
const char *const byteOrderMark = "\xEF\xBB\xBF";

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

// A grid count: the whole word is a decimal integer within the int range.
bool ParseCount(const GxString &word, long long &count)
{
    const char *text = word.c_str();
    char *end;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    count = value;
    return true;
}

// A coordinate: the whole word is a number, and a finite one (an STL file
// with an infinite or NaN coordinate is refused by common readers).
bool ParseCoordinate(const GxString &word, double &value)
{
    const char *text = word.c_str();
    char *end;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(value);
}

// Reads the grid into the shell, keeping the vertex handles in file order.
// Returns 0, or 1 after printing the reason.
int ReadGrid(FILE *fp, GxShell &shell, std::vector<GxShellVertexHandle> &vertex, long long &nx, long long &ny)
{
    GxString line;
    GxArray<GxString, 4> words;
    if (!line.Fgets(fp)) {
        return Fail("Cannot read nx and ny\n");
    }
    const size_t markLength = std::strlen(byteOrderMark);
    if (std::strncmp(line.c_str(), byteOrderMark, markLength) == 0) {
        line.Set(line.c_str() + markLength);
    }
    line.Arguments(words, blankChars, commaChars);
    if (words.GetN() < 2 || !ParseCount(words[0], nx) || !ParseCount(words[1], ny)) {
        return Fail("Cannot read nx and ny from the first line\n");
    }
    if (nx <= 0 || ny <= 0) {
        return 0;
    }
    // No room is taken by nx*ny in advance: a header larger than the file
    // must end with the short-file message, not with an allocation failure.
    double x, y, z;
    for (long long j = 0; j < ny; ++j) {
        for (long long i = 0; i < nx; ++i) {
            line.Fgets(fp);
            line.Arguments(words, blankChars, commaChars);
            if (words.GetN() < 3 || !ParseCoordinate(words[0], x) || !ParseCoordinate(words[1], y) ||
                !ParseCoordinate(words[2], z)) {
                return Fail("Cannot get x,y,z\n");
            }
            vertex.push_back(shell.AddVertexH(GxVec3(x, y, z)));
        }
    }
    return 0;
}

// Two triangles per cell over the diagonal from (j, k) to (j+1, k+1).
void MakeCells(GxShell &shell, const std::vector<GxShellVertexHandle> &vertex, long long nx, long long ny)
{
    if (nx < 2 || ny < 2) {
        return;
    }
    for (long long j = 0; j + 1 < ny; ++j) {
        for (long long k = 0; k + 1 < nx; ++k) {
            const GxShellVertexHandle q0 = vertex[j * nx + k];
            const GxShellVertexHandle q1 = vertex[j * nx + k + 1];
            const GxShellVertexHandle q2 = vertex[(j + 1) * nx + k + 1];
            const GxShellVertexHandle q3 = vertex[(j + 1) * nx + k];
            const GxShellVertexHandle first[3] = {q0, q1, q2};
            const GxShellVertexHandle second[3] = {q2, q3, q0};
            shell.AddPolygonH(3, first);
            shell.AddPolygonH(3, second);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        return Fail("Usage: heightmesh filename.grd\n");
    }
    GxShell shell;
    std::vector<GxShellVertexHandle> vertex;
    long long nx = 0, ny = 0;
    {
        GxFile in(argv[1], "r");
        if (!in.IsOpen()) {
            PrintReason(argv[1]);
            fprintf(stderr, "Cannot open %s\n", argv[1]);
            return 1;
        }
        if (ReadGrid(in.Get(), shell, vertex, nx, ny) != 0) {
            return 1;
        }
    }
    MakeCells(shell, vertex, nx, ny);

    GxString outName(argv[1]);
    outName.RemoveExtension();
    outName.Append("_grd.stl");
    errno = 0;
    if (shell.SaveStl(outName, nullptr) != GXOK) {
        PrintReason(outName);
        fprintf(stderr, "Cannot write %s\n", static_cast<const char *>(outName));
        return 1;
    }
    return 0;
}
