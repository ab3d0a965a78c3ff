// gxstring.h -- the library's 8-bit text string (GxGenericString<char> and
// GxString) with line reading and word splitting, and the free text helpers:
// trimming, case change, number formatting and the two-byte-aware splitter.
#ifndef GXSTRING_H
#define GXSTRING_H

#include "gxarray.h"
#include "gxprintf.h"

#include <cstdio>

class GxString;

// Text of characters C kept in a GxArray together with its terminating NUL:
// the array's count is the text length plus one. Up to 15 characters live
// inside the object, longer texts on the heap.
template <class C>
class GxGenericString {
public:
    // The empty text.
    GxGenericString();
    // A copy of the other's text.
    GxGenericString(const GxGenericString &other);
    // Takes a copy of the other's text; assigning a string to itself does nothing.
    GxGenericString &operator=(const GxGenericString &other);

    // Takes a copy of the NUL-terminated text; null gives the empty text and
    // this string's own text pointer changes nothing.
    GXRESULT Set(const C *text);
    // Takes the first n characters of the text (all of it when shorter) and
    // terminates them; null gives the empty text. n must not be negative.
    GXRESULT Set(long n, const C *text);
    // Appends the NUL-terminated text (which may be part of this string).
    GXRESULT Append(const C *text);

    // The text length, the terminating NUL not counted.
    long Strlen() const { return str.GetN() - 1; }
    // The length of a NUL-terminated text.
    static long Strlen(const C *text);

    // The NUL-terminated text; valid until the string changes.
    operator const C *() const { return str.GetArray(); }
    const C *GetArray() const { return str.GetArray(); }
    const C *Txt() const { return str.GetArray(); }
    const C *c_str() const { return str.GetArray(); }
    // Character i, without a range test.
    C &operator[](long i) { return str[i]; }

    // Cuts a file-name extension: scanning back from the last character, the
    // text is cut at the first '.'; a '/', '\\' or ':' met first, or the start
    // of the text, leaves it unchanged.
    void RemoveExtension();
    // Gives the file name the extension ext (a leading '.' of ext is
    // optional): scanning back from the last character, the text is cut at
    // the first '.' and ".ext" put in its place; a '/' or '\\' met first, or
    // the start of the text, leaves the text whole and ".ext" is appended. A
    // ':' does not stop the scan. A null or empty ext only removes the
    // extension. GXERR when the text could not grow (it is then unchanged).
    GXRESULT ReplaceExtension(const C *ext);

    // Copies the characters of src and its terminating NUL into dst, which
    // must have room for them; returns dst.
    static C *Strcpy(C *dst, const C *src);

    // Compares byte by byte, each taken as a signed 8-bit value, and returns
    // the difference of the first differing bytes (0 when the texts are equal).
    static int Strcmp(const C *a, const C *b);
    // Compares this text with b, as the static form does.
    int Strcmp(const C *b) const { return Strcmp(str.GetArray(), b); }
    // GXTRUE for every byte from 0x20 up (0x7F and 0x80-0xFF included).
    static GXBOOL Isprint(C c) { return static_cast<unsigned char>(c) >= 0x20 ? GXTRUE : GXFALSE; }
    // GXTRUE when c is one of the characters of the NUL-terminated set.
    static GXBOOL CharIsOneOf(C c, const C *set)
    {
        if (c != 0) {
            for (; *set != 0; ++set) {
                if (*set == c) {
                    return GXTRUE;
                }
            }
        }
        return GXFALSE;
    }

    // Replaces the contents of args with the words of the text: blank
    // characters separate words, each comma character ends a field (an empty
    // field gives an empty word), a double quote at the start of a word quotes
    // it up to the next double quote or control byte, and control bytes
    // separate words. Both sets must be given (they may be empty). GXOK.
    template <int N>
    GXRESULT Arguments(GxArray<GxString, N, long> &args, const C *blank, const C *comma) const;

protected:
    GxArray<C, 16, long> str;
};

// The library's text string.
class GxString : public GxGenericString<char> {
public:
    // The empty text.
    GxString() = default;
    // A copy of the NUL-terminated text; null gives the empty text.
    GxString(const char *text);
    // A copy of the other's text.
    GxString(const GxString &other) = default;
    // Takes a copy of the other's text; self-assignment does nothing.
    GxString &operator=(const GxString &other) = default;
    // Takes the other's storage over (see MoveFrom).
    GxString &operator=(GxString &&other);
    // Takes the other's storage over; the other is left holding the empty
    // text, ready for any use. Moving a string onto itself changes nothing.
    GxString &MoveFrom(GxString &other);

    // The words of the text, split as by Arguments.
    GxArray<GxString, 1, long> Argv(const char *blank, const char *comma) const;

    // Reads one whole line, of any length and whatever its bytes, from a
    // file open for reading: everything up to the next line feed, which is
    // consumed. The text is the line without the line feed and the CRs at
    // its end; a NUL byte ends the text, and the rest of that line is
    // dropped. Returns the text, or null at the end of the file (nothing
    // left to read, or a read error), the string then holding the empty
    // text.
    const char *Fgets(FILE *fp);

