#include "content/script_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace vyr {
namespace {

using WordResult = ScriptStream::WordResult;

TEST(ScriptStream, WordsAreRunsBetweenAnyWhiteSpace) {
    ScriptStream in(" \tSGD\r\n\f5\v//x ");
    std::string_view word;
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kWord);
    EXPECT_EQ(word, "SGD");
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kWord);
    EXPECT_EQ(word, "5");
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kWord);
    EXPECT_EQ(word, "//x");
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kEnd);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ScriptStream, AWordLongerThanAskedIsPassedOverWhole) {
    ScriptStream in("ABCDEFG HI");
    std::string_view word;
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kTooLong);
    EXPECT_EQ(word, "ABCD");
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kWord);
    EXPECT_EQ(word, "HI");
}

TEST(ScriptStream, IntegersReadAsTheCLibraryGivesThem) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
        const char* rest;  // the next word afterwards
    };
    const Case cases[] = {
        {"12 x", true, 12, "x"},
        {" -7 x", true, -7, "x"},
        {"+3 x", true, 3, "x"},
        {"12abc", true, 12, "abc"},
        {"4294967297 x", true, 1, "x"},              // low 32 bits
        {"-2147483649 x", true, 2147483647, "x"},    // low 32 bits
        {"99999999999999999999 x", true, -1, "x"},   // saturates at 64 bits first
        {"-x", false, 0, "-x"},
        {"1.5", true, 1, ".5"},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptStream in(c.text);
        std::int32_t value = 0;
        EXPECT_EQ(in.ReadInt(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        std::string_view word;
        in.ReadWord(299, word);
        EXPECT_EQ(word, c.rest);
    }
}

TEST(ScriptStream, RealsInDecimalNotation) {
    struct Case {
        const char* text;
        bool ok;
        float value;
        const char* rest;
    };
    const Case cases[] = {
        {"1.5 x", true, 1.5f, "x"},       {"-2 x", true, -2.0f, "x"},      {"+.25 x", true, 0.25f, "x"},
        {"5. x", true, 5.0f, "x"},        {"1e3 x", true, 1000.0f, "x"},   {"1E-2 x", true, 0.01f, "x"},
        {"1e x", true, 1.0f, "e"},        {"2e+ x", true, 2.0f, "e+"},     {"0.7,", true, 0.7f, ","},
        {"1e-50 x", true, 0.0f, "x"},     {"1e39 x", false, 0.0f, "1e39"}, {"nan", false, 0.0f, "nan"},
        {"inf", false, 0.0f, "inf"},      {". x", false, 0.0f, "."},       {"", false, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptStream in(c.text);
        float value = -99.0f;
        EXPECT_EQ(in.ReadReal(value), c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(value, c.value);
        }
        std::string_view word;
        in.ReadWord(299, word);
        EXPECT_EQ(word, c.rest);
    }
}

TEST(ScriptStream, SkipLinePassesTheLineEndAndStopsAtTheEndOfTheBytes) {
    ScriptStream in("// rest of line\r\nJD 1\n// last");
    std::string_view word;
    in.ReadWord(4, word);
    in.SkipLine();
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kWord);
    EXPECT_EQ(word, "JD");
    in.ReadWord(4, word);
    in.ReadWord(4, word);
    EXPECT_EQ(word, "//");
    in.SkipLine();
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.ReadWord(4, word), WordResult::kEnd);
}

TEST(ScriptStream, PositionsAreByteOffsets) {
    ScriptStream in("BL 3 JD");
    std::string_view word;
    std::int32_t count = 0;
    in.ReadWord(4, word);
    ASSERT_TRUE(in.ReadInt(count));
    const std::size_t loop = in.Tell();
    in.ReadWord(4, word);
    EXPECT_TRUE(in.Seek(loop));
    in.ReadWord(4, word);
    EXPECT_EQ(word, "JD");
    EXPECT_FALSE(in.Seek(in.Bytes().size() + 1));
    EXPECT_TRUE(in.Seek(in.Bytes().size()));
    in.Rewind();
    EXPECT_EQ(in.Tell(), 0u);
}

}  // namespace
}  // namespace vyr
