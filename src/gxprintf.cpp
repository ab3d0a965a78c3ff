// gxprintf.cpp -- message channels, their switches and the progress counter.
#include "gxprintf.h"
#include "gxprintf_internal.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

// Gates the one-format constructor and VPrintf, but not the int-tagged constructor, GxErrOut or
// GxDiagOut.
GXBOOL GxPrintf::masterSwitch = GXTRUE;
// A null default sink sends text to the standard output.
GxPrintf *GxPrintf::def = nullptr;

namespace {

GXBOOL GxClassOutputError = GXTRUE;
GXBOOL GxDiagnosticOutput = GXFALSE;
// Counts every GxErrOut call, even while error output is off; relaxed order is enough for a tally.
std::atomic<std::uint64_t> errOutCalls{0};

// Formats into buf and returns the length kept (the text is cut at
// GxMessageBufferSize - 1 characters).
int FormatMessage(char (&buf)[GxMessageBufferSize], const char *format, va_list args)
{
    int n = vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) {
        buf[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length it would have written, so a cut text reports only what fits,
    // e.g. 300 characters with a 256-byte buffer gives 255.
    return n < GxMessageBufferSize ? n : GxMessageBufferSize - 1;
}

// Formats the text and hands it to the sink's Output, or writes it to the
// standard output when there is no sink; returns the length kept.
int FormatAndDeliver(GxPrintf *sink, const char *format, va_list args)
{
    char buf[GxMessageBufferSize];
    int n = FormatMessage(buf, format, args);
    if (sink)
        sink->Output(buf);
    else
        fputs(buf, stdout);
    return n;
}

// The error and diagnostic channels: standard output, gated only by their
// own switch.
int PrintGated(GXBOOL gate, const char *format, va_list args)
{
    if (gate != GXTRUE)
        return 0;
    return FormatAndDeliver(nullptr, format, args);
}

std::uint64_t CalendarClock()
{
    return static_cast<std::uint64_t>(time(nullptr));
}

GxLoopCounter::Clock currentClock = CalendarClock;

} // namespace

GxPrintf::GxPrintf() : enabled(GXTRUE) {}

GxPrintf::GxPrintf(const char *format, ...) : enabled(GXTRUE)
{
    // Nothing is printed when the default sink is disabled or the master switch is off.
    if (def && def->enabled != GXTRUE)
        return;
    if (masterSwitch != GXTRUE)
        return;
    va_list args;
    va_start(args, format);
    FormatAndDeliver(def, format, args);
    va_end(args);
}

// The int argument selects the form that ignores both switches.
GxPrintf::GxPrintf(int, const char *format, ...) : enabled(GXTRUE)
{
    va_list args;
    va_start(args, format);
    FormatAndDeliver(def, format, args);
    va_end(args);
}

void GxPrintf::Output(char *text)
{
    fputs(text, stdout);
}

int GxPrintf::VPrintf(GxPrintf *sink, const char *format, va_list args)
{
    if (sink && sink->enabled != GXTRUE)
        return 0;
    if (masterSwitch != GXTRUE)
        return 0;
    return FormatAndDeliver(sink, format, args);
}

int GxPrintf::Printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = VPrintf(this, format, args);
    va_end(args);
    return n;
}

int GxPrintf::Printf(GxPrintf *sink, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = VPrintf(sink, format, args);
    va_end(args);
    return n;
}

std::uint64_t gxinternal::ErrOutCalls()
{
    return errOutCalls.load(std::memory_order_relaxed);
}

int GxErrOut(const char *format, ...)
{
    errOutCalls.fetch_add(1, std::memory_order_relaxed);
    va_list args;
    va_start(args, format);
    int n = PrintGated(GxClassOutputError, format, args);
    va_end(args);
    return n;
}

int GxDiagOut(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = PrintGated(GxDiagnosticOutput, format, args);
    va_end(args);
    return n;
}

void GxTurnOnErrorOutput()
{
    GxClassOutputError = GXTRUE;
}
void GxTurnOffErrorOutput()
{
    GxClassOutputError = GXFALSE;
}
void GxTurnOnDiagnosticOutput()
{
    GxDiagnosticOutput = GXTRUE;
}
void GxTurnOffDiagnosticOutput()
{
    GxDiagnosticOutput = GXFALSE;
}

std::uint32_t GxLoopCounter::defUpdateInterval = 500;
char GxLoopCounter::defNewLine = '\n';
GXBOOL GxLoopCounter::globallyHideLoopCounter = GXFALSE;

void GxLoopCounter::SetClock(Clock clock)
{
    // A null clock puts back the calendar clock, which counts seconds from time().
    currentClock = clock ? clock : CalendarClock;
}

std::uint64_t GxLoopCounter::Now()
{
    return currentClock();
}

GxLoopCounter::GxLoopCounter()
    : lastTime(0), updateInterval(defUpdateInterval), total(0), count(0), output(GxPrintf::def)
{
}

void GxLoopCounter::Begin(long n)
{
    total = n;
    lastTime = Now();
    count = 0;
}

void GxLoopCounter::Show(long n)
{
    std::uint64_t now = Now();
    // count is updated even when nothing is printed or the counter is hidden.
    count = n;
    if (globallyHideLoopCounter == GXTRUE)
        return;
    // A clock that goes back restarts the interval without printing.
    if (now < lastTime) {
        lastTime = now;
        return;
    }
    // The seconds elapsed, times 1000, are compared with updateInterval; with the default 500, a
    // line is printed once at least one whole second has passed.
    if ((now - lastTime) * 1000 <= updateInterval)
        return;
    // Counts are printed as int, as the line format has always done.
    if (total != 0)
        GxPrintf::Printf(output, "%d/%d%c", static_cast<int>(n), static_cast<int>(total), defNewLine);
    else
        GxPrintf::Printf(output, "%d%c", static_cast<int>(n), defNewLine);
    lastTime = now;
}

void GxLoopCounter::End()
{
    // End ignores globallyHideLoopCounter and prints total/total and "Done!" whatever count was
    // reached.
    if (total != 0)
        GxPrintf::Printf(output, "%d/%d\n", static_cast<int>(total), static_cast<int>(total));
    GxPrintf::Printf(output, "Done!\n");
}
