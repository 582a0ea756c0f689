#include "remote/serial_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace vyr {
namespace {

TEST(ParseRemoteCommand, KeywordsNumbersAndRanges) {
    struct Case {
        std::string line;
        int kind;
        int number;
    };
    const std::vector<Case> cases = {
        {"CUE=5\r", kRemoteCue, 5},
        {"page=2\n", kRemotePage, 2},
        {"Page=12\r", kRemotePage, 12},
        {"cUe=48\n", kRemoteCue, 48},
        {"CUE=1\r", kRemoteCue, 1},
        {"PAGE=1\r", kRemotePage, 1},
        // Out of range.
        {"CUE=49\r", kRemoteNothing, 0},
        {"CUE=0\r", kRemoteNothing, 0},
        {"PAGE=13\r", kRemoteNothing, 0},
        {"PAGE=0\r", kRemoteNothing, 0},
        {"CUE=\r", kRemoteNothing, 0},
        // Nineteen digits are collected and still compared, not wrapped.
        {"CUE=9999999999999999999\r", kRemoteNothing, 0},
        {"CUE=0000000000000000007\r", kRemoteCue, 7},
        {"CUE=00000000000000000000007\r", kRemoteNothing, 0},
        // Only letters before the '=' count; extra letters after the keyword too.
        {"P A G E=3\r", kRemotePage, 3},
        {"C1U2E=4\r", kRemoteCue, 4},
        {"PAGES=4\r", kRemotePage, 4},
        {"CUES=4\r", kRemoteCue, 4},
        {"PAG=4\r", kRemoteNothing, 0},
        {"CU=4\r", kRemoteNothing, 0},
        {"GO=4\r", kRemoteNothing, 0},
        // A PAGE keyword wins over CUE only by its first four letters.
        {"CUEPAGE=4\r", kRemoteCue, 4},
        // Digits are gathered across other characters; a second '=' is one of them.
        {"CUE=1x2\r", kRemoteCue, 12},
        {"CUE= 3 \r", kRemoteCue, 3},
        {"CUE=1=2\r", kRemoteCue, 12},
        {"CUE..=.5\r", kRemoteCue, 5},
        // No '='.
        {"CUE5\r", kRemoteNothing, 0},
        {"\r", kRemoteNothing, 0},
        {"", kRemoteNothing, 0},
        {"=5\r", kRemoteNothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const RemoteCommand command = ParseRemoteCommand(c.line);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.number, c.number);
    }
}

// Feeds chunks to a line buffer and keeps the lines it completes.
struct Receiver {
    void Take(const std::string& chunk) {
        buffer.Take(chunk.data(), chunk.size(), [this](std::string_view line) { lines.emplace_back(line); });
    }
    SerialLineBuffer buffer;
    std::vector<std::string> lines;
};

TEST(SerialLineBuffer, ALineInPiecesIsCompleteAtItsLineEnd) {
    Receiver r;
    r.Take("CU");
    r.Take("E=");
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.buffer.Pending(), "CUE=");
    r.Take("17\r");
    EXPECT_EQ(r.lines, std::vector<std::string>{"CUE=17\r"});
    EXPECT_EQ(r.buffer.Length(), 0u);
}

TEST(SerialLineBuffer, EveryLineOfAChunkInOrderAndThePartialRestWaits) {
    Receiver r;
    r.Take("PAGE=2\rCUE=3\nCUE=4\r\nCUE");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"PAGE=2\r", "CUE=3\n", "CUE=4\r", "\n"}));
    EXPECT_EQ(r.buffer.Pending(), "CUE");
    r.Take("=5\r");
    EXPECT_EQ(r.lines.back(), "CUE=5\r");
}

TEST(SerialLineBuffer, NonPrintableBytesBecomeDotsAndDoNotStopTheLine) {
    Receiver r;
    r.Take(std::string("C\0U\x01" "E\x7f\xff=\t5 \x1b\r", 13));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "C.U.E..=\t5 .\r");
    const RemoteCommand command = ParseRemoteCommand(r.lines[0]);
    EXPECT_EQ(command.kind, kRemoteCue);
    EXPECT_EQ(command.number, 5);
}

TEST(SerialLineBuffer, AnOverlongLineIsDroppedOnceAndTheNextLineIsReceived) {
    test::TempHome home;
    Receiver r;
    // 98 characters and the line end fill the buffer exactly.
    r.Take(std::string(93, 'x') + "CUE=7" + "\r");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].size(), SerialLineBuffer::kSize - 1);

    // One more is too long: a partial line that fills the buffer in pieces,
    // then its tail (which holds a command of its own) with its line end.
    r.lines.clear();
    for (int i = 0; i < 5; ++i) r.Take(std::string(30, 'y'));
    EXPECT_LT(r.buffer.Length(), SerialLineBuffer::kSize);
    r.Take("CUE=9\rPAGE=3\r");
    EXPECT_EQ(r.lines, std::vector<std::string>{"PAGE=3\r"});

    // A chunk that overflows with the line end inside it.
    r.lines.clear();
    r.Take(std::string(60, 'z'));
    r.Take(std::string(50, 'z') + "\rCUE=2\r");
    EXPECT_EQ(r.lines, std::vector<std::string>{"CUE=2\r"});

    const std::vector<std::string> log = home.LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnSerialMessage(): Received line too long, discarded."), 2);
}

TEST(SerialLineBuffer, NulBytesAndLineEndRunsNeverOverflow) {
    Receiver r;
    std::string chunk(100, '\0');
    for (int i = 0; i < 30; ++i) {
        r.Take(chunk);
        ASSERT_LT(r.buffer.Length(), SerialLineBuffer::kSize);
    }
    r.Take(std::string(40, '\r') + std::string(40, '\n'));
    EXPECT_EQ(r.buffer.Length(), 0u);
    for (const std::string& line : r.lines) EXPECT_LE(line.size(), SerialLineBuffer::kSize - 1);
}

}  // namespace
}  // namespace vyr
