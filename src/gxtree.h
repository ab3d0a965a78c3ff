// gxtree.h -- ordered search trees: GxBinaryTree2, a binary search tree of
// (key, value) nodes kept in one array and addressed by integer node
// handles, each node knowing the heights of its two subtrees; and
// GxAVLTree, which rebalances it after every insertion and deletion.
#ifndef GXTREE_H
#define GXTREE_H

#include "gxarray.h"
#include "gxprintf.h"

#include <cstdint>
#include <cstdio>
#include <utility>

// Binary search tree ordered by the comparer Cmp (keys for which
// Cmp::AIsSmallerThanB(key, node key) holds go left, all others, equal keys
// included, go right). Nodes live in one growable array; deleted nodes are
// recycled, most recently deleted first.
template <class K, class V, class Cmp>
class GxBinaryTree2 {
public:
    // Index of a node; -1 is the null handle. Valid until its node is
    // deleted.
    class NodeHandle {
    public:
        // The null handle.
        NodeHandle() : index(-1) {}
        // The handle of node index i.
        explicit NodeHandle(std::int32_t i) : index(i) {}
        // Makes this the null handle.
        void Nullify() { index = -1; }
        // Whether this is (is not) the null handle.
        bool IsNull() const { return index < 0; }
        bool IsNotNull() const { return index >= 0; }
        // Handles are equal when they name the same node index.
        bool operator==(const NodeHandle &h) const { return index == h.index; }
        bool operator!=(const NodeHandle &h) const { return index != h.index; }

        std::int32_t index;
    };

    // One node: key, value, links and the heights of its subtrees.
    class Node {
    public:
        // Key and value default-constructed, no links, heights 0.
        Node() : leftHeight(0), rightHeight(0) {}
        // Copying and assignment transfer key and value first, then the
        // links and heights (the members' order).
        Node(const Node &) = default;
        Node(Node &&) = default;
        Node &operator=(const Node &) = default;
        Node &operator=(Node &&) = default;

        // No links, heights 0; key and value are left as they are.
        void Initialize()
        {
            left.Nullify();
            right.Nullify();
            up.Nullify();
            leftHeight = 0;
            rightHeight = 0;
        }

        // Left height minus right height.
        std::int32_t Balance() const { return leftHeight - rightHeight; }

        K key;
        V value;
        NodeHandle left;
        NodeHandle right;
        NodeHandle up;
        std::int32_t leftHeight;
        std::int32_t rightHeight;
    };

    // An empty tree.
    GxBinaryTree2() : nNode(0) { CleanUp(); }

    // Empties the tree; the next node created has index 0.
    void CleanUp()
    {
        nNode = 0;
        nodes.CleanUp();
        freeList.CleanUp();
        root.Nullify();
    }

    // The number of nodes.
    std::int64_t GetN() const { return nNode; }
    std::int64_t size() const { return nNode; }
    // The root, null for an empty tree.
    NodeHandle RootNode() const { return root; }
    // The null handle.
    static NodeHandle Null() { return NodeHandle(); }

    // Navigation; a null handle gives a null handle.
    NodeHandle Left(NodeHandle h) const { return h.IsNull() ? h : nodes[h.index].left; }
    NodeHandle Right(NodeHandle h) const { return h.IsNull() ? h : nodes[h.index].right; }
    NodeHandle Up(NodeHandle h) const { return h.IsNull() ? h : nodes[h.index].up; }

    // The left-most node (first in the comparer's order), null when empty.
    NodeHandle First() const
    {
        NodeHandle h = root;
        while (h.IsNotNull() && nodes[h.index].left.IsNotNull())
            h = nodes[h.index].left;
        return h;
    }

    // GXTRUE when h is its parent's left child, GXFALSE when the right
    // child, GXBOOLUNKNOWN when h has no parent.
    GXBOOL IsLeftOfUp(NodeHandle h) const
    {
        NodeHandle p = Up(h);
        if (p.IsNull())
            return GXBOOLUNKNOWN;
        return nodes[p.index].left == h ? GXTRUE : GXFALSE;
    }

    // The last node reached by right links from h, with depth the number
    // of steps taken.
    NodeHandle RightMostOf(int &depth, NodeHandle h) const
    {
        depth = 0;
        if (h.IsNull())
            return h;
        while (nodes[h.index].right.IsNotNull()) {
            h = nodes[h.index].right;
            ++depth;
        }
        return h;
    }

    // Left height minus right height of h; 0 for a null handle.
    std::int32_t Balance(NodeHandle h) const { return h.IsNull() ? 0 : nodes[h.index].Balance(); }

