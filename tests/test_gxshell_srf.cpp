// Tests of the srf text reader: vertex lines, face blocks with colour, normal
// and brightness, metadata lines, the capped error output, merging, a
// reading that outlives CleanUp, a copy or the shell itself, and the lines
// it refuses and counts.
#include "gxshell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// A shell whose reading state the tests may look at.
class SrfShell : public GxShell {
public:
    const GxShellReadSrfVariable *GetReadSrfVariable() const { return readSrfVar; }
};

// Hands every line to the reader; the results in order.
std::vector<GXRESULT> ReadLines(GxShell &s, const std::vector<const char *> &lines, GxArray<PH, 1> *bright = nullptr,
                                GxArray<VH, 1> *round = nullptr)
{
    std::vector<GXRESULT> r;
    for (const char *l : lines) {
        r.push_back(s.ReadSrfOneLine(l, bright, round));
    }
    return r;
}

PH FirstPolygon(const GxShell &s)
{
    return s.FindNextPolygon(PH());
}

// The colour of the single face made by a face block with one colour line.
GxColor FaceColor(const char *colorLine)
{
    SrfShell s;
    s.BeginReadSrf();
    ReadLines(s, {"V 0 0 0", "V 1 0 0", "V 0 1 0", "F", colorLine, "V 0 1 2", "E"});
    s.EndReadSrf();
    GxColor c;
    s.GetColorOfPolygon(c, FirstPolygon(s));
    return c;
}

} // namespace

TEST(ShellSrf, TriangleScript)
{
    SrfShell s;
    s.AddVertexH(GxVec3(5, 5, 5));
    ASSERT_EQ(s.BeginReadSrf(), GXOK);
    EXPECT_EQ(s.GetNumVertex(), 0);
    const auto r = ReadLines(s, {"V 0 0 0\n", "V 1 0 0", "V 0 1 0", "F", "C 255 0 0", "N 0 0 1", "V 0 1 2", "E\n"});
    EXPECT_EQ(r, std::vector<GXRESULT>(8, GXOK));
    ASSERT_EQ(s.GetNumVertex(), 3);
    ASSERT_EQ(s.GetNumPolygon(), 1);
    const PH p = FirstPolygon(s);
    EXPECT_EQ(s.GetReadSrfVariable()->lastPlHd, p);
    GxArray<GxVec3, 4> pos;
    ASSERT_EQ(s.GetVertexListOfPolygon(pos, p), GXOK);
    ASSERT_EQ(pos.GetN(), 3);
    ExpectVec(pos[0], 0, 0, 0);
    ExpectVec(pos[1], 1, 0, 0);
    ExpectVec(pos[2], 0, 1, 0);
    ExpectVec(s.GetNormal(p), 0, 0, 1);
    const GxColor c = s.GetColor(p);
    EXPECT_EQ(c.Ri(), 255);
    EXPECT_EQ(c.Gi(), 0);
    EXPECT_EQ(c.Bi(), 0);
    EXPECT_EQ(c.Ai(), 255);
    EXPECT_EQ(s.EndReadSrf(), GXOK);
    EXPECT_EQ(s.GetReadSrfVariable(), nullptr);
    EXPECT_EQ(s.EndReadSrf(), GXERR);
}

TEST(ShellSrf, ColourLines)
{
    struct Case {
        const char *line;
        int r, g, b, a;
    } cases[] = {
        {"C 31", 0, 0, 255, 255},
        {"C 31744", 0, 255, 0, 255},
        {"C 1023", 255, 0, 255, 255},
        {"C 31 junk", 0, 0, 255, 255},
        {"C 10 20 30", 10, 20, 30, 255},
        {"C 1 2 3 4", 1, 2, 3, 4},
        {"C 1 2 3 4 5", 1, 2, 3, 4},
        {"C 300 -5 0", 255, 0, 0, 255},
        {"C 99999999999 -99999999999 7", 255, 0, 7, 255},
        {"C", 128, 128, 128, 255},
        {"c 0 0 9", 0, 0, 9, 255},
    };
    for (const Case &k : cases) {
        const GxColor c = FaceColor(k.line);
        EXPECT_EQ(c.Ri(), k.r) << k.line;
        EXPECT_EQ(c.Gi(), k.g) << k.line;
        EXPECT_EQ(c.Bi(), k.b) << k.line;
        EXPECT_EQ(c.Ai(), k.a) << k.line;
    }
}

