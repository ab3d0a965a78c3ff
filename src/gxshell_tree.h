// gxshell_tree.h -- the unbalanced 3D k-d tree of points with one attribute
// each (Gx3dTree), which answers half-open box queries, and its shell form
// GxShell3dTree that holds a shell's vertices.
#ifndef GXSHELL_TREE_H
#define GXSHELL_TREE_H

#include <cmath>
#include <cstdio>

#include "gxmemory.h"
#include "gxshell.h"
#include "gxwizard.h"

// Nodes visited and points reported by all box queries of the process; they
// only grow (wrapping around after 2^32 steps).
extern int Gx3dTreeNumTraverse;
extern int Gx3dTreeNumEnumerate;

// One more step of a statistics counter, without signed overflow.
inline void GxCount3dTreeStep(int &counter)
{
    counter = static_cast<int>(static_cast<unsigned int>(counter) + 1u);
}

// The caller's record handed unchanged to every Enumerate call of one query.
class GxKdTreeEnumParam {};

// A point of the tree. The split axis of a node is its depth modulo 3.
template <class T>
class Gx3dTreeNode {
public:
    int isPooled; // 1 for a node of the pool, 0 for one allocated singly
    Gx3dTreeNode *left, *right;
    T attribute;
    GxVec3 position;
    // A chain of right children at one position (coincident points) is
    // skipped in one step on insertion: its first node points to its last,
    // every other node of the chain holds null.
    Gx3dTreeNode *runTail;
    long depth;

    Gx3dTreeNode() : isPooled(1), left(nullptr), right(nullptr), attribute(), runTail(nullptr), depth(0) {}
};

// Unbalanced k-d tree: a new point goes left of a node only when the node's
// coordinate on the split axis is strictly greater, so equal (and NaN)
// coordinates go right. Queries and release use explicit stacks, as the tree
// is as deep as its insertion order makes it.
template <class T>
class Gx3dTree {
public:
    typedef Gx3dTreeNode<T> Node;

    int debugMode; // 1: box queries print trace lines on standard output
    Node *root;
    long long poolSize; // nodes in the current pool
    long long poolUsed; // pool nodes handed out
    Node *pool;

    // Empty, no pool.
    Gx3dTree() : debugMode(0), root(nullptr), poolSize(0), poolUsed(0), pool(nullptr), oldPools(nullptr), nOldPools(0)
    {
    }
    ~Gx3dTree() { CleanUp(); }
    Gx3dTree(const Gx3dTree &) = delete;
    Gx3dTree &operator=(const Gx3dTree &) = delete;

    // Releases every node and every pool; the tree is empty.
    void CleanUp()
    {
        DeleteKdTreeNode(root);
        root = nullptr;
        delete[] pool;
        pool = nullptr;
        for (long i = 0; i < nOldPools; ++i) {
            delete[] oldPools[i];
        }
        delete[] oldPools;
        oldPools = nullptr;
        nOldPools = 0;
        poolSize = 0;
        poolUsed = 0;
    }

    // A pool of n nodes for the following additions; GXOK. A pool made
    // before stays alive (its nodes may be in the tree) until CleanUp. A
    // pool the machine cannot hold is refused, GXERR with a message and the
    // tree as it was: the additions then allocate node by node.
    GXRESULT PreAllocateNode(long n)
    {
        Node *fresh = nullptr;
        if (n > 0 && (fresh = GxNewArrayOrNull<Node>(static_cast<std::size_t>(n))) == nullptr) {
            GxErrOut("Gx3dTree::PreAllocateNode()\n  Low memory warning!!\n");
            return GXERR;
        }
        if (pool) {
            Node **more = new Node *[nOldPools + 1];
            for (long i = 0; i < nOldPools; ++i) {
                more[i] = oldPools[i];
            }
            more[nOldPools++] = pool;
            delete[] oldPools;
            oldPools = more;
        }
        pool = fresh;
        poolSize = n > 0 ? n : 0;
        poolUsed = 0;
        return GXOK;
    }

    // Adds the point with its attribute; GXOK.
    GXRESULT Add(const GxVec3 &pos, const T &attr) { return AddNode(CreateNode(pos, attr)); }
    GXRESULT AddPoint(const GxVec3 &pos, const T &attr) { return Add(pos, attr); }

