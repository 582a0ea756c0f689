// The OSC server on a real UDP socket on the loopback address: packets sent
// by liblo reach the user-interface thread in order, garbage is counted, a
// flood stays bounded, and feedback goes out from the server's port.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/liblo/osc_service_liblo.h"
#include "support/osc_surface.h"
#include "support/posting_host.h"

namespace vyr {
namespace {

// Port 0 lets the system pick a free port, which Port() then reports. Open returns an empty string
// on success and a reason otherwise. The callback adds up each batch's counts and moves its
// messages into received_, which the tests read once host_.RunUntil returns.
class OscServiceThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(service_.Open("127.0.0.1", 0, [this](OscBatch batch) {
            ++batches_;
            malformed_ += batch.malformed;
            dropped_ += batch.dropped;
            for (auto& r : batch.messages) received_.push_back(std::move(r));
        }), "");
        ASSERT_GT(service_.Port(), 0);
    }
    void TearDown() override { service_.Close(); }

    test::PostingHost host_;
    // Declared after host_, so it is built with a live host and destroyed before it.
    LibloOscService service_{host_};
    test::OscSurface surface_;
    std::vector<OscReceived> received_;
    std::uint64_t malformed_ = 0;
    std::uint64_t dropped_ = 0;
    int batches_ = 0;
};

// The page message goes out alone. The bundle of two messages is serialised and sent as one
// datagram, and all three must arrive in the order they were sent.
TEST_F(OscServiceThreads, MessagesAndBundlesArriveInOrderWithTheirSender) {
    lo_message page = lo_message_new();
    lo_message_add_int32(page, 3);
    ASSERT_TRUE(surface_.SendMessage(service_.Port(), page, "/vyr/page"));

    // An immediate time tag asks for the bundle's messages to be handled at once.
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message a = lo_message_new();
    lo_message_add_float(a, 1.0f);
    lo_message b = lo_message_new();
    lo_message_add_int32(b, 2);
    lo_message_add_int32(b, 5);
    lo_message_add_string(b, "x");
    lo_bundle_add_message(bundle, "/vyr/play", a);
    lo_bundle_add_message(bundle, "/vyr/cue", b);
    std::size_t size = 0;
    // With a null buffer liblo allocates one and writes its length to size, so the bytes are
    // released with std::free.
    void* bytes = lo_bundle_serialise(bundle, nullptr, &size);
    ASSERT_TRUE(surface_.SendTo(service_.Port(), bytes, size));
    std::free(bytes);
    lo_bundle_free_recursive(bundle);

    ASSERT_TRUE(host_.RunUntil([&] { return received_.size() >= 3; }));
    ASSERT_EQ(received_.size(), 3u);
    EXPECT_EQ(received_[0].message.address, "/vyr/page");
    ASSERT_EQ(received_[0].message.arguments.size(), 1u);
    EXPECT_EQ(received_[0].message.arguments[0].type, 'i');
    // Numbers are held as doubles, so int32 3 reads back as 3.0.
    EXPECT_EQ(received_[0].message.arguments[0].number, 3.0);
    EXPECT_EQ(received_[1].message.address, "/vyr/play");
    EXPECT_EQ(received_[1].message.arguments[0].type, 'f');
    EXPECT_EQ(received_[2].message.address, "/vyr/cue");
    ASSERT_EQ(received_[2].message.arguments.size(), 3u);
    EXPECT_EQ(received_[2].message.arguments[2].text, "x");
    // The sender is the surface's own socket address and port.
    EXPECT_EQ(received_[2].from, (OscEndpoint{"127.0.0.1", surface_.Port()}));
    EXPECT_EQ(malformed_, 0u);
}

