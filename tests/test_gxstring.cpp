// Tests of GxString: setting and comparing, extension cutting, word
// splitting, line reading, formatting, and the free text helpers.
#include "gxstring.h"

#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Copies each word out through c_str so gtest can compare and print plain std::string lists.
template <int N>
Words ToWords(const GxArray<GxString, N, long> &args)
{
    Words out;
    for (long i = 0; i < args.GetN(); ++i) {
        out.emplace_back(args[i].c_str());
    }
    return out;
}

Words Split(const std::string &text, const char *blank = " \t", const char *comma = ",")
{
    GxString s(text.c_str());
    // Splits through the member Argv, which returns the word list.
    return ToWords(s.Argv(blank, comma));
}

Words Split2(const std::string &text, const char *blank = " \t", const char *comma = ",")
{
    GxArray<GxString, 16, long> args;
    // Splits through the free GxArguments2, which takes an explicit byte length and fills a
    // caller-owned list.
    GxArguments2(args, text.data(), static_cast<long>(text.size()), blank, comma);
    return ToWords(args);
}

// A text and the words it splits into (blanks " \t", commas ",").
struct SplitCase {
    std::string in;
    Words out;
};

// Takes the splitter as a function pointer so the one-byte and two-byte tables share this loop;
// every case uses blanks " \t" and commas ",".
void ExpectSplits(Words (*split)(const std::string &, const char *, const char *), const std::vector<SplitCase> &cases)
{
    for (const SplitCase &c : cases) {
        EXPECT_EQ(split(c.in, " \t", ","), c.out) << "text: " << c.in;
    }
}

// A temporary file holding the given bytes, positioned at its start.
FILE *FileWith(const std::string &bytes)
{
    FILE *fp = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    // Rewound so the first read starts at the first byte written.
    std::rewind(fp);
    return fp;
}

// Every line Fgets returns until the end of the file.
Words ReadAll(const std::string &bytes)
{
    FILE *fp = FileWith(bytes);
    GxString line;
    Words out;
    // Loops until Fgets returns null at the end of the file.
    while (const char *text = line.Fgets(fp)) {
        // The returned pointer is the string's own text, not a copy.
        EXPECT_EQ(text, line.c_str());
        out.emplace_back(text);
    }
    std::fclose(fp);
    // After the end of the file the string is left empty.
    EXPECT_STREQ(line.c_str(), "");
    EXPECT_EQ(line.Strlen(), 0);
    return out;
}

} // namespace

TEST(GxString, SetAppendAndLength)
{
    GxString s;
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.Strlen(), 0);
    // 37 characters, longer than the sixteen that the test texts treat as the in-object limit.
    s.Set("a long text beyond sixteen characters");
    EXPECT_EQ(s.Strlen(), 37);
    // Set(n, text) copies at most n characters, so 3 gives "abc"; with n = 10 and "xy" the copy
    // stops at the NUL.
    s.Set(3, "abcdef");
    EXPECT_STREQ(s.Txt(), "abc");
    s.Set(10, "xy");
    EXPECT_STREQ(s.GetArray(), "xy");
    s.Set(nullptr);
    // The string converts to const char * directly.
    EXPECT_STREQ(s, "");
    s.Set("head");
    s.Append("-tail-longer-than-the-buffer");
    EXPECT_STREQ(s.c_str(), "head-tail-longer-than-the-buffer");
    s.Set("ab");
    // Appending the string's own text: "ab" becomes "abab".
    s.Append(s.c_str());
    EXPECT_STREQ(s.c_str(), "abab");
    // Setting from a pointer into its own text must not read text it has already overwritten.
    s.Set(s.c_str() + 1);
    EXPECT_STREQ(s.c_str(), "bab");
    EXPECT_EQ(GxString::Strlen("four"), 4);
    s[0] = 'B';
    EXPECT_STREQ(s.c_str(), "Bab");
}

