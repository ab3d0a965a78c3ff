// test_gxsword_index.cpp -- tests of the polygon slasher's indexes: the log
// index finds the record a walk over the log from its start finds, and the
// renamer renames as UpdateVertexId does, rename after rename.
#include "gxsword_index.h"

#include "gxgeometry_plane.h"
#include "gxsword.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace {

// The first record, in log order, at p: what the log index must answer.
const GxSwordNewVertexLog *WalkLog(const std::deque<GxSwordNewVertexLog> &log, const GxVec3 &p)
{
    for (const GxSwordNewVertexLog &rec : log) {
        if (rec.position == p) {
            return &rec;
        }
    }
    return nullptr;
}

// How many records of the log lie at p.
int CountAt(const std::deque<GxSwordNewVertexLog> &log, const GxVec3 &p)
{
    int n = 0;
    for (const GxSwordNewVertexLog &rec : log) {
        n += (rec.position == p) ? 1 : 0;
    }
    return n;
}

struct LogCase {
    const char *what;
    GxVec3 centre;
    double tolerance;
    double step; // the points lie on a lattice of this step around the centre
};

// Points crowd on a lattice a fraction of a tolerance wide around the
// centre, so that many lie within a tolerance of two or more records (and
// the walk's first is often not the nearest) and on both sides of grid cell
// borders. Every 37th point is one the grid cannot place. Each point is
// looked up as the slasher does, and logged when nothing is found; halfway
// the tolerance triples, which regrids the records.
TEST(GxSwordLogIndex, FindsTheRecordAWalkFromTheStartFinds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GxVec3 outside[4] = {GxVec3(nan, 0, 0), GxVec3(0, inf, 0), GxVec3(1e300, 0, 0), GxVec3(-1e300, 0, 1)};
    const LogCase cases[] = {
        {"origin", GxVec3(0, 0, 0), 1e-5, 0.35e-5},
        {"cell corner", GxVec3(14e-5, -6e-5, 2e-5), 1e-5, 0.35e-5},
        {"far out", GxVec3(1e8, -3e7, 5e7), 1e-5, 0.35e-5},
        {"small tolerance", GxVec3(1e3, 1e3, -1e3), 1e-9, 0.35e-9},
        {"large tolerance", GxVec3(5, 5, 5), 0.5, 0.175},
        // Two steps lie just under a tolerance apart: an equal point can lie
        // a whole cell's half away along any axis.
        {"just under a tolerance apart", GxVec3(3e-5, 1e-5, -7e-5), 1e-5, 0.4999e-5},
        {"just under, far out", GxVec3(-2e4, 6e4, 1e4), 1e-5, 0.4999e-5},
        // A tolerance whose square is no normal number.
        {"tiny tolerance", GxVec3(0, 0, 0), 1e-160, 0.35e-160},
        // Where the grid ends: the points on either side, placed or not,
        // are equal only when identical.
        {"edge of the grid", GxVec3(2e13, 0, 0), 1e-5, 0.004},
        {"no usable tolerance", GxVec3(0, 0, 0), 0.0, 1e-6},
    };
    for (const LogCase &c : cases) {
        SCOPED_TRACE(c.what);
        GxTestTolerance guard(c.tolerance);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> lattice(-6, 6);
        std::deque<GxSwordNewVertexLog> log;
        GxSwordLogIndex index;
        int hits = 0, ties = 0;
        for (int i = 0; i < 600; i++) {
            GxTestTolerance wider(i < 300 ? c.tolerance : 3 * c.tolerance);
            GxVec3 p = c.centre + c.step * GxVec3(lattice(rng), lattice(rng), lattice(rng));
            if (i % 37 == 36) {
                p = outside[(i / 37) % 4];
            }
            const GxSwordNewVertexLog *want = WalkLog(log, p);
            ASSERT_EQ(index.Find(p), want) << "point " << i;
            hits += (want != nullptr) ? 1 : 0;
            ties += (CountAt(log, p) > 1) ? 1 : 0;
            if (want == nullptr) {
                log.emplace_back();
                log.back().newId = -1 - static_cast<int>(log.size());
                log.back().position = p;
                index.Add(&log.back());
            }
        }
        if (c.tolerance > 0.0) {
            EXPECT_GT(hits, 50);
        }
        if (c.tolerance > 0.0 && c.step < c.tolerance) {
            EXPECT_GT(ties, 50);
        }
    }
}

