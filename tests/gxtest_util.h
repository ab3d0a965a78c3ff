// gxtest_util.h -- small checks shared by the test files: vector components
// within a bound, the plane points under a list of space points, capturing
// what a piece of code prints, a tolerance set for one scope, the scale
// check, reading and writing a whole file, listing a directory, and a still
// clock for progress counters.
#ifndef GXTEST_UTIL_H
#define GXTEST_UTIL_H

#include "gxgeometry.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Each component of v lies within eps of the expected one (eps 0: exact).
inline void ExpectVec(const GxVec3 &v, double x, double y, double z, double eps = 1e-12)
{
    EXPECT_NEAR(v.x(), x, eps);
    EXPECT_NEAR(v.y(), y, eps);
    EXPECT_NEAR(v.z(), z, eps);
}

inline void ExpectVec(const GxVec2 &v, double x, double y, double eps = 1e-12)
{
    EXPECT_NEAR(v.x(), x, eps);
    EXPECT_NEAR(v.y(), y, eps);
}

// The (x, y) of every point of v, in order.
inline std::vector<GxVec2> XYOf(const std::vector<GxVec3> &v)
{
    std::vector<GxVec2> out;
    out.reserve(v.size());
    for (const GxVec3 &p : v) {
        out.push_back(p.xy());
    }
    return out;
}

// Runs run() with the standard output captured and returns what it printed.
// Put only the code under test inside run and check its results after the
// call: a check failing inside the window would print into the capture. Should
// one fail there all the same (or an ASSERT return from run early), the capture
// is still released and the captured text is printed after it, so the next
// capture works and the failure's message is seen.
template <class Run>
std::string CapturedStdout(Run &&run)
{
    struct Window {
        bool failedBefore = testing::Test::HasFailure();
        bool open = true;
        std::string text;
        std::string Close()
        {
            if (open) {
                open = false;
                text = testing::internal::GetCapturedStdout();
                if (!failedBefore && testing::Test::HasFailure()) {
                    std::fputs(text.c_str(), stdout);
                    std::fflush(stdout);
                }
            }
            return text;
        }
        ~Window() { Close(); }
    };
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    Window window;
    std::forward<Run>(run)();
    return window.Close();
}

// Where a test puts a case made near the origin at unit size: p goes to
// at + scale * p, the test scaling GxTolerance alike; what names the place
// in a trace.
struct GxTestPlace {
    GxVec3 at;
    double scale;
    const char *what;
};
// The scales of the scale check besides 1.
inline const std::vector<double> &GxTestScales()
{
    static const std::vector<double> scales = {std::ldexp(1.0, 13), std::ldexp(1.0, -13)};
    return scales;
}

// The scale beyond those of GxTestScales at which a check puts the
// tolerance, scaled alike, above a unit length (1e-5 x 2^20 is about 10):
// where a fixed step of length 1, or a unit vector taken for a length,
// falls below it.
inline double GxTestScaleAboveUnitLength()
{
    return std::ldexp(1.0, 20);
}

// The places of the scale checks: the origin, far from it, and near it at
// each of the given scales (by default those of GxTestScales).
inline std::vector<GxTestPlace> GxTestPlaces(const std::vector<double> &scales = GxTestScales())
{
    std::vector<GxTestPlace> places = {{GxVec3(0, 0, 0), 1.0, "at the origin"},
                                       {GxVec3(1e3, -2e3, 5e2), 1.0, "far away"}};
    for (double s : scales) {
        places.push_back({GxVec3(0.3, 0.2, 0.1), s, s > 1.0 ? "large" : "small"});
    }
    return places;
}

// While alive, GxTolerance holds the given value; the value before comes back
// at the end of the scope, whatever way the test leaves it. A case scaled by
// a power of two with the tolerance scaled alike must give the same answers.
class GxTestTolerance {
public:
    explicit GxTestTolerance(double tolerance) : before(GxTolerance) { GxTolerance = tolerance; }
    ~GxTestTolerance() { GxTolerance = before; }
    GxTestTolerance(const GxTestTolerance &) = delete;
    GxTestTolerance &operator=(const GxTestTolerance &) = delete;

private:
    double before;
};

