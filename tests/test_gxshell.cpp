// Tests of the shell: records, reference counts, ids after deletions, the
// matrix round trip, the cached bounding box, freezing, copying, walking,
// the vertex mapping, the hooks, and bad arguments refused unchanged.
#include "gxshell.h"
#include "gxshellsearch.h"
#include "gxtest_shell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Short names for the shell's vertex and polygon handles; a default-constructed handle is what
// refused additions return and what lookups of unknown ids give.
typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// The two lines printed by the non-const GetVertex when a handle names a deleted or frozen vertex,
// is null or belongs to another shell; several tests expect it word for word.
const char *const msgBadVertex =
    "GxShell::GetVertex()\n  Trying to access to a frozen vertex or by a handle for another shell!!\n";

// Unit square z=0 split into two triangles; returns the four corners.
std::vector<VH> AddSquare(GxShell &s)
{
    std::vector<VH> v = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(1, 1, 0)),
                         s.AddVertexH(GxVec3(0, 1, 0))};
    // Triangles (0, 1, 2) and (2, 3, 0) share corners 0 and 2, so those have reference count 2 and
    // corners 1 and 3 have 1; later tests rely on these counts.
    const VH t1[3] = {v[0], v[1], v[2]};
    const VH t2[3] = {v[2], v[3], v[0]};
    s.AddPolygonH(3, t1);
    s.AddPolygonH(3, t2);
    return v;
}

std::vector<VH> Handles(const GxShellPolygon &p)
{
    // Copies the polygon's handle array into a vector so that whole lists compare in one
    // EXPECT_EQ.
    return std::vector<VH>(p.GetVertexArray(), p.GetVertexArray() + p.GetNumVertex());
}

} // namespace

// ---------------------------------------------------------------- records

TEST(ShellRecords, InvertReversesListAndNegatesNormal)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(1, 1, 0)),
             d = s.AddVertexH(GxVec3(0, 1, 0));
    struct Case {
        std::vector<VH> in, out;
        GxVec3 normal, inverted;
    } cases[] = {
        {{a, b, c, d}, {d, c, b, a}, GxVec3(0, 0, 2), GxVec3(0, 0, -2)},
        {{a, b, c}, {c, b, a}, GxVec3(1, 0, 0), GxVec3(-1, 0, 0)},
        {{a}, {a}, GxVec3(0, 0, 0), GxVec3(0, 0, 0)},
    };
    // Invert reverses the order and negates the normal; a one-vertex list stays as it is and a
    // zero normal stays zero.
    for (const Case &cs : cases) {
        GxShellPolygon p;
        p.SetVertexList(static_cast<long>(cs.in.size()), cs.in.data());
        p.SetNormal(cs.normal);
        p.Invert();
        EXPECT_EQ(Handles(p), cs.out);
        ExpectVec(p.GetNormal(), cs.inverted.x(), cs.inverted.y(), cs.inverted.z(), 0.0);
    }
}

TEST(ShellRecords, NegativeReferenceCountIsReportedAndKept)
{
    GxShellVertex v;
    GXRESULT res = GXOK;
    // Decrementing a count of 0 reports an error and prints, yet the count still goes to -1: it is
    // not held at 0, and one increment brings it back to 0.
    const std::string printed = CapturedStdout([&] { res = v.DecrementReferenceCount(); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShellVertex::DecrementReferenceCount(void)\n  Reference count became negative\n");
    EXPECT_EQ(v.GetReferenceCount(), -1);
    v.IncrementReferenceCount();
    EXPECT_EQ(v.GetReferenceCount(), 0);
}

TEST(ShellRecords, CopyAttributeLeavesSpecialAttribute)
{
    GxShellVertex from, to;
    from.freeAttribute0 = 1;
    from.freeAttribute4 = 5;
    // The two pointers only mark which record a special attribute belongs to; CopyAttribute takes
    // the free attributes from the source and leaves the target's own marker.
    from.SetSpecialAttribute(reinterpret_cast<GxShellSpecialAttribute *>(&from));
    to.SetSpecialAttribute(reinterpret_cast<GxShellSpecialAttribute *>(&to));
    to.CopyAttribute(from);
    EXPECT_EQ(to.freeAttribute0, 1);
    EXPECT_EQ(to.freeAttribute4, 5);
    EXPECT_EQ(to.GetSpecialAttribute(), reinterpret_cast<GxShellSpecialAttribute *>(&to));
}

TEST(ShellRecords, NewPolygonIsGreyWithZeroNormal)
{
    GxShell s;
    const VH v[3] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(0, 1, 0))};
    const PH h = s.AddPolygonH(3, v);
    // A polygon added without a colour is mid grey, 128 per channel with alpha 255, and its normal
    // stays zero until one is set.
    const GxColor c = s.GetColor(h);
    EXPECT_EQ(c.Ri(), 128);
    EXPECT_EQ(c.Gi(), 128);
    EXPECT_EQ(c.Bi(), 128);
    EXPECT_EQ(c.Ai(), 255);
    ExpectVec(s.GetNormal(h), 0, 0, 0, 0.0);
}

TEST(ShellRecords, ListFromIdsPutsNullForUnknownId)
{
    GxShell s;
    s.AddVertexH(GxVec3(0, 0, 0));
    s.AddVertexH(GxVec3(1, 0, 0));
    const int ids[3] = {1, 7, 0};
    GxShellPolygon p;
    // Only ids 0 and 1 exist, so id 7 becomes a null handle in its place; the call still succeeds
    // and keeps all three entries.
    EXPECT_EQ(p.SetVertexList(s, 3, ids), GXOK);
    ASSERT_EQ(p.GetNumVertex(), 3);
    EXPECT_EQ(p.GetVertexHandle(0), s.GetVertexHandleFromId(1));
    EXPECT_EQ(p.GetVertexHandle(1), VH());
    EXPECT_EQ(p.GetVertexHandle(2), s.GetVertexHandleFromId(0));
}

TEST(ShellRecords, LiveItemCounterFollowsShellStorage)
{
    // The live count of shell items rises while the shell holds the square and returns to its
    // starting value once the shell is destroyed.
    const int before = GxShellItemLiveCount();
    {
        GxShell s;
        AddSquare(s);
        EXPECT_GT(GxShellItemLiveCount(), before);
    }
    EXPECT_EQ(GxShellItemLiveCount(), before);
}

// ------------------------------------------------------ reference counts