TEST_F(OscServiceThreads, GarbageIsCountedAndAFloodStaysBounded) {
    const std::string junk = "this is not OSC at all";
    // Ten thousand datagrams that are not OSC.
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(surface_.SendTo(service_.Port(), junk.data(), junk.size()));
    // A good message after the flood still comes through. The kernel may
    // drop some of a flood, the good message too: it is sent again, as a
    // surface does on the next press.
    bool through = false;
    for (int i = 0; i < 50 && !through; ++i) {
        ASSERT_TRUE(surface_.SendMessage(service_.Port(), lo_message_new(), "/vyr/play"));
        // Each try waits up to 200 ms, so the 50 tries allow about ten seconds.
        through = host_.RunUntil([&] { return !received_.empty(); }, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(through);
    EXPECT_EQ(received_.back().message.address, "/vyr/play");
    EXPECT_GT(malformed_, 0u);
    // It can be fewer than 10000 because the kernel may drop some of the flood before the server
    // reads it.
    EXPECT_LE(malformed_, 10000u);
    // One posted task per batch, not per packet.
    EXPECT_LT(batches_, 10000);
}

// The surface reports the port a reply came from, and it must be the server's listening port.
TEST_F(OscServiceThreads, FeedbackLeavesFromTheServersPort) {
    ASSERT_TRUE(service_.Send({"127.0.0.1", surface_.Port()},
                              OscMessage{"/vyr/status/cue", {OscArgument{'i', 7, {}}, OscArgument{'s', 0, "Seven"}}}));
    std::string path, text;
    std::vector<int> numbers;
    int from = 0;
    ASSERT_TRUE(surface_.Receive(path, numbers, text, from));
    EXPECT_EQ(path, "/vyr/status/cue");
    EXPECT_EQ(numbers, std::vector<int>{7});
    EXPECT_EQ(text, "Seven");
    EXPECT_EQ(from, service_.Port());
    // An address of the other family, or no address at all, is refused.
    EXPECT_FALSE(service_.Send({"::1", surface_.Port()}, OscMessage{"/x", {}}));
    EXPECT_FALSE(service_.Send({"example.invalid", 1}, OscMessage{"/x", {}}));
}

TEST(OscServiceThreadsOpen, ABusyPortOrABadAddressIsRefusedWithAReason) {
    test::PostingHost host;
    LibloOscService first(host);
    ASSERT_EQ(first.Open("127.0.0.1", 0, [](OscBatch) {}), "");
    LibloOscService second(host);
    // The port is already held by first, so the second open gives a non-empty reason and leaves
    // the service closed.
    EXPECT_NE(second.Open("127.0.0.1", first.Port(), [](OscBatch) {}), "");
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.Open("not-an-address", 0, [](OscBatch) {}), "not an IP address: not-an-address");
    // Closing and opening again works, and batches posted before a close are dropped.
    first.Close();
    EXPECT_FALSE(first.IsOpen());
    ASSERT_EQ(first.Open("127.0.0.1", 0, [](OscBatch) {}), "");
    first.Close();
    // Runs whatever the closed service left posted, after both closes.
    host.RunPending();
}

// A producer thread pushes 5000 messages into an inbox of capacity 16 and 5000 frames into the
// latch. Every message must be either taken or counted as dropped, no batch may exceed 16, and the
// latch must keep the newest frame.
TEST(ShowControlThreads, TheInboxAndTheLatchNeverGrowAndKeepTheNewest) {
    OscInbox inbox(16);
    DmxLatch latch;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::uint8_t frame[512] = {};
        for (int i = 0; i < 5000; ++i) {
            frame[0] = static_cast<std::uint8_t>(i);
            inbox.Push(OscReceived{OscMessage{"/vyr/play", {}}, {}});
            latch.Put(frame, sizeof frame);
        }
        done = true;
    });
    std::uint64_t taken = 0;
    std::uint64_t dropped = 0;
    std::optional<DmxFrame> last;
    // The bound only caps the loop; it normally ends at the first pass that saw done.
    for (int i = 0; i < 10000000; ++i) {
        // done is read before Take. Once it reads true, every push came before this last Take, so
        // nothing is left behind.
        const bool finished = done;
        OscBatch batch = inbox.Take();
        EXPECT_LE(batch.messages.size(), 16u);
        taken += batch.messages.size();
        dropped += batch.dropped;
        // An empty take keeps the previous frame.
        if (std::optional<DmxFrame> frame = latch.Take()) last = frame;
        if (finished) break;
    }
    producer.join();
    EXPECT_EQ(taken + dropped, 5000u);
    EXPECT_EQ(latch.FramesReceived(), 5000u);
    ASSERT_TRUE(last);
    // The newest frame has channel 0 equal to 4999 & 0xFF, which is 135.
    EXPECT_EQ(last->channels[0], static_cast<std::uint8_t>(4999 & 0xFF));
    EXPECT_EQ(last->size, 512u);
}

}  // namespace
}  // namespace vyr
