// Tests of the message channels, their switches and the progress counter.
#include "gxprintf.h"
#include "gxexception.h"

#include <gtest/gtest.h>

#include <string>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

struct RecordingSink : GxPrintf {
    std::string text;
    void Output(char *t) override { text += t; }
};

std::uint64_t fakeNow = 0;
std::uint64_t FakeClock()
{
    return fakeNow;
}

// Restores every process-wide switch a test may touch.
class Messages : public testing::Test {
protected:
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
    GxPrintf::masterSwitch = GXFALSE;
    RecordingSink sink;
    sink.SetDefault();
    CaptureStdout();
    EXPECT_EQ(GxErrOut("GxArray::Alloc()\n"), 17);
    GxTurnOffErrorOutput();
    EXPECT_EQ(GxErrOut("hidden\n"), 0);
    EXPECT_EQ(GetCapturedStdout(), "GxArray::Alloc()\n");
    EXPECT_EQ(sink.text, "");
}

TEST_F(Messages, DiagOutIsOffUntilTurnedOn)
{
    CaptureStdout();
    EXPECT_EQ(GxDiagOut("a%d\n", 1), 0);
    GxTurnOnDiagnosticOutput();
    GxPrintf::masterSwitch = GXFALSE;
    EXPECT_EQ(GxDiagOut("b%d\n", 2), 3);
    EXPECT_EQ(GetCapturedStdout(), "b2\n");
}

TEST_F(Messages, PrintStatementHonoursSwitchesAndDefaultSink)
{
    RecordingSink sink;
    CaptureStdout();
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
    EXPECT_EQ(GxPrintf::Printf(nullptr, "direct\n"), 7);
    sink.ResetDefault();
    EXPECT_EQ(GetCapturedStdout(), "plain out\nforced\ndirect\n");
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
    for (const auto &c : cases) {
        RecordingSink sink;
        sink.enabled = c.enabled;
        GxPrintf::masterSwitch = c.master;
        CaptureStdout();
        EXPECT_EQ(sink.Printf("n=%d", 42), c.length);
        EXPECT_EQ(GetCapturedStdout(), "");
        EXPECT_EQ(sink.text, c.received);
    }
    GxPrintf::masterSwitch = GXTRUE;
    GxPrintf base;
    CaptureStdout();
    EXPECT_EQ(base.Printf("%s!", "base"), 5);
    EXPECT_EQ(GetCapturedStdout(), "base!");
}

TEST_F(Messages, LongMessageIsCut)
{
    std::string big(5000, 'x');
    CaptureStdout();
    EXPECT_EQ(GxErrOut("%s", big.c_str()), 4095);
    EXPECT_EQ(GetCapturedStdout(), big.substr(0, 4095));
}

TEST_F(Messages, LoopCounterPrintsOncePerClockSecond)
{
    GxLoopCounter::SetClock(FakeClock);
    struct Step {
        std::uint64_t now;
        long show;
        const char *expect;
    };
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
        CaptureStdout();
        counter.ShowCounter(s.show);
        EXPECT_EQ(GetCapturedStdout(), s.expect) << "show " << s.show;
        EXPECT_EQ(counter.GetCount(), s.show);
    }
    CaptureStdout();
    counter.EndCounter();
    EXPECT_EQ(GetCapturedStdout(), "10/10\nDone!\n");
}

TEST_F(Messages, LoopCounterOpenCountHiddenAndUnstarted)
{
    GxLoopCounter::SetClock(FakeClock);
    fakeNow = 50;
    GxLoopCounter fresh; // lastTime 0: the first Show prints
    CaptureStdout();
    fresh.Show(7);
    EXPECT_EQ(GetCapturedStdout(), "7\n");

    GxLoopCounter open;
    open.BeginCounter(0);
    fakeNow = 52;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;
    CaptureStdout();
    open.Increment();
    open.EndCounter();
    EXPECT_EQ(GetCapturedStdout(), "Done!\n");

    // A count past the int range prints its low 32 bits as a signed int.
    GxLoopCounter::globallyHideLoopCounter = GXFALSE;
    GxLoopCounter wide;
    CaptureStdout();
    wide.Show(0x100000005L);
    EXPECT_EQ(GetCapturedStdout(), "5\n");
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
    const char saved = GxLoopCounter::defNewLine;
    GxLoopCounter::defNewLine = ';';
    CaptureStdout();
    fakeNow = 11;
    counter.Increment();
    fakeNow = 12;
    counter.Increment();
    counter.End();
    GxLoopCounter::defNewLine = saved;
    EXPECT_EQ(GetCapturedStdout(), "");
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
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Alloc()");
    EXPECT_EQ(recorder.type, 0);
    recorder.Register();
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Alloc()");
    EXPECT_EQ(recorder.type, 1);
    EXPECT_EQ(recorder.text, "GxArray::Alloc()");
}