TEST(ShellEditing, ReferenceCountsFollowPolygons)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(0, 1, 0));
    const VH twice[4] = {a, b, a, c};
    const PH p = s.AddPolygonH(4, twice);
    // Vertex a appears twice in the list, so it gets two references.
    EXPECT_EQ(s.GetVertexReferenceCount(a), 2);
    EXPECT_EQ(s.GetVertexReferenceCount(b), 1);

    const VH other[3] = {b, c, c};
    // Replacing the list with {b, c, c} drops a to 0, keeps b at 1 and gives c two references.
    EXPECT_EQ(s.ModifyPolygon(p, 3, other), GXOK);
    EXPECT_EQ(s.GetVertexReferenceCount(a), 0);
    EXPECT_EQ(s.GetVertexReferenceCount(b), 1);
    EXPECT_EQ(s.GetVertexReferenceCount(c), 2);

    GXRESULT res = GXOK;
    // A vertex still used by a polygon cannot be deleted; the call prints and the vertex count
    // stays at 3.
    const std::string printed = CapturedStdout([&] { res = s.DeleteVertex(c); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::DeleteVertex\n  Tried to delete a Vertex in use\n");
    EXPECT_EQ(s.GetNumVertex(), 3);

    // Deleting the polygon releases c's references, after which c can go.
    EXPECT_EQ(s.DeletePolygon(p), GXOK);
    EXPECT_EQ(s.GetVertexReferenceCount(c), 0);
    EXPECT_EQ(s.DeleteVertex(c), GXOK);
    EXPECT_EQ(s.GetNumVertex(), 2);
}

TEST(ShellEditing, AddPolygonRefusesDeadHandleBeforeStoringIt)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), dead = s.AddVertexH(GxVec3(0, 1, 0));
    // The refusal must come before any count is touched: a and b stand before the bad entry yet
    // stay at 0, and no polygon is stored. The second list has a null handle in the middle.
    s.DeleteVertex(dead);
    const VH cases[][3] = {{a, b, dead}, {a, VH(), b}};
    for (const auto &list : cases) {
        PH added;
        const std::string printed = CapturedStdout([&] { added = s.AddPolygonH(3, list); });
        EXPECT_EQ(added, PH());
        EXPECT_EQ(printed, msgBadVertex);
        EXPECT_EQ(s.GetNumPolygon(), 0);
        EXPECT_EQ(s.GetVertexReferenceCount(a), 0);
        EXPECT_EQ(s.GetVertexReferenceCount(b), 0);
    }
    // The slot of the dead vertex is still free: the next vertex reuses it
    // with a count of 0, not one inherited from a refused polygon.
    const VH reused = s.AddVertexH(GxVec3(5, 5, 5));
    EXPECT_EQ(reused, dead);
    EXPECT_EQ(s.GetVertexReferenceCount(reused), 0);
}

TEST(ShellEditing, ModifyPolygonOfFrozenPolygonChangesNothing)
{
    GxShell s;
    const std::vector<VH> v = AddSquare(s);
    const PH p = s.FindNextPolygon(PH());
    // Freezing releases the frozen triangle's references, so v[1] is at 0 and v[3] at 1 from the
    // other triangle; the refused ModifyPolygon must leave both.
    s.FreezePolygon(p);
    const VH list[3] = {v[0], v[1], v[3]};
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = s.ModifyPolygon(p, 3, list); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed,
              "GxShell::GetPolygon()\n  Trying to access to a frozen polygon or by a handle for another shell!!\n");
    EXPECT_EQ(s.GetVertexReferenceCount(v[1]), 0);
    EXPECT_EQ(s.GetVertexReferenceCount(v[3]), 1);
}

// ------------------------------------------------------------------ ids

TEST(ShellIds, AddReturnsRealIdAlsoWhenASlotIsReused)
{
    GxShell s;
    for (int i = 0; i < 5; ++i) {
        // With no deletions the ids come out 0 to 4 in order.
        EXPECT_EQ(s.AddVertex(GxVec3(i, 0, 0)), i);
    }
    // Free the slot of id 1; the next vertex fills it and so has id 1, not
    // the count minus one.
    EXPECT_EQ(s.DeleteVertex(s.GetVertexHandleFromId(1)), GXOK);
    EXPECT_EQ(s.AddVertex(GxVec3(9, 9, 9)), 1);
    // Positions are looked up by id only after Encache; the reused slot reports the new position
    // (9, 9, 9).
    s.Encache();
    GxVec3 p;
    s.GetVertexPosition(p, 1);
    ExpectVec(p, 9, 9, 9);

    // Polygons reuse a freed slot the same way: deleting id 0 makes the next polygon id 0 again.
    const GxVec3 tri[3] = {GxVec3(0, 0, 1), GxVec3(1, 0, 1), GxVec3(0, 1, 1)};
    EXPECT_EQ(s.AddPolygonVertex(3, tri), 0);
    EXPECT_EQ(s.AddPolygonVertex(3, tri), 1);
    EXPECT_EQ(s.AddPolygonVertex(3, tri), 2);
    s.DeletePolygon(s.GetPolygonHandleFromId(0));
    EXPECT_EQ(s.AddPolygonVertex(3, tri), 0);
}

TEST(ShellIds, IdsNeedTheCacheAndFollowDeletions)
{
    GxShell s;
    std::vector<VH> v;
    for (int i = 0; i < 5; ++i) {
        v.push_back(s.AddVertexH(GxVec3(i, 0, 0)));
    }
    // Before Encache no handle has an id; afterwards v[3] has 3 and the null handle has none.
    EXPECT_EQ(s.GetVertexIdFromHandle(v[3]), -1);
    s.Encache();
    EXPECT_EQ(s.GetVertexIdFromHandle(v[3]), 3);
    EXPECT_EQ(s.GetVertexIdFromHandle(VH()), -1);
    // Freezing v[1] disturbs later ids: v[0] keeps 0, but handles past the frozen slot read -1
    // until the next Encache.
    s.FreezeVertex(v[1]);
    EXPECT_EQ(s.GetVertexIdFromHandle(v[0]), 0);
    EXPECT_EQ(s.GetVertexIdFromHandle(v[3]), -1);
    // Ids always convert to handles: 3 is now the fifth slot.
    EXPECT_EQ(s.GetVertexHandleFromId(3), v[4]);
    // Only four vertices are alive, so ids 4 and -1 name nothing.
    EXPECT_EQ(s.GetVertexHandleFromId(4), VH());
    EXPECT_EQ(s.GetVertexHandleFromId(-1), VH());
    const int ids[2] = {0, 4};
    // ValidateVtId checks only the first count ids: {0} passes and {0, 4} fails on 4.
    EXPECT_EQ(s.ValidateVtId(1, ids), GXOK);
    EXPECT_EQ(s.ValidateVtId(2, ids), GXERR);
}

TEST(ShellIds, GoneItemsHaveNoIdAfterANewCache)
{
    GxShell s;
    std::vector<VH> v;
    for (int i = 0; i < 3; ++i) {
        v.push_back(s.AddVertexH(GxVec3(i, 0, 0)));
    }
    const VH tri[3] = {v[0], v[1], v[2]};
    const PH kept = s.AddPolygonH(3, tri);
    const PH frozen = s.AddPolygonH(3, tri);
    const PH deleted = s.AddPolygonH(3, tri);
    s.Encache();
    s.DeletePolygon(deleted);
    s.FreezePolygon(frozen);
    s.DeletePolygon(kept);
    const VH loose = s.AddVertexH(GxVec3(5, 5, 5));
    s.FreezeVertex(loose);
    s.Encache();
    // The slots still carry the positions of the first cache; they name no
    // alive item, so they have no id.
    EXPECT_EQ(s.GetPolygonIdFromHandle(kept), -1);
    EXPECT_EQ(s.GetPolygonIdFromHandle(frozen), -1);
    EXPECT_EQ(s.GetPolygonIdFromHandle(deleted), -1);
    // Deleting v[0] and caching again moves v[1] down to id 0, while the frozen loose vertex has
    // no id.
    s.DeleteVertex(v[0]);
    s.Encache();
    EXPECT_EQ(s.GetVertexIdFromHandle(v[0]), -1);
    EXPECT_EQ(s.GetVertexIdFromHandle(loose), -1);
    EXPECT_EQ(s.GetVertexIdFromHandle(v[1]), 0);
}