    // The node of h (null for a null handle); valid until the next node is
    // created.
    Node *GetNode(NodeHandle h) { return h.IsNull() ? nullptr : &nodes[h.index]; }
    const Node *GetNode(NodeHandle h) const { return h.IsNull() ? nullptr : &nodes[h.index]; }
    // Key and value of a non-null handle.
    K GetKey(NodeHandle h) const { return nodes[h.index].key; }
    V &GetValue(NodeHandle h) { return nodes[h.index].value; }
    const V &GetValue(NodeHandle h) const { return nodes[h.index].value; }
    V &operator[](NodeHandle h) { return nodes[h.index].value; }
    const V &operator[](NodeHandle h) const { return nodes[h.index].value; }

    // Adds a node with key and value below the node where the search path
    // ends (equal keys to the right); returns its handle.
    NodeHandle Insert(K key, const V &value)
    {
        NodeHandle n = CreateNode();
        Node &node = nodes[n.index];
        node.key = std::move(key);
        node.value = value;
        if (root.IsNull()) {
            root = n;
        } else {
            NodeHandle cur = root;
            for (;;) {
                Node &c = nodes[cur.index];
                NodeHandle &child = Cmp::AIsSmallerThanB(node.key, c.key) ? c.left : c.right;
                if (child.IsNull()) {
                    child = n;
                    node.up = cur;
                    break;
                }
                cur = child;
            }
        }
        UpdateHeightAutoStop(node.up);
        ++nNode;
        return n;
    }

    // The first node on the search path whose key is Cmp::Equal to key, or
    // null.
    NodeHandle FindNode(const K &key) const
    {
        NodeHandle h = root;
        while (h.IsNotNull()) {
            const Node &n = nodes[h.index];
            if (Cmp::Equal(key, n.key))
                return h;
            h = Cmp::AIsSmallerThanB(key, n.key) ? n.left : n.right;
        }
        return h;
    }

    // Removes node h; a node with two children is replaced by the right-most
    // node of its left subtree, relinked so that no other handle changes.
    // upOut receives the node from which heights were updated. GXOK.
    GXRESULT Delete(NodeHandle &upOut, NodeHandle h)
    {
        if (SimpleDetach(upOut, h) != GXOK) {
            NodeHandle p = nodes[h.index].up;
            GXBOOL wasLeft = IsLeftOfUp(h);
            int depth;
            NodeHandle r = RightMostOf(depth, nodes[h.index].left);
            SimpleDetach(upOut, r);
            if (upOut == h)
                upOut = r;
            Node &hn = nodes[h.index];
            Node &rn = nodes[r.index];
            rn.left = hn.left;
            rn.right = hn.right;
            if (rn.left.IsNotNull())
                nodes[rn.left.index].up = r;
            if (rn.right.IsNotNull())
                nodes[rn.right.index].up = r;
            UpdateUp(p, wasLeft, r);
            UpdateHeightAutoStop(r);
        }
        MakeNodeAvailable(h);
        --nNode;
        return GXOK;
    }

    // A node index for a new node, the most recently freed one first, with
    // fresh links and heights (key and value keep what they held).
    NodeHandle CreateNode()
    {
        std::int32_t i;
        long nFree = freeList.GetN();
        if (nFree > 0) {
            i = static_cast<std::int32_t>(freeList[nFree - 1]);
            freeList.Resize(nFree - 1);
        } else {
            nodes.Increment();
            i = static_cast<std::int32_t>(nodes.GetN() - 1);
        }
        nodes[i].Initialize();
        return NodeHandle(i);
    }

    // Gives the index of h back for reuse.
    void MakeNodeAvailable(NodeHandle h) { freeList.Append(static_cast<long>(h.index)); }

    // Unlinks h when it has at most one child, the child taking its place;
    // GXERR without change when it has two.
    GXRESULT SimpleDetach(NodeHandle &upOut, NodeHandle h)
    {
        const Node &n = nodes[h.index];
        if (n.left.IsNotNull() && n.right.IsNotNull())
            return GXERR;
        NodeHandle child = n.left.IsNotNull() ? n.left : n.right;
        NodeHandle p = n.up;
        upOut = p;
        UpdateUp(p, IsLeftOfUp(h), child);
        UpdateHeightAutoStop(p);
        return GXOK;
    }

    // Makes child the left (isLeft GXTRUE) or right child of up, or the
    // root when up is null, and child's parent up.
    void UpdateUp(NodeHandle up, GXBOOL isLeft, NodeHandle child)
    {
        if (up.IsNull())
            root = child;
        else if (isLeft == GXTRUE)
            nodes[up.index].left = child;
        else
            nodes[up.index].right = child;
        if (child.IsNotNull())
            nodes[child.index].up = up;
    }

