// Tests of the message channels, their switches and the progress counter,
// and of the tests' own capture of what they print.
#include "gxprintf.h"
#include "gxexception.h"
#include "gxtest_util.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A sink whose Output appends every piece of text it is handed, so a test can read what reached
// the sink rather than standard output.
struct RecordingSink : GxPrintf {
    std::string text;
    void Output(char *t) override { text += t; }
};

// Clock handed to GxLoopCounter::SetClock; the counter then reads fakeNow, which each test assigns
// to move time by hand.
std::uint64_t fakeNow = 0;
std::uint64_t FakeClock()
{
    return fakeNow;
}

// Restores every process-wide switch a test may touch.
class Messages : public testing::Test {
protected:
    // Every switch here is process-wide, so one changed in a test would otherwise carry into later
    // tests. These are the settings the other tests start from: master on, no default sink, errors
    // on, diagnostics off, counters shown, no clock set and no exception handler. Clearing
    // defaultHandler also drops a handler that lived on a test's stack.
    void TearDown() override
    {
        GxPrintf::masterSwitch = GXTRUE;
        GxPrintf::def = nullptr;
        GxTurnOnErrorOutput();
        GxTurnOffDiagnosticOutput();
        GxLoopCounter::globallyHideLoopCounter = GXFALSE;
        GxLoopCounter::SetClock(nullptr);
        GxExceptionHandler::defaultHandler = nullptr;
    }
};

} // namespace

TEST_F(Messages, ErrOutFollowsOnlyItsSwitch)
{
    // GxErrOut ignores both the master switch and the installed sink: the first message goes to
    // standard output and returns its 17 characters (16 plus the newline). Only
    // GxTurnOffErrorOutput silences it, and then it returns 0.
    GxPrintf::masterSwitch = GXFALSE;
    RecordingSink sink;
    sink.SetDefault();
    int written[2] = {-1, -1};
    const std::string printed = CapturedStdout([&] {
        written[0] = GxErrOut("GxArray::Alloc()\n");
        GxTurnOffErrorOutput();
        written[1] = GxErrOut("hidden\n");
    });
    EXPECT_EQ(written[0], 17);
    EXPECT_EQ(written[1], 0);
    EXPECT_EQ(printed, "GxArray::Alloc()\n");
    EXPECT_EQ(sink.text, "");
}

TEST_F(Messages, DiagOutIsOffUntilTurnedOn)
{
    // Diagnostics start off and return 0; once turned on they print even with the master switch
    // off, returning 3 for "b2\n".
    int written[2] = {-1, -1};
    const std::string printed = CapturedStdout([&] {
        written[0] = GxDiagOut("a%d\n", 1);
        GxTurnOnDiagnosticOutput();
        GxPrintf::masterSwitch = GXFALSE;
        written[1] = GxDiagOut("b%d\n", 2);
    });
    EXPECT_EQ(written[0], 0);
    EXPECT_EQ(written[1], 3);
    EXPECT_EQ(printed, "b2\n");
}

TEST_F(Messages, PrintStatementHonoursSwitchesAndDefaultSink)
{
    // Trace: the plain call prints; with the master off the plain call is masked but the form with
    // 0 first prints anyway; with the sink installed and enabled, text goes to the sink; with the
    // sink disabled only the 0 form still reaches it. The final ResetDefault leaves no default
    // sink.
    RecordingSink sink;
    int direct = -1;
    const std::string printed = CapturedStdout([&] {
        GxPrintf("plain %s\n", "out");
        GxPrintf::masterSwitch = GXFALSE;
        GxPrintf("masked\n");
        GxPrintf(0, "forced\n");
        GxPrintf::masterSwitch = GXTRUE;
        sink.SetDefault();
        GxPrintf("to sink\n");
        sink.enabled = GXFALSE;
        GxPrintf("sink off\n");
        GxPrintf(0, "forced to sink\n");
        // A null sink writes to standard output even with a default installed.
        direct = GxPrintf::Printf(nullptr, "direct\n");
        sink.ResetDefault();
    });
    EXPECT_EQ(direct, 7);
    EXPECT_EQ(printed, "plain out\nforced\ndirect\n");
    EXPECT_EQ(sink.text, "to sink\nforced to sink\n");
    EXPECT_EQ(GxPrintf::GetDefault(), nullptr);
}

TEST_F(Messages, PrintfThroughASinkFollowsItsSwitchAndTheMaster)
{
    const struct {
        GXBOOL enabled, master;
        int length;
        const char *received;
    } cases[] = {
        {GXTRUE, GXTRUE, 4, "n=42"},
        {GXFALSE, GXTRUE, 0, ""},
        {GXTRUE, GXFALSE, 0, ""},
    };
    // The sink's own Printf delivers only when both the sink and the master switch are on; it then
    // returns the 4 characters of "n=42", otherwise 0, and never writes to standard output.
    for (const auto &c : cases) {
        RecordingSink sink;
        sink.enabled = c.enabled;
        GxPrintf::masterSwitch = c.master;
        int written = -1;
        const std::string printed = CapturedStdout([&] { written = sink.Printf("n=%d", 42); });
        EXPECT_EQ(written, c.length);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(sink.text, c.received);
    }
    GxPrintf::masterSwitch = GXTRUE;
    // A plain GxPrintf object writes through its Output to standard output, returning 5 for
    // "base!".
    GxPrintf base;
    int written = -1;
    const std::string printed = CapturedStdout([&] { written = base.Printf("%s!", "base"); });
    EXPECT_EQ(written, 5);
    EXPECT_EQ(printed, "base!");
}

