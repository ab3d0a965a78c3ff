// Tests of the shell's vertex, polygon and edge stores, the position sources,
// GxSameEdge and the box of shell vertices.
#include "gxshell_store.h"
#include "gxshellsearch.h"
#include "gxwizard.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// VH and PH shorten the shell's vertex and polygon handle types, which every test below uses.
typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// A store called without a bound shell prints the operation's name followed by this tail, so the
// expected output is the name and this text joined.
const char *const noShellTail = "\n  GxShell hasn't been set!\n";

} // namespace

// Add and Delete return GXOK only when the key's presence changes, so a repeat of either gives
// GXERR and leaves the key count as it was. The named forms AddVertex and DeleteVertex behave the
// same way.
TEST(ShellVertexStore, KeysAddedOnceAndDeletedOnce)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0));
    GxShellVertexStore st(s);
    EXPECT_EQ(st.Add(a), GXOK);
    EXPECT_EQ(st.AddVertex(a), GXERR);
    EXPECT_EQ(st.keyStore.GetN(), 1);
    EXPECT_EQ(st.IsIncluded(a), GXTRUE);
    EXPECT_EQ(st.IsIncluded(b), GXFALSE);
    EXPECT_EQ(st.Delete(a), GXOK);
    EXPECT_EQ(st.DeleteVertex(a), GXERR);
    EXPECT_EQ(st.keyStore.GetN(), 0);

    // The counted forms pass over repeats and keys already present.
    const VH list[4] = {a, b, a, b};
    // The counted constructor is given four handles, two of them repeats, and ends with two keys,
    // so repeats are skipped rather than rejected.
    GxShellVertexStore counted(s, 4, list);
    EXPECT_EQ(counted.keyStore.GetN(), 2);
    // Adding the whole list again still returns GXOK although every key is present, unlike the
    // single-handle Add, which returns GXERR for a present key.
    EXPECT_EQ(counted.Add(4, list), GXOK);
    EXPECT_EQ(counted.Add(GxConstArrayMask<VH>(4, list)), GXOK);
    EXPECT_EQ(counted.keyStore.GetN(), 2);
    EXPECT_EQ(counted.GetShell(), &s);
    // CleanUp empties the keys but keeps the shell binding, so the store can be refilled without
    // calling SetShell.
    counted.CleanUp();
    EXPECT_EQ(counted.keyStore.GetN(), 0);
    EXPECT_EQ(counted.GetShell(), &s);
}

// The store keeps search keys, not handles, so deleting the vertex from the shell leaves its key
// in keyStore. IsIncluded(a) is still false because the dead handle no longer yields that key.
TEST(ShellVertexStore, DeletedVertexKeepsItsKeyButIsNotIncluded)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0));
    GxShellVertexStore st(s);
    st.Add(a);
    ASSERT_EQ(s.DeleteVertex(a), GXOK);
    // The same slot taken by a new vertex gets a new key.
    const VH reused = s.AddVertexH(GxVec3(2, 0, 0));
    // The count still shows the old key, yet neither the dead handle nor the vertex in the reused
    // slot matches it.
    EXPECT_EQ(st.keyStore.GetN(), 1);
    EXPECT_EQ(st.IsIncluded(a), GXFALSE);
    EXPECT_EQ(st.IsIncluded(reused), GXFALSE);
}

// Before anything is added, the null handle is not included.
TEST(ShellVertexStore, NullHandleKeyMakesEveryDeadHandleIncluded)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0));
    const VH dead = s.AddVertexH(GxVec3(1, 0, 0));
    s.DeleteVertex(dead);
    GxShellVertexStore st(s);
    EXPECT_EQ(st.IsIncluded(VH()), GXFALSE);
    // Adding the null handle stores GXNULLHASHKEY. After that, the null handle and the deleted
    // vertex both test as included, since both resolve to that key, while the live vertex a does
    // not.
    EXPECT_EQ(st.Add(VH()), GXOK);
    EXPECT_EQ(st.keyStore.IsIncluded(GXNULLHASHKEY), GXTRUE);
    EXPECT_EQ(st.IsIncluded(VH()), GXTRUE);
    EXPECT_EQ(st.IsIncluded(dead), GXTRUE);
    EXPECT_EQ(st.IsIncluded(a), GXFALSE);
}