    // Single rotations; GXERR without change when the child needed is
    // missing.
    GXRESULT RotateLeft(NodeHandle h) { return Rotate(h, &Node::right, &Node::left); }
    GXRESULT RotateRight(NodeHandle h) { return Rotate(h, &Node::left, &Node::right); }

    // Recomputes the two heights of node from its children.
    void UpdateHeightSingle(Node *node)
    {
        node->leftHeight = SubtreeHeight(node->left);
        node->rightHeight = SubtreeHeight(node->right);
    }

    // Recomputes the heights of h and carries the change upwards, stopping
    // at the first ancestor whose height does not change.
    void UpdateHeightAutoStop(NodeHandle h)
    {
        if (h.IsNull())
            return;
        UpdateHeightSingle(&nodes[h.index]);
        std::int32_t t = TallerSide(nodes[h.index]);
        for (;;) {
            NodeHandle p = nodes[h.index].up;
            if (p.IsNull())
                return;
            Node &pn = nodes[p.index];
            std::int32_t before = TallerSide(pn);
            if (pn.left == h)
                pn.leftHeight = t + 1;
            else
                pn.rightHeight = t + 1;
            t = TallerSide(pn);
            h = p;
            if (t == before)
                return;
        }
    }

private:
    using Link = NodeHandle Node::*;

    static std::int32_t TallerSide(const Node &n)
    {
        return n.leftHeight > n.rightHeight ? n.leftHeight : n.rightHeight;
    }

    std::int32_t SubtreeHeight(NodeHandle child) const
    {
        return child.IsNull() ? 0 : 1 + TallerSide(nodes[child.index]);
    }

    // Rotation of h with its child on side 'down' (right for a left
    // rotation); 'other' is the opposite side.
    GXRESULT Rotate(NodeHandle h, Link down, Link other)
    {
        NodeHandle r = nodes[h.index].*down;
        if (r.IsNull())
            return GXERR;
        NodeHandle p = nodes[h.index].up;
        NodeHandle inner = nodes[r.index].*other;
        nodes[h.index].*down = inner;
        if (inner.IsNotNull())
            nodes[inner.index].up = h;
        nodes[r.index].*other = h;
        nodes[h.index].up = r;
        if (p.IsNull()) {
            root = r;
        } else if (nodes[p.index].left == h) {
            nodes[p.index].left = r;
        } else {
            nodes[p.index].right = r;
        }
        nodes[r.index].up = p;
        UpdateHeightSingle(&nodes[h.index]);
        UpdateHeightAutoStop(r);
        return GXOK;
    }

    std::int64_t nNode;
    GxArray<Node, 1, long> nodes;
    GxArray<long, 1, long> freeList;
    NodeHandle root;
};

// Binary search tree kept height-balanced (AVL): after every insertion and
// deletion the path to the root is walked and rotated where a node's
// subtrees differ in height by two.
template <class K, class V, class Cmp>
class GxAVLTree : public GxBinaryTree2<K, V, Cmp> {
    using Base = GxBinaryTree2<K, V, Cmp>;

public:
    using NodeHandle = typename Base::NodeHandle;
    using Node = typename Base::Node;

    // Inserts as the plain tree does, then rebalances; returns the handle
    // of the new node.
    NodeHandle Insert(K key, const V &value)
    {
        NodeHandle n = Base::Insert(std::move(key), value);
        AutoRebalance(this->Up(n));
        return n;
    }

    // Deletes node h as the plain tree does, then rebalances; GXOK.
    GXRESULT Delete(NodeHandle h)
    {
        NodeHandle up = h;
        Base::Delete(up, h);
        std::int32_t b = this->Balance(up);
        if (b < -1)
            AutoRebalance(this->Right(up));
        else if (b > 1)
            AutoRebalance(this->Left(up));
        else
            AutoRebalance(up);
        return GXOK;
    }

    // Walks from x up to the root; at each ancestor p whose balance reached
    // 2 or -2 it rotates p towards its taller side, first rotating x (the
    // child the walk came through) when x leans the other way. The walk
    // goes on from p, which a rotation has moved down, so a rotation that
    // leaves the new subtree root unbalanced is repaired one step later. A
    // balance beyond two is reported and ends the walk.
    void AutoRebalance(NodeHandle x)
    {
        for (NodeHandle p = this->Up(x); p.IsNotNull(); x = p, p = this->Up(x)) {
            std::int32_t b = this->Balance(p);
            if (b < -2 || b > 2) {
                puts("Tree balance already broken.");
                return;
            }
            if (b > 1) {
                if (this->Balance(x) < 0)
                    this->RotateLeft(x);
                this->RotateRight(p);
            } else if (b < -1) {
                if (this->Balance(x) > 0)
                    this->RotateRight(x);
                this->RotateLeft(p);
            }
        }
    }
};

#endif
