// gxstring.cpp -- GxGenericString<char> and GxString: setting, comparing,
// extension cutting, line reading and formatting; the free text helpers
// (trimming, case change, number formatting, two-byte-aware word splitting).
#include "gxstring.h"

#include <cstdarg>
#include <cstring>
#include <memory>

using GxStringDetail::IsAsciiPrint;

namespace {

// Lead byte of a two-byte character for trimming and case change.
inline bool IsLeadByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x81 && u <= 0x9F) || u >= 0xE0;
}

// Bytes Fgets gathers before it appends them to the string.
constexpr int GxFgetsBlockSize = 256;
// The first formatting attempt of Printf goes to a buffer of this size.
constexpr int GxPrintfQuickSize = 256;
// A failing format is retried with doubled buffers from this size ...
constexpr long GxPrintfRetryStart = 512;
// ... up to this size, after which Printf gives up.
constexpr long GxPrintfRetryLimit = 1L << 20;

} // namespace

template <class C>
GxGenericString<C>::GxGenericString()
{
    const C nul = 0;
    str.MakeUnitLength(nul);
}

template <class C>
GxGenericString<C>::GxGenericString(const GxGenericString &other)
{
    Set(other.str.GetArray());
}

template <class C>
GxGenericString<C> &GxGenericString<C>::operator=(const GxGenericString &other)
{
    Set(other.str.GetArray());
    return *this;
}

template <class C>
GXRESULT GxGenericString<C>::Set(const C *text)
{
    if (text != nullptr && text == str.GetArray()) {
        return GXOK;
    }
    return Set(text == nullptr ? 0 : Strlen(text), text);
}

template <class C>
GXRESULT GxGenericString<C>::Set(long n, const C *text)
{
    long length = 0;
    if (text != nullptr) {
        while (length < n && text[length] != 0) {
            ++length;
        }
    }
    // A text taken from this string itself is never longer than it, so the
    // storage does not move before it has been read.
    if (str.Set(length + 1, nullptr) != GXOK) {
        return GXERR;
    }
    C *dst = str.GetEditableArray();
    if (length > 0) {
        std::memmove(dst, text, length * sizeof(C));
    }
    dst[length] = 0;
    return GXOK;
}

template <class C>
GXRESULT GxGenericString<C>::Append(const C *text)
{
    const long length = Strlen(text);
    const long old = Strlen();
    // Lowering the count only drops the NUL; it never moves the storage.
    str.Resize(old);
    if (str.Add(length, text) != GXOK) {
        str.Resize(old + 1);
        return GXERR;
    }
    const C nul = 0;
    return str.Append(nul);
}

template <class C>
long GxGenericString<C>::Strlen(const C *text)
{
    long n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

template <class C>
void GxGenericString<C>::RemoveExtension()
{
    C *s = str.GetEditableArray();
    for (long i = Strlen() - 1; i >= 0; --i) {
        if (s[i] == '.') {
            str.Resize(i + 1);
            s[i] = 0;
            return;
        }
        if (s[i] == '/' || s[i] == '\\' || s[i] == ':') {
            return;
        }
    }
}

template <class C>
GXRESULT GxGenericString<C>::ReplaceExtension(const C *ext)
{
    if (ext == nullptr || ext[0] == 0) {
        RemoveExtension();
        return GXOK;
    }
    if (ext[0] == '.') {
        ++ext;
    }
    const long e = Strlen(ext);
    const C *s = str.GetArray();
    long keep = Strlen();
    for (long i = keep - 1; i >= 0; --i) {
        if (s[i] == '.') {
            keep = i;
            break;
        }
        if (s[i] == '/' || s[i] == '\\') {
            break;
        }
    }
    // Built aside first: ext may point into this very text.
    GxArray<C, 16, long> out;
    if (out.Set(keep + 1 + e + 1, nullptr) != GXOK) {
        return GXERR;
    }
    C *d = out.GetEditableArray();
    std::memcpy(d, s, keep * sizeof(C));
    d[keep] = '.';
    std::memcpy(d + keep + 1, ext, e * sizeof(C));
    d[keep + 1 + e] = 0;
    str.MoveFrom(out);
    return GXOK;
}

template <class C>
C *GxGenericString<C>::Strcpy(C *dst, const C *src)
{
    long i = 0;
    do {
        dst[i] = src[i];
    } while (src[i++] != 0);
    return dst;
}

template <class C>
int GxGenericString<C>::Strcmp(const C *a, const C *b)
{
    long i = 0;
    while (a[i] == b[i] && a[i] != 0) {
        ++i;
    }
    return static_cast<signed char>(a[i]) - static_cast<signed char>(b[i]);
}

template class GxGenericString<char>;

GxString::GxString(const char *text)
{
    Set(text);
}

GxString &GxString::operator=(GxString &&other)
{
    return MoveFrom(other);
}

GxString &GxString::MoveFrom(GxString &other)
{
    if (&other == this) {
        return *this;
    }
    str.MoveFrom(other.str);
    // The other string is left empty and usable, as the moved-from
    // containers are; its own buffer holds the NUL, so nothing is allocated.
    const char nul = 0;
    other.str.MakeUnitLength(nul);
    return *this;
}

GxArray<GxString, 1, long> GxString::Argv(const char *blank, const char *comma) const
{
    GxArray<GxString, 1, long> args;
    Arguments(args, blank, comma);
    return args;
}

const char *GxString::Fgets(FILE *fp)
{
    // Lowering the count keeps the storage, so reading many lines into one
    // string allocates only when a line is longer than any before it.
    str.Resize(0);
    // The line is read byte by byte up to its line feed, so neither a NUL
    // byte nor a CR at any position can end it early or join it to the
    // next; bytes are gathered in a block and appended a block at a time.
    char block[GxFgetsBlockSize];
    int n = 0;
    bool readAny = false;
    bool cut = false; // a NUL byte ended the text: the rest is skipped
    int c;
    while ((c = getc_unlocked(fp)) != EOF) {
        readAny = true;
        if (c == '\n') {
            break;
        }
        if (cut) {
            continue;
        }
        if (c == 0) {
            cut = true;
            continue;
        }
        block[n++] = static_cast<char>(c);
        if (n == GxFgetsBlockSize) {
            str.Add(n, block);
            n = 0;
        }
    }
    str.Add(n, block);
    const char nul = 0;
    if (!readAny) {
        str.MakeUnitLength(nul);
        return nullptr;
    }
    long kept = str.GetN();
    while (kept > 0 && str[kept - 1] == '\r') {
        --kept;
    }
    str.Resize(kept);
    str.Append(nul);
    return str.GetArray();
}

int GxString::Printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char quick[GxPrintfQuickSize];
    const int result = std::vsnprintf(quick, sizeof quick, format, args);
    va_end(args);
    if (result >= 0 && result < GxPrintfQuickSize) {
        Set(quick);
    } else if (result >= GxPrintfQuickSize) {
        // A separate buffer, so the arguments may point into this string.
        std::unique_ptr<char[]> full(new char[static_cast<size_t>(result) + 1]);
        std::vsnprintf(full.get(), static_cast<size_t>(result) + 1, format, again);
        Set(full.get());
    } else {
        // Formatting reported an error: retry with larger buffers, within a
        // bound, since an error that does not depend on the size never ends.
        GxArray<char, 1, long> scratch;
        long size = GxPrintfRetryStart;
        int retry = -1;
        for (; size <= GxPrintfRetryLimit; size *= 2) {
            scratch.Set(size, nullptr);
            va_list attempt;
            va_copy(attempt, again);
            retry = std::vsnprintf(scratch.GetEditableArray(), size, format, attempt);
            va_end(attempt);
            if (retry >= 0 && retry < size) {
                break;
            }
        }
        Set(retry >= 0 && size <= GxPrintfRetryLimit ? scratch.GetArray() : nullptr);
    }
    va_end(again);
    return static_cast<int>(Strlen());
}

