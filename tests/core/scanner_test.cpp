/*
 * Tests Scanner, a cursor over a text that reads white-space-separated words, skips lines or past
 * a character, and reads integers and reals in several forms. Each form is its own rule set. The
 * scanf-like forms read a leading part and tolerate overflow, the whole-word forms accept only a
 * complete word that fits, and the 64-bit form saturates. After every read the tables also read
 * the next word, so they check where the cursor was left as well as the value.
 */
#include "core/scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vyr {
namespace {

using Word = Scanner::Word;

TEST(Scanner, WordsAreRunsBetweenAnyWhiteSpace) {
    // Form feed and vertical tab count as white space too, and "//" is no comment to ReadWord: it
    // is just part of a word.
    Scanner in(" \tSGD\r\n\f5\v//x ");
    std::string_view word;
    EXPECT_EQ(in.ReadWord(4, word), Word::kWord);
    EXPECT_EQ(word, "SGD");
    EXPECT_EQ(in.ReadWord(4, word), Word::kWord);
    EXPECT_EQ(word, "5");
    EXPECT_EQ(in.ReadWord(4, word), Word::kWord);
    EXPECT_EQ(word, "//x");
    EXPECT_EQ(in.ReadWord(4, word), Word::kEnd);
    EXPECT_TRUE(in.AtEnd());
}

TEST(Scanner, AWordLongerThanAskedIsPassedOverWhole) {
    Scanner in("ABCDEFG HI");
    std::string_view word;
    // kTooLong hands back the first four characters but moves past the whole word, so the next
    // read starts at "HI".
    EXPECT_EQ(in.ReadWord(4, word), Word::kTooLong);
    EXPECT_EQ(word, "ABCD");
    EXPECT_EQ(in.ReadWord(4, word), Word::kWord);
    EXPECT_EQ(word, "HI");
}

TEST(Scanner, SkipLineAndSkipPastStopAtTheEndOfTheText) {
    // The first SkipLine consumes the CR LF, and SkipPast leaves the cursor just after '='. The
    // last SkipLine reaches the end although no newline follows; at the end Peek gives kEnd and
    // SkipPast fails.
    Scanner in("// rest of line\r\nKEY=1\n// last");
    in.SkipLine();
    EXPECT_TRUE(in.SkipPast('='));
    EXPECT_EQ(in.Peek(), '1');
    in.SkipLine();
    in.SkipLine();
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.Peek(), Scanner::kEnd);
    EXPECT_FALSE(in.SkipPast('='));
}

// The rules of every file's numbers in one table: the text, the form it is
// read in, whether a number is read, its value, and the word that the next
// read finds (the position stays where it was when nothing is read).
struct IntegerCase {
    // One of "scanf", "whole" or "64"; the loop below picks the reader and its form from this.
    const char* form;
    std::string text;
    bool ok;
    std::int64_t value;
    std::string rest;
};

TEST(Scanner, Integers) {
    // For scanf, 4294967297 is 2^32 + 1, whose low 32 bits are 1, and -2147483649 leaves
    // 0x7FFFFFFF, which is 2147483647. A value held at the int64 maximum has all 32 low bits set
    // and reads as -1, while the int64 minimum has none set and reads as 0. A failed whole-word
    // read leaves the cursor where it was, so its rest is the whole text.
    const IntegerCase cases[] = {
        // scanf's "%d" (configuration file, show scripts)
        {"scanf", "12 x", true, 12, "x"},
        {"scanf", " -7 x", true, -7, "x"},
        {"scanf", "+3 x", true, 3, "x"},
        {"scanf", "+7", true, 7, ""},
        {"scanf", " \t\r\n 12", true, 12, ""},
        {"scanf", "12abc", true, 12, "abc"},
        {"scanf", "-0", true, 0, ""},
        {"scanf", "1.5", true, 1, ".5"},
        {"scanf", "-x", false, 0, "-x"},
        {"scanf", "+-1", false, 0, "+-1"},
        {"scanf", "", false, 0, ""},
        // beyond 32 bits: saturated at 64 bits, then the low 32 bits
        {"scanf", "2147483648", true, -2147483648LL, ""},
        {"scanf", "4294967296", true, 0, ""},
        {"scanf", "4294967297 x", true, 1, "x"},
        {"scanf", "-2147483649 x", true, 2147483647, "x"},
        {"scanf", "9223372036854775807", true, -1, ""},
        {"scanf", "99999999999999999999 x", true, -1, "x"},
        {"scanf", "99999999999999999999999", true, -1, ""},
        {"scanf", "18446744073709551620", true, -1, ""},  // not the 4 it wraps to past 64 bits
        {"scanf", "-9223372036854775808", true, 0, ""},
        {"scanf", "-99999999999999999999999", true, 0, ""},
        // wholly a number, within 32 bits (abstract definitions)
        {"whole", "+13 x", true, 13, "x"},
        {"whole", "-2147483648", true, -2147483648LL, ""},
        {"whole", "00000000000000000000012", true, 12, ""},
        {"whole", "12abc", false, 0, "12abc"},
        {"whole", "1.5", false, 0, "1.5"},
        {"whole", "+-5", false, 0, "+-5"},
        {"whole", std::string("1\0" "2", 3), false, 0, std::string("1\0" "2", 3)},
        {"whole", "2147483648", false, 0, "2147483648"},
        {"whole", "4294967309", false, 0, "4294967309"},
        // the 64-bit value itself (live control files)
        {"64", "48abc", true, 48, "abc"},
        {"64", "-1", true, -1, ""},
        {"64", "65537", true, 65537, ""},
        {"64", "9223372036854775806", true, 9223372036854775806LL, ""},
        {"64", "9300000000000000000", true, std::numeric_limits<std::int64_t>::max(), ""},
        {"64", "-9999999999999999999", true, std::numeric_limits<std::int64_t>::min(), ""},
        {"64", "page", false, 0, "page"},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " [" + c.text + "]");
        Scanner in(c.text);
        bool ok = false;
        std::int64_t value = 0;
        // Only the 64-bit form goes through ReadInteger, which stops at the first non-digit and
        // holds out-of-range values at the int64 limits.
        if (std::string_view(c.form) == "64") {
            ok = in.ReadInteger(value, NumberEnd::kLeadingPart);
        } else {
            std::int32_t narrow = 0;
            // The 32-bit result is widened into value, so one table column serves both narrow
            // forms.
            ok = in.ReadInt(narrow, std::string_view(c.form) == "scanf" ? kScanfInteger : kWholeWordInteger);
            value = narrow;
        }
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        std::string_view word;
        // 299 is more than any remaining text in the tables. At the end the word comes back empty,
        // which the rows with an empty rest rely on.
        in.ReadWord(299, word);
        EXPECT_EQ(word, c.rest);
    }
}

