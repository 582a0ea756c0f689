// The termios serial port and its listener thread on a pseudo-terminal pair.

#include "platform/posix/serial_port_termios.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "support/posting_host.h"
#include "support/pty_pair.h"

namespace vyr {
namespace {

// COMn for n from 1 to 4 maps to /dev/ttyS(n-1). Lowercase names, COM0, COM5, COM10, an empty name
// and a plain device path all give an empty path.
TEST(SerialDevicePath, ComNamesMapToTheSerialDevicesUnlessAVariableNamesAnother) {
    EXPECT_EQ(SerialDevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(SerialDevicePath("COM4"), "/dev/ttyS3");
    for (const char* name : {"", "COM0", "COM5", "COM10", "com1", "/dev/ttyS0"}) {
        EXPECT_EQ(SerialDevicePath(name), "") << name;
    }
    // The redirect lasts to the end of the test and changes COM2 only, as the COM3 check shows.
    const test::ComPortVariable redirect(2, "/dev/ttyUSB7");
    EXPECT_EQ(SerialDevicePath("COM2"), "/dev/ttyUSB7");
    EXPECT_EQ(SerialDevicePath("COM3"), "/dev/ttyS2");
}

// A port on the slave of a fresh pair, its notifications counted on the
// test's own thread.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pty_.Ok()) GTEST_SKIP() << "no pseudo-terminals";
    }

    // Opens COM1, which com1_ points at the pseudo-terminal's slave. Each notification is recorded
    // together with the user value 42 it comes back with.
    long Open(CSerialWnd& port) {
        return port.Open("COM1", [this](std::uint32_t notification, std::intptr_t user) {
            notifications_.push_back(notification);
            users_.push_back(user);
        }, 42);
    }

    // Reads as the view does on each notification, until `text` has arrived.
    bool ReceiveUntil(CSerialWnd& port, const std::string& text) {
        // The predicate does the reading. It reads at most 100 bytes per received notification and
        // then zeroes that notification, so it is not read twice; a later notification brings the
        // next read.
        return host_.RunUntil([&] {
            if (!notifications_.empty() && (SerialEvents(notifications_.back()) & kSerialEventReceived)) {
                char chunk[100];
                std::size_t count = 0;
                port.Read(chunk, sizeof chunk, count);
                received_.append(chunk, count);
                notifications_.back() = 0;
            }
            return received_.find(text) != std::string::npos;
        });
    }

    test::PtyPair pty_;
    // Declared after pty_, so the slave path exists when this is built.
    test::ComPortVariable com1_{1, pty_.SlavePath()};
    test::PostingHost host_;
    std::vector<std::uint32_t> notifications_;
    std::vector<std::intptr_t> users_;
    std::string received_;
};

TEST_F(SerialPortTest, OpensExclusivelyOnceAndClosesIdempotently) {
    CSerialWnd port(host_);
    EXPECT_FALSE(port.IsOpen());
    ASSERT_EQ(Open(port), 0);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.LastError(), 0);

    // A second Open on a port that is already open gives EBUSY. Another port object on the same
    // device is refused too.
    EXPECT_EQ(Open(port), EBUSY);
    CSerialWnd second(host_);
    EXPECT_NE(Open(second), 0);
    EXPECT_FALSE(second.IsOpen());

    EXPECT_EQ(port.Close(), 0);
    EXPECT_FALSE(port.IsOpen());
    // Closing a port that is already closed still returns 0.
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(Open(second), 0) << "a closed port can be taken by another";

