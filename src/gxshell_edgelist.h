// gxshell_edgelist.h -- GxShellEdgeList, a one-shot table of all edges of a
// shell: every pair of consecutive polygon vertices becomes one numbered
// edge record with the polygons that use it. Built from the shell in one
// pass, then read; it does not follow later changes of the shell.
#ifndef GXSHELL_EDGELIST_H
#define GXSHELL_EDGELIST_H

#include <vector>

#include "gxmemory.h"
#include "gxshell.h"
#include "gxlist.h"

class GxShellEdgeList {
public:
    // Number of edges; edge ids run from 0 to nEdge - 1.
    int nEdge;
    // The edge records in id order, one list node each; null when none.
    GxList<GxShellEdge> *edgeList;
    // The shell whose search keys lookups read; null until Build.
    const GxShell *shell;

    // No edges, no shell.
    GxShellEdgeList();
    // An independent copy: duplicates of all records in the same order with
    // the same ids, ends and polygon lists, found the same way, referring to
    // the same shell.
    GxShellEdgeList(const GxShellEdgeList &other);
    GxShellEdgeList &operator=(const GxShellEdgeList &other);
    // Frees the records.
    ~GxShellEdgeList();

    // Frees every record: no edges, no shell; GXOK.
    GXRESULT CleanUp();
    // Adds the edges of every polygon of shl in the shell's order, each edge
    // once in the direction first met, with every polygon that runs along
    // it (a polygon running along it twice is listed twice); GXOK. Meant for
    // an empty list: run again on the same shell it lists every polygon
    // once more.
    GXRESULT Build(const GxShell &shl);
    int GetNumEdge() const { return nEdge; }
    // Appends a new edge record from vtHd1 to vtHd2 used by plHd, filed by
    // the two vertices' search keys in shl; GXOK.
    GXRESULT AddEdge(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2, GxShellPolygonHandle plHd,
                     const GxShell &shl);
    // The first record of the edge from vtHd1 to vtHd2 (with takeReverse
    // GXTRUE also from vtHd2 to vtHd1), compared by the search keys the bound
    // shell gives now: GXOK, or GXERR with null (-1) when there is none or
    // no shell is bound.
    GXRESULT LookUpEdge(GxShellEdge *&edge, GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2,
                        GXBOOL takeReverse) const;
    GXRESULT LookUpEdge(int &edId, GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2, GXBOOL takeReverse) const;
    // The ends of edge edId: GXOK, or GXERR with a message for an unknown id.
    GXRESULT GetEdge(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2, int edId) const;
    // The record of edge edId, or null.
    GxShellEdge *GetEdge(int edId) const;

private:
    // The ends' search keys of an edge at the time of adding.
    struct EndKeys {
        unsigned int k1, k2;
    };
    // Buckets: chains of edge ids in the order added, chosen by the sum of
    // the ends' search keys at the time of adding (kept per edge, so the
    // bucket count can follow the number of edges without asking the shell
    // again). The bucket count is a power of two of at least 16384.
    // The arrays of a large mesh's list come from large blocks.
    template <class T>
    using Array = std::vector<T, GxLargeBlockAllocator<T>>;
    Array<int> bucketHead, bucketTail;
    Array<int> nextInBucket;
    Array<EndKeys> endKeys;
    Array<GxShellEdge *> byId;

    // Refiles every edge among at least n buckets (a power of two).
    void Rehash(std::size_t n);
    // Room in the per-edge arrays for n edges in all.
    void Reserve(std::size_t n);
    void CopyFrom(const GxShellEdgeList &other);
    // The records this list makes lie in blocks of doubling size (large
    // blocks for a large list) instead of one heap allocation each; records
    // of a copy are duplicated on the heap. Either kind is freed by the
    // list.
    struct NodeBlock {
        GxLargeBlock storage;
        std::size_t used, size;
    };
    std::vector<NodeBlock> nodeBlocks;
    // Room in the blocks for n more records.
    void ReserveNodes(std::size_t n);
    void AddNodeBlock(std::size_t atLeast);
    // A new record in the blocks.
    GxList<GxShellEdge> *NewNode();
    // Frees every record, heap or block, and the blocks.
    void FreeNodes();
    bool InBlock(const GxList<GxShellEdge> *node, std::size_t k) const;
    // AddEdge with the ends' search keys k1 and k2 already read.
    GXRESULT AddEdge(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2, GxShellPolygonHandle plHd, unsigned int k1,
                     unsigned int k2);
    // The first record of the edge between the vertices of keys k1 and k2
    // as LookUpEdge finds it, or null. The keys of records from id
    // keptFrom on are taken as filed (they are the shell's own while it does
    // not change), those of earlier records are read from the bound shell.
    GxShellEdge *Find(unsigned int k1, unsigned int k2, GXBOOL takeReverse, int keptFrom) const;
};

#endif