TEST(GxString, CopyMoveAndSelfAssignment)
{
    GxString a("a text longer than the in-object buffer");
    GxString b(a);
    EXPECT_STREQ(b.c_str(), a.c_str());
    // Self-assignment must keep the text intact.
    b = b;
    EXPECT_STREQ(b.c_str(), a.c_str());
    const char *heapText = a.c_str();
    GxString c;
    c = std::move(a);
    // Moving a heap-held text hands over the same buffer, so the pointer taken before the move is
    // still valid.
    EXPECT_EQ(c.c_str(), heapText);
    a = GxString("short");
    EXPECT_STREQ(a.c_str(), "short");
    GxString d;
    d.MoveFrom(a);
    EXPECT_STREQ(d.c_str(), "short");
    a = c;
    EXPECT_STREQ(a.c_str(), c.c_str());
    // A null pointer gives an empty string.
    GxString e(nullptr);
    EXPECT_STREQ(e.c_str(), "");
}

TEST(GxString, StrcmpSignedBytes)
{
    EXPECT_LT(GxString::Strcmp("abc", "abd"), 0);
    EXPECT_GT(GxString::Strcmp("abc", "ab"), 0);
    EXPECT_EQ(GxString::Strcmp("abc", "abc"), 0);
    // Bytes compare as signed chars, so 0xE0 is negative and sorts before 'A'.
    EXPECT_LT(GxString::Strcmp("\xE0", "A"), 0);
    GxString s("abd");
    EXPECT_GT(s.Strcmp("abc"), 0);
}

TEST(GxString, CharacterClasses)
{
    // Space, 0x7F and 0xFF count as printable; 0x1F and NUL do not.
    EXPECT_EQ(GxString::Isprint(' '), GXTRUE);
    EXPECT_EQ(GxString::Isprint('\x7F'), GXTRUE);
    EXPECT_EQ(GxString::Isprint('\xFF'), GXTRUE);
    EXPECT_EQ(GxString::Isprint('\x1F'), GXFALSE);
    EXPECT_EQ(GxString::Isprint('\0'), GXFALSE);
    EXPECT_EQ(GxString::CharIsOneOf(',', " ,"), GXTRUE);
    EXPECT_EQ(GxString::CharIsOneOf('x', " ,"), GXFALSE);
    // NUL never matches, even though the set string ends in one.
    EXPECT_EQ(GxString::CharIsOneOf('\0', " ,"), GXFALSE);
}

// A string moved from is empty and usable, as the moved-from containers
// are: appending to it gives just the appended text, with no message.
TEST(GxString, MovedFromStringIsEmptyAndUsable)
{
    for (const char *text : {"short", "a text longer than the in-object buffer"}) {
        GxString a(text);
        GxString b;
        // The short text goes through MoveFrom and the long one through move assignment, so each
        // path is checked once.
        if (text[0] == 's') {
            b.MoveFrom(a);
        } else {
            b = std::move(a);
        }
        EXPECT_STREQ(b.c_str(), text);
        EXPECT_STREQ(a.c_str(), "");
        EXPECT_EQ(a.Strlen(), 0);
        GXRESULT appended = GXERR;
        // Captured to confirm that appending to a moved-from string prints no message.
        const std::string printed = CapturedStdout([&] { appended = a.Append("more"); });
        EXPECT_EQ(appended, GXOK);
        EXPECT_EQ(printed, "");
        EXPECT_STREQ(a.c_str(), "more");
        EXPECT_EQ(a.Strlen(), 4);
    }
    GxString self("kept when moved onto itself");
    GxString &same = self;
    // Moving a string onto itself keeps its text.
    self.MoveFrom(same);
    EXPECT_STREQ(self.c_str(), "kept when moved onto itself");
}