struct RealCase {
    const char* form;
    std::string text;
    bool ok;
    float value;  // NaN: expect NaN
    std::string rest;
};

TEST(Scanner, Reals) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In decimal form an exponent without digits is left unread, 1e39 overflows a float and fails
    // without moving, and hex is not read: 0x1p3 gives 0 and leaves x1p3. The scanf form takes
    // hex, inf and nan and overflows to infinity. Its long last rows give 0.1, and 300 ones times
    // 10^-299, which is (10 - 10^-299)/9, close to 10/9.
    const RealCase cases[] = {
        // decimal notation a float holds (show scripts)
        {"decimal", "1.5 x", true, 1.5f, "x"},
        {"decimal", "-2 x", true, -2.0f, "x"},
        {"decimal", "+.25 x", true, 0.25f, "x"},
        {"decimal", "5. x", true, 5.0f, "x"},
        {"decimal", "1e3 x", true, 1000.0f, "x"},
        {"decimal", "1E-2 x", true, 0.01f, "x"},
        {"decimal", "1e x", true, 1.0f, "e"},  // an exponent needs a digit
        {"decimal", "2e+ x", true, 2.0f, "e+"},
        {"decimal", "0.7,", true, 0.7f, ","},
        {"decimal", "1e-50 x", true, 0.0f, "x"},
        {"decimal", "1e-999 x", true, 0.0f, "x"},  // too small even for a double: still zero
        {"decimal", "1e39 x", false, 0.0f, "1e39"},
        {"decimal", "nan", false, 0.0f, "nan"},
        {"decimal", "inf", false, 0.0f, "inf"},
        {"decimal", "0x1p3", true, 0.0f, "x1p3"},
        {"decimal", ". x", false, 0.0f, "."},
        {"decimal", "", false, 0.0f, ""},
        // scanf's "%f" (configuration file)
        {"scanf", "0.480000", true, 0.48f, ""},
        {"scanf", "  -0.5", true, -0.5f, ""},
        {"scanf", "1e3", true, 1000.0f, ""},
        {"scanf", "2.5E-1", true, 0.25f, ""},
        {"scanf", ".5", true, 0.5f, ""},
        {"scanf", "5.", true, 5.0f, ""},
        {"scanf", "3x", true, 3.0f, "x"},
        {"scanf", "7e", true, 7.0f, "e"},
        {"scanf", "0x1p-2", true, 0.25f, ""},
        {"scanf", "0X.8", true, 0.5f, ""},
        {"scanf", "0xg", true, 0.0f, "xg"},
        {"scanf", "1e999", true, inf, ""},
        {"scanf", "-1e99999999999999999", true, -inf, ""},
        {"scanf", "1e-999", true, 0.0f, ""},
        {"scanf", "INF", true, inf, ""},
        {"scanf", "-infinity", true, -inf, ""},
        {"scanf", "nan", true, nan, ""},
        {"scanf", "0." + std::string(90, '0') + "1e90", true, 0.1f, ""},
        {"scanf", std::string(300, '1') + "e-299", true, 10.0f / 9.0f, ""},
        {"scanf", "x", false, 0.0f, "x"},
        // wholly a decimal number a float holds (abstract definitions)
        {"whole", "+2.5", true, 2.5f, ""},
        {"whole", ".5 x", true, 0.5f, "x"},
        {"whole", "1e-50", true, 0.0f, ""},
        {"whole", "1.5x", false, 0.0f, "1.5x"},
        {"whole", "1e", false, 0.0f, "1e"},
        {"whole", "1e39", false, 0.0f, "1e39"},
        {"whole", "inf", false, 0.0f, "inf"},
        {"whole", "nan", false, 0.0f, "nan"},
        {"whole", "0x1p3", false, 0.0f, "0x1p3"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " [" + c.text + "]");
        const std::string_view form = c.form;
        Scanner in(c.text);
        // No row expects this start value, so a successful read that yields 0 is seen to have
        // written it.
        float value = -99.0f;
        EXPECT_EQ(in.ReadReal(value, form == "scanf" ? kScanfReal : form == "whole" ? kWholeWordReal : kDecimalReal),
                  c.ok);
        // NaN never equals itself, so those rows are checked with isnan instead.
        if (c.ok && std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value));
        } else if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        std::string_view word;
        in.ReadWord(299, word);
        EXPECT_EQ(word, c.rest);
    }
}

}  // namespace
}  // namespace vyr