    CSerialWnd missing(host_);
    // COM5 has no mapping and a redirect to a missing path fails the same way, with ENOENT.
    // /dev/null exists but is not a terminal and gives some other error.
    EXPECT_EQ(missing.Open("COM5", nullptr), ENOENT);
    const test::ComPortVariable nowhere(3, "/nonexistent/tty");
    EXPECT_EQ(missing.Open("COM3", nullptr), ENOENT);
    const test::ComPortVariable notATerminal(4, "/dev/null");
    EXPECT_NE(missing.Open("COM4", nullptr), 0);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(SerialPortTest, AClosedPortRefusesSettingsAndReadsBackMinusOne) {
    CSerialWnd port(host_);
    EXPECT_EQ(port.Setup(9600, 8, kParityNone, kStopBitsOne), EBADF);
    EXPECT_EQ(port.LastError(), EBADF);
    EXPECT_EQ(port.SetupHandshaking(kHandshakeOff), EBADF);
    std::size_t count = 7;
    char byte = 0;
    // A read on a closed port sets count to 0 even though it started at 7.
    EXPECT_EQ(port.Read(&byte, 1, count), EBADF);
    EXPECT_EQ(count, 0u);
    // Each getter returns -1 when no port is open.
    EXPECT_EQ(port.GetBaudRate(), -1);
    EXPECT_EQ(port.GetDataBits(), -1);
    EXPECT_EQ(port.GetParity(), -1);
    EXPECT_EQ(port.GetStopBits(), -1);
    EXPECT_EQ(port.GetHandshaking(), -1);
}

// A pseudo-terminal keeps the speed, the stop bits and the flow control it is
// given; it forces 8 data bits and no parity, so those rows are checked
// through the mapping functions instead.
TEST_F(SerialPortTest, LineSettingsAreAppliedAndReadBackThroughTermios) {
    CSerialWnd port(host_);
    ASSERT_EQ(Open(port), 0);
    // Every speed listed is combined with both one and two stop bits, and each pair must read back
    // as it was set.
    for (int baud : {1200, 2400, 9600, 14400, 19200, 38400, 56000, 57600, 115200}) {
        for (int stop : {kStopBitsOne, kStopBitsTwo}) {
            SCOPED_TRACE(std::to_string(baud) + " stop " + std::to_string(stop));
            ASSERT_EQ(port.Setup(baud, 8, kParityNone, stop), 0);
            EXPECT_EQ(port.GetBaudRate(), baud);
            EXPECT_EQ(port.GetDataBits(), 8);
            EXPECT_EQ(port.GetParity(), kParityNone);
            EXPECT_EQ(port.GetStopBits(), stop);
        }
    }
    for (int handshake : {kHandshakeOff, kHandshakeSoftware, kHandshakeHardware}) {
        ASSERT_EQ(port.SetupHandshaking(handshake), 0) << handshake;
        EXPECT_EQ(port.GetHandshaking(), handshake);
    }
    // Handshaking and the line settings do not disturb each other.
    ASSERT_EQ(port.SetupHandshaking(kHandshakeSoftware), 0);
    ASSERT_EQ(port.Setup(57600, 8, kParityNone, kStopBitsOne), 0);
    EXPECT_EQ(port.GetHandshaking(), kHandshakeSoftware);
    EXPECT_EQ(port.GetBaudRate(), 57600);
}

TEST_F(SerialPortTest, ValuesThePortCannotTakeAreRefusedAndChangeNothing) {
    CSerialWnd port(host_);
    ASSERT_EQ(Open(port), 0);
    // The known state here (19200, two stop bits, software handshake) must survive every refused
    // call below.
    ASSERT_EQ(port.Setup(19200, 8, kParityNone, kStopBitsTwo), 0);
    ASSERT_EQ(port.SetupHandshaking(kHandshakeSoftware), 0);
    struct Case {
        int baud, bits, parity, stop;
    };
    const Case refused[] = {
        {-1, 8, kParityNone, kStopBitsOne}, {0, 8, kParityNone, kStopBitsOne},  {9600, 4, kParityNone, kStopBitsOne},
        {9600, 9, kParityNone, kStopBitsOne}, {9600, -1, kParityNone, kStopBitsOne}, {9600, 8, -1, kStopBitsOne},
        {9600, 8, 5, kStopBitsOne},           {9600, 8, kParityNone, -1},          {9600, 8, kParityNone, 3},
        // 1.5 stop bits exist at 5 data bits only, and there they are what 2 would be.
        {9600, 8, kParityNone, kStopBitsOneAndHalf}, {9600, 5, kParityNone, kStopBitsTwo},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::to_string(c.baud) + " " + std::to_string(c.bits) + " " + std::to_string(c.parity) + " " +
                     std::to_string(c.stop));
        // Each refusal returns EINVAL and also leaves it in LastError.
        EXPECT_EQ(port.Setup(c.baud, c.bits, c.parity, c.stop), EINVAL);
        EXPECT_EQ(port.LastError(), EINVAL);
    }
    for (int handshake : {-1, 3}) EXPECT_EQ(port.SetupHandshaking(handshake), EINVAL);
    EXPECT_EQ(port.GetBaudRate(), 19200);
    EXPECT_EQ(port.GetStopBits(), kStopBitsTwo);
    EXPECT_EQ(port.GetHandshaking(), kHandshakeSoftware);
    // Every parity and data size the table holds is taken (the pseudo-terminal then keeps its own).
    for (int parity : {kParityNone, kParityOdd, kParityEven, kParityMark, kParitySpace}) {
        // All twenty pairs of the five parities and the four data sizes are accepted.
        for (int bits : {5, 6, 7, 8}) EXPECT_EQ(port.Setup(9600, bits, parity, kStopBitsOne), 0);
    }
    EXPECT_EQ(port.Setup(9600, 5, kParityNone, kStopBitsOneAndHalf), 0);
    // After a successful Setup, LastError is back to 0.
    EXPECT_EQ(port.LastError(), 0);
}