TEST(GxString, RemoveExtension)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"a.b.c", "a.b"},
        {"file.", "file"},
        {".profile", ""},
        {"dir.x/name", "dir.x/name"},
        {"D:name", "D:name"},
        {"name", "name"},
        {"a\\b.c", "a\\b"},
        {"dir.x\\name", "dir.x\\name"},
        {"", ""},
        {"a/b.grd", "a/b"},
        {"c:x.y", "c:x"},
    };
    for (const auto &c : cases) {
        GxString s(c.in);
        s.RemoveExtension();
        EXPECT_STREQ(s.c_str(), c.out) << c.in;
        // The stored length must follow the cut.
        EXPECT_EQ(s.Strlen(), static_cast<long>(std::strlen(c.out))) << c.in;
    }
}

TEST(GxString, ReplaceExtension)
{
    const struct {
        const char *in;
        const char *ext;
        const char *out;
    } cases[] = {
        {"model.stl", ".grd", "model.grd"},
        {"model", ".grd", "model.grd"},
        {"a/b.c/model", ".grd", "a/b.c/model.grd"},
        {"model.stl", "grd", "model.grd"},
        {"a.b.c", ".x", "a.b.x"},
        {"a\\b.c\\model", "grd", "a\\b.c\\model.grd"},
        // Unlike RemoveExtension, a ':' does not stop the scan.
        {"c:model", "grd", "c:model.grd"},
        {"d.x:model", "grd", "d.grd"},
        {"file.", "grd", "file.grd"},
        {".profile", "grd", ".grd"},
        {"", "grd", ".grd"},
        {"dir/", ".grd", "dir/.grd"},
        {"name.longextension", "g", "name.g"},
        {"short.s", ".a-much-longer-extension-than-fits-inside", "short.a-much-longer-extension-than-fits-inside"},
        // Null or empty: the extension is only removed.
        {"model.stl", "", "model"},
        {"model.stl", nullptr, "model"},
        {"c:x.y", nullptr, "c:x"},
    };
    for (const auto &c : cases) {
        GxString s(c.in);
        EXPECT_EQ(s.ReplaceExtension(c.ext), GXOK) << c.in;
        EXPECT_STREQ(s.c_str(), c.out) << c.in << " " << (c.ext ? c.ext : "(null)");
        // The stored length must match the new text.
        EXPECT_EQ(s.Strlen(), static_cast<long>(std::strlen(c.out))) << c.in;
    }
}

TEST(GxString, ReplaceExtensionWithItsOwnText)
{
    // The extension may be taken from the string itself.
    GxString s("long-name.stl");
    // The argument is "name.stl": ".stl" is removed to leave "long-name", then "." and "name.stl"
    // are appended, so the extension must be read before the string is changed.
    EXPECT_EQ(s.ReplaceExtension(s.c_str() + 5), GXOK);
    EXPECT_STREQ(s.c_str(), "long-name.name.stl");
    GxString t("x.grd");
    // The argument is ".grd": "x" plus ".grd" gives back "x.grd".
    EXPECT_EQ(t.ReplaceExtension(t.c_str() + 1), GXOK);
    EXPECT_STREQ(t.c_str(), "x.grd");
}

TEST(GxString, StrcpyCopiesTheTextAndItsNul)
{
    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(GxString::Strcpy(buf, "abc"), buf);
    // Only the four bytes "abc" and its NUL are written; the rest stay 'z'.
    EXPECT_EQ(std::memcmp(buf, "abc\0zzzz", 8), 0);
    EXPECT_EQ(GxString::Strcpy(buf, ""), buf);
    // An empty source writes only the NUL.
    EXPECT_EQ(std::memcmp(buf, "\0bc\0zzzz", 8), 0);
}

