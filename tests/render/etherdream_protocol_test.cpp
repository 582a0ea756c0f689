#include "render/etherdream_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vyr::etherdream {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte images written out by hand from the published layouts: little-endian,
// packed; point = control, x, y, r, g, b, i, u1, u2.
TEST(EtherDreamWire, PointEncodingIsEighteenLittleEndianBytes) {
    struct Case {
        Point point;
        Bytes bytes;
    };
    const Case cases[] = {
        {Point{0x8000, -32768, 32767, 0xFFFF, 0x0102, 0, 0xFFFF, 0, 0},
         {0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 0}},
        {Point{0, -1, 1, 0x1234, 0x5678, 0x9ABC, 0, 0x0001, 0x0100},
         {0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0, 0, 0x01, 0x00, 0x00, 0x01}},
    };
    for (const Case& c : cases) {
        Bytes out;
        EncodePoint(c.point, out);
        EXPECT_EQ(out, c.bytes);
        ASSERT_EQ(out.size(), kPointSize);
        EXPECT_EQ(DecodePoint(out), c.point);
    }
}

TEST(EtherDreamWire, CommandEncodings) {
    Bytes out;
    EncodeSimple(kPrepare, out);
    EXPECT_EQ(out, (Bytes{0x70}));
    out.clear();
    EncodeSimple(kStop, out);
    EncodeSimple(kPing, out);
    EncodeSimple(kClearEmergencyStop, out);
    EXPECT_EQ(out, (Bytes{0x73, 0x3F, 0x63}));
    out.clear();
    // begin: low water mark u16, rate u32.
    EncodeBegin(0, 30000, out);
    EXPECT_EQ(out, (Bytes{0x62, 0x00, 0x00, 0x30, 0x75, 0x00, 0x00}));
    out.clear();
    // queue rate is 'q' = 0x71, not the 0x74 of old comments.
    EncodeQueueRate(100000, out);
    EXPECT_EQ(out, (Bytes{0x71, 0xA0, 0x86, 0x01, 0x00}));
    out.clear();
    EncodeDataHeader(1799, out);
    EXPECT_EQ(out, (Bytes{0x64, 0x07, 0x07}));
}

// A reply: response, echoed command, then the 20-byte status.
const Bytes kPlayingReply = {
    'a', 'd',                // ACK to data
    0x00,                    // protocol
    0x00,                    // light engine ready
    0x02,                    // playing
    0x00,                    // source: network
    0x00, 0x00,              // light engine flags
    0x71, 0x11,              // playback flags 0x1171: shutter open, and newer firmware's extra bits
    0x00, 0x00,              // source flags
    0x40, 0x06,              // fullness 1600
    0x30, 0x75, 0x00, 0x00,  // rate 30000
    0x10, 0x27, 0x00, 0x00,  // 10000 points played
};

TEST(EtherDreamWire, ReplyDecoding) {
    const std::optional<Reply> reply = DecodeReply(kPlayingReply);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->response, kAck);
    EXPECT_EQ(reply->command, kData);
    EXPECT_EQ(reply->status.playbackState, kPlaying);
    EXPECT_EQ(reply->status.bufferFullness, 1600);
    EXPECT_EQ(reply->status.pointRate, 30000u);
    EXPECT_EQ(reply->status.pointCount, 10000u);
    // Only bits 0..2 mean anything: shutter open here, no underflow.
    EXPECT_EQ(reply->status.playbackFlags & kPlaybackDefinedFlags, kPlaybackShutterOpen);

    Bytes again;
    EncodeReply(*reply, again);
    EXPECT_EQ(again, kPlayingReply);
}

TEST(EtherDreamWire, NakCodesDecodeAndGarbageIsRefused) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        bool accepted;
    };
    const Case cases[] = {
        {"NAK full", 0, 'F', true},
        {"NAK invalid", 0, 'I', true},
        {"NAK stop condition", 0, '!', true},
        {"unknown response code", 0, 'x', false},
        {"protocol other than 0", 2, 1, false},
        {"light engine state past e-stop", 3, 4, false},
        {"playback state past playing", 4, 3, false},
        {"e-stop light engine", 3, 3, true},
        {"idle", 4, 0, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = kPlayingReply;
        bytes[c.at] = c.value;
        EXPECT_EQ(DecodeReply(bytes).has_value(), c.accepted) << c.what;
    }
    for (std::size_t n = 0; n < kReplySize; ++n) {
        EXPECT_FALSE(DecodeReply(std::span(kPlayingReply.data(), n))) << n << " bytes";
    }
}

TEST(EtherDreamWire, BroadcastDecoding) {
    const Bytes datagram = {
        0x00, 0x04, 0xA3, 0x12, 0x34, 0x56,  // MAC
        0x02, 0x00,                          // hardware revision 2
        0x02, 0x00,                          // software revision 2
        0x07, 0x07,                          // capacity 1799
        0xA0, 0x86, 0x01, 0x00,              // max rate 100000
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // status: idle, ready, empty
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    ASSERT_EQ(datagram.size(), kBroadcastSize);
    const std::optional<Broadcast> b = DecodeBroadcast(datagram);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bufferCapacity, 1799);
    EXPECT_EQ(b->maxPointRate, 100000u);
    EXPECT_EQ(b->softwareRevision, 2);
    EXPECT_EQ(b->status.playbackState, kIdle);
    EXPECT_STREQ(UnitId(b->mac).data(), "123456");
    Bytes again;
    EncodeBroadcast(*b, again);
    EXPECT_EQ(again, datagram);

    Bytes noBuffer = datagram;
    noBuffer[10] = noBuffer[11] = 0;
    EXPECT_FALSE(DecodeBroadcast(noBuffer));
    EXPECT_FALSE(DecodeBroadcast(std::span(datagram.data(), kBroadcastSize - 1)));
}

}  // namespace
}  // namespace vyr::etherdream
