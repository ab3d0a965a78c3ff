// gxshellblend_boolean.h -- Boolean operations on closed shells (mix, intersection,
// union, difference, and difference with intersection in one call), the
// test that settles pieces shared by both shells, and two editing helpers
// (replacing an edge by a vertex chain, appending one shell to another).
#ifndef GXSHELLBLEND_BOOLEAN_H
#define GXSHELLBLEND_BOOLEAN_H

#include "gxshell.h"

enum GXBOOLEANOPERATION {
    GXBOOLEANMIX = 0,
    GXBOOLEANAND = 1,
    GXBOOLEANOR = 2,
    GXBOOLEANMINUS = 3,
    GXBOOLEANSEPARATE = 4
};

// A Boolean result of two closed inputs must be closed too: every edge used
// by exactly two polygon sides, once each way, and no side running from a
// vertex to itself (an input without an unmatched edge, the empty shell
// among them, is closed). Where the result of AND, OR or MINUS is not, the
// operation answers GXERR and prints through GxErrOut the name of the
// function called and how many edges are left unmatched, e.g.
//   "GxBlendAnd()\n  The result is not closed: 3 edges are left unmatched.\n";
// the result stays in the output shell for a caller who wants it. The
// count costs one pass over the result's polygon sides.
//
// Every result of AND, OR and MINUS (and both of GxSeparateShell) is tidied
// last: a polygon loses the sides that enclose nothing (a vertex repeated
// next to itself, a spike out to a vertex and straight back), one left with
// fewer than three vertices is deleted, and so is every vertex that no
// polygon uses. So an input polygon that repeats a vertex or has two leaves
// no trace, and an input closed but for such polygons counts as closed. A
// polygon that still passes a vertex twice (a face with a hole joined to
// its outline, or two areas touching at a corner) is replaced by triangles
// through its own vertices; one that cannot be split so is left in the
// result, and the operation answers GXERR with, e.g.,
//   "GxBlendOr()\n  The result holds 1 polygons that pass a vertex twice.\n".
//
// Every operation below but the two editing helpers first refuses inputs
// whose coordinates do not resolve GxTolerance (GxResolvesTolerance): a
// coordinate that is not a finite number, or one so large that doubles
// there lie further apart than the tolerance, where the cuts and inside
// tests would decide by rounding. It then answers GXERR with the message
// of GxCheckCoordinateMagnitude under its own name, e.g.
//   "GxBlendShell()\n  Coordinates reach 1e+16, where doubles lie further
//   apart than the tolerance 1e-05: the model is too large.\n",
// and leaves its output shells as they were.

// Mixes A and B into newShell (GxMixShell) and keeps the pieces op asks
// for: MIX all of them, AND the intersection, OR the union, MINUS A minus B.
// newShell may be A or B (the result then replaces it at the end). GXERR for
// SEPARATE (newShell untouched), for a failed mix, for an unknown op (the
// mix is left in newShell), and for a result of AND, OR or MINUS that is not
// closed though A and B are or holds a polygon that passes a vertex twice;
// else GXOK. A mix is never tidied or checked.
GXRESULT GxBlendShell(GxShell &newShell, const GxShell &A, const GxShell &B, GXBOOLEANOPERATION op);
// Selections on a shell mixed from A and B: each piece of one shell is kept
// or deleted by whether a point inside it is inside the other solid (where
// that point lies within GxTolerance of the other surface, by which side of
// the other solid's polygons along its sides the piece lies on, or by its
// neighbours), each shared piece by GxSharedPolygonIsBoundary; MINUS also inverts the kept
// pieces of B and turns a kept shared piece to face as A's polygon does.
// Vertices at one position are then merged, and the seams where pieces
// meet are closed: a vertex lying on an edge that only one polygon uses
// (within GxTolerance, not at its ends) is inserted into it. AND and MINUS
// merge neighbouring pieces of one source polygon, OR prints that it does
// not. The result is tidied as above. GXERR with the messages above when a
// polygon passes a vertex twice, and when A and B are closed and the result
// is not; else GXOK.
GXRESULT GxBlendAnd(GxShell &newShell, const GxShell &A, const GxShell &B);
GXRESULT GxBlendOr(GxShell &newShell, const GxShell &A, const GxShell &B);
GXRESULT GxBlendMinus(GxShell &newShell, const GxShell &A, const GxShell &B);
// Whether the space just in front of the shared piece id of newShell is
// inside both solids or outside both (GXTRUE) rather than inside exactly
// one (GXFALSE), by ray parity counts of A (skipping its polygon idA) and B
// (skipping idB) along the normal and eight tilts of it. When no direction
// decides (a piece thinner than the tolerance lies within it of the
// polygons around it), by whether A's and B's polygons face one way; only
// when one of them has no normal, a notice and GXTRUE.
GXBOOL GxSharedPolygonIsBoundary(GxShell &newShell, int id, const GxShell &A, int idA, const GxShell &B, int idB);
// A minus B into out1 and the intersection into out2, from pieces with
// vertices of their own (GxBlendShell1to2). The outputs may be the inputs.
// GXERR when a step failed, and, with the message above naming
// GxSeparateShell and the unmatched edges of both results together, when A
// and B are closed and a result is not, and when a result holds a polygon
// that passes a vertex twice; else GXOK. Both results are tidied as above.
GXRESULT GxSeparateShell(GxShell &out1, GxShell &out2, const GxShell &A, const GxShell &B);
// Replaces the edge v1-v2, in every polygon that has it, by the chain vList
// (in reverse where the polygon runs v2 to v1); the edge's two ends are
// dropped there unless the chain holds them, while any other pass of the
// polygon through v1 or v2 stays. Every polygon is checked before any is
// changed. GXERR with a message without a search table, for a negative n or
// a missing vList (n > 0), for a chain vertex the shell does not hold (the
// accessor's message), or when a listed polygon lacks the edge; GXERR
// silently when no polygon has it; else GXOK. A refusal changes nothing.
GXRESULT GxReplaceShellEdge(GxShell &shell, GxShellVertexHandle v1, GxShellVertexHandle v2, long n,
                            const GxShellVertexHandle vList[]);
// Appends a copy of src's vertices (positions as src reports them) and
// polygons to dst; only positions and vertex lists are copied. dst may be
// src. GXERR when a polygon names a vertex src does not list (what was
// added stays); else GXOK.
GXRESULT GxAddShell(GxShell &dst, const GxShell &src);

#endif