TEST(ShellSrf, NormalLinesAndBrightness)
{
    SrfShell s;
    s.BeginReadSrf();
    GxArray<PH, 1> bright;
    ReadLines(s,
              {"V 0 0 0", "V 1 0 0", "V 0 1 0", "F", "N 9 9 9 0 1 0", "N 0 1", "N 1 2 3 4 5", "B", "V 0 1 2", "E", "F",
               "N 0 0 2", "V 2 1 0", "E"},
              &bright);
    ASSERT_EQ(s.GetNumPolygon(), 2);
    const PH p0 = FirstPolygon(s), p1 = s.FindNextPolygon(p0);
    ExpectVec(s.GetNormal(p0), 0, 1, 0);
    // Stored as given, not normalised.
    ExpectVec(s.GetNormal(p1), 0, 0, 2);
    ASSERT_EQ(bright.GetN(), 1);
    EXPECT_EQ(bright[0], p0);
}

TEST(ShellSrf, RoundFlagAndMissingCoordinates)
{
    SrfShell s;
    s.BeginReadSrf();
    GxArray<VH, 1> round;
    ReadLines(s, {"V 0 0 0 R", "V 1 0 0 X", "v 0 1 0 round", "V 1 2", "V", "F", "V 3 4 0", "E"}, nullptr, &round);
    ASSERT_EQ(round.GetN(), 2);
    ASSERT_EQ(s.GetNumVertex(), 5);
    const GxShellReadSrfVariable *rs = s.GetReadSrfVariable();
    EXPECT_EQ(round[0], rs->vtHdList[0]);
    EXPECT_EQ(round[1], rs->vtHdList[2]);
    // A vertex line short of coordinates still makes its vertex (missing
    // ones 0), so the numbers of later vertices do not shift.
    ExpectVec(s.GetVertexPosition(rs->vtHdList[3]), 1, 2, 0);
    ExpectVec(s.GetVertexPosition(rs->vtHdList[4]), 0, 0, 0);
    ASSERT_EQ(s.GetNumPolygon(), 1);
    EXPECT_EQ(s.GetVertexListOfPolygon(FirstPolygon(s))[0], rs->vtHdList[3]);
    // Without a list the flag changes nothing.
    EXPECT_EQ(s.ReadSrfOneLine("V 0 0 0 R", nullptr, nullptr), GXOK);
}

TEST(ShellSrf, LinesAllowedWhereTheyStand)
{
    SrfShell s;
    EXPECT_EQ(s.ReadSrfOneLine("V 0 0 0", nullptr, nullptr), GXERR); // no reading
    s.BeginReadSrf();
    struct Case {
        const char *line;
        GXRESULT outside, inside;
    } cases[] = {
        {"# comment", GXOK, GXOK},    {"", GXOK, GXOK},    {"\n", GXOK, GXOK},       {" V 0 0 0", GXERR, GXERR},
        {"\tF", GXERR, GXERR},        {"X", GXERR, GXERR}, {"S", GXOK, GXERR},       {"s", GXOK, GXERR},
        {"M a b", GXOK, GXERR},       {"B", GXERR, GXOK},  {"N 0 0 1", GXERR, GXOK}, {"C 1", GXERR, GXOK},
        {"Vertex 0 0 0", GXOK, GXOK},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(s.ReadSrfOneLine(k.line, nullptr, nullptr), k.outside) << k.line;
    }
    ASSERT_EQ(s.ReadSrfOneLine("Face", nullptr, nullptr), GXOK);
    for (const Case &k : cases) {
        EXPECT_EQ(s.ReadSrfOneLine(k.line, nullptr, nullptr), k.inside) << k.line;
    }
    EXPECT_EQ(s.GetReadSrfVariable()->inFace, 1u);
    EXPECT_EQ(s.ReadSrfOneLine(nullptr, nullptr, nullptr), GXERR);
    // The Vertex line named vertex 0 three times: the face is refused, and
    // ends all the same.
    EXPECT_EQ(s.ReadSrfOneLine("End", nullptr, nullptr), GXERR);
    EXPECT_EQ(s.GetReadSrfVariable()->inFace, 0u);
    EXPECT_EQ(s.GetNumPolygon(), 0);
}