// The scale check. A case is run at unit scale with the tolerance in force,
// then with every length multiplied by 2^13 and by 2^-13 and the tolerance
// alike. A function whose every comparison matches its dimensions then sees
// the same numbers and gives the same answers, bit for bit (powers of two
// scale exactly); one that holds an area or a sine against the tolerance, or
// a length against a fixed number, does not, up or down.
// The case reads s from the answer, builds its input scaled by s, and adds
// what it found: counts and flags with Add, lengths and points with
// AddLength and AddPoint, which divide them by s again.
struct GxScaleAnswer {
    double s;
    std::vector<double> values;

    void Add(double x) { values.push_back(x); }
    void AddLength(double x) { values.push_back(x / s); }
    void AddPoint(const GxVec2 &p)
    {
        AddLength(p.x());
        AddLength(p.y());
    }
    void AddPoint(const GxVec3 &p)
    {
        AddLength(p.x());
        AddLength(p.y());
        AddLength(p.z());
    }
    // p multiplied by s.
    template <class V>
    V Scaled(const V &p) const
    {
        return p * s;
    }
    // The n points multiplied by s.
    template <class V>
    std::vector<V> Scaled(const V *p, long n) const
    {
        std::vector<V> out;
        out.reserve(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i) {
            out.push_back(p[i] * s);
        }
        return out;
    }
};

// A named case of the scale check on two lines (or segments), p1-p2 and
// q1-q2.
struct GxTwoLinesCase {
    const char *name;
    GxVec3 p1, p2, q1, q2;

    // The case with its points multiplied by a.s.
    GxTwoLinesCase Scaled(const GxScaleAnswer &a) const
    {
        return {name, a.Scaled(p1), a.Scaled(p2), a.Scaled(q1), a.Scaled(q2)};
    }
};

// Runs run(answer) at scale 1 and at each of the given scales, by default
// those of GxTestScales (the tolerance scaled alike), and expects the same
// values; NaN counts as equal to NaN. With eps above 0 the values (in the
// case's own units) may differ by that much: for code that rounds
// differently at another scale without any comparison mixing dimensions.
// With scales {GxTestScaleAboveUnitLength()} it checks the tolerance above
// a unit length.
template <class Run>
void ExpectSameAtScale(const std::string &what, Run &&run, double eps = 0.0,
                       const std::vector<double> &scales = GxTestScales())
{
    const double tolerance = GxTolerance;
    GxScaleAnswer unit{1.0, {}};
    {
        GxTestTolerance guard(tolerance);
        run(unit);
    }
    for (double s : scales) {
        GxScaleAnswer scaled{s, {}};
        {
            GxTestTolerance guard(tolerance * s);
            run(scaled);
        }
        ASSERT_EQ(unit.values.size(), scaled.values.size()) << what;
        for (size_t i = 0; i < unit.values.size(); ++i) {
            const double a = unit.values[i], b = scaled.values[i];
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= eps)
                << what << ": value " << i << " is " << a << " at unit scale but " << b << " scaled by " << s;
        }
    }
}

// The bytes of the file at path; empty when it cannot be read.
inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file at path with the given bytes.
inline void WriteWholeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a directory, "." and ".." left out, sorted; empty when the
// directory cannot be read.
inline std::vector<std::string> DirectoryEntries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
// While alive, the progress counters' clock stands still, so they print only
// their closing lines whatever the time a test takes.
class GxTestStillClock {
public:
    GxTestStillClock() { GxLoopCounter::SetClock(Still); }
    ~GxTestStillClock() { GxLoopCounter::SetClock(nullptr); }
    GxTestStillClock(const GxTestStillClock &) = delete;
    GxTestStillClock &operator=(const GxTestStillClock &) = delete;

private:
    static std::uint64_t Still() { return 1000; }
};

#endif
