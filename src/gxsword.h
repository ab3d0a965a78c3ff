// gxsword.h -- the polygon slasher GxSword: cuts one polygon into pieces by
// planes, 2D lines and overlapping coplanar polygons, and splits the pieces
// into convex parts or triangles, logging every vertex a cut creates.
#ifndef GXSWORD_H
#define GXSWORD_H

#include "gxprintf.h"
#include "gxarray.h"
#include "gxarray_edit.h"
#include "gxlist.h"
#include "gxgeometry.h"
#include "gxmatrix.h"
#include "gxwizard.h"
#include "gxsword_index.h"

#include <algorithm>
#include <memory>
#include <vector>

class GxPlane;
class GxShellVertex;

// How a diagonal is chosen when a piece is split into convex parts or
// triangles.
enum GXCONVEXNIZESTRATEGY {
    GXCONVEXNIZE_DEFAULT = 0,    // nearest other vertex farthest from the diagonal
    GXCONVEXNIZE_ANGLE = 1,      // widest smallest angle to the edges at its ends
    GXCONVEXNIZE_ABSANGLE = 2,   // as ANGLE with absolute cosines
    GXCONVEXNIZE_FIRSTFOUND = 3, // the first separable diagonal
    GXCONVEXNIZE_DISTANCE = 4    // the same rule as DEFAULT
};

// Attribute of one piece: whether it lies inside a coplanar polygon given to
// SlashByOverlappingPolygon3, and that polygon's id.
class GxSwordPolygonAttr {
public:
    GXBOOL fromOverlapping;
    int overlappingId;

    // Not from an overlapping polygon. The id means nothing until the flag
    // is set; it starts at 0 so that reading it is always defined.
    GxSwordPolygonAttr() : fromOverlapping(GXFALSE), overlappingId(0) {}
};

// One vertex that a cut created on an edge: the ids of the edge's two ends,
// the temporary negative id given to the new vertex, and its position.
class GxSwordNewVertexLog {
public:
    int edgeId1;
    int edgeId2;
    int newId;
    GxVec3 position;

    // All three ids 0, position unset.
    GxSwordNewVertexLog() : edgeId1(0), edgeId2(0), newId(0) {}
};

// The vertex handle a piece may carry per vertex.
typedef GxEditArrayObjectHandle<GxShellVertex, 8> GxSwordVertexHandle;

// One piece: its vertices in 3D, the same mapped into the initial polygon's
// plane frame, and optionally one id and one vertex handle per vertex. Ids
// and handles travel with the vertices only while their list is exactly as
// long as the 3D list ("in step"); an empty list stays empty.
class GxSwordPolygon {
public:
    GxSwordPolygonAttr attr;
    GxArray<GxVec3, 1, long> vtx3;
    GxArray<GxVec2, 1, long> vtx2;
    GxArray<int, 1, long> vtxId;
    GxArray<GxSwordVertexHandle, 1, long> vtHd;

    // Empty lists, flag cleared.
    GxSwordPolygon() {}

    // GXTRUE when the id list holds one id per vertex.
    GXBOOL IdInStep() const { return (vtxId.GetN() == vtx3.GetN()) ? GXTRUE : GXFALSE; }
    // GXTRUE when the handle list holds one handle per vertex.
    GXBOOL HandleInStep() const { return (vtHd.GetN() == vtx3.GetN()) ? GXTRUE : GXFALSE; }
};

// Appends src[0..a] and src[b..last] to out1 and src[a..b] to out2 (both
// halves share items a and b); requires 0 <= a < b < count of src and
// outputs other than src. GXOK (GXERR, outputs unchanged, only when they
// cannot grow).
template <class T>
GXRESULT GxSwordSeparate(GxArray<T, 1, long> &out1, GxArray<T, 1, long> &out2, const GxArray<T, 1, long> &src, long a,
                         long b)
{
    const T *s = src.GetArray();
    const long n = src.GetN();
    const long old1 = out1.GetN();
    const long old2 = out2.GetN();
    // Each output grows once: splitting is the inner step of triangulation.
    if (out1.Resize(old1 + (a + 1) + (n - b)) != GXOK) {
        return GXERR;
    }
    if (out2.Resize(old2 + (b - a + 1)) != GXOK) {
        out1.Resize(old1);
        return GXERR;
    }
    T *d1 = out1.GetEditableArray() + old1;
    std::copy(s, s + a + 1, d1);
    std::copy(s + b, s + n, d1 + a + 1);
    std::copy(s + a, s + b + 1, out2.GetEditableArray() + old2);
    return GXOK;
}