TEST(ShellIds, CopyKeepsIdsAndFreshKeys)
{
    GxShell src;
    AddSquare(src);
    const VH loose = src.AddVertexH(GxVec3(7, 7, 7));
    src.FreezePolygon(src.FindNextPolygon(PH()));
    src.FreezeVertex(loose);
    GxMatrix4x4 m(GXTRUE);
    m.Translate(10, 0, 0);
    src.SetMatrix(m);

    GxShell copy;
    GxMatrix4x4 other(GXTRUE);
    other.Translate(0, 5, 0);
    copy.SetMatrix(other);
    copy.AddVertexH(GxVec3(1, 1, 1));
    // Assignment replaces the copy's own vertex and matrix; the frozen polygon and frozen vertex
    // are not carried, leaving 4 vertices and 1 polygon, and search keys in the copy start again
    // at 1.
    copy = src;
    EXPECT_EQ(copy.GetNumVertex(), 4);
    EXPECT_EQ(copy.GetNumPolygon(), 1);
    // Stored positions equal the source's; reported through the source's matrix.
    ExpectVec(copy.GetVertexPosition(copy.GetVertexHandleFromId(1)), 11, 0, 0);
    EXPECT_EQ(copy.GetSearchKey(copy.GetVertexHandleFromId(0)), 1u);
    int ids[3];
    // The only copied polygon is the second triangle (v[2], v[3], v[0]), so its list reads ids 2,
    // 3, 0; v[1] was used only by the frozen triangle, so its count in the copy is 0, and v[0]'s
    // is 1.
    EXPECT_EQ(copy.GetVertexListOfPolygon(ids, 3, 0), GXOK);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(copy.GetVertexReferenceCount(copy.GetVertexHandleFromId(1)), 0);
    EXPECT_EQ(copy.GetVertexReferenceCount(copy.GetVertexHandleFromId(0)), 1);

    GxShell &self = copy;
    // Assigning a shell to itself leaves its counts as they were.
    copy = self;
    EXPECT_EQ(copy.GetNumVertex(), 4);
    EXPECT_EQ(copy.GetNumPolygon(), 1);
}

TEST(ShellIds, CleanUpKeepsMatrixAndRestartsKeys)
{
    GxShell s;
    AddSquare(s);
    GxMatrix4x4 m(GXTRUE);
    m.Translate(1, 2, 3);
    s.SetMatrix(m);
    // CleanUp empties the shell but keeps its matrix: adding (1, 2, 3) through the translation (1,
    // 2, 3) stores (0, 0, 0), and the new vertex takes key 1.
    s.CleanUp();
    EXPECT_EQ(s.GetNumVertex(), 0);
    EXPECT_EQ(s.GetNumPolygon(), 0);
    const VH h = s.AddVertexH(GxVec3(1, 2, 3));
    EXPECT_EQ(s.GetSearchKey(h), 1u);
    ExpectVec(s.GetVertex(h)->GetPosition(), 0, 0, 0);
}

// --------------------------------------------------------------- matrix

TEST(ShellMatrix, PositionsAndNormalsRoundTrip)
{
    GxShell s;
    GxMatrix4x4 m(GXTRUE);
    m.Translate(1, 2, 3);
    m.RotateXY(0.7);
    m.RotateXZ(-0.3);
    s.SetMatrix(m);
    const GxVec3 p(4.5, -2.25, 8.0);
    // AddVertexH stores the position mapped back through the inverse of the matrix and
    // GetVertexPosition maps it forward again, so the caller sees p both times while the record
    // holds the inverse-mapped point.
    const VH h = s.AddVertexH(p);
    GxVec3 back;
    EXPECT_EQ(s.GetVertexPosition(back, h), GXOK);
    ExpectVec(back, p.x(), p.y(), p.z());
    GxVec3 stored;
    m.MulInverse(stored, p, 1.0);
    ExpectVec(s.GetVertex(h)->GetPosition(), stored.x(), stored.y(), stored.z());

    const GxVec3 n(0.0, 0.6, 0.8);
    const PH ph = s.AddPolygonVertexH(3, std::vector<GxVec3>{p, p + GxVec3(1, 0, 0), p + GxVec3(0, 1, 0)}.data());
    // A normal set through the rotated matrix reads back unchanged.
    s.SetNormalOfPolygon(ph, n);
    GxVec3 nBack;
    EXPECT_EQ(s.GetNormalOfPolygon(nBack, ph), GXOK);
    ExpectVec(nBack, n.x(), n.y(), n.z());

    // ModifyVertexPosition takes a position in the same frame as AddVertexH.
    s.ModifyVertexPosition(h, GxVec3(-1, -1, -1));
    ExpectVec(s.GetVertexPosition(h), -1, -1, -1);
}

TEST(ShellMatrix, TranslationMovesPositionsButNotNormals)
{
    GxShell s;
    const VH h = s.AddVertexH(GxVec3(0, 0, 0));
    const PH ph = s.AddPolygonVertexH(3, std::vector<GxVec3>{GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)}.data());
    s.SetNormalOfPolygon(ph, GxVec3(0, 0, 1));
    GxMatrix4x4 m(GXTRUE);
    m.Translate(1, 2, 3);
    s.SetMatrix(m);
    // The translation moves reported positions by (1, 2, 3) but leaves normals alone.
    ExpectVec(s.GetVertexPosition(h), 1, 2, 3);
    ExpectVec(s.GetNormal(ph), 0, 0, 1);
    GxMatrix4x4 out(GXFALSE);
    s.GetMatrix(out);
    // v(1, 4) reads the x part of the translation, so GetMatrix returns the matrix that was set.
    EXPECT_EQ(out.v(1, 4), 1.0);
}

// ------------------------------------------------------------------- box

TEST(ShellBox, CachedBoxFollowsEdits)
{
    GxShell s;
    GxVec3 min, max;
    // An empty shell reports a box of zeros; one vertex gives a box of one point.
    s.GetBoundingBox(min, max);
    ExpectVec(min, 0, 0, 0, 0.0);
    ExpectVec(max, 0, 0, 0, 0.0);

    const VH a = s.AddVertexH(GxVec3(2, 3, 4));
    s.GetBoundingBox(min, max);
    ExpectVec(min, 2, 3, 4, 0.0);
    ExpectVec(max, 2, 3, 4, 0.0);

    const VH far = s.AddVertexH(GxVec3(-1, 5, 4)); // grows the cached box
    s.GetBoundingBox(min, max);
    ExpectVec(min, -1, 3, 4, 0.0);
    ExpectVec(max, 2, 5, 4, 0.0);

    // A frozen vertex leaves the box, and melting it puts it back.
    s.FreezeVertex(far);
    s.GetBoundingBox(min, max);
    ExpectVec(min, 2, 3, 4, 0.0);
    s.MeltVertex(far);
    s.GetBoundingBox(min, max);
    ExpectVec(min, -1, 3, 4, 0.0);

    // Moving a to (0, 0, 9) with far at (-1, 5, 4) gives min (-1, 0, 4) and max (0, 5, 9); once
    // far is deleted the box collapses onto a.
    s.ModifyVertexPosition(a, GxVec3(0, 0, 9));
    s.GetBoundingBox(min, max);
    ExpectVec(min, -1, 0, 4, 0.0);
    ExpectVec(max, 0, 5, 9, 0.0);

    s.DeleteVertex(far);
    s.GetBoundingBox(min, max);
    ExpectVec(min, 0, 0, 9, 0.0);
    ExpectVec(max, 0, 0, 9, 0.0);
    ExpectVec(s.GetBoundingBoxCenter(), 0, 0, 9, 0.0);
}