TEST_F(SerialPortTest, ReceivedBytesAreNotifiedOnTheUiThreadAndReadThere) {
    CSerialWnd port(host_);
    ASSERT_EQ(Open(port), 0);
    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id handledOn;
    // The posted task records the thread it runs on. RunUntil runs it on the test's thread, which
    // stands as the UI thread here.
    host_.PostToUiThread([&] { handledOn = std::this_thread::get_id(); });
    ASSERT_TRUE(pty_.Write("CUE=5\r"));
    ASSERT_TRUE(ReceiveUntil(port, "CUE=5\r"));
    EXPECT_EQ(handledOn, uiThread);
    EXPECT_EQ(received_, "CUE=5\r") << "raw mode: no translation of the line end";
    ASSERT_FALSE(users_.empty());
    EXPECT_EQ(users_.front(), 42);

    // More than one chunk: the listener reports again until all is read.
    const std::string burst(1000, 'a');
    ASSERT_TRUE(pty_.Write(burst + "\n"));
    ASSERT_TRUE(ReceiveUntil(port, "\n"));
    // 6 bytes of "CUE=5\r" plus 1000 'a' and the "\n" make 1007. That is more than one 100-byte
    // chunk, so several notifications and reads are needed.
    EXPECT_EQ(received_.size(), 6u + 1001u);
}

TEST_F(SerialPortTest, AHangUpIsReportedOnceAndTheListenerStops) {
    CSerialWnd port(host_);
    ASSERT_EQ(Open(port), 0);
    // Closing both ends of the pair makes the port hang up under the open port.
    pty_.CloseSlave();
    pty_.CloseMaster();
    ASSERT_TRUE(host_.RunUntil([&] { return !notifications_.empty(); }));
    EXPECT_TRUE(SerialErrors(notifications_[0]) & kSerialErrorPortGone);
    EXPECT_TRUE(SerialEvents(notifications_[0]) & kSerialEventError);
    // The listener has ended by itself: closing does not wait on it and
    // nothing more was posted.
    EXPECT_EQ(port.Close(), 0);
    host_.RunPending();
    EXPECT_EQ(notifications_.size(), 1u);
    // Posted() counts every task posted so far. One shows the listener posted only the hang-up.
    EXPECT_EQ(host_.Posted(), 1);
    EXPECT_EQ(port.ListenerError(), 0);
}

// A writer thread floods the line while the port is opened and closed 50 times. After each Close,
// running what is pending must bring no notification.
TEST_F(SerialPortTest, ClosingWhileBytesArriveReturnsAndDropsWhatWasPostedBefore) {
    std::atomic<bool> writing{true};
    std::thread controller([&] {
        while (writing.load()) pty_.Write("PAGE=1\rCUE=2\r");
    });
    CSerialWnd port(host_);
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(Open(port), 0);
        // Only even rounds wait for a notification, so Close is tried both with and without tasks
        // already posted.
        if (round % 2 == 0) host_.RunUntil([&] { return !notifications_.empty(); });
        ASSERT_EQ(port.Close(), 0);
        notifications_.clear();
        host_.RunPending();
        EXPECT_TRUE(notifications_.empty()) << "round " << round;
    }
    writing = false;
    // A writer held up by a full pseudo-terminal goes on once it is drained.
    ASSERT_EQ(Open(port), 0);
    std::size_t count = 0;
    char chunk[4096];
    while (port.Read(chunk, sizeof chunk, count) == 0 && count > 0) {
    }
    controller.join();
    port.Close();
}

}  // namespace
}  // namespace vyr