// The polygon slasher. Pieces live in a list; every cut treats the pieces
// present when it starts, last to first, replaces a cut piece by its parts
// appended at the end, and never revisits those parts during the same cut.
class GxSword : public GxWizard {
public:
    static const char *ClassName;

    // No pieces, empty log, identity projection, next new id -1.
    GxSword();
    // Frees the pieces and the log.
    ~GxSword();
    GxSword(const GxSword &) = delete;
    GxSword &operator=(const GxSword &) = delete;

    // "GxSword".
    const char *WhatItIs() override;

    // Starts over with the polygon (n, v) as the only piece, optionally with
    // one id and one vertex handle per vertex; the log is emptied. GXERR, and
    // no piece at all, when the polygon has fewer than three points.
    GXRESULT SetInitialPolygon(long n, const GxVec3 *v);
    GXRESULT SetInitialPolygon(long n, const GxVec3 *v, const int *id);
    GXRESULT SetInitialPolygon(long n, const GxVec3 *v, const int *id, const GxSwordVertexHandle *vtHd);
    // The same for a 2D polygon, taken as the points (x, y, 0).
    GXRESULT SetInitialPolygon(long n, const GxVec2 *v, const int *id);

    // Cuts every piece by the whole plane; GXOK.
    GXRESULT Slash(const GxPlane &pln);
    // Cuts every piece by the best-fit plane of polygon (n, v), but only
    // where the polygon really crosses or touches the piece; GXERR (nothing
    // changed) when the polygon has no best-fit plane.
    GXRESULT Slash(long n, const GxVec3 *v);
    // Cuts a 2D polygon by the line through o with direction d; GXERR
    // (nothing changed) for a zero direction.
    GXRESULT Slash(const GxVec2 &o, const GxVec2 &d);
    // Cuts along the edges of the coplanar polygon (n, v) and marks the
    // pieces inside it with id; GXERR (nothing changed) when the polygon has
    // no normal.
    GXRESULT SlashByOverlappingPolygon3(long n, const GxVec3 *v, int id);

    // Splits every piece along diagonals until none is left (triangles for a
    // simple polygon); GXOK.
    GXRESULT Triangulate(GXCONVEXNIZESTRATEGY strategy);
    // Splits every non-convex piece along diagonals until all are convex;
    // GXOK.
    GXRESULT Convexnize(GXCONVEXNIZESTRATEGY strategy);

    // Renames id from to id to in every piece and every log record; GXOK.
    // (GxSwordIdRenamer does the same for many renames in a row.)
    GXRESULT UpdateVertexId(int from, int to);
    // Inserts a created vertex (p3 in 3D, p2 in 2D, id newId) into every
    // piece but skip that has the edge e1-e2 in either direction; GXOK.
    GXRESULT FindAddSlashPointToNeighborPolygons(const GxVec3 &e1, const GxVec3 &e2, const GxVec3 &p3, const GxVec2 &p2,
                                                 int newId, const GxSwordPolygon *skip);