TEST(ShellBox, BoxIsInTheReportedFrame)
{
    GxShell s;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i give x, y and z, so the loop adds the eight corners of the unit
        // cube; i = 5 gives (1, 0, 1).
        s.AddVertexH(GxVec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    }
    GxVec3 min, max;
    // This call fills the cached box before the matrix changes; the next call must still report
    // the box moved by the new translation, while the diagonal stays sqrt 3.
    s.GetBoundingBox(min, max);
    GxMatrix4x4 m(GXTRUE);
    m.Translate(10, 0, 0);
    s.SetMatrix(m);
    s.GetBoundingBox(min, max);
    ExpectVec(min, 10, 0, 0);
    ExpectVec(max, 11, 1, 1);
    EXPECT_NEAR(s.GetBoundingBoxDiagonalLength(), std::sqrt(3.0), 1e-12);

    // Ids 0 and 3 are (0, 0, 0) and (1, 1, 0), so their box runs from (10, 0, 0) to (11, 1, 0);
    // with a count of 0 the box is zeros, untranslated.
    const VH some[2] = {s.GetVertexHandleFromId(0), s.GetVertexHandleFromId(3)};
    s.GetBoundingBox(min, max, 2, some);
    ExpectVec(min, 10, 0, 0);
    ExpectVec(max, 11, 1, 0);
    s.GetBoundingBox(min, max, 0, some);
    ExpectVec(min, 0, 0, 0, 0.0);
}

// ------------------------------------------------------------- freezing

TEST(ShellFreezing, FreezeAndMeltRestoreCountsAndReferences)
{
    GxShell s;
    const std::vector<VH> v = AddSquare(s);
    // The first polygon is the triangle (v[0], v[1], v[2]); freezing it leaves one polygon and
    // drops v[1] to 0.
    const PH first = s.FindNextPolygon(PH());
    EXPECT_EQ(s.FreezePolygon(first), GXOK);
    EXPECT_EQ(s.GetNumPolygon(), 1);
    EXPECT_EQ(s.GetVertexReferenceCount(v[1]), 0);
    EXPECT_EQ(s.IsFrozen(first), GXTRUE);

    GXRESULT res = GXOK;
    // v[0] is still used by the other triangle, so it cannot be frozen, while v[1], now unused,
    // can.
    std::string printed = CapturedStdout([&] { res = s.FreezeVertex(v[0]); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::FreezeVertex\n  Tried to delete a Vertex in use\n");
    EXPECT_EQ(s.FreezeVertex(v[1]), GXOK);
    EXPECT_EQ(s.GetNumVertex(), 3);

    // The polygon cannot come back while one of its vertices is frozen.
    res = GXOK;
    printed = CapturedStdout([&] { res = s.MeltPolygon(first); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::MeltPolygon()\n  A vertex of the polygon is not alive.\n");

    // Melting v[1] first lets the polygon come back, restoring 2 polygons, 4 vertices and counts
    // of 2 for v[0] and 1 for v[1].
    EXPECT_EQ(s.MeltVertex(v[1]), GXOK);
    EXPECT_EQ(s.MeltPolygon(first), GXOK);
    EXPECT_EQ(s.GetNumPolygon(), 2);
    EXPECT_EQ(s.GetNumVertex(), 4);
    EXPECT_EQ(s.GetVertexReferenceCount(v[0]), 2);
    EXPECT_EQ(s.GetVertexReferenceCount(v[1]), 1);
}

TEST(ShellFreezing, MeltRefusesWrongHandles)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0));
    struct Case {
        GXRESULT (*call)(GxShell &, VH);
        VH h;
        const char *text;
    } cases[] = {
        {[](GxShell &sh, VH h) { return sh.MeltVertex(h); }, VH(), "GxShell::MeltVertex()\n  NULL pointer is given.\n"},
        {[](GxShell &sh, VH h) { return sh.MeltVertex(h); }, a,
         "GxShell::MeltVertex()\n  Not a vertex of the shell.\n"},
    };
    // MeltVertex refuses the null handle and a vertex that is alive rather than frozen, each with
    // its own message.
    for (const Case &c : cases) {
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = c.call(s, c.h); });
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, c.text);
    }
    GXRESULT res = GXOK;
    std::string printed = CapturedStdout([&] { res = s.MeltPolygon(PH()); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::MeltPolygon()\n  NULL pointer is passed.\n");
    const VH tri[3] = {a, s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(0, 1, 0))};
    const PH alive = s.AddPolygonH(3, tri);
    res = GXOK;
    // Melting a polygon that is alive is refused, and a's count stays at 1: the refusal added no
    // references.
    printed = CapturedStdout([&] { res = s.MeltPolygon(alive); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::MeltPolygon()\n  Not a polygon of the shell.\n");
    EXPECT_EQ(s.GetVertexReferenceCount(a), 1);
}

TEST(ShellFreezing, DisposeDeletesOnlyFrozenItems)
{
    GxShell s;
    const std::vector<VH> v = AddSquare(s);
    // With nothing frozen, disposal succeeds and changes nothing.
    EXPECT_EQ(s.DisposeFrozenVertex(), GXOK);
    EXPECT_EQ(s.GetNumVertex(), 4);
    const PH p = s.FindNextPolygon(PH());
    s.FreezePolygon(p);
    // After the freeze, FindNextPolygon yields the other, alive triangle, which
    // DeleteFrozenPolygon refuses.
    EXPECT_EQ(s.DeleteFrozenPolygon(s.FindNextPolygon(PH())), GXERR); // alive one
    // Disposal deletes the frozen triangle for good: its handle is no longer frozen, and even the
    // maybe-frozen lookup no longer finds it.
    EXPECT_EQ(s.DisposeFrozenPolygon(), GXOK);
    EXPECT_EQ(s.GetNumPolygon(), 1);
    EXPECT_EQ(s.IsFrozen(p), GXFALSE);
    const GxShellPolygon *found = nullptr;
    const std::string printed = CapturedStdout([&] { found = s.GetPolygonMaybeFrozen(p); });
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(printed, "GxShell::GetPolygon()\n  Trying to access to a polygon by a handle for another shell!!\n");
}

// -------------------------------------------------------------- walking

TEST(ShellWalking, DeletingTheCurrentVertexVisitsEveryOtherOnce)
{
    GxShell s;
    for (int i = 0; i < 6; ++i) {
        s.AddVertexH(GxVec3(i, 0, 0));
    }
    std::vector<double> seen;
    // The range moves on past a vertex deleted in the loop body, so each of the six positions is
    // seen once and the shell ends empty.
    for (VH h : s.AllVertex()) {
        seen.push_back(s.GetVertexPosition(h).x());
        s.DeleteVertex(h);
    }
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(s.GetNumVertex(), 0);
    int n = 0;
    for (VH h : s.AllVertex()) {
        (void)h;
        ++n;
    }
    EXPECT_EQ(n, 0);
}

TEST(ShellWalking, EdgeVertexIndexIsCyclic)
{
    GxShell s;
    const VH v[3] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(0, 1, 0))};
    const PH p = s.AddPolygonH(3, v);
    struct Case {
        long i;
        int a, b;
    } cases[] = {{0, 0, 1}, {2, 2, 0}, {-1, 2, 0}, {-3, 0, 1}, {5, 2, 0}};
    // Edge i runs from vertex i to vertex i + 1, indices taken modulo 3: -1 and 5 both mean edge
    // 2, which closes from v[2] to v[0], and -3 means edge 0.
    for (const Case &c : cases) {
        VH e[2];
        EXPECT_EQ(s.GetPolygonEdgeVertex(e, p, c.i), GXOK);
        EXPECT_EQ(e[0], v[c.a]) << c.i;
        EXPECT_EQ(e[1], v[c.b]) << c.i;
    }
}

