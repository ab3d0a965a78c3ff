// gxshelllattice_octree.cpp -- the shell octree: classifying its leaves
// inside or outside a closed shell by the shell's own ray test, spreading
// each answer to neighbouring leaves, point classification, and
// GxShell::BuildOctree, which refines the tree by every polygon of the shell.
#include "gxshelllattice_octree.h"

#include <cmath>

#include "gxlist_memory.h"
#include "gxshell.h"
#include "gxshell_raygrid.h"

namespace {

// How far one answer of the shell's inside test travels through
// unclassified leaves.
const int spreadLimit = 16;

// The six directions of a spread in the order they are tried.
const int spreadDir[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};

// Smallest leaf edge the build allows, in tolerances: a finer tree would
// tell apart boxes that every geometric test treats as one point.
const double leafEdgeInTolerances = 2.0;

} // namespace

GXSIDE GxShellOctree::CheckInside(const GxVec3 &pos) const
{
    // Before a build there is no domain to be outside of.
    if (!root) {
        return UNKNOWNSIDE;
    }
    const GxOctreeNode<GXSIDE> *node = GetNode(pos);
    return node ? node->value : OUTSIDE;
}

GXRESULT GxShellOctree::TraverseFunc(GxOctreeNode<GXSIDE> *node, const GxVec3 &bmin, const GxVec3 &bmax, int value1,
                                     int)
{
    if (value1 != -1 || !shl || !node) {
        return GXERR;
    }
    if (node->IsBottomMostNode() == GXTRUE && node->value == UNKNOWNSIDE) {
        const GxVec3 centre = (bmax + bmin) / 2.0;
        ClassifyLeaf(node,
                     rays ? rays->CheckInsideSolid(centre) : shl->CheckInsideSolid(centre, nullptr, nullptr, GXFALSE));
    }
    return GXOK;
}

void GxShellOctree::ClassifyLeaf(GxOctreeNode<GXSIDE> *node, GXSIDE side)
{
    node->value = side;
    ++nSolidTest;
    // Only a decided side is worth spreading: an UNKNOWNSIDE spread marks
    // nothing, so nothing stops it, and it would fan out five ways at every
    // step; a BOUNDARY answer says nothing about the neighbours.
    if (side == INSIDE || side == OUTSIDE) {
        for (const auto &d : spreadDir) {
            SpreadInsideOutside(node, d[0], d[1], d[2], side, spreadLimit);
        }
    }
}

GXRESULT GxShellOctree::SpreadInsideOutside(GxOctreeNode<GXSIDE> *node, int dx, int dy, int dz, GXSIDE side, int limit)
{
    if (limit <= 0 || !node) {
        return GXOK;
    }
    int x, y, z;
    GxOctreeNode<GXSIDE> *parent = node->GetParent();
    if (parent && parent->GetIndexNumberOf(x, y, z, node) == GXOK) {
        GxOctreeNode<GXSIDE> *sibling = parent->GetChild(x + dx, y + dy, z + dz);
        if (sibling) {
            SpreadInsideOutsideInverse(sibling, dx, dy, dz, side, limit);
        }
    }
    for (GxOctreeNode<GXSIDE> *cur = node; cur->GetParent(); cur = cur->GetParent()) {
        GxOctreeNode<GXSIDE> *up = cur->GetParent();
        if (up->GetIndexNumberOf(x, y, z, cur) != GXOK) {
            break;
        }
        GxOctreeNode<GXSIDE> *next = up->GetChild(x + dx, y + dy, z + dz);
        if (next) {
            SpreadInsideOutsideInverse(next, dx, dy, dz, side, 1);
            break;
        }
    }
    return GXOK;
}

