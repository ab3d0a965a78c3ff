// gxtest_stlfiles.h -- files an STL reader may be handed, shared by the
// reader's tests and heightprobe's: the unit cube as ASCII and binary STL,
// binary files whose header count differs from the facets they hold, and
// files that are no STL file at all although no ASCII keyword marks them
// (a height grid, random bytes, a binary file cut within a facet).
#ifndef GXTEST_STLFILES_H
#define GXTEST_STLFILES_H

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The twelve triangles of the unit cube, outward, as (x, y, z) of their
// three corners.
inline std::vector<std::array<float, 9>> GxTestCubeTriangles()
{
    // Each face by its four corners, counter-clockwise from outside.
    const float face[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    std::vector<std::array<float, 9>> tris;
    for (const auto &f : face) {
        for (int t = 0; t < 2; ++t) {
            const int corner[3] = {0, 1 + t, 2 + t};
            std::array<float, 9> tri;
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < 3; ++k) {
                    tri[static_cast<std::size_t>(3 * c + k)] = f[corner[c]][k];
                }
            }
            tris.push_back(tri);
        }
    }
    return tris;
}

// The unit cube as an ASCII STL file.
inline std::string GxTestCubeAsciiStl()
{
    std::ostringstream s;
    s << "solid cube\n";
    for (const auto &t : GxTestCubeTriangles()) {
        s << "facet normal 0 0 0\nouter loop\n";
        for (int c = 0; c < 3; ++c) {
            s << "vertex " << t[3 * c] << " " << t[3 * c + 1] << " " << t[3 * c + 2] << "\n";
        }
        s << "endloop\nendfacet\n";
    }
    s << "endsolid cube\n";
    return s.str();
}

// The unit cube as a binary STL file whose header gives count facets; the
// first `keep` bytes of the facets are written (all of them by default).
inline std::string GxTestCubeBinaryStl(std::uint32_t count, std::size_t keep = std::string::npos)
{
    std::string facets;
    for (const auto &t : GxTestCubeTriangles()) {
        float f[12] = {0, 0, 0};
        for (int k = 0; k < 9; ++k) {
            f[3 + k] = t[static_cast<std::size_t>(k)];
        }
        for (float v : f) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 4; ++b) {
                facets += static_cast<char>((bits >> (8 * b)) & 0xff);
            }
        }
        facets += std::string(2, '\0');
    }
    std::string out(80, ' ');
    for (int b = 0; b < 4; ++b) {
        out += static_cast<char>((count >> (8 * b)) & 0xff);
    }
    return out + facets.substr(0, keep);
}

// A file as a reader meets it: its name, its bytes, whether it reads as the
// unit cube, and a line the reader's report must hold.
struct GxTestStlFile {
    const char *name;
    std::string bytes;
    bool readable;
    const char *report;
};

// Files that hold none of the ASCII keywords, so that the reader takes them
// for binary: the unit cube as exporters write it, and files it refuses.
inline std::vector<GxTestStlFile> GxTestBinaryLookingFiles()
{
    // A height grid of 3 x 2 points: 202 bytes, the count bytes digits.
    std::string grid = "3 2\n";
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 3; ++i) {
            grid += "  " + std::to_string(i) + ".500000   " + std::to_string(j) + ".500000   1.500000\n";
        }
    }
    std::mt19937 random(12345);
    std::string noise(10000, '\0');
    for (char &c : noise) {
        c = static_cast<char>(random() & 0xff);
    }
    const std::size_t facet = 50;
    const char *const notStl = "is not an STL file";
    return {
        {"grid.txt", grid, false, notStl},
        {"noise.stl", noise, false, notStl},
        {"count0.stl", GxTestCubeBinaryStl(0), true, "  The header gives 0 facets, the file holds 12.\n"},
        {"twoshort.stl", GxTestCubeBinaryStl(14), true, "  The header gives 14 facets, the file holds 12.\n"},
        {"cut.stl", GxTestCubeBinaryStl(12, 11 * facet + facet / 2), false, notStl},
    };
}

#endif
