// gxprintf.h -- result enums, the library's message channels (print
// statements, errors, diagnostics) with their switches, and the progress
// counter used by long loops.
#ifndef GXPRINTF_H
#define GXPRINTF_H

#include <cstdint>

enum GXBOOL { GXFALSE = 0, GXTRUE = 1, GXBOOLUNKNOWN = 2 };
enum GXRESULT { GXERR = 0, GXOK = 1 };

// Largest formatted message, terminating NUL included; longer text is cut.
constexpr int GxMessageBufferSize = 4096;

// A message sink. Constructing a temporary with a format is the library's
// print statement; an object made with the default constructor is a sink
// whose Output a derived class may redirect.
class GxPrintf {
public:
    GXBOOL enabled;             // this sink's own switch
    static GXBOOL masterSwitch; // switches every print statement and Printf
    static GxPrintf *def;       // default sink, not owned; null: standard output

    // A sink, switched on.
    GxPrintf();
    // Print statement: prints at once unless masterSwitch or the default
    // sink's own switch is off; goes to the default sink when one is set.
    explicit GxPrintf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Print statement that ignores both switches; the int is not used.
    GxPrintf(int, const char *format, ...) __attribute__((format(printf, 3, 4)));

    // Receives one formatted text; the base writes it to standard output.
    virtual void Output(char *text);

    // Formats and outputs through this sink; returns the length printed,
    // 0 when a switch was off.
    int Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // The same through a sink pointer that may be null: a null sink is an
    // enabled base sink writing to standard output (def is not consulted).
    static int Printf(GxPrintf *sink, const char *format, ...) __attribute__((format(printf, 2, 3)));

    // Makes this object the default sink; the caller keeps it alive while
    // it is installed.
    void SetDefault() { def = this; }
    // Clears the default sink, whichever object it is called on.
    void ResetDefault() { def = nullptr; }
    // The default sink, null when none is installed.
    static GxPrintf *GetDefault() { return def; }

private:
    static int VPrintf(GxPrintf *sink, const char *format, __builtin_va_list args);
};

// Error message on standard output, gated only by the error switch.
int GxErrOut(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Diagnostic message on standard output, gated only by the diagnostic switch
// (off by default).
int GxDiagOut(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Switch error messages (GxErrOut) on or off; on at start.
void GxTurnOnErrorOutput();
void GxTurnOffErrorOutput();
// Switch diagnostic messages (GxDiagOut) on or off; off at start.
void GxTurnOnDiagnosticOutput();
void GxTurnOffDiagnosticOutput();

// Progress counter: prints "count/total" lines at most once per update
// interval, measured against a clock in whole seconds, and "Done!" at the end.
class GxLoopCounter {
public:
    std::uint64_t lastTime;       // clock, in seconds, of the last line or of Begin
    std::uint64_t updateInterval; // least time between two lines, in milliseconds
    long total;                   // steps of the count; 0 for an open count
    long count;                   // current step
    GxPrintf *output;             // sink of the lines, not owned; null: standard output

    static std::uint32_t defUpdateInterval; // interval given to new counters
    static char defNewLine;                 // ends each periodic line
    static GXBOOL globallyHideLoopCounter;  // GXTRUE hides every periodic line

    // The clock in whole seconds; tests may replace it (null restores the
    // calendar clock).
    using Clock = std::uint64_t (*)();
    static void SetClock(Clock clock);
    static std::uint64_t Now();

    // A counter that prints through the default sink of this moment, with
    // the default interval; the clock is not read.
    GxLoopCounter();

    // Starts a count of n steps (0: open count) from now; prints nothing.
    void Begin(long n);
    void BeginCounter(long n) { Begin(n); }
    // Sets the count to n and prints a progress line when the interval has
    // passed since the last one (never when the clock went back).
    void Show(long n);
    void ShowCounter(long n) { Show(n); }
    // Show with the next step.
    void Increment() { Show(count + 1); }
    // Prints "total/total" (unless the count is open), then "Done!".
    void End();
    void EndCounter() { End(); }
    // Sends the lines to sink (null: standard output).
    void SetOutput(GxPrintf *sink) { output = sink; }
    // The current step.
    long GetCount() const { return count; }
};

#endif