// Each of the three store kinds is default-constructed with no shell. Every call must print its
// operation name and noShellTail, and must return GXFALSE for a query or GXERR for a change.
TEST(ShellStores, WithoutShellEachOperationNamesItselfAndFails)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0));
    const VH list[1] = {a};
    GxShellVertexStore vs;
    GxShellPolygonStore ps;
    GxShellEdgeStore es;
    std::string out;
    // run captures stdout around one call and checks both the result and the printed text, tagging
    // any failure with the operation's name. Each lambda casts its result to int so that all calls
    // share one result type.
    auto run = [&out](const char *operation, auto call, int expected) {
        int r = -1;
        out = CapturedStdout([&] { r = call(); });
        EXPECT_EQ(r, expected) << operation;
        EXPECT_EQ(out, std::string(operation) + noShellTail) << operation;
    };
    run(
        "IsIncluded", [&] { return static_cast<int>(vs.IsIncluded(a)); }, GXFALSE);
    run(
        "Add", [&] { return static_cast<int>(vs.AddVertex(a)); }, GXERR);
    // The counted and masked forms of Add print the same name, "Add".
    run(
        "Add", [&] { return static_cast<int>(vs.AddVertex(1, list)); }, GXERR);
    run(
        "Add", [&] { return static_cast<int>(vs.Add(GxConstArrayMask<VH>(1, list))); }, GXERR);
    run(
        "Delete", [&] { return static_cast<int>(vs.DeleteVertex(a)); }, GXERR);
    run(
        "IsIncluded", [&] { return static_cast<int>(ps.IsIncluded(PH())); }, GXFALSE);
    run(
        "Add", [&] { return static_cast<int>(ps.AddPolygon(PH())); }, GXERR);
    run(
        "Delete", [&] { return static_cast<int>(ps.DeletePolygon(PH())); }, GXERR);
    run(
        "Add", [&] { return static_cast<int>(es.AddEdge(a, a)); }, GXERR);
    run(
        "Delete", [&] { return static_cast<int>(es.DeleteEdge(a, a)); }, GXERR);
    run(
        "IsIncluded", [&] { return static_cast<int>(es.IsIncluded(a, a)); }, GXFALSE);
    // None of the failed calls stored a key.
    EXPECT_EQ(vs.keyStore.GetN(), 0);
    EXPECT_EQ(es.keyStore.GetN(), 0);

    // Binding the shell later makes the same store work.
    vs.SetShell(s);
    EXPECT_EQ(vs.Add(a), GXOK);
    EXPECT_EQ(vs.IsIncluded(a), GXTRUE);
}

// Two polygons over the same three vertices still get distinct keys. The store holds only polygon
// keys, so a vertex key is absent although that vertex lies in both polygons.
TEST(ShellPolygonStore, KeysOfPolygonsNotOfVertices)
{
    GxShell s;
    const VH v[3] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(0, 1, 0))};
    const PH p = s.AddPolygonH(3, v);
    const PH q = s.AddPolygonH(3, v);
    const PH list[3] = {p, p, q};
    GxShellPolygonStore st(s, 3, list);
    EXPECT_EQ(st.keyStore.GetN(), 2);
    EXPECT_EQ(st.keyStore.IsIncluded(s.GetSearchKey(p)), GXTRUE);
    EXPECT_EQ(st.keyStore.IsIncluded(s.GetSearchKey(v[0])), GXFALSE);
    // Adding p again fails because its key is present, and deleting q leaves p's key in place.
    EXPECT_EQ(st.Add(p), GXERR);
    EXPECT_EQ(st.Delete(q), GXOK);
    EXPECT_EQ(st.IsIncluded(q), GXFALSE);
    EXPECT_EQ(st.IsIncluded(p), GXTRUE);
}

