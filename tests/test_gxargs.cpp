// Tests of the in-place tokenizer GxArguments and the command matcher.
#include "gxargs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Splits a copy of the text with room for maxAc words; nullSet tells
// whether av[count] was set to null.
Words Tokenize(const std::string &text, int maxAc, bool *nullSet = nullptr)
{
    // GxArguments splits its input in place, so the text is copied into a writable buffer that
    // ends in a NUL.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    char sentinel[] = "unset";
    // Every slot starts at the sentinel, so a slot the tokenizer never writes stays non-null; the
    // extra slot lets av[ac] be read even when ac equals maxAc.
    std::vector<char *> av(static_cast<size_t>(maxAc) + 1, sentinel);
    int ac = -1;
    EXPECT_EQ(GxArguments(&ac, av.data(), maxAc, buf.data()), GXOK);
    Words out(av.begin(), av.begin() + ac);
    if (nullSet != nullptr) {
        *nullSet = av[static_cast<size_t>(ac)] == nullptr;
    }
    return out;
}

} // namespace

TEST(GxArguments, WordTable)
{
    // Blanks, tabs and a trailing CR LF separate or end words; double quotes join words with
    // spaces, and an unclosed quote runs to the end. A quote inside a word is kept, an empty pair
    // of quotes gives an empty word, and byte 1 inside a word is kept.
    const struct {
        std::string in;
        Words out;
    } cases[] = {
        {"  facet normal 0 0 1\r\n", {"facet", "normal", "0", "0", "1"}},
        {"\tvertex\t1  2 3 ", {"vertex", "1", "2", "3"}},
        {"solid \"my part\" x", {"solid", "my part", "x"}},
        {"\"open to the end", {"open to the end"}},
        {"a\"b c", {"a\"b", "c"}},
        {"\"\" z", {"", "z"}},
        {"endloop\n\n", {"endloop"}},
        {"x\x01y", {"x\x01y"}},
    };
    for (const auto &c : cases) {
        bool nullSet = false;
        EXPECT_EQ(Tokenize(c.in, 256, &nullSet), c.out) << c.in;
        EXPECT_TRUE(nullSet) << c.in;
    }
}

TEST(GxArguments, BlankInputsGiveNoWords)
{
    // The scan back over the line break must stop at the start of the text.
    for (const std::string text : {"", "\r\n", "\n", "\t\r\n", "   ", " \x01"}) {
        bool nullSet = false;
        // The size is streamed instead of the text, which is blank or unprintable.
        EXPECT_EQ(Tokenize(text, 4, &nullSet), Words{}) << text.size();
        EXPECT_TRUE(nullSet);
    }
}

TEST(GxArguments, StopsAtMaxWordsWithoutNull)
{
    bool nullSet = true;
    // Two slots hold the first two words and av[2] keeps the sentinel, so nullSet comes out false.
    EXPECT_EQ(Tokenize("  facet normal 0 0 1\r\n", 2, &nullSet), (Words{"facet", "normal"}));
    EXPECT_FALSE(nullSet);
    EXPECT_EQ(Tokenize("a b", 0), Words{});
}

TEST(GxCommandNumber, FirstPrefixWins)
{
    const char *const list[] = {"ab", "abc", nullptr};
    int no = -1;
    EXPECT_EQ(GxCommandNumber(&no, "abcd", list), GXOK);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(GxCommandNumber(&no, "x", list), GXERR);
    EXPECT_EQ(no, 0);
    // An empty entry is a prefix of every word, so "facet" matches index 1.
    const char *const withEmpty[] = {"solid", "", nullptr};
    EXPECT_EQ(GxCommandNumber(&no, "facet", withEmpty), GXOK);
    EXPECT_EQ(no, 1);
    const char *const none[] = {nullptr};
    no = 5;
    // Even with no match, no is reset to 0 from 5.
    EXPECT_EQ(GxCommandNumber(&no, "a", none), GXERR);
    EXPECT_EQ(no, 0);
}