void GxStringHead(char **p)
{
    while (**p != 0 && (**p == ' ' || !IsAsciiPrint(**p))) {
        ++*p;
    }
}

void GxStringTail(char *text)
{
    long keepEnd = 0;
    long i = 0;
    while (text[i] != 0) {
        if (IsLeadByte(text[i])) {
            // A lead byte at the very end has no partner to keep.
            i += text[i + 1] != 0 ? 2 : 1;
            keepEnd = i;
        } else {
            if (IsAsciiPrint(text[i]) && text[i] != ' ' && text[i] != '\t') {
                keepEnd = i + 1;
            }
            ++i;
        }
    }
    std::memset(text + keepEnd, 0, static_cast<size_t>(i - keepEnd));
}

namespace {

// Shifts the letters of one case by delta, skipping two-byte characters.
void ChangeCase(char *text, char first, char last, int delta)
{
    for (long i = 0; text[i] != 0; ++i) {
        if (IsLeadByte(text[i])) {
            if (text[i + 1] == 0) {
                return;
            }
            ++i;
        } else if (text[i] >= first && text[i] <= last) {
            text[i] = static_cast<char>(text[i] + delta);
        }
    }
}

} // namespace

void GxCapitalize(char *text)
{
    ChangeCase(text, 'a', 'z', 'A' - 'a');
}

void GxUncapitalize(char *text)
{
    ChangeCase(text, 'A', 'Z', 'a' - 'A');
}

char *GxOptimizeDoubleString(char *buf, long bufSize, const double &value)
{
    if (bufSize <= 0) {
        return buf;
    }
    char text[GxDoubleTextSize];
    long length = std::snprintf(text, sizeof text, "%lf", value);
    if (length < 0) {
        length = 0;
    }
    if (length >= GxDoubleTextSize) {
        length = GxDoubleTextSize - 1;
    }
    text[length] = 0;
    if (std::strchr(text, '.') != nullptr) {
        while (length > 0 && text[length - 1] == '0') {
            --length;
        }
        if (length > 0 && text[length - 1] == '.') {
            --length;
        }
    }
    if (length >= bufSize) {
        length = bufSize - 1;
    }
    std::memcpy(buf, text, static_cast<size_t>(length));
    buf[length] = 0;
    return buf;
}

char *GxOptimizeDoubleString(char *buf, const double &value)
{
    return GxOptimizeDoubleString(buf, GxDoubleTextSize, value);
}

void GxArguments2(GxArray<GxString, 16, long> &args, const char *text, long length, const char *blank,
                  const char *comma)
{
    GxStringDetail::SplitWords<true>(args, text, length, blank, comma);
}

void GxArguments2(GxArray<GxString, 16, long> &args, const char *text, const char *blank, const char *comma)
{
    GxArguments2(args, text, GxString::Strlen(text), blank, comma);
}
