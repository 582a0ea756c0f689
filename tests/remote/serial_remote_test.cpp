/*
 * Tests how SerialRemote turns serial notifications into commands: on a received event it reads
 * from the SerialPort, passes the bytes to a SerialLineBuffer, and hands each parsed command to a
 * callback. ChunkPort serves queued strings as read data and counts its Read calls. The fixture
 * wires the port, the line buffer and a lambda that records (kind, number) pairs into one
 * SerialRemote. Each test then calls OnSerialMessage directly and checks the recorded commands,
 * the number of reads and the log.
 */
#include "remote/serial_remote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// A port whose reads hand out queued chunks.
class ChunkPort final : public SerialPort {
public:
    long Open(const std::string&, SerialHandler, std::intptr_t, std::size_t, std::size_t) override { return 0; }
    long Close() override { return 0; }
    bool IsOpen() const override { return true; }
    long Setup(int, int, int, int) override { return 0; }
    long SetupHandshaking(int) override { return 0; }
    // Copies at most `size` bytes from the front chunk and drops the chunk once it is used up, so
    // one chunk can be served over several reads; an empty queue gives count 0 and still returns
    // success.
    long Read(void* buffer, std::size_t size, std::size_t& count) override {
        // Counted on every call, even one that finds no data, so tests can tell whether a
        // notification read at all.
        ++reads;
        count = 0;
        if (chunks.empty()) return 0;
        std::string& chunk = chunks.front();
        count = std::min(size, chunk.size());
        std::copy_n(chunk.data(), count, static_cast<char*>(buffer));
        chunk.erase(0, count);
        if (chunk.empty()) chunks.pop_front();
        return 0;
    }
    int GetBaudRate() const override { return 9600; }
    int GetDataBits() const override { return 8; }
    int GetParity() const override { return kParityNone; }
    int GetStopBits() const override { return kStopBitsOne; }
    int GetHandshaking() const override { return kHandshakeOff; }
    long LastError() const override { return 0; }

    std::deque<std::string> chunks;
    int reads = 0;
};

class SerialRemoteTest : public ::testing::Test {
protected:
    test::TempHome home_;
    ChunkPort port_;
    SerialLineBuffer line_;
    std::vector<std::pair<int, int>> done_;
    // Declared last because members are built in declaration order, so port_, line_ and done_
    // exist before the remote takes references to them.
    SerialRemote remote_{port_, line_, [this](const RemoteCommand& c) { done_.emplace_back(c.kind, c.number); }};
};

TEST_F(SerialRemoteTest, EveryCommandOfAReadIsCarriedOutInOrder) {
    // GO=1 and CUE=49 parse to nothing and are not recorded; the trailing "CU" waits in the line
    // buffer, and the next read's "E=5\r" completes it as CUE=5.
    port_.chunks = {"PAGE=2\rCUE=3\nGO=1\rCUE=49\rcue=4\r\nCU"};
    remote_.OnSerialMessage(SerialNotification(kSerialEventReceived, 0));
    EXPECT_EQ(done_, (std::vector<std::pair<int, int>>{{kRemotePage, 2}, {kRemoteCue, 3}, {kRemoteCue, 4}}));
    port_.chunks = {"E=5\r"};
    remote_.OnSerialMessage(SerialNotification(kSerialEventReceived, 0));
    EXPECT_EQ(done_.back(), std::make_pair(int{kRemoteCue}, 5));
}

TEST_F(SerialRemoteTest, AtMostOneHundredBytesAreReadPerNotification) {
    port_.chunks = {std::string(150, ' ') + "\rCUE=1\r"};
    remote_.OnSerialMessage(SerialNotification(kSerialEventReceived, 0));
    // The chunk is 157 bytes, but one notification makes exactly one Read of kChunkSize bytes, all
    // spaces, so no line ends yet.
    EXPECT_EQ(port_.reads, 1);
    EXPECT_EQ(line_.Taken(), SerialRemote::kChunkSize);
    EXPECT_TRUE(done_.empty());
    // The remaining 57 bytes come in one read: the line of spaces parses to nothing and only CUE=1
    // is carried out.
    remote_.OnSerialMessage(SerialNotification(kSerialEventReceived, 0));
    EXPECT_EQ(done_, (std::vector<std::pair<int, int>>{{kRemoteCue, 1}}));
}

TEST_F(SerialRemoteTest, LineErrorsAreLoggedAndTheBytesStillUsed) {
    port_.chunks = {"CUE=6\r"};
    // Received and error flags together: the error is logged once and the bytes are still read and
    // used.
    remote_.OnSerialMessage(SerialNotification(kSerialEventReceived | kSerialEventError, kSerialErrorParity));
    EXPECT_THAT(home_, test::LogHas("An internal error occurred.", 1));
    EXPECT_EQ(done_.size(), 1u);

    // A break or an error alone reads nothing.
    port_.chunks = {"CUE=7\r"};
    // Without the received flag nothing is read (reads stays 1), though the error is still logged.
    remote_.OnSerialMessage(SerialNotification(kSerialEventBreak, kSerialErrorBreak));
    EXPECT_THAT(home_, test::LogHas("An internal error occurred.", 2));
    EXPECT_EQ(port_.reads, 1);
    EXPECT_EQ(done_.size(), 1u);

    // A hang-up is said as such, once per notification.
    remote_.OnSerialMessage(SerialNotification(kSerialEventError, kSerialErrorPortGone));
    EXPECT_THAT(
        home_,
        test::LogHas("OnSerialMessage(): The COM port hung up; it is no longer read until it is opened again.", 1));
    // A port-gone error gets only its own message; the generic error count stays at 2.
    EXPECT_THAT(home_, test::LogHas("An internal error occurred.", 2));
}

}  // namespace
}  // namespace vyr