    // A node at pos: the next pool node while the pool lasts, else one
    // allocated singly.
    Node *CreateNode(const GxVec3 &pos)
    {
        Node *node;
        if (poolUsed < poolSize) {
            node = &pool[poolUsed++];
        } else {
            node = new Node;
            node->isPooled = 0;
        }
        node->position = pos;
        return node;
    }
    Node *CreateNode(const GxVec3 &pos, const T &attr)
    {
        Node *node = CreateNode(pos);
        node->attribute = attr;
        return node;
    }

    // Links the node into the tree; GXOK.
    GXRESULT AddNode(Node *node)
    {
        node->left = nullptr;
        node->right = nullptr;
        node->runTail = node;
        if (!root) {
            root = node;
            node->depth = 0;
            return GXOK;
        }
        const GxVec3 &q = node->position;
        Node *n = root;
        for (;;) {
            Node *head = nullptr;
            if (n->runTail && n->runTail != n && GoesRightOnEveryAxis(n->position, q)) {
                // Right at every node of the chain: on to its last node.
                head = n;
                n = n->runTail;
            }
            const int a = static_cast<int>(n->depth % 3);
            const bool goLeft = n->position[a] > q[a];
            Node *&child = goLeft ? n->left : n->right;
            if (child) {
                n = child;
                continue;
            }
            child = node;
            node->depth = n->depth + 1;
            if (!goLeft && SamePosition(n->position, q)) {
                // The chain grows: its first node learns its new last one.
                Node *first = head ? head : n;
                if (first->runTail == n) {
                    first->runTail = node;
                    node->runTail = nullptr;
                }
            }
            return GXOK;
        }
    }

    // Calls Enumerate for every point in the box with the corners c1 and c2
    // (in any order); GXOK.
    GXRESULT Traverse(GxKdTreeEnumParam *param, const GxVec3 &c1, const GxVec3 &c2) const
    {
        GxVec3 mn, mx;
        MinMax(mn, mx, c1, c2);
        return NodeTraverse<1>(nullptr, nullptr, param, mn, mx);
    }

    // Empties list, then appends the attribute of every point in the box
    // with the corners c1 and c2, in report order; GXOK.
    template <int N>
    GXRESULT MakeItemList(GxArray<T, N> &list, const GxVec3 &c1, const GxVec3 &c2) const
    {
        list.Resize(0);
        GxVec3 mn, mx;
        MinMax(mn, mx, c1, c2);
        if (debugMode == 1) {
            puts("XX4");
        }
        const GXRESULT res = NodeTraverse<N>(nullptr, &list, nullptr, mn, mx);
        if (debugMode == 1) {
            printf("XX5 %d\n", static_cast<int>(res));
        }
        return res;
    }

    // The box query: every point p with mn <= p < mx on all three axes, in
    // pre-order with a node's right subtree before its left one. Appends to
    // the lists given; with neither list calls Enumerate. GXOK.
    template <int N>
    GXRESULT NodeTraverse(GxArray<GxVec3, N> *posList, GxArray<T, N> *attrList, GxKdTreeEnumParam *param,
                          const GxVec3 &mn, const GxVec3 &mx) const
    {
        GxArray<const Node *, 64> stack;
        if (debugMode == 1) {
            printf("C %d\n", Gx3dTreeNumTraverse);
        }
        if (root) {
            Push(stack, root);
        }
        while (stack.GetN() > 0) {
            const Node *node = stack[stack.GetN() - 1];
            stack.Resize(stack.GetN() - 1);
            GxCount3dTreeStep(Gx3dTreeNumTraverse);
            const GxVec3 &p = node->position;
            if (mn.x() <= p.x() && p.x() < mx.x() && mn.y() <= p.y() && p.y() < mx.y() && mn.z() <= p.z() &&
                p.z() < mx.z()) {
                GxCount3dTreeStep(Gx3dTreeNumEnumerate);
                if (attrList) {
                    attrList->Append(node->attribute);
                }
                if (posList) {
                    posList->Append(p);
                }
                if (!attrList && !posList) {
                    Enumerate(param, p, node->attribute);
                }
            }
            if (debugMode == 1) {
                printf("E %ld\n", node->depth);
            }
            const int a = static_cast<int>(node->depth % 3);
            const double split = p[a];
            if (node->left && split >= mn[a]) {
                Push(stack, node->left);
            }
            if (debugMode == 1) {
                puts("F");
            }
            // Every point below a node whose split value is NaN went right.
            if (node->right && (mx[a] >= split || std::isnan(split))) {
                Push(stack, node->right);
            }
        }
        if (debugMode == 1) {
            puts("D");
        }
        return GXOK;
    }