TEST(ShellSrf, ShortFaceMakesNoPolygon)
{
    SrfShell s;
    s.BeginReadSrf();
    const auto r = ReadLines(s, {"V 0 0 0", "V 1 0 0", "F", "V 0 1", "E", "B"});
    EXPECT_EQ(r.back(), GXERR); // read outside a face again
    EXPECT_EQ(s.GetNumPolygon(), 0);
    EXPECT_EQ(s.GetReadSrfVariable()->lastPlHd, PH());
}

TEST(ShellSrf, MetaDataLines)
{
    SrfShell s;
    s.BeginReadSrf();
    ReadLines(s, {"MDT unit mm extra", "MDT unit", "Mdx a b", "mdt a b", "Mdt c d", "MDTX e f"});
    ASSERT_EQ(s.GetNumMetaData(), 3);
    std::vector<std::string> kv;
    for (auto h : s.AllMetaData()) {
        kv.push_back(std::string(s.GetMetaDataKey(h).c_str()) + "=" + s.GetMetaDataValue(h).c_str());
    }
    EXPECT_EQ(kv, (std::vector<std::string>{"unit=mm", "a=b", "c=d"}));
}

TEST(ShellSrf, ErrorCapOutput)
{
    SrfShell s;
    s.BeginReadSrf();
    ReadLines(s, {"V 0 0 0", "V 1 0 0", "V 0 1 0", "F"});
    const std::string out = CapturedStdout([&] {
        s.ReadSrfOneLine("V 5 2 -1 3 99999999999 -99999999999", nullptr, nullptr);
        s.ReadSrfOneLine("V 1 x 7 8 9 10 11 12 13", nullptr, nullptr);
    });
    std::string expected;
    for (const char *n : {"5", "-1", "3", "2147483647", "-2147483648", "7", "8", "9", "10", "11"}) {
        expected += std::string("Vertex ") + n + " referred from a polygon doesn't exist.\n\n";
    }
    expected += "Error count reaches 10.  No more errors will be printed.\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(s.GetReadSrfVariable()->errorCount, 10);
    // The good numbers 2, 1 and "x" (0) still made the face.
    s.ReadSrfOneLine("E", nullptr, nullptr);
    ASSERT_EQ(s.GetNumPolygon(), 1);
    EXPECT_EQ(s.GetNumVertexOfPolygon(FirstPolygon(s)), 3);
    // A new reading counts from 0 again.
    s.BeginMergeSrf();
    const std::string again = CapturedStdout([&] { ReadLines(s, {"F", "V 0"}); });
    EXPECT_EQ(again, "Vertex 0 referred from a polygon doesn't exist.\n\n");
}

TEST(ShellSrf, MessageTextIsNeverAFormat)
{
    GxShellReadSrfVariable rs;
    const std::string printed = CapturedStdout([&] { rs.PrintErrorMessage("100% %s %n done"); });
    EXPECT_EQ(printed, "100% %s %n done\n");
}

