// gxshellblend.h -- mixing two shells: the polygons of two shells copied
// into one and cut against each other, each piece tagged with where it came
// from (the first half of every Boolean operation), and the helpers that
// insert cut vertices into neighbouring polygons.
#ifndef GXSHELLBLEND_H
#define GXSHELLBLEND_H

#include "gxshell.h"
#include "gxshellsearch.h"

// Copies A and B into newShell (which may be A or B: then the work is done
// in a temporary and copied at the end) with their vertex sharing, cuts B's
// polygons by A's (keeping the pieces coplanar with and lying on a polygon of
// A as shared pieces) and A's by B's (dropping those), inserting every vertex
// made on an edge into the polygons along that edge. Polygon tags:
// freeAttribute2 0 (A), 1 (B) or 2 (shared); freeAttribute3 the source
// polygon's id (A's for a shared piece); freeAttribute4 B's polygon id for a
// shared piece, else 0. Brings (and removes again) a search table of 4096
// buckets when newShell has none. GXOK when every step succeeded.
GXRESULT GxMixShell(GxShell &newShell, const GxShell &A, const GxShell &B);
// Appends a copy of oldShell's vertices and polygons to newShell: vertices
// keep freeAttribute0-2 and get freeAttribute3 = tag, freeAttribute4 = their
// id in oldShell; polygons keep colour, stored normal, freeAttribute0-1 and
// get freeAttribute2 = tag, freeAttribute3 = their id, freeAttribute4 = 0.
// A polygon naming a vertex oldShell cannot resolve is left out. GXOK.
GXRESULT GxDumpOldShellIntoNewShell(GxShell &newShell, const GxShell &oldShell, int tag);
// Cuts every polygon of newShell tagged tag by the polygons of oldShell that
// cross or touch it (a coplanar one only when the boxes of the two meet
// within GxTolerance), replacing a cut polygon by its pieces (tags, colour
// and stored normal kept) and inserting each vertex made on one of its edges
// into the neighbours along that edge. Pieces lying on a coplanar polygon q
// of oldShell are kept only with keepShared, tagged 2 with the polygon ids of
// the first and second shell in freeAttribute3 and 4. A polygon with the
// same corners as a polygon q of oldShell is such a piece whole, uncut. A
// polygon that cannot be cut (fewer than three points) stays as it is.
// GXERR with a message when newShell has no search table attached; else
// GXOK.
GXRESULT GxSlashNewShellByOldShell(GxShell &newShell, int tag, const GxShell &oldShell, GXBOOL keepShared);
// Adds a vertex at pos and inserts it between the vertices with search keys
// key1 and key2 in every polygon that has that edge (either way round); the
// vertex then takes freeAttribute3 from the first of them and
// freeAttribute4 = -1. When no polygon has the edge the vertex is added
// without tags. The new vertex.
GxShellVertexHandle GxShellAddVertexOnEdge(GxShell &shell, unsigned int key1, unsigned int key2, const GxVec3 &pos,
                                           const GxShellSearchTable &table);
// The polygon's vertex positions (matrix applied) and search keys, both
// sized to its vertex count (empty for an unreadable polygon). GXOK.
GXRESULT GxGetShellPolygonVertexAndSearchKeyList(GxArray<GxVec3> &pos, GxArray<unsigned int> &keys,
                                                 const GxShell &shell, GxShellPolygonHandle plHd);
// Adds the pieces of every polygon i of s1, cut by the polygons of s2 (a
// coplanar one only when their boxes meet within GxTolerance), to newShell
// as polygons with vertices of their own: freeAttribute2 = tag,
// freeAttribute3 = i, freeAttribute4 = 0 (vertices: freeAttribute3 = tag,
// freeAttribute4 = the source vertex id, or a negative id for a cut vertex);
// pieces lying on a coplanar polygon j of s2 are tagged 2, i, j, with
// untagged vertices, unless omitShared; a polygon with the same corners as
// polygon j is such a piece whole, uncut. Colour and normal come from s1's
// polygon. A polygon that cannot be cut is added whole. GXOK.
GXRESULT GxBlendShell1to2(GxShell &newShell, const GxShell &s1, const GxShell &s2, int tag, GXBOOL omitShared);

#endif