TEST(ShellWalking, ListAccessorsReportShortRoomAndBadHandles)
{
    GxShell s;
    const VH v[3] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(0, 1, 0))};
    const PH p = s.AddPolygonH(3, v);
    VH two[2];
    // With room for 2 of 3 handles the call fails, but it has already filled both slots.
    EXPECT_EQ(s.GetVertexListOfPolygon(two, 2, p), GXERR);
    EXPECT_EQ(two[1], v[1]);
    // A null polygon counts 0 vertices; the largest polygon has 3, and an empty shell reports 0.
    EXPECT_EQ(s.GetNumVertexOfPolygon(PH()), 0);
    EXPECT_EQ(s.GetMaxNumVertexOfPolygon(), 3);
    GxShell empty;
    EXPECT_EQ(empty.GetMaxNumVertexOfPolygon(), 0);

    const GxShellVertex *found = nullptr;
    const std::string printed = CapturedStdout([&] { found = s.GetVertex(VH()); });
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(printed, msgBadVertex);
    // Positions come back in list order, the third being (0, 1, 0).
    GxArray<GxVec3, 4> pos = s.GetPolygonVertexPosition(p);
    ASSERT_EQ(pos.GetN(), 3);
    ExpectVec(pos[2], 0, 1, 0, 0.0);
}

TEST(ShellWalking, CheckedAccessorsPrintTheirMessageOnce)
{
    GxShell s;
    const std::vector<VH> v = AddSquare(s);
    const PH frozen = s.FindNextPolygon(PH());
    s.FreezePolygon(frozen);
    const VH gone = s.AddVertexH(GxVec3(3, 3, 3));
    s.DeleteVertex(gone);
    const GxShell &cs = s;
    // The const GetVertex prints wording of its own, while the const and non-const GetPolygon
    // print the same two lines.
    const std::string constVertex =
        "GxShell::GetVertex()\n  Trying to access to a frozen vertex or a vertex by a handle for another shell!!\n";
    const std::string polygon =
        "GxShell::GetPolygon()\n  Trying to access to a frozen polygon or by a handle for another shell!!\n";
    // Each call must fail and print exactly the accessor's two lines, once.
    auto run = [](const char *name, auto call, const std::string &text) {
        bool failed = false;
        const std::string printed = CapturedStdout([&] { failed = call(); });
        EXPECT_EQ(printed, text) << name;
        EXPECT_TRUE(failed) << name;
    };
    run(
        "vertex", [&] { return s.GetVertex(gone) == nullptr; }, msgBadVertex);
    run(
        "const vertex", [&] { return cs.GetVertex(gone) == nullptr; }, constVertex);
    run(
        "vertex maybe frozen", [&] { return cs.GetVertexMaybeFrozen(gone) == nullptr; },
        "GxShell::GetVertex()\n  Trying to access to a vertex by a handle for another shell!!\n");
    run(
        "polygon", [&] { return s.GetPolygon(frozen) == nullptr; }, polygon);
    run(
        "const polygon", [&] { return cs.GetPolygon(frozen) == nullptr; }, polygon);
    run(
        "polygon maybe frozen", [&] { return cs.GetPolygonMaybeFrozen(PH()) == nullptr; },
        "GxShell::GetPolygon()\n  Trying to access to a polygon by a handle for another shell!!\n");
    // The failing forms answer with fixed values: -1 for a reference count, 0 for a vertex count,
    // a count of 0 with a null list, and white for the colour.
    run(
        "reference count", [&] { return cs.GetVertexReferenceCount(gone) == -1; }, constVertex);
    run(
        "count of a frozen polygon", [&] { return cs.GetNumVertexOfPolygon(frozen) == 0; }, polygon);
    run(
        "count and list",
        [&] {
            int n = -1;
            const VH *list = v.data();
            return cs.GetVertexListOfPolygon(n, list, frozen) == GXERR && n == 0 && list == nullptr;
        },
        polygon);
    run(
        "colour", [&] { return cs.GetColor(frozen) == GxWhite(); }, polygon);
    // The frozen polygon is still there for the forms that accept it.
    int n = 0;
    const VH *list = nullptr;
    // Unlike GetPolygon, the maybe-frozen form accepts the frozen triangle and reports its 3
    // vertices, but it still refuses the null handle.
    EXPECT_EQ(cs.GetPolygonMaybeFrozen(n, list, frozen), GXOK);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(cs.GetPolygonMaybeFrozen(n, list, PH()), GXERR);
}

TEST(ShellEditing, ModifyPolygonRefusesDeadVertexAndKeepsCounts)
{
    GxShell s;
    const std::vector<VH> v = AddSquare(s);
    const PH p = s.FindNextPolygon(PH());
    const VH gone = s.AddVertexH(GxVec3(3, 3, 3));
    s.DeleteVertex(gone);
    const VH list[3] = {v[3], gone, v[1]};
    GXRESULT res = GXOK;
    // The dead vertex sits second, after v[3]; the counts stay at 2 for v[0] and 1 for v[1] and
    // v[3], so nothing moved before the check failed.
    const std::string printed = CapturedStdout([&] { res = s.ModifyPolygon(p, 3, list); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, msgBadVertex);
    EXPECT_EQ(s.GetVertexReferenceCount(v[0]), 2);
    EXPECT_EQ(s.GetVertexReferenceCount(v[1]), 1);
    EXPECT_EQ(s.GetVertexReferenceCount(v[3]), 1);
    // A list that names only alive vertices moves the counts.
    const VH good[3] = {v[3], v[1], v[2]};
    // Replacing (v[0], v[1], v[2]) with (v[3], v[1], v[2]) takes one reference from v[0] and gives
    // one to v[3]; v[1] and v[2] are in both lists and keep their counts.
    EXPECT_EQ(s.ModifyPolygon(p, 3, good), GXOK);
    EXPECT_EQ(s.GetVertexReferenceCount(v[0]), 1);
    EXPECT_EQ(s.GetVertexReferenceCount(v[3]), 2);
}

// ------------------------------------------------- mapping and attributes

TEST(ShellMapping, NullTargetRemovesAndRemapReplaces)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(2, 0, 0));
    // No mapping is set at first. SetMapper on the vertex record replaces the shell's mapping for
    // it, a null target removes it, and ResetVertexMapping clears every mapping.
    EXPECT_EQ(s.FindVertexMapping(a), VH());
    s.AddVertexMapping(a, b);
    EXPECT_EQ(s.FindVertexMapping(a), b);
    s.GetVertex(a)->SetMapper(s, c);
    EXPECT_EQ(s.GetVertex(a)->Mapper(s), c);
    s.AddVertexMapping(a, VH());
    EXPECT_EQ(s.FindVertexMapping(a), VH());
    s.AddVertexMapping(a, b);
    s.ResetVertexMapping();
    EXPECT_EQ(s.FindVertexMapping(a), VH());
}