    // Called for each point a Traverse query reports; does nothing here.
    virtual GXRESULT Enumerate(GxKdTreeEnumParam *, const GxVec3 &, const T &) const { return GXOK; }

    // Releases the singly allocated nodes of the subtree from node on; pool
    // nodes stay with their pool.
    void DeleteKdTreeNode(Node *node)
    {
        GxArray<Node *, 64> stack;
        if (node) {
            Push(stack, node);
        }
        while (stack.GetN() > 0) {
            Node *n = stack[stack.GetN() - 1];
            stack.Resize(stack.GetN() - 1);
            if (n->left) {
                Push(stack, n->left);
            }
            if (n->right) {
                Push(stack, n->right);
            }
            if (n->isPooled == 0) {
                delete n;
            }
        }
    }

private:
    Node **oldPools; // pools replaced by a later PreAllocateNode
    long nOldPools;

    // One more entry on top of an explicit stack.
    template <class P, class Q>
    static void Push(GxArray<P, 64> &stack, Q node)
    {
        stack.Increment();
        stack[stack.GetN() - 1] = node;
    }
    static void MinMax(GxVec3 &mn, GxVec3 &mx, const GxVec3 &c1, const GxVec3 &c2)
    {
        GxBoundingBoxMaker3 box;
        box.Begin(c1);
        box.Add(c2);
        box.Get(mn, mx);
    }
    // True when a point q goes right at a node at p whatever its split axis.
    static bool GoesRightOnEveryAxis(const GxVec3 &p, const GxVec3 &q)
    {
        return !(p.x() > q.x()) && !(p.y() > q.y()) && !(p.z() > q.z());
    }
    // True when every comparison treats a and b alike (NaN alike NaN).
    static bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
    static bool SamePosition(const GxVec3 &a, const GxVec3 &b)
    {
        return SameValue(a.x(), b.x()) && SameValue(a.y(), b.y()) && SameValue(a.z(), b.z());
    }
};

// Parameter record of GxShell3dTree's queries: the list that receives the
// vertices found.
class GxShell3dTreeEnumParam : public GxKdTreeEnumParam {
public:
    GxArray<GxShellVertexHandle, 128> *list;
    explicit GxShell3dTreeEnumParam(GxArray<GxShellVertexHandle, 128> *l) : list(l) {}
};

// A vertex tree over (some of) the vertices of a shell, at their reported
// positions at the time they were added.
class GxShell3dTree : private Gx3dTree<GxShellVertexHandle> {
public:
    GxShell3dTree() {}
    using Gx3dTree<GxShellVertexHandle>::PreAllocateNode;

    // Adds the shell's vertices in a random order, those of include only when
    // it is given and those of exclude never; prints its progress. Meant for
    // a new tree. GXOK.
    GXRESULT Build(const GxShell &shl, const GxShellVertexStore *include, const GxShellVertexStore *exclude);
    // Adds one vertex at its reported position; GXOK.
    GXRESULT AddVertex(const GxShell &shl, GxShellVertexHandle vtHd);
    // Empties list, then lists the vertices in the half-open box with the
    // corners c1 and c2 (in any order); GXOK.
    GXRESULT MakeVertexList(GxArray<GxShellVertexHandle, 128> &list, const GxVec3 &c1, const GxVec3 &c2) const;
    // Appends attr to the list of the parameter record.
    GXRESULT Enumerate(GxKdTreeEnumParam *param, const GxVec3 &pos, const GxShellVertexHandle &attr) const override;
};

#endif