    // Number of pieces.
    long GetNumPolygon() const;
    // Piece i's 3D vertices, or null when there is no piece i.
    const GxArray<GxVec3, 1, long> *GetPolygon(long i) const;
    // Piece i's vertex count, 0 when there is no piece i.
    long GetNumVertexOfPolygon(long i) const;
    // Piece i's id list, or null.
    const GxArray<int, 1, long> *GetVertexIdList(long i) const;
    // Piece i's vertex-handle list, or null.
    const GxArray<GxSwordVertexHandle, 1, long> *GetVtHdList(long i) const;
    // Piece i's came-from-overlapping flag (and the overlapping polygon's id
    // in the first form); GXFALSE, id untouched, when there is no piece i.
    GXBOOL IsFromOverlappingPolygon3(long i, int &id) const;
    GXBOOL IsFromOverlappingPolygon3(long i) const;
    // Number of log records.
    long GetNumNewVertex() const;
    // Log record i, or null.
    const GxSwordNewVertexLog *GetNewVertexLog(int i) const;
    // Copies the first min(count, max) vertices of piece i (as values, as
    // pointers, or as x and y); GXOK when all fitted, GXERR when the copy was
    // cut short or there is no piece i (then nothing is written).
    GXRESULT GetVertexListOfPolygon(GxVec3 *buf, long max, int i) const;
    GXRESULT GetVertexListOfPolygon(const GxVec3 **buf, long max, int i) const;
    GXRESULT GetVertexListOfPolygon(GxVec2 *buf, long max, int i) const;
    // Makes pieces and log records directly addressable by index; call after
    // the last cut.
    void Encache() const;

protected:
    // A piece's best-fit plane and point classifier (see PenetrationOf).
    struct PieceOutline;
    // The box round a piece's vertices, and the sum over the axes of its
    // largest coordinate magnitude (infinite when a coordinate is not
    // finite).
    struct PieceBox {
        GxVec3 lo{0.0, 0.0, 0.0};
        GxVec3 hi{0.0, 0.0, 0.0};
        double sum = 0.0;
    };
    // A point inside a piece and the answer of the search that found it,
    // once found.
    struct KnownInside {
        bool have = false;
        GXRESULT result = GXERR;
        GxVec3 point{0.0, 0.0, 0.0};
    };
    // What the cuts have found out about a piece's vertices as they stand,
    // so that the many cuts of one polygon find each once: the box round
    // them, the normal of the largest triangle, and a point inside the piece
    // (kept only when finding it printed nothing, so that it prints nothing
    // the next time either). The cuts forget it whenever they change the
    // vertices, and it holds only under the tolerance it was found with.
    struct PieceFacts {
        double tolerance = -1.0;
        bool haveBox = false;
        bool haveNormal = false;
        PieceBox box;
        GxVec3 normal{0.0, 0.0, 0.0};
        KnownInside inside;
        // Slash points along which SeparateByMulti found no diagonal to
        // split the piece, and printed nothing.
        bool haveUnsplit = false;
        std::vector<long> unsplit;
        // The boxes of the runs of kBlock edges, each with the vertex after
        // it (none for a piece of fewer than two runs).
        bool haveBlocks = false;
        std::vector<GxVec3> blockMin, blockMax;
        // How far the vertices stand off the initial polygon's plane (the
        // projection's third coordinate), the diagonal of the box, the
        // |cross| of a large triangle of vertices, and the largest
        // magnitude of a coordinate.
        bool haveFlatness = false;
        double offPlane = 0.0;
        double size = 0.0;
        double cross = 0.0;
        double magnitude = 0.0;
        // The piece's best-fit plane and point classifier, which every
        // penetration test of the piece takes (see PenetrationOf).
        std::shared_ptr<PieceOutline> outline;
    };
    // A piece as the sword keeps it.
    class Piece : public GxSwordPolygon {
    public:
        PieceFacts facts;
    };
    typedef GxList<Piece> PieceNode;
    // What one slash pass takes to every piece: the plane, the limit
    // polygon (none for a whole plane) with its normal and box, and the
    // plane's reach as the test for a piece far from it needs it.
    struct SlashSetting;
    typedef GxList<GxSwordNewVertexLog> LogNode;
    // Indices of a piece's vertices on a slashing plane; a few per piece, so
    // they are kept in the object.
    typedef GxArray<long, 8, long> SlashIndexList;
    friend class GxSwordIdRenamer;
    // The distance strategy's bounds on the diagonals of a large piece,
    // handed on to the larger half at each split.
    class DistanceRows;
    // For every pair of a large piece a vertex near the pair's line, whose
    // distance bounds the pair's distance score from above; handed on to
    // the larger half at each split likewise.
    class DistanceWitnesses;
    // What the distance strategy's search over a large piece keeps from
    // split to split: the rows, and the witnesses once the rows gave up.
    struct SplitMemory;

