#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vyr {

// Reading words and numbers out of text, the way every file the player reads
// does it: words are runs of characters between white space, and numbers are
// read much as the C library's formatted input reads them. The files differ
// in a few rules, so each read takes the form its file uses; the forms below
// name every difference.

// Where a number may end.
enum class NumberEnd : std::uint8_t {
    // Only the leading number is taken and the rest stays for the next read:
    // "12abc" is 12 followed by "abc", as scanf gives it.
    kLeadingPart,
    // The number is all of its word: "12abc" and "1.5" are no integers.
    kWholeWord,
};

// What an integer beyond 32 bits becomes.
enum class WideInteger : std::uint8_t {
    // The number is taken to 64 bits, saturating at their limits, and the int
    // keeps the low 32 bits: scanf's "%d" into an int on this platform, so
    // 4294967297 reads as 1 and anything beyond 64 bits as -1 or 0.
    kLowBits,
    // No number is read.
    kRefused,
};

struct IntegerForm {
    NumberEnd end;
    WideInteger wide;
};

// What a real beyond the float range becomes. Reals too small for a float
// become zero (or a denormal) in every form.
enum class RealOverflow : std::uint8_t {
    kInfinity,  // as strtof gives it
    kRefused,   // no number is read
};

struct RealForm {
    NumberEnd end;
    // scanf's "%f" also takes hexadecimal reals ("0x1p-2") and the words
    // "inf", "infinity" and "nan" in any case; otherwise only decimal
    // notation (digits, an optional point and fraction, an optional exponent).
    bool scanfForms;
    RealOverflow overflow;
};

// The configuration file is read with scanf's rules.
inline constexpr IntegerForm kScanfInteger{NumberEnd::kLeadingPart, WideInteger::kLowBits};
inline constexpr RealForm kScanfReal{NumberEnd::kLeadingPart, true, RealOverflow::kInfinity};
// A show script reads its fields as scanf does, but only reals in decimal
// notation that a float can hold: a script that says "inf" or 1e39 is wrong.
inline constexpr RealForm kDecimalReal{NumberEnd::kLeadingPart, false, RealOverflow::kRefused};
// An abstract definition holds only numbers, one per word, each within its
// type: a word that is not wholly a number is a damaged file.
inline constexpr IntegerForm kWholeWordInteger{NumberEnd::kWholeWord, WideInteger::kRefused};
inline constexpr RealForm kWholeWordReal{NumberEnd::kWholeWord, false, RealOverflow::kRefused};

// White space as the C library's formatted input sees it in the "C" locale.
constexpr bool IsScanSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A read position in a text the scanner does not own. Every read skips white
// space first; a read that finds nothing of its kind leaves the position
// where it was. Nothing here allocates, so a show script can be read one
// command per microsecond without touching the heap.
class Scanner {
public:
    static constexpr int kEnd = -1;

    explicit Scanner(std::string_view text, std::size_t position = 0) : text_(text), position_(position) {}

    std::size_t Position() const { return position_; }
    bool AtEnd() const { return position_ >= text_.size(); }

    // The byte `ahead` places on, as 0..255, or kEnd past the end.
    int Peek(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size() ? static_cast<unsigned char>(text_[position_ + ahead]) : kEnd;
    }
    int Get() {
        const int c = Peek();
        if (c != kEnd) ++position_;
        return c;
    }

    void SkipSpace();
    // Passes over the rest of the current line, its line feed included.
    void SkipLine();
    // Passes over everything up to and including the next `c`; false when
    // the text ends first.
    bool SkipPast(char c);

    enum class Word {
        kWord,     // a word of at most the asked-for length
        kEnd,      // only white space was left
        kTooLong,  // a longer word; it is passed over and `word` holds its start
    };
    // The next run of characters that are not white space. The view points
    // into the text.
    Word ReadWord(std::size_t maxLength, std::string_view& word);

    // A decimal integer with an optional sign, saturating at the 64-bit
    // limits as strtoll does.
    bool ReadInteger(std::int64_t& value, NumberEnd end);
    bool ReadInt(std::int32_t& value, IntegerForm form);
    // A real rounded to the nearest float.
    bool ReadReal(float& value, RealForm form);

private:
    bool EndsNumber(std::size_t at, NumberEnd end) const {
        return end == NumberEnd::kLeadingPart || at >= text_.size() || IsScanSpace(text_[at]);
    }

    std::string_view text_;
    std::size_t position_;
};

}  // namespace vyr