    // Replaces the text with the printf-style formatted text of any length;
    // returns its length. When formatting fails the text becomes empty and 0
    // is returned.
    int Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
};

// Moves *p past every leading blank and every character that is not
// ASCII-printable, stopping at the NUL.
void GxStringHead(char **p);
// Cuts trailing blanks, tabs and characters that are not ASCII-printable,
// keeping two-byte characters whole.
void GxStringTail(char *text);
// Changes 'a'-'z' to 'A'-'Z' in place; the byte after a two-byte lead byte
// (0x81-0x9F, 0xE0-0xFF) stays as it is.
void GxCapitalize(char *text);
// Changes 'A'-'Z' to 'a'-'z' in place, leaving two-byte characters alone.
void GxUncapitalize(char *text);

// Room for the "%lf" text of any double, its NUL included.
constexpr long GxDoubleTextSize = 320;
// Writes the value as "%lf" without trailing zeros after the decimal point
// (and without the point when nothing is left behind it) into buf of
// bufSize bytes; a text that does not fit is cut. Returns buf.
char *GxOptimizeDoubleString(char *buf, long bufSize, const double &value);
// The same for a buffer of GxDoubleTextSize bytes, which any value fits;
// never writes more than that.
char *GxOptimizeDoubleString(char *buf, const double &value);

// Replaces the contents of args with the words of text[0..length), split as
// by GxGenericString::Arguments but knowing two-byte characters: a byte
// 0x80-0xFF takes the next byte into the word unexamined, 0x7F ends a word,
// and nothing beyond length is read.
void GxArguments2(GxArray<GxString, 16, long> &args, const char *text, long length, const char *blank,
                  const char *comma);
// The same over the whole NUL-terminated text.
void GxArguments2(GxArray<GxString, 16, long> &args, const char *text, const char *blank, const char *comma);

namespace GxStringDetail {

// ASCII-printable as the "C" locale's isprint: 0x20-0x7E only.
inline bool IsAsciiPrint(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F;
}

// A byte 0x80-0xFF, which the two-byte splitter takes as a lead byte.
inline bool IsHighByte(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// The word splitter behind Arguments and GxArguments2 over s[0..length).
// With TwoByte a byte 0x80-0xFF carries the byte after it into its word
// unexamined and only ASCII-printable bytes are printable; without it every
// byte from 0x20 up is printable. Nothing at or beyond length is examined
// (for a NUL-terminated text the NUL there would answer every test the
// same). Words go into the slots already in args, so a reused list keeps
// the storage of its strings.
template <bool TwoByte, int N>
void SplitWords(GxArray<GxString, N, long> &args, const char *s, long length, const char *blank, const char *comma)
{
    long count = 0;
    auto addWord = [&](long from, long to) {
        args.Resize(count + 1);
        args[count].Set(to - from, s + from);
        ++count;
    };
    auto printable = [](char c) { return TwoByte ? IsAsciiPrint(c) : GxString::Isprint(c) == GXTRUE; };
    auto isBlank = [&](long k) { return k < length && GxString::CharIsOneOf(s[k], blank) == GXTRUE; };
    auto isComma = [&](long k) { return k < length && GxString::CharIsOneOf(s[k], comma) == GXTRUE; };
    // The end of the word that starts at i and runs while inWord holds.
    auto scanWord = [&](long i, auto inWord) {
        while (i < length) {
            if (TwoByte && IsHighByte(s[i])) {
                i += i + 1 < length ? 2 : 1;
            } else if (inWord(s[i])) {
                ++i;
            } else {
                break;
            }
        }
        return i;
    };
    args.Resize(0);
    long i = 0;
    while (isBlank(i)) {
        ++i;
    }
    long j = i;
    while (i < length) {
        if (s[j] == '"') {
            i = scanWord(++j, [&](char c) { return c != '"' && printable(c); });
            addWord(j, i);
            if (i < length && s[i] == '"') {
                ++i;
            }
        } else {
            i = scanWord(i, [&](char c) {
                return printable(c) && GxString::CharIsOneOf(c, blank) != GXTRUE &&
                       GxString::CharIsOneOf(c, comma) != GXTRUE;
            });
            if (i > j) {
                addWord(j, i);
            } else if (isComma(i)) {
                addWord(i, i);
            }
        }
        while (i < length && !printable(s[i])) {
            ++i;
        }
        while (isBlank(i)) {
            ++i;
        }
        if (isComma(i)) {
            ++i;
            while (isBlank(i)) {
                ++i;
            }
            if (i == length) {
                addWord(i, i);
            }
        }
        j = i;
    }
}

} // namespace GxStringDetail

template <class C>
template <int N>
GXRESULT GxGenericString<C>::Arguments(GxArray<GxString, N, long> &args, const C *blank, const C *comma) const
{
    GxStringDetail::SplitWords<false>(args, str.GetArray(), Strlen(), blank, comma);
    return GXOK;
}

#endif