TEST(ShellSrf, MergeNumbersFromTheMergedText)
{
    SrfShell s;
    std::vector<VH> old;
    for (int i = 0; i < 8; ++i) {
        old.push_back(s.AddVertexH(GxVec3(i, 0, 5)));
    }
    ASSERT_EQ(s.BeginMergeSrf(), GXOK);
    ReadLines(s, {"V 0 0 0", "V 1 0 0", "V 0 1 0", "F", "V 0 1 2", "E"});
    s.EndReadSrf();
    EXPECT_EQ(s.GetNumVertex(), 11);
    ASSERT_EQ(s.GetNumPolygon(), 1);
    ExpectVec(s.GetVertexPosition(s.GetVertexListOfPolygon(FirstPolygon(s))[0]), 0, 0, 0);
}

TEST(ShellSrf, CleanUpDuringAReading)
{
    SrfShell s;
    s.BeginReadSrf();
    ReadLines(s, {"V 0 0 0", "V 1 0 0", "V 0 1 0", "F", "V 0 1 2", "E", "F", "V 0 1"});
    s.CleanUp();
    EXPECT_EQ(s.GetReadSrfVariable()->lastPlHd, PH());
    // The open face lost its vertices with the shell's: it ends without one.
    EXPECT_EQ(s.ReadSrfOneLine("E", nullptr, nullptr), GXOK);
    EXPECT_EQ(s.GetNumPolygon(), 0);
    // New vertices take the freed slots and even the same search keys; the
    // old numbers must not reach them.
    ReadLines(s, {"V 0 0 1", "V 1 0 1", "V 0 1 1"});
    const std::string printed = CapturedStdout([&] { ReadLines(s, {"F", "V 0 1 2", "E"}); });
    EXPECT_EQ(printed, "Vertex 0 referred from a polygon doesn't exist.\n\n"
                       "Vertex 1 referred from a polygon doesn't exist.\n\n"
                       "Vertex 2 referred from a polygon doesn't exist.\n\n");
    EXPECT_EQ(s.GetNumPolygon(), 0);
    ReadLines(s, {"F", "V 3 4 5", "E"});
    ASSERT_EQ(s.GetNumPolygon(), 1);
    ExpectVec(s.GetCenter(FirstPolygon(s)), 1.0 / 3, 1.0 / 3, 1);
    s.EndReadSrf();
}

TEST(ShellSrf, DeletedVertexIsNotReplacedByANewOne)
{
    SrfShell s;
    s.BeginReadSrf();
    ReadLines(s, {"V 0 0 0", "V 1 0 0", "V 0 1 0"});
    const VH gone = s.GetReadSrfVariable()->vtHdList[1];
    ASSERT_EQ(s.DeleteVertex(gone), GXOK);
    const VH other = s.AddVertexH(GxVec3(9, 9, 9));
    ASSERT_EQ(other, gone); // the slot is reused
    const std::string printed = CapturedStdout([&] { ReadLines(s, {"F", "V 0 1 2", "E"}); });
    EXPECT_EQ(printed, "Vertex 1 referred from a polygon doesn't exist.\n\n");
    EXPECT_EQ(s.GetNumPolygon(), 0);
    s.EndReadSrf();
}

TEST(ShellSrf, HugeNumbersAndReadingsNeverEnded)
{
    {
        // Left unended: the shell's destructor releases the reading. A
        // coordinate past the double range is refused; a huge finite one is
        // read.
        SrfShell s;
        s.BeginReadSrf();
        ReadLines(s, {"V 1e999 -1e999 nan", "V 123456789012345678901234567890 0 0", "F", "V 0 1"});
        ASSERT_EQ(s.GetNumVertex(), 1);
        EXPECT_EQ(s.GetReadSrfVariable()->vtHdList[0], VH());
        EXPECT_EQ(s.GetVertexPosition(s.GetReadSrfVariable()->vtHdList[1]).x(), 1.2345678901234568e29);
        EXPECT_EQ(s.BeginReadSrf(), GXOK); // a new reading replaces the old state
        EXPECT_EQ(s.GetNumVertex(), 0);
        s.ReadSrfOneLine("V 0 0 0", nullptr, nullptr);
    }
    {
        SrfShell a, b;
        b.AddVertexH(GxVec3(1, 1, 1));
        a.BeginReadSrf();
        a.ReadSrfOneLine("V 0 0 0", nullptr, nullptr);
        a = b; // the copy replaces what the reading made: it ends
        EXPECT_EQ(a.GetReadSrfVariable(), nullptr);
        EXPECT_EQ(a.ReadSrfOneLine("V 0 0 0", nullptr, nullptr), GXERR);
        SrfShell c(a);
        EXPECT_EQ(c.GetReadSrfVariable(), nullptr);
    }
}