    // What a slash pass asks of a piece before it treats it (see
    // SlashMisses): whether it may be passed over at all, and its box.
    // And the point inside it that its facts keep, once found.
    struct WalkEntry {
        // Null once the piece was replaced by its parts.
        PieceNode *node = nullptr;
        bool mayMiss = false;
        PieceBox box;
        KnownInside inside;
    };

    int nextNewId;
    GxMatrix4x4 projMat;
    PieceNode *plgList;
    // The pieces in list order, each with its walk entry: a polygon is cut
    // by many others, each near a few of its many pieces, and a pass reads
    // the entries rather than visiting every piece. The entries hold from
    // one slash to the next under one tolerance; every other operation that
    // changes the pieces drops them (DropWalk).
    std::vector<WalkEntry> walk;
    bool walkValid;
    double walkTolerance;
    std::size_t walkDead;
    LogNode *logList;
    // The log's records by position, so that a created vertex finds an
    // earlier record at its place without walking the log.
    GxSwordLogIndex logIndex;

    void DeleteAll();
    GxVec2 Project(const GxVec3 &p) const;
    const PieceNode *SeekPiece(long i) const;
    void ReplacePiece(PieceNode *piece, PieceNode *parts);
    int LogNewVertex(int idA, int idB, const GxVec3 &c);

    void FindAddSlashPoint(Piece &pc, const GxPlane &pln, SlashIndexList &slashIdx);
    void SlashOnePolygon(const GxPlane &pln, long nLimit, const GxVec3 *limit);
    PieceNode *SlashPiece(Piece &pc, const SlashSetting &s);
    // The piece's facts under the current tolerance (forgotten when found
    // under another), with its box and, when asked, its normal.
    static PieceFacts &FactsOf(Piece &pc);
    static const GxVec3 &NormalOf(Piece &pc);
    // GxGetPolygonPenetration of the piece and the limit polygon of s.
    static GXPENETRATION PenetrationOf(Piece &pc, const SlashSetting &s);
    // The walk entry of the piece as it stands.
    static WalkEntry EntryOf(PieceNode &piece);
    // Makes the walk entries of the pieces, unless they hold.
    void PrepareWalk();
    void DropWalk();
    // Whether the slash would leave the piece of the entry as it is and
    // print nothing.
    static bool SlashMisses(const WalkEntry &e, const SlashSetting &s);
    static GXRESULT InsidePointOf(Piece &pc, GxVec3 &inside);
    static bool BoxFarFromPlane(const GxVec3 &lo, const GxVec3 &hi, const GxPlane &pln, double apart);
    static const PieceFacts &BlocksOf(Piece &pc);
    // The length of a run of edges the slash points' walk may pass over at
    // once.
    static constexpr long kBlock = 16;
    const PieceFacts &FlatnessOf(Piece &pc) const;
    bool LimitEdgeOnPiecePlane(Piece &pc, const SlashSetting &s, bool &onPlane) const;
    PieceNode *SplitAtSlashPoints(Piece &pc, const SlashIndexList &slashIdx);
    bool LimitCrossesChord(const GxSwordPolygon &pc, long a, long b, long nLimit, const GxVec3 *limit) const;
    PieceNode *SeparateByTwo(const GxSwordPolygon &pc, long a, long b) const;
    PieceNode *SeparateByMulti(GxSwordPolygon &pc, const SlashIndexList &slashIdx);
    // A new node that takes over the lists and attributes of pc whole.
    static PieceNode *TakeWhole(GxSwordPolygon &pc);
    void ConvexnizeGo(GXBOOL triangles, GXCONVEXNIZESTRATEGY strategy);
    PieceNode *ConvexnizeOnePolygon(PieceNode *piece, GXBOOL triangles, GXCONVEXNIZESTRATEGY strategy,
                                    SplitMemory *memory);
    GXRESULT FindSplitPair(const GxSwordPolygon &pc, GXCONVEXNIZESTRATEGY strategy, SplitMemory *memory, int &a,
                           int &b) const;
    GXRESULT FindConvexnizeVertexPair(const GxSwordPolygon &pc, GXCONVEXNIZESTRATEGY strategy, int &a, int &b) const;
};

#endif
