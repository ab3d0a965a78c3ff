// make_seeds.cpp -- writes the seed inputs of the STL reader's fuzz target
// into the directory given as the only argument: a small solid saved by the
// library's own ASCII and binary writers, and a few hand-made files for the
// reader's less travelled paths.
#include "gxshell.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool WriteBytes(const std::string &path, const void *data, size_t size)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) {
        return false;
    }
    const bool ok = fwrite(data, 1, size, fp) == size;
    return fclose(fp) == 0 && ok;
}

bool WriteText(const std::string &path, const char *text)
{
    return WriteBytes(path, text, std::strlen(text));
}

// A binary file: 80 header bytes from title, the facet count as stored, and
// the given facets (12 floats and 2 attribute bytes each, low byte first).
bool WriteBinary(const std::string &path, const char *title, unsigned int count, int nFacet, const float *facet)
{
    std::string bytes(80, ' ');
    bytes.replace(0, std::strlen(title), title);
    for (int k = 0; k < 4; ++k) {
        bytes.push_back(static_cast<char>((count >> (8 * k)) & 0xff));
    }
    for (int f = 0; f < nFacet; ++f) {
        for (int i = 0; i < 12; ++i) {
            unsigned int u;
            std::memcpy(&u, &facet[12 * f + i], 4);
            for (int k = 0; k < 4; ++k) {
                bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
            }
        }
        bytes.append(2, '\0');
    }
    return WriteBytes(path, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds <directory>\n");
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    GxPrintf::masterSwitch = GXFALSE;

    // A tetrahedron with one quadrilateral face split by the writers.
    GxShell shl;
    const GxShellVertexHandle v[5] = {shl.AddVertexH(GxVec3(0, 0, 0)), shl.AddVertexH(GxVec3(1, 0, 0)),
                                      shl.AddVertexH(GxVec3(1, 1, 0)), shl.AddVertexH(GxVec3(0, 1, 0)),
                                      shl.AddVertexH(GxVec3(0.5, 0.5, 1))};
    const GxShellVertexHandle base[4] = {v[3], v[2], v[1], v[0]};
    shl.AddPolygonH(4, base);
    for (int i = 0; i < 4; ++i) {
        const GxShellVertexHandle side[3] = {v[i], v[(i + 1) % 4], v[4]};
        shl.AddPolygonH(3, side);
    }
    bool ok = shl.SaveStl((dir + "pyramid_ascii.stl").c_str(), "pyramid") == GXOK;
    ok = shl.SaveBinStl((dir + "pyramid_binary.stl").c_str(), "pyramid") == GXOK && ok;

    const float tri[2][12] = {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 0, 0}};
    // Header starting with "solid" but no other keyword: still binary.
    ok = WriteBinary(dir + "binary_solid_header.stl", "solid but binary", 2, 2, &tri[0][0]) && ok;
    // The count promises more facets than follow, and a stray tail byte.
    ok = WriteBinary(dir + "binary_short.stl", "", 5, 1, &tri[0][0]) && ok;
    // Ends inside the 84 bytes of header and count.
    ok = WriteBytes(dir + "binary_cut_header.stl", "binstl", 6) && ok;

    ok = WriteText(dir + "ascii_caps.stl",
                   "SOLID Caps\nFACET NORMAL 0 0 1\n OUTER LOOP\n  VERTEX 0 0 0\n  VERTEX 1 0 0\n  VERTEX 0 1 0\n"
                   " ENDLOOP\nENDFACET\nENDSOLID Caps\n") &&
         ok;
    ok = WriteText(dir + "ascii_odd_facets.stl",
                   "solid odd\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
                   "vertex 0 1 0\nendloop\nendfacet\nfacet normal 1e400 nan -0\nouter loop\nendloop\nendfacet\n"
                   "facet normal 0 0 1\nouter\tloop\nvertex \"1 2\" 3e-8 -4.5E+3 junk\nvertex 1\nendloop\n"
                   "endsolid odd\n") &&
         ok;
    ok = WriteText(dir + "ascii_no_solid.stl", "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nendloop\n") && ok;
    std::string longLine = "solid long\nfacet normal 0 0 1\nouter loop\nvertex " + std::string(300, '1') +
                           " 0 0\nvertex 0 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n";
    ok = WriteText(dir + "ascii_long_line.stl", longLine.c_str()) && ok;

    if (!ok) {
        fprintf(stderr, "make_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