TEST_F(Messages, LongMessageIsCut)
{
    // A 5000-character message comes out as its first 4095 characters, and the return value counts
    // only those.
    std::string big(5000, 'x');
    int written = -1;
    const std::string printed = CapturedStdout([&] { written = GxErrOut("%s", big.c_str()); });
    EXPECT_EQ(written, 4095);
    EXPECT_EQ(printed, big.substr(0, 4095));
}

TEST_F(Messages, LoopCounterPrintsOncePerClockSecond)
{
    GxLoopCounter::SetClock(FakeClock);
    struct Step {
        std::uint64_t now;
        long show;
        const char *expect;
    };
    // BeginCounter runs at 100. Show 1 at 100 prints nothing; Show 2 at 101 prints; Show 3 at 101
    // falls in the second just printed; Show 4 at 99 finds the clock behind and takes 99 as the
    // new start without printing; Show 5 at 100 is one second past that start, so it prints.
    // GetCount follows every Show, printed or not.
    const Step steps[] = {
        {100, 1, ""},                    // same second as Begin
        {101, 2, "2/10\n"},              // one second later
        {101, 3, ""},       {99, 4, ""}, // clock went back: reset, no line
        {100, 5, "5/10\n"},
    };
    fakeNow = 100;
    GxLoopCounter counter;
    counter.BeginCounter(10);
    for (const Step &s : steps) {
        fakeNow = s.now;
        const std::string printed = CapturedStdout([&] { counter.ShowCounter(s.show); });
        EXPECT_EQ(printed, s.expect) << "show " << s.show;
        EXPECT_EQ(counter.GetCount(), s.show);
    }
    // EndCounter prints the total as the count, 10/10, although the last count shown was 5, and
    // then Done!.
    const std::string printed = CapturedStdout([&] { counter.EndCounter(); });
    EXPECT_EQ(printed, "10/10\nDone!\n");
}

TEST_F(Messages, LoopCounterOpenCountHiddenAndUnstarted)
{
    GxLoopCounter::SetClock(FakeClock);
    fakeNow = 50;
    GxLoopCounter fresh; // lastTime 0: the first Show prints
    // A counter never begun prints the bare count, with no total after it.
    std::string printed = CapturedStdout([&] { fresh.Show(7); });
    EXPECT_EQ(printed, "7\n");

    // Begun with a total of 0 and hidden globally, the counter prints nothing on Increment, and
    // EndCounter prints only Done!.
    GxLoopCounter open;
    open.BeginCounter(0);
    fakeNow = 52;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;
    printed = CapturedStdout([&] {
        open.Increment();
        open.EndCounter();
    });
    EXPECT_EQ(printed, "Done!\n");

    // A count past the int range prints its low 32 bits as a signed int.
    GxLoopCounter::globallyHideLoopCounter = GXFALSE;
    GxLoopCounter wide;
    printed = CapturedStdout([&] { wide.Show(0x100000005L); });
    EXPECT_EQ(printed, "5\n");
}

TEST_F(Messages, LoopCounterKeepsItsSinkAndIntervalFromConstruction)
{
    GxLoopCounter::SetClock(FakeClock);
    RecordingSink sink;
    sink.SetDefault();
    fakeNow = 10;
    GxLoopCounter counter; // takes the sink installed now
    sink.ResetDefault();
    counter.updateInterval = 1000; // a whole second is not enough
    counter.Begin(3);
    // defNewLine is process-wide and TearDown does not restore it, so it is saved here and put
    // back after the capture.
    const char saved = GxLoopCounter::defNewLine;
    GxLoopCounter::defNewLine = ';';
    // The counter began at 10. At 11 it stays quiet; at 12 it writes 2/3 ending in the changed
    // defNewLine ';', and End adds 3/3 with a newline and Done!. All of it goes to the sink taken
    // at construction, although that sink was reset before Begin, so standard output stays empty.
    const std::string printed = CapturedStdout([&] {
        fakeNow = 11;
        counter.Increment();
        fakeNow = 12;
        counter.Increment();
        counter.End();
    });
    GxLoopCounter::defNewLine = saved;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(sink.text, "2/3;3/3\nDone!\n");
}

TEST_F(Messages, ExceptionReachesRegisteredHandlerOnly)
{
    struct Recorder : GxExceptionHandler {
        int type = 0;
        std::string text;
        void Reaction(EXCEPTIONTYPE t, const char *s) override
        {
            type = t;
            text = s;
        }
    } recorder;
    // With no handler registered the exception reaches nobody and the recorder keeps type 0; after
    // Register it receives OUTOFMEMORY, which reads as 1, with the text unchanged.
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Alloc()");
    EXPECT_EQ(recorder.type, 0);
    recorder.Register();
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Alloc()");
    EXPECT_EQ(recorder.type, 1);
    EXPECT_EQ(recorder.text, "GxArray::Alloc()");
}

// A fatal assertion leaving a capture window early: the capture is released
// all the same, with the text printed before it, and the next one works.
TEST(CapturedStdout, ReleasedWhenAnAssertionLeavesTheWindow)
{
    static std::string inside; // the failure check's statement sees no locals
    // ASSERT_TRUE(false) returns from the lambda at once, so the second printf never runs;
    // CapturedStdout must still end its capture and give back the text so far, and the following
    // capture must work normally.
    EXPECT_FATAL_FAILURE(inside = CapturedStdout([] {
                             std::printf("printed before\n");
                             ASSERT_TRUE(false) << "provoked inside the window";
                             std::printf("never printed\n");
                         }),
                         "provoked inside the window");
    EXPECT_EQ(inside, "printed before\n");
    const std::string next = CapturedStdout([] { std::printf("next\n"); });
    EXPECT_EQ(next, "next\n");
}
