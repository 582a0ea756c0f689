/*
 * Reads show-controller commands from serial bytes. SerialLineBuffer::Take assembles chunks into
 * lines and cleans their bytes. ParseRemoteCommand turns each completed line into a page or cue
 * command. The buffer's length_ and discarding_ persist between calls, so a partial line, or the
 * rest of an overlong one, can span several chunks.
 */
#include "remote/serial_lines.h"

#include "core/log.h"

namespace vyr {

namespace {

// Caps both the letters and the digits collected. Nineteen decimal digits stay below 2^64, about
// 1.8e19, so the number cannot overflow.
constexpr std::size_t kMaxCollected = 19;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Printable ASCII and white space pass; anything else would only confuse a
// reader of the line and becomes '.'.
char Shown(char c) {
    const auto u = static_cast<unsigned char>(c);
    const bool printable = u >= 0x20 && u <= 0x7E;
    // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    const bool space = u == ' ' || (u >= '\t' && u <= '\r');
    return printable || space ? c : '.';
}

}  // namespace

RemoteCommand ParseRemoteCommand(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};

    char word[kMaxCollected + 1] = {};
    std::size_t letters = 0;
    // Only letters before '=' are kept, upper-cased: "p a-g e=3" collects "PAGE".
    for (std::size_t i = 0; i < equals && letters < kMaxCollected; ++i) {
        if (IsLetter(line[i])) word[letters++] = Upper(line[i]);
    }
    int kind = kRemoteNothing;
    // Only the prefix is compared, so "PAGES=3" counts as PAGE and "CUES=4" as CUE.
    if (letters >= 4 && std::string_view(word, 4) == "PAGE") {
        kind = kRemotePage;
    } else if (letters >= 3 && std::string_view(word, 3) == "CUE") {
        kind = kRemoteCue;
    } else {
        return {};
    }

    // Nineteen decimal digits always fit in 64 unsigned bits.
    std::uint64_t number = 0;
    std::size_t digits = 0;
    // Non-digits are skipped, so "CUE=1x2" gives 12. Text with no digits gives 0, which the range
    // check then refuses.
    for (std::size_t i = equals + 1; i < line.size() && digits < kMaxCollected; ++i) {
        if (!IsDigit(line[i])) continue;
        number = number * 10 + static_cast<std::uint64_t>(line[i] - '0');
        ++digits;
    }
    const std::uint64_t highest = kind == kRemotePage ? kRemotePages : kRemoteCues;
    if (number < 1 || number > highest) return {};
    return {kind, static_cast<int>(number)};
}

void SerialLineBuffer::Take(const char* bytes, std::size_t count,
                            const std::function<void(std::string_view line)>& onLine) {
    taken_ += count;
    std::size_t start = 0;
    while (start < count) {
        std::size_t end = start;
        bool complete = false;
        while (end < count && !complete) complete = IsLineEnd(bytes[end++]);
        const std::size_t piece = end - start;

        // While discarding, pieces are dropped until one ends with a line end; that piece ends the
        // discarding.
        if (discarding_) {
            discarding_ = !complete;
        } else if (length_ + piece + 1 > kSize) {
            LogMessage("OnSerialMessage(): Received line too long, discarded.");
            length_ = 0;
            discarding_ = !complete;
        } else {
            for (std::size_t i = start; i < end; ++i) line_[length_++] = Shown(bytes[i]);
            if (complete) {
                // length_ is reset before the callback, so Pending() is empty during it. The view
                // points into line_ and must not be kept after the call.
                const std::size_t length = length_;
                length_ = 0;
                onLine(std::string_view(line_.data(), length));
            }
        }
        start = end;
    }
}

}  // namespace vyr
