#include "content/script_stream.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vyr {

namespace {

// The white space of the C library's formatted input.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::unique_ptr<ScriptStream> ScriptStream::Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::string bytes;
    char buffer[16384];
    bool failed = false;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, got);
        if (got < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed) return nullptr;
    return std::make_unique<ScriptStream>(std::move(bytes));
}

bool ScriptStream::Seek(std::size_t position) {
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
}

void ScriptStream::SkipSpace() {
    while (position_ < bytes_.size() && IsSpace(bytes_[position_])) ++position_;
}

ScriptStream::WordResult ScriptStream::ReadWord(std::size_t maxLength, std::string_view& word) {
    SkipSpace();
    const std::size_t start = position_;
    while (position_ < bytes_.size() && !IsSpace(bytes_[position_])) ++position_;
    const std::size_t length = position_ - start;
    word = std::string_view(bytes_).substr(start, length < maxLength ? length : maxLength);
    if (length == 0) return WordResult::kEnd;
    return length > maxLength ? WordResult::kTooLong : WordResult::kWord;
}

bool ScriptStream::ReadInt(std::int32_t& value) {
    const std::size_t before = position_;
    SkipSpace();
    std::size_t i = position_;
    const std::size_t end = bytes_.size();
    bool negative = false;
    if (i < end && (bytes_[i] == '+' || bytes_[i] == '-')) negative = bytes_[i++] == '-';
    if (i >= end || !IsDigit(bytes_[i])) {
        position_ = before;
        return false;
    }
    constexpr std::uint64_t kSaturated = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (; i < end && IsDigit(bytes_[i]); ++i) {
        if (magnitude < kSaturated) magnitude = magnitude * 10 + static_cast<std::uint64_t>(bytes_[i] - '0');
    }
    position_ = i;
    std::int64_t wide = 0;
    if (negative) {
        wide = magnitude >= kSaturated ? std::numeric_limits<std::int64_t>::min()
                                       : -static_cast<std::int64_t>(magnitude);
    } else {
        wide = magnitude >= kSaturated ? std::numeric_limits<std::int64_t>::max()
                                       : static_cast<std::int64_t>(magnitude);
    }
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
    return true;
}

bool ScriptStream::ReadReal(float& value) {
    const std::size_t before = position_;
    SkipSpace();
    const std::size_t end = bytes_.size();
    std::size_t i = position_;
    bool negative = false;
    if (i < end && (bytes_[i] == '+' || bytes_[i] == '-')) negative = bytes_[i++] == '-';
    const std::size_t numberStart = i;
    std::size_t digits = 0;
    for (; i < end && IsDigit(bytes_[i]); ++i) ++digits;
    if (i < end && bytes_[i] == '.') {
        ++i;
        for (; i < end && IsDigit(bytes_[i]); ++i) ++digits;
    }
    if (digits == 0) {
        position_ = before;
        return false;
    }
    // An exponent counts only with at least one digit; "1e" is the real 1
    // followed by the word "e".
    if (i < end && (bytes_[i] == 'e' || bytes_[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < end && (bytes_[j] == '+' || bytes_[j] == '-')) ++j;
        if (j < end && IsDigit(bytes_[j])) {
            while (j < end && IsDigit(bytes_[j])) ++j;
            i = j;
        }
    }
    const char* first = bytes_.data() + numberStart;
    const char* last = bytes_.data() + i;
    float parsed = 0.0f;
    const std::from_chars_result got = std::from_chars(first, last, parsed);
    if (got.ec == std::errc::result_out_of_range) {
        // Underflow becomes zero (or a denormal) as with the C library;
        // overflow has no float to stand for it.
        double wide = 0.0;
        const std::from_chars_result again = std::from_chars(first, last, wide);
        if (again.ec != std::errc() || !(std::fabs(wide) < 1.0)) {
            position_ = before;
            return false;
        }
        parsed = static_cast<float>(wide);
    } else if (got.ec != std::errc() || got.ptr != last) {
        position_ = before;
        return false;
    }
    position_ = i;
    value = negative ? -parsed : parsed;
    return true;
}

void ScriptStream::SkipLine() {
    while (position_ < bytes_.size() && bytes_[position_] != '\n') ++position_;
    if (position_ < bytes_.size()) ++position_;
}

}  // namespace vyr