TEST(ShellMapping, FreeAttributesOfAddedPolygonVertices)
{
    GxShell s;
    const GxVec3 tri[3] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)};
    const int tags[3] = {7, 8, 9};
    // Each new vertex gets freeAttribute3 set to 4 and freeAttribute4 set to its own tag, so the
    // third gets 9; with -1 in place of 4 neither attribute is set and both stay 0.
    const PH tagged = s.AddPolygonVertex(3, tri, 4, tags);
    const VH last = s.GetPolygonVertex(tagged)[2];
    EXPECT_EQ(s.GetVertex(last)->freeAttribute3, 4);
    EXPECT_EQ(s.GetVertex(last)->freeAttribute4, 9);
    const PH plain = s.AddPolygonVertex(3, tri, -1, tags);
    const GxShellVertex *v = s.GetVertex(s.GetPolygonVertex(plain)[0]);
    EXPECT_EQ(v->freeAttribute3, 0);
    EXPECT_EQ(v->freeAttribute4, 0);
}

namespace {

// Counts the hook calls a derived shell receives.
class CountingShell : public GxShell {
public:
    // Counts of each hook call; every override only counts and reports success.
    int attachedVertices = 0, attachedPolygons = 0, detachedVertices = 0, detachedPolygons = 0;
    GXRESULT AttachSpecialAttributeToNewVertex(GxShellVertex &, VH) override
    {
        ++attachedVertices;
        return GXOK;
    }
    GXRESULT AttachSpecialAttributeToNewPolygon(GxShellPolygon &, PH) override
    {
        ++attachedPolygons;
        return GXOK;
    }
    GXRESULT DetachSpecialAttributeBeforeDeletingVertex(GxShellVertex &) override
    {
        ++detachedVertices;
        return GXOK;
    }
    GXRESULT DetachSpecialAttributeBeforeDeletingPolygon(GxShellPolygon &) override
    {
        ++detachedPolygons;
        return GXOK;
    }
};

} // namespace

TEST(ShellHooks, RunOnCreateDeleteAndCleanUpButNotOnFreeze)
{
    CountingShell s;
    AddSquare(s);
    // The square attaches four vertices and two polygons. Freezing and melting call no hook,
    // deleting calls the polygon detach once, and CleanUp detaches the four vertices but not the
    // frozen second triangle.
    EXPECT_EQ(s.attachedVertices, 4);
    EXPECT_EQ(s.attachedPolygons, 2);
    const PH p = s.FindNextPolygon(PH());
    s.FreezePolygon(p);
    s.MeltPolygon(p);
    EXPECT_EQ(s.detachedPolygons, 0);
    s.DeletePolygon(p);
    EXPECT_EQ(s.detachedPolygons, 1);
    s.FreezePolygon(s.FindNextPolygon(PH()));
    s.CleanUp(); // the frozen polygon goes without a hook
    EXPECT_EQ(s.detachedPolygons, 1);
    EXPECT_EQ(s.detachedVertices, 4);
}

// ----------------------------------------------- copying, clean-up, keys

TEST(ShellCopy, CopyCarriesRecordsFlagAndMetadata)
{
    GxShell src;
    const std::vector<VH> v = AddSquare(src);
    const PH first = src.FindNextPolygon(PH());
    const PH second = src.FindNextPolygon(first);
    ASSERT_EQ(src.SetNormalOfPolygon(first, GxVec3(0, 0, 2)), GXOK);
    ASSERT_EQ(src.SetNormalOfPolygon(second, GxVec3(0.5, 0, -1)), GXOK);
    GxColor red;
    red.SetIntRGBA(250, 10, 20, 30);
    ASSERT_EQ(src.SetColorOfPolygon(second, red), GXOK);
    // Distinct tag values on every item, so that a tag copied from the
    // wrong item or field shows.
    int tag = 1;
    for (PH h : src.AllPolygon()) {
        GxShellPolygon *p = src.GetPolygon(h);
        p->freeAttribute0 = tag++;
        p->freeAttribute2 = tag++;
        p->freeAttribute4 = tag++;
    }
    for (VH h : v) {
        GxShellVertex *x = src.GetVertex(h);
        x->freeAttribute1 = tag++;
        x->freeAttribute3 = tag++;
    }
    src.SetTrustPolygonNormal(GXTRUE);
    src.AddMetaData("unit", "mm");
    src.AddMetaData("author", "someone");

    // The same checks run once for CopyFrom and once for assignment.
    for (int byAssignment = 0; byAssignment < 2; ++byAssignment) {
        GxShell copy;
        if (byAssignment) {
            copy = src;
        } else {
            copy.CopyFrom(src);
        }
        ASSERT_EQ(copy.GetNumPolygon(), 2);
        ASSERT_EQ(copy.GetNumVertex(), 4);
        EXPECT_EQ(copy.TrustPolygonNormal(), GXTRUE);
        // Both shells are cached again on each pass so that equal ids name matching items in
        // source and copy.
        src.Encache();
        copy.Encache();
        for (int id = 0; id < 2; ++id) {
            const GxShellPolygon *a = src.GetPolygon(id);
            const GxShellPolygon *b = copy.GetPolygon(id);
            // Normals, colours including the red with alpha 30, and the tagged free attributes
            // must match item by item.
            ExpectVec(b->GetNormal(), a->GetNormal().x(), a->GetNormal().y(), a->GetNormal().z(), 0.0);
            EXPECT_TRUE(b->GetColor() == a->GetColor()) << id;
            EXPECT_EQ(b->freeAttribute0, a->freeAttribute0);
            EXPECT_EQ(b->freeAttribute2, a->freeAttribute2);
            EXPECT_EQ(b->freeAttribute4, a->freeAttribute4);
        }
        for (int id = 0; id < 4; ++id) {
            EXPECT_EQ(copy.GetVertex(id)->freeAttribute1, src.GetVertex(id)->freeAttribute1);
            EXPECT_EQ(copy.GetVertex(id)->freeAttribute3, src.GetVertex(id)->freeAttribute3);
        }
        // The copy's own metadata, found by key.
        EXPECT_EQ(copy.GetNumMetaData(), 2);
        const auto *unit = copy.FindMetaData(GxString("unit"));
        ASSERT_NE(unit, nullptr);
        std::vector<std::string> values;
        for (auto h : copy.AllMetaData()) {
            values.push_back(copy.GetMetaDataKey(h).c_str() + std::string("=") + copy.GetMetaDataValue(h).c_str());
        }
        // Metadata comes back in the order it was added.
        EXPECT_EQ(values, (std::vector<std::string>{"unit=mm", "author=someone"}));
    }
    // The source keeps its own colour after the copy is gone.
    EXPECT_TRUE(src.GetColor(second) == red);
}

