#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_home.h"

namespace vyr::test {

// Where `line` stands first among `lines`; -1 when it is not there. For the
// few checks that compare the positions of two lines.
inline std::ptrdiff_t LineIndex(const std::vector<std::string>& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : it - lines.begin();
}

// How often `line` stands among `lines`, for a test that waits for a count.
inline int LineCount(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A home in a failure message: its folder (its log follows from the matcher).
inline void PrintTo(const TempHome& home, std::ostream* os) { *os << "the home " << home.Path().string(); }

// How often `what` stands in `text` (a log read whole), overlaps counted.
inline std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

namespace log_detail {

inline const std::vector<std::string>& LinesOf(const std::vector<std::string>& lines) { return lines; }
inline std::vector<std::string> LinesOf(const TempHome& home) { return home.LogLines(); }

// The whole log, one line a row, so that a failure shows what was written instead.
inline void PrintLog(const std::vector<std::string>& lines, ::testing::MatchResultListener* listener) {
    if (!listener->IsInterested()) return;
    *listener << "the log has " << lines.size() << " lines:";
    for (const std::string& line : lines) *listener << "\n    | " << line;
}

class HasLineMatcher {
public:
    HasLineMatcher(std::string line, std::optional<int> times) : line_(std::move(line)), times_(times) {}

    template <typename Log>
    bool MatchAndExplain(const Log& log, ::testing::MatchResultListener* listener) const {
        const auto& lines = LinesOf(log);
        const int found = LineCount(lines, line_);
        PrintLog(lines, listener);
        return times_ ? found == *times_ : found > 0;
    }
    void DescribeTo(std::ostream* os) const {
        if (times_) {
            *os << "has the log line \"" << line_ << "\" exactly " << *times_ << " times";
        } else {
            *os << "has the log line \"" << line_ << "\"";
        }
    }
    void DescribeNegationTo(std::ostream* os) const {
        if (times_) {
            *os << "does not have the log line \"" << line_ << "\" exactly " << *times_ << " times";
        } else {
            *os << "has no log line \"" << line_ << "\"";
        }
    }

private:
    std::string line_;
    std::optional<int> times_;
};

class InOrderMatcher {
public:
    explicit InOrderMatcher(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    template <typename Log>
    bool MatchAndExplain(const Log& log, ::testing::MatchResultListener* listener) const {
        const auto& lines = LinesOf(log);
        PrintLog(lines, listener);
        auto from = lines.begin();
        for (const std::string& wanted : lines_) {
            from = std::find(from, lines.end(), wanted);
            if (from == lines.end()) return false;
            ++from;
        }
        return true;
    }
    void DescribeTo(std::ostream* os) const {
        *os << "has these log lines in this order:";
        for (const std::string& line : lines_) *os << "\n    \"" << line << "\"";
    }
    void DescribeNegationTo(std::ostream* os) const {
        *os << "does not have these log lines in this order:";
        for (const std::string& line : lines_) *os << "\n    \"" << line << "\"";
    }

private:
    std::vector<std::string> lines_;
};

}  // namespace log_detail

// A log (its lines, or a TempHome whose log is read) that has `line` once or
// more: EXPECT_THAT(home, LogHas("Terminating program VYR_Player..."));
// A failure prints the whole log.
inline auto LogHas(std::string line) {
    return ::testing::MakePolymorphicMatcher(log_detail::HasLineMatcher(std::move(line), std::nullopt));
}
// A log that has `line` exactly `times` times (0 included).
inline auto LogHas(std::string line, int times) {
    return ::testing::MakePolymorphicMatcher(log_detail::HasLineMatcher(std::move(line), times));
}
// A log that has all of `lines`, each after the one before it.
inline auto LogHasInOrder(std::vector<std::string> lines) {
    return ::testing::MakePolymorphicMatcher(log_detail::InOrderMatcher(std::move(lines)));
}

}  // namespace vyr::test