TEST(ShellSrf, NonFiniteVerticesAndFacesRepeatingAVertexAreRefusedAndCounted)
{
    const std::string head = "GxShell::EndReadSrf()\n";
    const std::string badVertex = "  1 vertex lines skipped: a coordinate is not a finite number.\n";
    const std::string badFace = "  1 faces skipped: a vertex is named twice.\n";
    // Lines read after three good vertices; the answer to the last one, the
    // vertices and polygons then, and what the end of the reading reports.
    struct Case {
        std::vector<const char *> lines;
        GXRESULT last;
        int nVertex, nPolygon;
        std::string report;
    } cases[] = {
        {{"V nan 0 0"}, GXERR, 3, 0, head + badVertex},
        {{"V 0 inf 0"}, GXERR, 3, 0, head + badVertex},
        {{"V 1e999 -1e999 0"}, GXERR, 3, 0, head + badVertex},
        {{"v 0 0 -1e400 R"}, GXERR, 3, 0, head + badVertex},
        {{"F", "V 0 1 2 0", "E"}, GXERR, 3, 0, head + badFace},
        {{"F", "V 0 1", "V 1 2", "E"}, GXERR, 3, 0, head + badFace},
        {{"F", "V 2 2 2", "E"}, GXERR, 3, 0, head + badFace},
        {{"V nan 0 0", "F", "V 0 1 2 1", "E"}, GXERR, 3, 0, head + badVertex + badFace},
        {{"V 1e308 -1e308 0", "F", "V 2 1 0", "E"}, GXOK, 4, 1, ""},
    };
    for (const Case &k : cases) {
        SrfShell s;
        s.BeginReadSrf();
        GxArray<VH, 1> round;
        ReadLines(s, {"V 0 0 0", "V 1 0 0", "V 0 1 0"});
        const auto r = ReadLines(s, k.lines, nullptr, &round);
        EXPECT_EQ(r.back(), k.last) << k.lines.front();
        EXPECT_EQ(s.GetNumVertex(), k.nVertex) << k.lines.front();
        EXPECT_EQ(s.GetNumPolygon(), k.nPolygon) << k.lines.front();
        EXPECT_EQ(round.GetN(), 0) << k.lines.front();
        // Reading goes on outside a face.
        EXPECT_EQ(s.ReadSrfOneLine("M a b", nullptr, nullptr), GXOK) << k.lines.front();
        const std::string printed = CapturedStdout([&] { s.EndReadSrf(); });
        EXPECT_EQ(printed, k.report) << k.lines.front();
    }
}

TEST(ShellSrf, RefusedVertexKeepsItsNumber)
{
    SrfShell s;
    s.BeginReadSrf();
    const auto r = ReadLines(s, {"V 0 0 0", "V nan 0 0", "V 1 0 0", "V 0 1 0", "F", "V 0 2 3", "E"});
    EXPECT_EQ(r[1], GXERR);
    ASSERT_EQ(s.GetNumPolygon(), 1);
    ExpectVec(s.GetCenter(FirstPolygon(s)), 1.0 / 3, 1.0 / 3, 0);
    // Its number names nothing: the face keeps the other two and makes no
    // polygon.
    const std::string printed = CapturedStdout([&] { ReadLines(s, {"F", "V 0 1 2", "E"}); });
    EXPECT_EQ(printed, "Vertex 1 referred from a polygon doesn't exist.\n\n");
    EXPECT_EQ(s.GetNumPolygon(), 1);
    s.EndReadSrf();
}