TEST(GxSwordLogIndex, ClearForgetsEveryRecord)
{
    GxSwordNewVertexLog rec;
    rec.position = GxVec3(1, 2, 3);
    GxSwordLogIndex index;
    index.Add(&rec);
    EXPECT_EQ(index.Find(GxVec3(1, 2, 3)), &rec);
    index.Clear();
    EXPECT_EQ(index.Find(GxVec3(1, 2, 3)), nullptr);
}

// Every id of the sword: the pieces' lists, then each record's three.
std::vector<int> AllIds(const GxSword &sword)
{
    sword.Encache();
    std::vector<int> out;
    for (long i = 0; i < sword.GetNumPolygon(); i++) {
        const GxArray<int, 1, long> *ids = sword.GetVertexIdList(i);
        out.insert(out.end(), ids->GetArray(), ids->GetArray() + ids->GetN());
        out.push_back(0);
    }
    for (long k = 0; k < sword.GetNumNewVertex(); k++) {
        const GxSwordNewVertexLog *rec = sword.GetNewVertexLog(static_cast<int>(k));
        out.insert(out.end(), {rec->edgeId1, rec->edgeId2, rec->newId});
    }
    return out;
}

// A square with ids 10 to 13 cut by four planes: pieces that share created
// vertices, and records whose edges end at created vertices.
void CutSquare(GxSword &sword)
{
    const GxVec3 sq[4] = {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 2, 0), GxVec3(0, 2, 0)};
    const int ids[4] = {10, 11, 12, 13};
    ASSERT_EQ(sword.SetInitialPolygon(4, sq, ids), GXOK);
    sword.Slash(GxPlane(GxVec3(0.5, 0, 0), GxVec3(1, 0, 0)));
    sword.Slash(GxPlane(GxVec3(0, 1, 0), GxVec3(0, 1, 0)));
    sword.Slash(GxPlane(GxVec3(1, 0.7, 0), GxVec3(1, 1, 0)));
    sword.Slash(GxPlane(GxVec3(1.5, 0, 0), GxVec3(1, 0.2, 0)));
}

// A rename is (from, to); a from of 0 means "the next record's current new
// id", as the mixing renames every logged vertex in turn.
struct Rename {
    int from;
    int to;
};

struct RenameCase {
    const char *what;
    std::vector<Rename> renames;
};

TEST(GxSwordIdRenamer, RenamesAsUpdateVertexIdDoesRenameAfterRename)
{
    const RenameCase cases[] = {
        {"every record to a new key", {{0, 100}, {0, 101}, {0, 102}, {0, 103}, {0, 104}, {0, 105}, {0, 106}}},
        // Keys that repeat, that are original ids, and that are temporary
        // ids of later records, so that renamed places are renamed again.
        {"keys that collide", {{0, 11}, {0, -5}, {0, 11}, {0, -7}, {0, 13}, {0, -5}, {0, 12}, {0, 11}}},
        {"chains, merges and no-ops",
         {{-1, 57}, {57, -2}, {-2, 10}, {10, 10}, {999, 5}, {-1, 3}, {10, -3}, {-3, 12}, {12, 57}, {57, 0}}},
    };
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.what);
        GxSword walked, indexed;
        CutSquare(walked);
        CutSquare(indexed);
        ASSERT_GE(walked.GetNumNewVertex(), 6);
        ASSERT_EQ(AllIds(walked), AllIds(indexed));
        GxSwordIdRenamer renamer(indexed);
        int record = 0;
        for (const Rename &r : c.renames) {
            int from = r.from;
            if (from == 0) {
                walked.Encache();
                ASSERT_LT(record, walked.GetNumNewVertex());
                from = walked.GetNewVertexLog(record++)->newId;
            }
            walked.UpdateVertexId(from, r.to);
            EXPECT_EQ(renamer.Rename(from, r.to), GXOK);
            ASSERT_EQ(AllIds(indexed), AllIds(walked)) << "after " << from << " -> " << r.to;
        }
    }
}

} // namespace
