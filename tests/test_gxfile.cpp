// Tests of the file owners: GxFile's opening, error state and closing, and
// GxOutputFile's complete-or-nothing output with its permissions, links and
// devices.
#include "gxfile.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

mode_t ModeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A fresh directory per test, removed afterwards.
class FileTest : public testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        std::string tmpl = testing::TempDir() + "gxfile_XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
};

// Writes text to path through a GxOutputFile and commits it.
GXRESULT WriteWhole(const std::string &path, const std::string &text)
{
    GxOutputFile out(path.c_str());
    if (!out.IsOpen()) {
        return GXERR;
    }
    std::fputs(text.c_str(), out.Get());
    return out.Commit();
}

} // namespace

TEST_F(FileTest, OpenRefusesDirectoriesAndMissingFiles)
{
    GxFile f;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Close(), GXERR);
    EXPECT_EQ(f.Open(dir.c_str(), "r"), GXERR);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Open((dir + "/missing").c_str(), "r"), GXERR);
    EXPECT_EQ(f.Open(nullptr, "r"), GXERR);
    WriteWholeFile(dir + "/a", "line\n");
    GxFile g((dir + "/a").c_str(), "r");
    ASSERT_TRUE(g.IsOpen());
    char buf[16];
    EXPECT_NE(std::fgets(buf, sizeof buf, g.Get()), nullptr);
    EXPECT_STREQ(buf, "line\n");
    EXPECT_FALSE(g.Failed());
    EXPECT_EQ(g.Close(), GXOK);
    EXPECT_FALSE(g.IsOpen());
}

// /dev/full opens and refuses every write, as a full disk does: the failure
// shows in Failed or, for buffered bytes, in Close.
TEST_F(FileTest, CloseReportsFailedWrites)
{
    GxFile f("/dev/full", "w");
    ASSERT_TRUE(f.IsOpen());
    f.SetBuffer(1 << 16);
    std::fputs("buffered, written only when the file is closed", f.Get());
    EXPECT_FALSE(f.Failed());
    EXPECT_EQ(f.Close(), GXERR);
    GxFile g("/dev/full", "w");
    std::setvbuf(g.Get(), nullptr, _IONBF, 0);
    std::fputs("unbuffered", g.Get());
    EXPECT_TRUE(g.Failed());
    EXPECT_EQ(g.Close(), GXERR);
}

TEST_F(FileTest, OutputAppearsOnlyWhenCommitted)
{
    const std::string path = dir + "/out.txt";
    WriteWholeFile(path, "old text\n");
    {
        GxOutputFile out(path.c_str());
        ASSERT_TRUE(out.IsOpen());
        std::fputs("new", out.Get());
        std::fflush(out.Get());
        // Until the commit the old file is there, untouched, and the new
        // text lies in one temporary file next to it.
        EXPECT_EQ(ReadFile(path), "old text\n");
        EXPECT_EQ(DirectoryEntries(dir).size(), 2u);
        out.Abandon();
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(out.Commit(), GXERR);
    }
    EXPECT_EQ(ReadFile(path), "old text\n");
    EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"out.txt"});
    {
        // The destructor abandons an output that was never committed.
        GxOutputFile out(path.c_str());
        std::fputs("lost", out.Get());
    }
    EXPECT_EQ(ReadFile(path), "old text\n");
    EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(WriteWhole(path, "new text\n"), GXOK);
    EXPECT_EQ(ReadFile(path), "new text\n");
    EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(WriteWhole(dir + "/fresh", "x"), GXOK);
    EXPECT_EQ(DirectoryEntries(dir), (std::vector<std::string>{"fresh", "out.txt"}));
}

TEST_F(FileTest, OutputCannotStartWhereNoFileCanBe)
{
    for (const std::string &path : {dir + "/no/such/dir/out", dir, std::string("")}) {
        GxOutputFile out(path.c_str());
        EXPECT_FALSE(out.IsOpen()) << path;
        EXPECT_EQ(out.Get(), nullptr) << path;
        EXPECT_EQ(out.Commit(), GXERR) << path;
    }
    GxOutputFile none(nullptr);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{});
}

// The finished file has the mode fopen would give it: 0666 less the umask
// for a new file, the old file's mode for a replaced one.
TEST_F(FileTest, PermissionsAreThoseOfFopen)
{
    const mode_t oldMask = umask(027);
    EXPECT_EQ(WriteWhole(dir + "/new", "x"), GXOK);
    EXPECT_EQ(ModeOf(dir + "/new"), 0640u);
    umask(0);
    EXPECT_EQ(WriteWhole(dir + "/open", "x"), GXOK);
    EXPECT_EQ(ModeOf(dir + "/open"), 0666u);
    WriteWholeFile(dir + "/kept", "old");
    ASSERT_EQ(chmod((dir + "/kept").c_str(), 0604), 0);
    EXPECT_EQ(WriteWhole(dir + "/kept", "new"), GXOK);
    EXPECT_EQ(ModeOf(dir + "/kept"), 0604u);
    EXPECT_EQ(ReadFile(dir + "/kept"), "new");
    umask(oldMask);
}

// A link stays a link and the file it points to is replaced; a device is
// written as it is and stays a device.
TEST_F(FileTest, LinksAreFollowedAndDevicesWrittenDirectly)
{
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    WriteWholeFile(dir + "/real/target", "old");
    ASSERT_EQ(symlink("real/target", (dir + "/link").c_str()), 0);
    EXPECT_EQ(WriteWhole(dir + "/link", "through the link"), GXOK);
    struct stat st;
    ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir + "/real/target"), "through the link");
    EXPECT_EQ(DirectoryEntries(dir), (std::vector<std::string>{"link", "real"}));
    EXPECT_EQ(DirectoryEntries(dir + "/real"), std::vector<std::string>{"target"});

    EXPECT_EQ(WriteWhole("/dev/null", "discarded"), GXOK);
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // A device that refuses the bytes: the failure is reported.
    EXPECT_EQ(WriteWhole("/dev/full", "refused"), GXERR);
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