// The edge store treats (a, b) and (b, a) as one key, so adding the reverse pair fails while
// querying it succeeds. The two-handle array form works for both IsIncluded and Delete.
TEST(ShellEdgeStore, PairsInEitherOrder)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(2, 0, 0));
    GxShellEdgeStore st(s);
    EXPECT_EQ(st.Add(a, b), GXOK);
    EXPECT_EQ(st.Add(b, a), GXERR);
    EXPECT_EQ(st.IsIncluded(b, a), GXTRUE);
    EXPECT_EQ(st.IsIncluded(a, c), GXFALSE);
    const VH ends[2] = {b, a};
    EXPECT_EQ(st.IsIncluded(ends), GXTRUE);
    EXPECT_EQ(st.Delete(ends), GXOK);
    EXPECT_EQ(st.IsIncluded(a, b), GXFALSE);
    EXPECT_EQ(st.Delete(a, b), GXERR);
    // A loop edge and the edge of a single vertex with a null handle.
    EXPECT_EQ(st.AddEdge(c, c), GXOK);
    EXPECT_EQ(st.IsIncluded(c, c), GXTRUE);
    // The loop edge (c, c) is a different key from c paired with a null handle.
    EXPECT_EQ(st.IsIncluded(c, VH()), GXFALSE);
}

// GxSameEdge compares two endpoint pairs as unordered pairs. (1, 2) matches both (2, 1) and (1, 2)
// but not (1, 3), and (1, 1) matches only (1, 1). The handle overloads, with separate handles or
// two-element arrays, treat null handles as equal.
TEST(ShellEdge, SameEdgeInEitherDirection)
{
    const int a = 1, b = 2, c = 3;
    EXPECT_EQ(GxSameEdge(a, b, b, a), GXTRUE);
    EXPECT_EQ(GxSameEdge(a, b, a, b), GXTRUE);
    EXPECT_EQ(GxSameEdge(a, b, a, c), GXFALSE);
    EXPECT_EQ(GxSameEdge(a, a, a, a), GXTRUE);
    EXPECT_EQ(GxSameEdge(a, a, a, b), GXFALSE);
    const VH h1 = VH(), h2[2] = {VH(), VH()};
    EXPECT_EQ(GxSameEdge(h2, h2), GXTRUE);
    EXPECT_EQ(GxSameEdge(h1, h1, h1, h1), GXTRUE);
}

// Called through its base-class reference, the pass-through source applies the shell's matrix: the
// stored (1, 2, 3), translated by 10 in x, comes back as (11, 2, 3).
TEST(ShellPositionSource, PassThroughReportsThroughTheMatrix)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(1, 2, 3));
    GxMatrix4x4 m(GXTRUE);
    m.Translate(10, 0, 0);
    s.SetMatrix(m);
    const GxShellPassThroughSource src(s);
    const GxShellVertexPositionSource &base = src;
    ExpectVec(base.GetVertexPosition(a), 11, 2, 3);
}

// Begin seeds the box at (100, 100, 100), yet Make over the three vertices gives min (-3, 2, -2)
// and max (1, 7, 4). Make therefore restarts the box from the vertices instead of growing the
// seed.
TEST(ShellBoundingBoxMaker, BoxOfVerticesStartsEmpty)
{
    GxShell s;
    const VH v[3] = {s.AddVertexH(GxVec3(1, 5, -2)), s.AddVertexH(GxVec3(-3, 2, 0)), s.AddVertexH(GxVec3(0, 7, 4))};
    GxBoundingBoxMaker3 box;
    box.Begin(GxVec3(100, 100, 100));
    box.Make(s, 3, v);
    GxVec3 mn, mx;
    box.Get(mn, mx);
    ExpectVec(mn, -3, 2, -2, 0);
    ExpectVec(mx, 1, 7, 4, 0);

    // No vertex: the box is empty, so the next point starts it afresh.
    box.Make(s, 0, v);
    // Because the zero-vertex Make left the box empty, this single point becomes both its min and
    // its max.
    box.Add(GxVec3(9, 9, 9));
    box.Get(mn, mx);
    ExpectVec(mn, 9, 9, 9, 0);
    ExpectVec(mx, 9, 9, 9, 0);
}