GXRESULT GxShellOctree::SpreadInsideOutsideInverse(GxOctreeNode<GXSIDE> *node, int dx, int dy, int dz, GXSIDE side,
                                                   int limit)
{
    if (limit <= 0 || !node) {
        return GXOK;
    }
    if (node->IsBottomMostNode() == GXTRUE) {
        if (node->value != UNKNOWNSIDE) {
            return GXOK;
        }
        node->value = side;
        ++nSpread;
        for (const auto &d : spreadDir) {
            if (d[0] == -dx && d[1] == -dy && d[2] == -dz) {
                continue;
            }
            SpreadInsideOutside(node, d[0], d[1], d[2], side, limit - 1);
        }
        return GXOK;
    }
    // The four children on the face that the spread arrives at.
    static const int faceChildren[6][4][3] = {
        {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}, // arriving along -x
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}}, // along +x
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}}, // along -y
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, // along +y
        {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}, // along -z
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, // along +z
    };
    int face;
    if (dx == -1) {
        face = 0;
    } else if (dx == 1) {
        face = 1;
    } else if (dy == -1) {
        face = 2;
    } else if (dy == 1) {
        face = 3;
    } else if (dz == -1) {
        face = 4;
    } else if (dz == 1) {
        face = 5;
    } else {
        return GXOK;
    }
    for (const auto &c : faceChildren[face]) {
        SpreadInsideOutsideInverse(node->GetChild(c[0], c[1], c[2]), dx, dy, dz, side, limit - 1);
    }
    return GXOK;
}

GXRESULT GxShell::BuildOctree(GxShellOctree &octree, int depth, double ratio) const
{
    Encache();
    GxOneMemoryBlock<GxVec3, 64> scratch;
    GxLoopCounter counter;

    // A ratio below 1 (or not a number) would leave part of the solid
    // outside the domain, where every point answers OUTSIDE; an infinite one
    // would make the domain endless, where no leaf can be classified.
    if (!(ratio >= 1.0) || !std::isfinite(ratio)) {
        GxErrOut("GxShell::BuildOctree()\n");
        GxErrOut("  Ratio %lf is raised to 1.\n", ratio);
        ratio = 1.0;
    }
    GxVec3 bmin, bmax;
    GetBoundingBox(bmin, bmax);
    const GxVec3 c = (bmax + bmin) / 2.0;
    bmax = c + (bmax - c) * ratio;
    bmin = c + (bmin - c) * ratio;
    // Refused, the tree left as it was: a vertex at an infinity or at no
    // number (which the box need not show) leaves no domain to divide, and
    // where doubles lie further apart than the tolerance the shell's inside
    // test that classifies the leaves decides by rounding (a box's centre
    // comes out OUTSIDE).
    if (GxCheckCoordinateMagnitude("GxShell::BuildOctree", GetLargestCoordinate()) != GXOK) {
        return GXERR;
    }
    if (!GxIsFinite(bmin) || !GxIsFinite(bmax)) {
        GxErrOut("GxShell::BuildOctree()\n");
        GxErrOut("  Ratio %g takes the domain beyond the range of doubles.\n", ratio);
        return GXERR;
    }

    // Each level halves the leaf edge; below twice the tolerance the leaves
    // only multiply without telling more apart.
    const double longest = (bmax - bmin).GetLongestDimension();
    int maxDepth = 0;
    for (double edge = longest; maxDepth < 64 && edge / 2.0 >= leafEdgeInTolerances * GxTolerance; edge /= 2.0) {
        ++maxDepth;
    }
    if (depth > maxDepth) {
        GxErrOut("GxShell::BuildOctree()\n");
        GxErrOut("  Depth %d is lowered to %d: smaller leaves would be below the tolerance.\n", depth, maxDepth);
        depth = maxDepth;
    }

    octree.CleanUp();
    octree.shl = this;
    octree.SetDomain(bmin, bmax, UNKNOWNSIDE);

    const long maxN = GetMaxNumVertexOfPolygon();
    GxVec3 *buf = maxN > 0 ? scratch.GetMemoryBlock(maxN) : nullptr;

    GxPrintf("Building Octree\n");
    GxPrintf("  Marking boundary nodes\n");
    const long nPl = GetNumPolygon();
    counter.BeginCounter(nPl);
    for (long id = 0; id < nPl; ++id) {
        counter.Increment();
        const long n = GetNumVertexOfPolygon(static_cast<int>(id));
        if (n >= 1 && buf && GetVertexListOfPolygon(buf, maxN, static_cast<int>(id)) == GXOK) {
            octree.SubdivideByPolygon(static_cast<int>(n), buf, depth, BOUNDARY, UNKNOWNSIDE);
        }
    }
    counter.EndCounter();
    GxPrintf("  Marking Outside/Inside\n");
    GxShellRayGrid rays(*this);
    octree.rays = &rays;
    octree.GoTraverse(GXTRUE, -1, 0);
    octree.rays = nullptr;
    GxPrintf("  Done.\n");
    return GXOK;
}
