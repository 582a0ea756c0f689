#include "core/scanner.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace vyr {

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
bool IsHexDigit(int c) {
    c = Lower(c);
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// |INT64_MIN|, the largest magnitude a 64-bit number holds (negated).
constexpr std::uint64_t kMagnitudeLimit = std::uint64_t{1} << 63;

// Whether a real too large or too small for a float is at least 1, that is
// an overflow and not an underflow: where its first significant digit stands
// against the point, moved by the exponent. `number` is the digits with
// their point, then from `mantissaLength` on the exponent with its letter.
bool BeyondOne(std::string_view number, std::size_t mantissaLength, bool hex) {
    std::int64_t lead = 0;  // the power of the base of the first significant digit
    bool significant = false;
    bool fraction = false;
    for (std::size_t i = 0; i < mantissaLength; ++i) {
        const char c = number[i];
        if (c == '.') {
            fraction = true;
        } else if (significant) {
            if (!fraction) ++lead;
        } else if (c != '0') {
            significant = true;
            lead = fraction ? lead - 1 : 0;
        } else if (fraction) {
            --lead;
        }
    }
    std::int64_t exponent = 0;
    std::size_t i = mantissaLength + 1;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    for (; i < number.size(); ++i) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
    }
    // A hexadecimal digit is four binary places.
    return (hex ? lead * 4 : lead) + (negative ? -exponent : exponent) >= 0;
}

}  // namespace

void Scanner::SkipSpace() {
    while (position_ < text_.size() && IsScanSpace(text_[position_])) ++position_;
}

void Scanner::SkipLine() {
    while (position_ < text_.size() && text_[position_] != '\n') ++position_;
    if (position_ < text_.size()) ++position_;
}

bool Scanner::SkipPast(char c) {
    while (position_ < text_.size()) {
        if (text_[position_++] == c) return true;
    }
    return false;
}

Scanner::Word Scanner::ReadWord(std::size_t maxLength, std::string_view& word) {
    SkipSpace();
    const std::size_t start = position_;
    while (position_ < text_.size() && !IsScanSpace(text_[position_])) ++position_;
    const std::size_t length = position_ - start;
    word = text_.substr(start, length < maxLength ? length : maxLength);
    if (length == 0) return Word::kEnd;
    return length > maxLength ? Word::kTooLong : Word::kWord;
}

namespace {

// The digits of a decimal integer from `i` on, with an optional sign and
// white space before, as a 64-bit value saturated at its limits (strtoll).
// Leaves `i` after the digits; false, with `i` anywhere, when there are none.
inline bool ScanInteger(std::string_view text, std::size_t& i, std::int64_t& value) {
    while (i < text.size() && IsScanSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i])) return false;
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kTenth = kMagnitudeLimit / 10;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude < kTenth || (magnitude == kTenth && digit <= kMagnitudeLimit % 10)) {
            magnitude = magnitude * 10 + digit;  // at most 2^63
        } else {
            // Saturated: the rest of the digits are passed over.
            magnitude = kMagnitudeLimit + 1;
            while (i + 1 < text.size() && IsDigit(text[i + 1])) ++i;
        }
    }
    if (magnitude >= kMagnitudeLimit) {
        // -2^63 itself is in range; everything beyond saturates.
        value = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    } else {
        value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    }
    return true;
}

}  // namespace

bool Scanner::ReadInteger(std::int64_t& value, NumberEnd end) {
    std::size_t i = position_;
    std::int64_t read = 0;
    if (!ScanInteger(text_, i, read) || !EndsNumber(i, end)) return false;
    position_ = i;
    value = read;
    return true;
}

bool Scanner::ReadInt(std::int32_t& value, IntegerForm form) {
    std::size_t i = position_;
    std::int64_t wide = 0;
    if (!ScanInteger(text_, i, wide) || !EndsNumber(i, form.end)) return false;
    if (form.wide == WideInteger::kRefused &&
        (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    position_ = i;
    // The low 32 bits, as the int that scanf's "%d" writes keeps them.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
    return true;
}

bool Scanner::ReadReal(float& value, RealForm form) {
    const std::size_t size = text_.size();
    const auto at = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(text_[i]) : kEnd; };
    const auto matchesWord = [&](std::size_t i, std::string_view word) {
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (Lower(at(i + k)) != word[k]) return false;
        }
        return true;
    };

    std::size_t i = position_;
    while (i < size && IsScanSpace(text_[i])) ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') negative = text_[i++] == '-';

    float magnitude = 0.0f;
    if (form.scanfForms && matchesWord(i, "inf")) {
        i += matchesWord(i, "infinity") ? 8 : 3;
        magnitude = std::numeric_limits<float>::infinity();
    } else if (form.scanfForms && matchesWord(i, "nan")) {
        i += 3;
        magnitude = std::numeric_limits<float>::quiet_NaN();
    } else {
        const bool hex = form.scanfForms && at(i) == '0' && Lower(at(i + 1)) == 'x' &&
                         (IsHexDigit(at(i + 2)) || (at(i + 2) == '.' && IsHexDigit(at(i + 3))));
        if (hex) i += 2;
        const auto isDigit = [hex](int c) { return hex ? IsHexDigit(c) : IsDigit(c); };
        const std::size_t first = i;
        std::size_t digits = 0;
        for (; isDigit(at(i)); ++i) ++digits;
        if (at(i) == '.') {
            for (++i; isDigit(at(i)); ++i) ++digits;
        }
        if (digits == 0) return false;
        // An exponent counts only with at least one digit: "1e" is the real
        // 1 followed by the word "e".
        const std::size_t mantissaEnd = i;
        if (Lower(at(i)) == (hex ? 'p' : 'e')) {
            std::size_t j = i + 1;
            if (at(j) == '+' || at(j) == '-') ++j;
            if (IsDigit(at(j))) {
                while (IsDigit(at(j))) ++j;
                i = j;
            }
        }
        const char* begin = text_.data() + first;
        const char* last = text_.data() + i;
        const std::from_chars_result got =
            std::from_chars(begin, last, magnitude, hex ? std::chars_format::hex : std::chars_format::general);
        if (got.ec == std::errc::result_out_of_range) {
            const bool overflow = BeyondOne(text_.substr(first, i - first), mantissaEnd - first, hex);
            if (overflow && form.overflow == RealOverflow::kRefused) return false;
            magnitude = overflow ? std::numeric_limits<float>::infinity() : 0.0f;
        } else if (got.ec != std::errc() || got.ptr != last) {
            return false;
        }
    }
    if (!EndsNumber(i, form.end)) return false;
    position_ = i;
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace vyr