// ---------------------------------------------------------------- iteration

TEST(ShellStoreIteration, KeysBecomeHandlesThroughTheSearchTable)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(0, 1, 0));
    const VH tri[3] = {a, b, c};
    const PH p = s.AddPolygonH(3, tri), q = s.AddPolygonH(3, tri);
    // One store holds the triangle's three vertex keys and the other holds both polygon keys.
    GxShellVertexStore vs(s, 3, tri);
    const PH both[2] = {p, q};
    GxShellPolygonStore ps(s, 2, both);

    // Without a search table every position is the null handle.
    const GxArray<VH, 1> none = vs.GetArray();
    // GetArray gives one entry per stored key even when no handle can be recovered from it.
    ASSERT_EQ(none.GetN(), 3);
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(none[i], VH());
    }

    // Once a search table is attached, iterating the store turns each key back into a vertex
    // handle. Collecting the handles in a set makes the check independent of order.
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    std::set<int> seen;
    for (VH h : vs) {
        seen.insert(h.GetRawIndex());
    }
    EXPECT_EQ(seen, (std::set<int>{a.GetRawIndex(), b.GetRawIndex(), c.GetRawIndex()}));
    // A polygon deleted from the shell keeps its key here; it now gives null.
    s.DeletePolygon(q);
    // After q is deleted, the array still has two entries: p's handle and a null handle for q's
    // leftover key.
    const GxArray<PH, 1> polygons = ps.GetArray();
    ASSERT_EQ(polygons.GetN(), 2);
    EXPECT_EQ(std::set<int>({polygons[0].GetRawIndex(), polygons[1].GetRawIndex()}),
              (std::set<int>{p.GetRawIndex(), PH().GetRawIndex()}));
    // The order is the key store's, whatever the shell's.
    long k = 0;
    // Iterating keyStore yields the raw keys in the same order GetArray used, so FindPolygon on
    // the k-th key must give the k-th array entry.
    for (unsigned int key : ps.keyStore) {
        EXPECT_EQ(polygons[k++], t.FindPolygon(s, key));
    }

    // A store without a shell: null handles, no shell to ask.
    GxShellVertexStore lone;
    // A key taken from shell s is inserted straight into the key store. Without a shell, iteration
    // yields only null handles, and GetArray still has one entry.
    lone.keyStore.AddKey(s.GetSearchKey(a));
    for (VH h : lone) {
        EXPECT_EQ(h, VH());
    }
    EXPECT_EQ(lone.GetArray().GetN(), 1);
}

// Each negative count or missing list is refused before any key is stored, and each prints the
// same "Add" message. All four calls run inside one capture, so the printed text is that message
// four times.
TEST(ShellStoreBadArguments, NegativeCountsAndMissingListsAddNothing)
{
    GxShell shl;
    const GxShellVertexHandle v[1] = {shl.AddVertexH(GxVec3(0, 0, 0))};
    GxShellVertexStore vs(shl);
    GxShellPolygonStore ps(shl);
    GXRESULT r[4];
    const std::string printed = CapturedStdout([&] {
        r[0] = vs.AddVertex(-1, v);
        r[1] = vs.AddVertex(3, nullptr);
        r[2] = ps.AddPolygon(-1, nullptr);
        r[3] = ps.AddPolygon(3, nullptr);
    });
    for (GXRESULT x : r) {
        EXPECT_EQ(x, GXERR);
    }
    EXPECT_EQ(vs.IsIncluded(v[0]), GXFALSE);
    // begin() equal to end() means iteration over both stores yields nothing.
    EXPECT_EQ(vs.begin() != vs.end(), false);
    EXPECT_EQ(ps.begin() != ps.end(), false);
    std::string one = "Add\n  The count is negative, or the list is missing.\n";
    EXPECT_EQ(printed, one + one + one + one);
}
