/*
 * Checks the IDN wire encoders and decoders against byte images written out by hand. It covers
 * packet headers, samples, channel messages with and without a configuration, the splitting of
 * large frames, the channel close message, scan replies, service maps and acknowledgements. Each
 * encoder appends to a caller's byte vector. Each decoder returns an empty optional on bytes it
 * refuses, which the last test relies on. FrameMessages builds complete channel messages from
 * samples and splits them so that each one fits a datagram.
 */
#include "render/idn_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vyr::idn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte images written out by hand from the published layouts (big-endian).
TEST(IdnWire, PacketHeaderAndSample) {
    Bytes out;
    // The header is a command byte, a flags byte and the 16-bit sequence number in big-endian
    // order, so 0x1234 becomes 0x12, 0x34.
    EncodePacketHeader(PacketHeader{kRtMessageAck, 0x00, 0x1234}, out);
    EXPECT_EQ(out, (Bytes{0x41, 0x00, 0x12, 0x34}));
    // The encoders append, so the vector is cleared before it is reused.
    out.clear();
    // A sample is eight bytes: two signed 16-bit coordinates, where -32768 gives 0x80 0x00, then
    // four single bytes copied as they are.
    EncodeSample(Sample{-32768, 0x0102, 0xFF, 0x80, 0x01, 0x7F}, out);
    EXPECT_EQ(out, (Bytes{0x80, 0x00, 0x01, 0x02, 0xFF, 0x80, 0x01, 0x7F}));
    // Decoding the same eight bytes must give back the sample, field for field.
    EXPECT_EQ(DecodeSample(out), (Sample{-32768, 0x0102, 0xFF, 0x80, 0x01, 0x7F}));
}

TEST(IdnWire, FrameMessageWithConfigurationHasTheStandardLayout) {
    ChannelConfig config;
    config.flags = kConfigRouting;
    config.serviceId = 0;
    config.serviceMode = kModeGraphicDiscrete;
    config.tags.assign(kSampleTags.begin(), kSampleTags.end());
    const Sample samples[] = {{1, 2, 3, 4, 5, 6}, {-1, -2, 255, 0, 128, 255}};
    // Channel 5, timestamp 0x01020304, a configuration and a duration of 100; the two samples fit
    // in one message.
    const auto messages = FrameMessages(5, 0x01020304, &config, 0, 100, samples);
    ASSERT_EQ(messages.size(), 1u);
    const Bytes expected = {
        0x00, 0x30,              // total size 48: 8 header + 20 configuration + 4 chunk header + 16 samples
        0xC5, 0x02,              // channel message, configuration present, channel 5, frame samples
        0x01, 0x02, 0x03, 0x04,  // timestamp
        0x04, 0x01, 0x00, 0x02,  // 4 words of tags, routing, default service, discrete graphics
        0x42, 0x00, 0x40, 0x10,  // X, 16 bit
        0x42, 0x10, 0x40, 0x10,  // Y, 16 bit
        0x52, 0x7E, 0x52, 0x14,  // red 638 nm, green 532 nm
        0x51, 0xCC, 0x5C, 0x10,  // blue 460 nm, intensity
        0x00, 0x00, 0x00, 0x64,  // chunk flags, duration 100 us
        0x00, 0x01, 0x00, 0x02, 3, 4, 5, 6,  // samples
        0xFF, 0xFF, 0xFF, 0xFE, 255, 0, 128, 255,
    };
    EXPECT_EQ(messages[0], expected);
    const std::optional<ChannelMessage> decoded = DecodeChannelMessage(expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->channel, 5);
    EXPECT_EQ(decoded->chunkType, kChunkFrame);
    ASSERT_TRUE(decoded->config);
    EXPECT_EQ(decoded->config->serviceMode, kModeGraphicDiscrete);
    // Four words of tags are eight 16-bit tags, in the 16 bytes after the configuration's own
    // four.
    EXPECT_EQ(decoded->config->tags.size(), 8u);
    EXPECT_EQ(decoded->duration, 100u);
    // Two samples at eight bytes each.
    EXPECT_EQ(decoded->data.size(), 16u);
}

TEST(IdnWire, LargeFramesAreFragmentedWithTimestampsCountingUpByOne) {
    // 4096 samples make 32768 bytes, more than one datagram holds, so FrameMessages has to split
    // them.
    std::vector<Sample> samples(4096);
    // x carries each sample's index so that the order can be checked after joining; every n below
    // 4096 fits in int16.
    for (std::size_t n = 0; n < samples.size(); ++n) samples[n].x = static_cast<std::int16_t>(n);
    const auto messages = FrameMessages(0, 1000, nullptr, 0, 40960, samples);
    ASSERT_GT(messages.size(), 1u);
    Bytes joined;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // Each message, plus the packet header that goes in front of it, must fit the datagram
        // limit.
        EXPECT_LE(messages[i].size() + kPacketHeaderSize, kMaxDatagram);
        const std::optional<ChannelMessage> m = DecodeChannelMessage(messages[i]);
        ASSERT_TRUE(m) << i;
        EXPECT_EQ(m->timestamp, 1000u + i) << "a sequel's timestamp is the previous fragment's plus one";
        EXPECT_EQ(m->chunkType, i == 0 ? kChunkFrameFirstFragment : kChunkFrameSequel);
        // CCLF: no configuration in the first here; set on the last sequel only.
        EXPECT_EQ(m->configOrLast, i + 1 == messages.size() && i > 0) << i;
        // Only the first fragment's duration is checked; it is the whole frame's duration, 40960.
        if (i == 0) {
            EXPECT_EQ(m->duration, 40960u);
        }
        joined.insert(joined.end(), m->data.begin(), m->data.end());
    }
    ASSERT_EQ(joined.size(), 4096u * kSampleSize);
    // Every 511th sample (positions 0, 511, ... 4088) is decoded from the joined data to check
    // that it landed in order.
    for (std::size_t n = 0; n < samples.size(); n += 511) {
        EXPECT_EQ(DecodeSample(std::span(joined).subspan(n * kSampleSize))->x, static_cast<std::int16_t>(n));
    }
}