TEST(ShellCopy, CleanUpForgetsMappingAndMetadata)
{
    GxShell s;
    const std::vector<VH> v = AddSquare(s);
    ASSERT_EQ(s.AddVertexMapping(v[0], v[1]), GXOK);
    s.AddMetaData("unit", "mm");
    // The key of v[0] is saved because CleanUp restarts keys, and the first new vertex gets that
    // same key.
    const unsigned int mappedKey = s.GetSearchKey(v[0]);
    s.CleanUp();
    EXPECT_EQ(s.GetNumMetaData(), 0);
    EXPECT_EQ(s.FindMetaData(GxString("unit")), nullptr);
    // The first new vertex takes the key the mapped one had: an old mapping
    // would now answer for it.
    const VH fresh = s.AddVertexH(GxVec3(5, 5, 5));
    ASSERT_EQ(s.GetSearchKey(fresh), mappedKey);
    EXPECT_EQ(s.FindVertexMapping(fresh), VH());
}

TEST(ShellFreezing, FrozenVertexKeepsItsKeyOutOfSight)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0));
    const VH b = s.AddVertexH(GxVec3(1, 0, 0));
    const unsigned int keyB = s.GetSearchKey(b);
    EXPECT_EQ(s.IsFrozen(b), GXFALSE);
    // An alive vertex gives the same key both ways; a frozen one hides its key from GetSearchKey,
    // which gives GXNULLHASHKEY, but not from the maybe-frozen form.
    EXPECT_EQ(s.GetSearchKeyMaybeFrozen(b), keyB);
    ASSERT_EQ(s.FreezeVertex(b), GXOK);
    EXPECT_EQ(s.IsFrozen(b), GXTRUE);
    EXPECT_EQ(s.IsFrozen(a), GXFALSE);
    EXPECT_EQ(s.GetSearchKey(b), GXNULLHASHKEY);
    EXPECT_EQ(s.GetSearchKeyMaybeFrozen(b), keyB);
    EXPECT_EQ(s.GetSearchKeyMaybeFrozen(a), s.GetSearchKey(a));
    // After deletion the handle is neither frozen nor keyed, and the null handle reads the same
    // way.
    ASSERT_EQ(s.DeleteFrozenVertex(b), GXOK);
    EXPECT_EQ(s.IsFrozen(b), GXFALSE);
    EXPECT_EQ(s.GetSearchKeyMaybeFrozen(b), GXNULLHASHKEY);
    EXPECT_EQ(s.IsFrozen(VH()), GXFALSE);
    EXPECT_EQ(s.GetSearchKeyMaybeFrozen(VH()), GXNULLHASHKEY);
}

// A vertex deleted while its polygon was frozen leaves its slot to the next
// new vertex; melting must not hand the polygon that stranger.
TEST(ShellFreezing, MeltRefusesVertexWhoseSlotWasReused)
{
    // Both ways of removing v[1] are tried: deleting it outright, or freezing it and deleting it
    // frozen. Either is allowed because the frozen triangle no longer counts as a user of v[1].
    for (int deleteFrozen = 0; deleteFrozen < 2; ++deleteFrozen) {
        GxShell s;
        const std::vector<VH> v = AddSquare(s);
        const PH first = s.FindNextPolygon(PH());
        ASSERT_EQ(s.FreezePolygon(first), GXOK);
        // v[1] is used by the frozen polygon only.
        if (deleteFrozen) {
            ASSERT_EQ(s.FreezeVertex(v[1]), GXOK);
            ASSERT_EQ(s.DeleteFrozenVertex(v[1]), GXOK);
        } else {
            ASSERT_EQ(s.DeleteVertex(v[1]), GXOK);
        }
        const VH stranger = s.AddVertexH(GxVec3(9, 9, 9));
        ASSERT_EQ(stranger, v[1]); // the freed slot was taken again
        GXRESULT res = GXOK;
        // The melt must be refused although the slot holds an alive vertex: the polygon stays
        // frozen, one polygon stays alive, the stranger gains no reference and v[0] keeps only the
        // other triangle's.
        const std::string printed = CapturedStdout([&] { res = s.MeltPolygon(first); });
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, "GxShell::MeltPolygon()\n  A vertex of the polygon is not alive.\n");
        EXPECT_EQ(s.IsFrozen(first), GXTRUE);
        EXPECT_EQ(s.GetNumPolygon(), 1);
        EXPECT_EQ(s.GetVertexReferenceCount(stranger), 0);
        EXPECT_EQ(s.GetVertexReferenceCount(v[0]), 1);
        // Deleting the frozen polygon for good still works.
        EXPECT_EQ(s.DeleteFrozenPolygon(first), GXOK);
    }
    // A vertex frozen and melted again is the same vertex: the melt works.
    GxShell s;
    const std::vector<VH> v = AddSquare(s);
    const PH first = s.FindNextPolygon(PH());
    ASSERT_EQ(s.FreezePolygon(first), GXOK);
    ASSERT_EQ(s.FreezeVertex(v[1]), GXOK);
    // Melting v[1] gives back the same vertex, so the polygon melts and v[1] regains its one
    // reference.
    ASSERT_EQ(s.MeltVertex(v[1]), GXOK);
    EXPECT_EQ(s.MeltPolygon(first), GXOK);
    EXPECT_EQ(s.GetVertexReferenceCount(v[1]), 1);
    // A second freeze and melt of the same polygon works as the first.
    ASSERT_EQ(s.FreezePolygon(first), GXOK);
    EXPECT_EQ(s.MeltPolygon(first), GXOK);
}

// ------------------------------------------------------ bad arguments

