// heightmesh.cpp -- reads a height-grid file (a line "nx ny", then nx*ny
// lines "x y z", row after row) and writes the grid as an ASCII STL mesh of
// two triangles per cell next to the input, named <input>_grd.stl.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gxtools.h"

namespace {

const char *const blankChars = " \t";
const char *const commaChars = ",";

// Reads the next line of fp and splits it into words; at the end of the
// file the line is empty and so is the word list.
void ReadWords(FILE *fp, GxString &line, GxArray<GxString, 4> &words)
{
    line.Fgets(fp);
    line.Arguments(words, blankChars, commaChars);
}

// Closes the input on every way out of main.
class InputFile {
public:
    explicit InputFile(const char *fName) : fp(fopen(fName, "r")) {}
    ~InputFile()
    {
        if (fp) {
            fclose(fp);
        }
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    FILE *Get() const { return fp; }

private:
    FILE *fp;
};

int Fail(const char *message)
{
    fputs(message, stderr);
    return 1;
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
    line.Arguments(words, blankChars, commaChars);
    if (words.GetN() < 2) {
        return Fail("Cannot read nx and ny from the first line\n");
    }
    nx = atoi(words[0].c_str());
    ny = atoi(words[1].c_str());
    // No room is taken by nx*ny in advance: a header larger than the file
    // must end with the short-file message, not with an allocation failure.
    for (long long j = 0; j < ny; ++j) {
        for (long long i = 0; i < nx; ++i) {
            ReadWords(fp, line, words);
            if (words.GetN() < 3) {
                return Fail("Cannot get x,y,z\n");
            }
            vertex.push_back(shell.AddVertexH(GxVec3(words[0].c_str(), words[1].c_str(), words[2].c_str())));
        }
    }
    return 0;
}

// Two triangles per cell over the diagonal from (j, k) to (j+1, k+1).
void MakeCells(GxShell &shell, const std::vector<GxShellVertexHandle> &vertex, long long nx, long long ny)
{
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
        InputFile in(argv[1]);
        if (!in.Get()) {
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
    if (shell.SaveStl(outName, nullptr) != GXOK) {
        fprintf(stderr, "Cannot write %s\n", static_cast<const char *>(outName));
        return 1;
    }
    return 0;
}