TEST(GxString, ArgvWordTable)
{
    // Quotes group words, commas split even with blanks around them, adjacent commas give empty
    // words, and trailing blanks add nothing. A control byte splits words, and inside quotes it
    // ends the quoted word. The adjacent literals stop a \x escape from taking the following hex
    // digit: "\x01b" would be the single byte 0x1B.
    ExpectSplits(Split, {
                            {"3 4", {"3", "4"}},
                            {"1.5, 2.5 ,3", {"1.5", "2.5", "3"}},
                            {"\t 1\t2 ", {"1", "2"}},
                            {"a,,b", {"a", "", "b"}},
                            {"a , , b", {"a", "", "b"}},
                            {",a", {"", "a"}},
                            {"a,", {"a", ""}},
                            {"a,  ", {"a", ""}},
                            {"\"x y\" z", {"x y", "z"}},
                            {"\"\"", {""}},
                            {"\"abc", {"abc"}},
                            {"ab\"cd", {"ab\"cd"}},
                            {"\"ab\"cd", {"ab", "cd"}},
                            {"\"a,b c\",d", {"a,b c", "d"}},
                            {"a\x01"
                             "b",
                             {"a", "b"}},
                            {"\"a\x01"
                             "b\"",
                             {"a", "b\""}},
                            {"a\r\n", {"a"}},
                            {"", {}},
                            {"   ", {}},
                            {"\xE0\xA0 x", {"\xE0\xA0", "x"}},
                            // 0x7F is printable here, unlike in the two-byte splitter.
                            {"a\x7F"
                             "b",
                             {"a\x7F"
                              "b"}},
                        });
}

TEST(GxString, ArgumentsWithEmptyCommaSetAndReusedList)
{
    // An empty comma set makes ',' an ordinary character.
    EXPECT_EQ(Split("a,b c", " ", ""), (Words{"a,b", "c"}));
    GxString s("a-word-longer-than-sixteen two three four");
    // A list with room for one entry, which must grow to hold four words.
    GxArray<GxString, 1, long> args;
    EXPECT_EQ(s.Arguments(args, " ", ""), GXOK);
    EXPECT_EQ(args.GetN(), 4);
    // Storage addresses are recorded to show they are reused by the next call.
    const GxString *slots = args.GetArray();
    const char *firstWord = args[0].c_str();
    s.Set("another-word-of-some-length x");
    EXPECT_EQ(s.Arguments(args, " ", ""), GXOK);
    EXPECT_EQ(ToWords(args), (Words{"another-word-of-some-length", "x"}));
    // The list and its strings keep their storage from line to line.
    EXPECT_EQ(args.GetArray(), slots);
    EXPECT_EQ(args[0].c_str(), firstWord);
}

TEST(GxString, ArgumentsTwoByteTable)
{
    // The expectations have \x82 take the next byte into the word whatever it is: a blank or a
    // quote after it does not split or start a quote. Here 0x7F separates words, and a lone \x82
    // at the end is kept.
    ExpectSplits(Split2, {
                             {"3 4", {"3", "4"}},
                             {"a , , b", {"a", "", "b"}},
                             {"a,", {"a", ""}},
                             {",a", {"", "a"}},
                             {"\"x y\" z", {"x y", "z"}},
                             {"\"\"", {""}},
                             {"\"ab\"cd", {"ab", "cd"}},
                             {"\x82 x", {"\x82 x"}},
                             {"\x82\" z", {"\x82\"", "z"}},
                             {"\"\x82\"x\"", {"\x82\"x"}},
                             {"a\x7F"
                              "b",
                              {"a", "b"}},
                             {"a\x01\x82"
                              "b",
                              {"a", "b"}},
                             {"ab\x82", {"ab\x82"}},
                             {"", {}},
                             {" \t ", {}},
                         });
}

TEST(GxString, ArgumentsTwoByteReadsNothingBeyondLength)
{
    // The bytes after the length would join the words if they were read.
    const char text[] = "ab\x82XY, \"qZ";
    GxArray<GxString, 16, long> args;
    // Length 3 ends on \x82, which must not pair with the 'X' beyond the length.
    GxArguments2(args, text, 3, " ", ",");
    EXPECT_EQ(ToWords(args), (Words{"ab\x82"}));
    // Length 6 covers "ab\x82XY,": \x82 pairs with 'X', and the trailing comma adds an empty word.
    GxArguments2(args, text, 6, " ", ",");
    EXPECT_EQ(ToWords(args), (Words{"ab\x82X"
                                    "Y",
                                    ""}));
    // text + 7 is "\"qZ" and length 2 keeps only the quote and 'q'; the unclosed quote runs to the
    // length limit.
    GxArguments2(args, text + 7, 2, " ", ",");
    EXPECT_EQ(ToWords(args), (Words{"q"}));
    // The overload without a length reads up to the NUL.
    GxArguments2(args, "k l", " ", ",");
    EXPECT_EQ(ToWords(args), (Words{"k", "l"}));
}