TEST(ShellBadArguments, AreRefusedAndChangeNothing)
{
    // The null polygon handle that refused additions return.
    const PH nonePl;
    // Each entry answers whether the call was refused, and names the first
    // line of the message it prints (none for the silent ones). "singular"
    // runs it on a shell whose matrix flattens z, so that nothing can be
    // stored through the matrix.
    struct Case {
        const char *what;
        bool singular;
        const char *head;
        // Returns true when the call was refused; it gets the shell and the handles of the cube
        // built in it.
        std::function<bool(GxShell &, const TestCube &)> refused;
    };
    const GxVec3 pos[3] = {GxVec3(0, 0, 5), GxVec3(1, 0, 5), GxVec3(0, 1, 5)};
    const int ids[3] = {0, 1, 2};
    const int fa4[3] = {7, 8, 9};
    const GxVec3 *noPos = nullptr;
    const VH *noVh = nullptr;
    const int *noId = nullptr;
    const char *const add = "GxShell::AddPolygonH()\n";
    const char *const addVertex = "GxShell::AddPolygonVertex()\n";
    const char *const modify = "GxShell::ModifyPolygon()\n";
    // Negative counts and null lists are refused by the additions, the modifications and the id
    // checks; only the additions and modifications print.
    const Case cases[] = {
        {"AddPolygonH -1 handles", false, add,
         [&](GxShell &s, const TestCube &c) {
             const VH v[3] = {c.corner[0][0][0], c.corner[1][0][0], c.corner[1][1][0]};
             return s.AddPolygonH(-1, v) == nonePl;
         }},
        {"AddPolygonH 3 no handles", false, add,
         [&](GxShell &s, const TestCube &) { return s.AddPolygonH(3, noVh) == nonePl; }},
        {"AddPolygonH -1 ids", false, add,
         [&](GxShell &s, const TestCube &) { return s.AddPolygonH(-1, ids) == nonePl; }},
        {"AddPolygonH 3 no ids", false, add,
         [&](GxShell &s, const TestCube &) { return s.AddPolygonH(3, noId) == nonePl; }},
        {"AddPolygonVertexH -5", false, addVertex,
         [&](GxShell &s, const TestCube &) { return s.AddPolygonVertexH(-5, pos) == nonePl; }},
        {"AddPolygonVertexH 3 no positions", false, addVertex,
         [&](GxShell &s, const TestCube &) { return s.AddPolygonVertexH(3, noPos) == nonePl; }},
        {"AddPolygonVertex -5 (id form)", false, addVertex,
         [&](GxShell &s, const TestCube &) { return s.AddPolygonVertex(-5, pos) == -1; }},
        {"AddPolygonVertex -1 tagged", false, addVertex,
         [&](GxShell &s, const TestCube &) { return s.AddPolygonVertex(-1, pos, 1, fa4) == nonePl; }},
        {"ModifyPolygon -3 handles", false, modify,
         [&](GxShell &s, const TestCube &c) {
             const VH v[3] = {c.corner[0][0][0], c.corner[1][0][0], c.corner[1][1][0]};
             return s.ModifyPolygon(c.face[0], -3, v) == GXERR;
         }},
        {"ModifyPolygon 3 no handles", false, modify,
         [&](GxShell &s, const TestCube &c) { return s.ModifyPolygon(c.face[0], 3, noVh) == GXERR; }},
        {"ModifyPolygon -3 ids", false, modify,
         [&](GxShell &s, const TestCube &) { return s.ModifyPolygon(0, -3, ids) == GXERR; }},
        {"ModifyPolygon 3 no ids", false, modify,
         [&](GxShell &s, const TestCube &) { return s.ModifyPolygon(0, 3, noId) == GXERR; }},
        {"ValidateVtId 3 no ids", false, nullptr,
         [&](GxShell &s, const TestCube &) { return s.ValidateVtId(3, noId) == GXERR; }},
        {"ValidatePlId -1", false, nullptr,
         [&](GxShell &s, const TestCube &) { return s.ValidatePlId(-1, ids) == GXERR; }},
        {"RestoreFreeAttribute4OfPolygon 3 none", false, nullptr,
         [&](GxShell &s, const TestCube &) { return s.RestoreFreeAttribute4OfPolygon(3, nullptr) == GXERR; }},
        {"SaveFreeAttribute4OfVertexAndNeighbor -1", false, nullptr,
         [&](GxShell &s, const TestCube &c) {
             GxShellSearchTable table;
             s.AttachSearchTable(&table);
             GxArray<GxPair<VH, int>, 64> saved;
             // A count of -1 must leave the saved list empty; the search table lives on this
             // stack, so it is detached before returning.
             const bool r = s.SaveFreeAttribute4OfVertexAndNeighbor(saved, -1, &c.corner[0][0][0], 5) == GXERR;
             s.DetachSearchTable();
             return r && saved.GetN() == 0;
         }},
        {"MakePolygonKeyNormalPairListFromGeometry 2 none", false, nullptr,
         [&](GxShell &s, const TestCube &) {
             GxArray<GxPair<unsigned int, GxVec3>, 1> list;
             // A null list with a count of 2 is refused and leaves the output list empty.
             return s.MakePolygonKeyNormalPairListFromGeometry(list, 2, nullptr) == GXERR && list.GetN() == 0;
         }},
        {"ModifyVertexPosition, singular matrix", true, "GxShell::ModifyVertexPosition()\n",
         [&](GxShell &s, const TestCube &c) {
             return s.ModifyVertexPosition(c.corner[1][1][1], GxVec3(2, 2, 5)) == GXERR;
         }},
        {"SetNormalOfPolygon, singular matrix", true, "GxShell::SetNormalOfPolygon()\n",
         [&](GxShell &s, const TestCube &c) { return s.SetNormalOfPolygon(c.face[5], GxVec3(0, 0, 1)) == GXERR; }},
    };
    for (const Case &k : cases) {
        GxShell s;
        const TestCube c = AddTestCube(s, GxVec3(0, 0, 0), 1.0, true);
        if (k.singular) {
            GxMatrix4x4 m(GXTRUE);
            // With this entry zeroed the matrix has no inverse, so the two calls that must map a
            // value back through it refuse.
            m.Set(3, 3, 0.0);
            s.SetMatrix(m);
        }
        s.Encache();
        // ShellState is taken before and after the call; a refusal must leave it equal, with all
        // six faces still in place.
        const std::string before = ShellState(s);
        bool refused = false;
        const std::string printed = CapturedStdout([&] { refused = k.refused(s, c); });
        EXPECT_TRUE(refused) << k.what;
        EXPECT_EQ(ShellState(s), before) << k.what;
        EXPECT_EQ(s.GetNumPolygon(), 6) << k.what;
        if (k.head) {
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the expected first line.
            EXPECT_EQ(printed.rfind(k.head, 0), 0u) << k.what << ": " << printed;
        } else {
            EXPECT_EQ(printed, "") << k.what;
        }
    }
}

TEST(ShellBadArguments, ListQueriesReadAMissingListAsNone)
{
    GxShell s;
    AddTestCube(s);
    // A null list with a count of 3 reads as an empty one: a zero centre, zero lengths, an angle
    // cosine of -1, edge index -1, no potential polygon, and a zero box that overwrites the 9s.
    EXPECT_EQ(s.GetCenter(3, nullptr), GxVec3(0, 0, 0));
    EXPECT_EQ(s.GetEdgeLength(3, nullptr), 0.0);
    EXPECT_EQ(s.GetLoopLength(3, nullptr), 0.0);
    EXPECT_EQ(s.ComputeMinimumAngleCos(3, nullptr), -1.0);
    EXPECT_EQ(s.GetPolygonEdgeIndex(3, nullptr, VH(), VH()), -1);
    EXPECT_EQ(s.CheckPotentialPolygon(3, nullptr, 0.5), GXFALSE);
    GxVec3 lo(9, 9, 9), hi(9, 9, 9);
    s.GetBoundingBox(lo, hi, 3, nullptr);
    EXPECT_EQ(lo, GxVec3(0, 0, 0));
    EXPECT_EQ(hi, GxVec3(0, 0, 0));
}
