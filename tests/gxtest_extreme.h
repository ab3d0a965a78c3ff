// gxtest_extreme.h -- the table of extreme models shared by the tests of
// the lattice, the octree, the Boolean operations, the measures and STL
// writing: cubes from the origin too large for doubles to resolve the
// default tolerance, or for their squared sizes to stay in the range of
// doubles, and unit cubes with a corner at an infinity or at no number,
// beside one just small enough. Each test takes the models its operation
// concerns and expects a right answer or a refusal.
#ifndef GXTEST_EXTREME_H
#define GXTEST_EXTREME_H

#include "gxshell.h"
#include "gxtest_shell.h"

#include <cmath>
#include <limits>
#include <vector>

struct ExtremeModel {
    const char *name;
    // The cube spans [0, size] on each axis.
    double size;
    // The x given to the cube's corner (0, size, size), off the bottom face
    // z = 0; 0 leaves the corner where it is.
    double cornerX;
    // Whether its coordinates resolve the default tolerance: the largest
    // below 2^36 (about 6.9e10), where doubles lie 2^-17 apart.
    bool resolves;

    bool Finite() const { return std::isfinite(cornerX); }
};

inline const std::vector<ExtremeModel> &ExtremeModels()
{
    const double inf = std::numeric_limits<double>::infinity();
    static const std::vector<ExtremeModel> models = {
        {"cube of 6e10", 6e10, 0.0, true},
        {"cube of 7e10", 7e10, 0.0, false},
        {"cube of 1e16", 1e16, 0.0, false},
        {"cube of 1e154", 1e154, 0.0, false},
        {"cube of 1e300", 1e300, 0.0, false},
        {"unit cube with a corner at -inf", 1.0, -inf, false},
        {"unit cube with a corner at +inf", 1.0, inf, false},
        {"unit cube with a corner at NaN", 1.0, std::numeric_limits<double>::quiet_NaN(), false},
    };
    return models;
}

// Adds the model's cube (six quadrilaterals wound outward, no stored
// normals) to s.
inline TestCube AddExtremeModel(GxShell &s, const ExtremeModel &m)
{
    const TestCube c = AddTestCube(s, GxVec3(0, 0, 0), m.size);
    if (m.cornerX != 0.0) {
        s.ModifyVertexPosition(c.corner[0][1][1], GxVec3(m.cornerX, m.size, m.size));
    }
    return c;
}

#endif