TEST(IdnWire, CloseMessageIsAConfigurationWithTheCloseFlagAndNoData) {
    // A void chunk carries no chunk header and no samples. The 8 header bytes plus 4 configuration
    // bytes with no tags make the size 12.
    ChannelMessage close;
    close.chunkType = kChunkVoid;
    close.timestamp = 7;
    close.config = ChannelConfig{kConfigClose, 0, kModeGraphicDiscrete, {}};
    Bytes out;
    EncodeChannelMessage(close, out);
    EXPECT_EQ(out, (Bytes{0x00, 0x0C, 0xC0, 0x00, 0, 0, 0, 7, 0x00, 0x02, 0x00, 0x02}));
}

TEST(IdnWire, ScanReplyServiceMapAndAcknowledgement) {
    // A 40-byte reply: the size byte, a status, the unit ID bytes, and a host name padded with
    // zeros to the end.
    Bytes scan = {40, 0x01, kStatusRealtime, 0, 7, 1, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 0, 0, 0, 0, 0, 0};
    for (char c : std::string("HeliosIDN")) scan.push_back(static_cast<std::uint8_t>(c));
    scan.resize(40, 0);
    const std::optional<ScanReply> reply = DecodeScanReply(scan);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, kStatusRealtime);
    // The unit ID here is seven bytes, taken from the reply whole.
    EXPECT_EQ(reply->unitId, (Bytes{1, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(reply->hostName, "HeliosIDN");
    Bytes again;
    EncodeScanReply(*reply, again);
    // Encoding the decoded reply again gives the same 40 bytes, padding included.
    EXPECT_EQ(again, scan);
    // Bytes one short of the size the reply declares are refused.
    EXPECT_FALSE(DecodeScanReply(std::span(scan).first(39)));

    // A 4-byte header that declares an entry size of 24 and a count of 1, then one 24-byte entry
    // whose name is zero-padded to fill it.
    Bytes map = {4, 24, 0, 1, 1, kServiceTypeLaserProjector, 0x01, 0};
    for (char c : std::string("Laser")) map.push_back(static_cast<std::uint8_t>(c));
    map.resize(4 + 24, 0);
    const std::optional<ServiceMap> services = DecodeServiceMap(map);
    ASSERT_TRUE(services);
    ASSERT_EQ(services->services.size(), 1u);
    EXPECT_EQ(services->services[0].serviceId, 1);
    EXPECT_EQ(services->services[0].serviceType, kServiceTypeLaserProjector);
    EXPECT_EQ(services->services[0].name, "Laser");
    map[3] = 2;  // claims a second entry that is not there
    EXPECT_FALSE(DecodeServiceMap(map));

    // The three acknowledgement sizes met in the field; its size byte rules.
    const Bytes small = {4, kAckOccupied, 0x00, 0x01};
    // Fields that the shorter forms lack come back as zero, as the checks below show.
    const Bytes medium = {10, 0, 0x00, 0x10, 0x00, 0x01, 0x01, 0xFF, 0x00, 0x05};
    const Bytes full = {12, 0, 0x20, 0x00, 0x02, 0x00, 0x01, 0x64, 0x00, 0x00, 0x01, 0x00};
    EXPECT_EQ(DecodeAcknowledgement(small)->result, kAckOccupied);
    EXPECT_EQ(DecodeAcknowledgement(small)->pipelineEvents, 0);
    EXPECT_EQ(DecodeAcknowledgement(medium)->inputEvents, 0x0010);
    EXPECT_EQ(DecodeAcknowledgement(medium)->latency, 0u);
    EXPECT_EQ(DecodeAcknowledgement(full)->inputEvents, 0x2000);
    // The last four bytes of the full form are a big-endian 32-bit latency, so 0x00000100 is 256.
    EXPECT_EQ(DecodeAcknowledgement(full)->latency, 256u);
    EXPECT_FALSE(DecodeAcknowledgement(Bytes{12, 0, 0, 0}));  // says 12, has 4
    // A size byte below the smallest form, 4, is refused.
    EXPECT_FALSE(DecodeAcknowledgement(Bytes{3, 0, 0, 0}));
}

TEST(IdnWire, MalformedChannelMessagesAreRefused) {
    EXPECT_FALSE(DecodeChannelMessage(Bytes{0x00, 0x08, 0x40, 0x02, 0, 0, 0, 0}));        // not a channel message
    // The size 0x20 declares 32 bytes, but only eight are given.
    EXPECT_FALSE(DecodeChannelMessage(Bytes{0x00, 0x20, 0x80, 0x02, 0, 0, 0, 0}));        // longer than the datagram
    // The 0xC0 form carries a configuration; its count of 4 tag words needs 8 more bytes, and they
    // are missing.
    EXPECT_FALSE(DecodeChannelMessage(Bytes{0x00, 0x0C, 0xC0, 0x02, 0, 0, 0, 0, 4, 0, 0, 2}));  // tags missing
    // A size of 10 leaves two bytes after the header, short of the four-byte chunk header.
    EXPECT_FALSE(DecodeChannelMessage(Bytes{0x00, 0x0A, 0x80, 0x02, 0, 0, 0, 0, 0, 0}));  // chunk header cut
}

}  // namespace
}  // namespace vyr::idn