TEST(GxString, FgetsLineTable)
{
    // l254 plus "\n" and l253 plus "\r\n" each make 255 bytes; l600 is far longer than any of
    // them.
    const std::string l254(254, 'x');
    const std::string l253(253, 'y');
    const std::string l600(600, 'z');
    const struct {
        std::string file;
        Words lines;
    } cases[] = {
        {"abc\r\n", {"abc"}},
        {"abc", {"abc"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {l600 + "\nq", {l600, "q"}},
        {l254 + "\n", {l254}},
        {l254, {l254}},
        // A CR or a NUL byte anywhere neither ends a line early nor joins
        // it to the next; the text stops at a NUL.
        {l253 + "\r\nnext\n", {l253, "next"}},
        {std::string(254, 'w') + "\r" + l600 + "\n", {std::string(254, 'w') + "\r" + l600}},
        {std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
        {std::string("\0\n1 2\r\0\r\n", 9), {"", "1 2"}},
        {"x\r\r\n", {"x"}},
    };
    for (const auto &c : cases) {
        // Fails with the file's size, since the texts are too long to print usefully.
        EXPECT_EQ(ReadAll(c.file), c.lines) << "file of " << c.file.size() << " bytes";
    }
}

TEST(GxString, FgetsReusesTheString)
{
    // The first line is 31 characters, longer than the second.
    FILE *fp = FileWith("first line, longer than sixteen\nsecond line, shorter\nb\n");
    GxString line("old");
    const char *first = line.Fgets(fp);
    EXPECT_STREQ(first, "first line, longer than sixteen");
    // A line no longer than the longest so far is read into the same storage.
    EXPECT_EQ(line.Fgets(fp), first);
    EXPECT_STREQ(first, "second line, shorter");
    EXPECT_STREQ(line.Fgets(fp), "b");
    EXPECT_EQ(line.Strlen(), 1);
    // At the end of the file Fgets returns null and empties the string.
    EXPECT_EQ(line.Fgets(fp), nullptr);
    EXPECT_STREQ(line.c_str(), "");
    std::fclose(fp);
}

TEST(GxString, PrintfAnyLength)
{
    GxString s;
    // Returns the length written: "42-x" is 4.
    EXPECT_EQ(s.Printf("%d-%s", 42, "x"), 4);
    EXPECT_STREQ(s.c_str(), "42-x");
    const std::string big(1000, 'q');
    // 1000 characters plus the two brackets give 1002.
    EXPECT_EQ(s.Printf("<%s>", big.c_str()), 1002);
    EXPECT_EQ(std::string(s.c_str()), "<" + big + ">");
    const std::string edge(255, 'e');
    // 255 and 256 characters test either side of the same length.
    EXPECT_EQ(s.Printf("%s", edge.c_str()), 255);
    EXPECT_EQ(s.Printf("%s%s", edge.c_str(), "f"), 256);
    // The arguments may be this string's own text.
    EXPECT_EQ(s.Printf("%s%s", s.c_str(), s.c_str()), 512);
}

TEST(GxString, PrintfGivesUpWhenFormattingAlwaysFails)
{
    // A wide character that the "C" locale cannot convert fails at every size.
    GxString s("kept?");
    // Returns 0 and leaves the string empty rather than keeping the old text.
    EXPECT_EQ(s.Printf("%ls", L"\x100"), 0);
    EXPECT_STREQ(s.c_str(), "");
}

TEST(GxString, StringHeadAndTail)
{
    // Blanks, tabs, the control byte and \x82 are all skipped, leaving "xy ".
    char head[] = " \t\x01\x82xy ";
    char *p = head;
    // Takes a char ** and advances the caller's pointer in place.
    GxStringHead(&p);
    EXPECT_STREQ(p, "xy ");
    char blanks[] = "  \t";
    p = blanks;
    GxStringHead(&p);
    // All-blank input leaves the pointer on the NUL.
    EXPECT_EQ(*p, '\0');

    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"abc \t\r\n", "abc"}, {"a b  ", "a b"},
        {"x\x82 ", "x\x82 "},  {"x\x82", "x\x82"},
        {"\x01\x02", ""},      {"", ""},
        {"y\x7F", "y"},        {"z\xA0", "z"},
        {"\x82", "\x82"},      {"\xE0\x01 ", "\xE0\x01"},
    };
    for (const auto &c : cases) {
        // A heap buffer of exactly the text's size, so that a read past its
        // NUL is caught (a zero-filled larger buffer would hide one).
        const size_t old = std::strlen(c.in);
        std::unique_ptr<char[]> buf(new char[old + 1]);
        std::memcpy(buf.get(), c.in, old + 1);
        GxStringTail(buf.get());
        EXPECT_STREQ(buf.get(), c.out) << c.in;
        // Every removed byte must be set to NUL, not just the first one.
        for (size_t k = std::strlen(c.out); k < old; ++k) {
            EXPECT_EQ(buf[k], '\0');
        }
    }
}

TEST(GxString, CaseChangeKeepsTwoByteCharacters)
{
    char up[] = "xy\x82"
                "az";
    // The 'a' after \x82 is taken as part of a pair and left lowercase; 'z' is still capitalised.
    GxCapitalize(up);
    EXPECT_STREQ(up, "XY\x82"
                     "aZ");
    char down[] = "AB\xE0"
                  "CD\x9F";
    // The 'C' after \xE0 is left alone, 'D' is lowered, and the trailing \x9F is unchanged.
    GxUncapitalize(down);
    EXPECT_STREQ(down, "ab\xE0"
                       "Cd\x9F");
    char facet[] = "FACET Normal 0 0 1";
    GxUncapitalize(facet);
    EXPECT_STREQ(facet, "facet normal 0 0 1");
}

TEST(GxString, OptimizeDoubleString)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1.5, "1.5"},     {2.0, "2"},       {100.0, "100"}, {0.000001, "0.000001"},
        {0.0000001, "0"}, {-2.25, "-2.25"}, {-0.0, "-0"},   {1e20, "100000000000000000000"},
    };
    for (const auto &c : cases) {
        char buf[GxDoubleTextSize];
        EXPECT_STREQ(GxOptimizeDoubleString(buf, c.value), c.text);
    }
}

TEST(GxString, OptimizeDoubleStringStaysInItsBuffer)
{
    char buf[GxDoubleTextSize + 8];
    std::memset(buf, '#', sizeof buf);
    // -DBL_MAX written out is a sign plus 309 digits, 310 characters.
    GxOptimizeDoubleString(buf, -DBL_MAX);
    EXPECT_EQ(std::strlen(buf), 310u);
    EXPECT_EQ(buf[0], '-');
    // The byte at GxDoubleTextSize is untouched, so the text and its NUL fit the named size.
    EXPECT_EQ(buf[GxDoubleTextSize], '#');

    char small[24];
    std::memset(small, '#', sizeof small);
    // With a 16-byte limit the text is cut to 15 characters plus a NUL, and byte 16 stays '#'.
    EXPECT_EQ(GxOptimizeDoubleString(small, 16, 1e300), small);
    EXPECT_EQ(std::strlen(small), 15u);
    EXPECT_EQ(std::strncmp(small, "100000000000000", 15), 0);
    EXPECT_EQ(small[16], '#');
    // The same small buffer takes a short value normally.
    GxOptimizeDoubleString(small, 16, 0.5);
    EXPECT_STREQ(small, "0.5");
}
