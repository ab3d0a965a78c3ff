// Tests of the orientation repair and of saving and restoring the records'
// free attribute 4.
#include "gxshell.h"
#include "gxtest_shell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

std::vector<int> PolygonMarks(const GxShell &s)
{
    std::vector<int> m;
    for (PH h : s.AllPolygon()) {
        m.push_back(s.GetPolygon(h)->freeAttribute4);
    }
    return m;
}

} // namespace

TEST(ShellOrient, SaveClearRestoreFreeAttribute4)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    int k = 0;
    for (PH f : c.face) {
        s.GetPolygon(f)->freeAttribute4 = 10 + k++;
    }
    for (VH v : s.AllVertex()) {
        s.GetVertex(v)->freeAttribute4 = 20 + k++;
    }
    const std::vector<int> before = PolygonMarks(s);
    GxArray<int> pSaved, vSaved;
    ASSERT_EQ(s.SaveFreeAttribute4OfPolygon(pSaved), GXOK);
    ASSERT_EQ(s.SaveFreeAttribute4OfVertex(vSaved), GXOK);
    EXPECT_EQ(pSaved.GetN(), 6);
    EXPECT_EQ(vSaved.GetN(), 8);
    s.ClearFreeAttribute4OfPolygon(-1);
    s.ClearFreeAttribute4OfVertex(-2);
    EXPECT_EQ(PolygonMarks(s), std::vector<int>(6, -1));
    EXPECT_EQ(s.GetVertex(c.corner[1][1][1])->freeAttribute4, -2);
    EXPECT_EQ(s.RestoreFreeAttribute4OfPolygon(pSaved), GXOK);
    EXPECT_EQ(s.RestoreFreeAttribute4OfVertex(vSaved), GXOK);
    EXPECT_EQ(PolygonMarks(s), before);
    EXPECT_EQ(s.GetVertex(c.corner[1][1][1])->freeAttribute4, vSaved[7]);
    // A polygon added since the save: what was saved goes back, GXERR tells
    // that the order no longer matches; nothing is read past the saved items.
    s.ClearFreeAttribute4OfPolygon(-1);
    const VH t[3] = {c.corner[0][0][0], c.corner[1][0][0], c.corner[0][1][0]};
    s.AddPolygonH(3, t);
    EXPECT_EQ(s.RestoreFreeAttribute4OfPolygon(pSaved), GXERR);
    std::vector<int> expected = before;
    expected.push_back(0);
    EXPECT_EQ(PolygonMarks(s), expected);
    // The pair form restores from the last record to the first, so an item
    // recorded twice ends with its first record.
    const GxPair<PH, int> pairs[3] = {{c.face[0], 1}, {c.face[1], 2}, {c.face[0], 3}};
    EXPECT_EQ(s.RestoreFreeAttribute4OfPolygon(3, pairs), GXOK);
    EXPECT_EQ(s.GetPolygon(c.face[0])->freeAttribute4, 1);
    EXPECT_EQ(s.GetPolygon(c.face[1])->freeAttribute4, 2);
}
