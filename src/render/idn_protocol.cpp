/*
 * Encodes and decodes the big-endian IDN records declared in the header: packet headers, 8-byte
 * samples, realtime channel messages with their optional configuration and chunk header, scan
 * replies, service maps and acknowledgements. Every encoder appends to a caller's vector, so one
 * buffer can gather a packet header and then a message. Every decoder takes a span and returns
 * nullopt when the bytes are fewer than its size fields announce. FrameMessages ties these
 * together: it turns a frame's samples into one frame chunk, or into a first fragment plus
 * sequels, each sized to fit a datagram after its packet header.
 */
#include "render/idn_protocol.h"

#include <algorithm>

namespace vyr::idn {

namespace {

// Appends the most significant byte first, so 0x1234 becomes 0x12 then 0x34; Put24 and Put32 use
// the same order for wider fields.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Only the low 24 bits of v are written; the top byte is dropped.
void Put24(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>((v >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

// These readers do no bounds check of their own; each caller checks first that at plus the field
// width lies inside b.
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t Get24(std::span<const std::uint8_t> b, std::size_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 16) | (static_cast<std::uint32_t>(b[at + 1]) << 8) | b[at + 2];
}

// Reuses Get24 for the lower three bytes and shifts the first byte into the top of the word.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 24) | Get24(b, at + 1);
}

// Writes exactly size bytes: a longer name is cut and a shorter one is padded with zeros, so a
// name of exactly size characters has no terminator.
void PutName(std::vector<std::uint8_t>& out, const std::string& name, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

// A fixed field of text, NUL-padded and not necessarily terminated.
std::string GetName(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
    std::string name;
    // Stops at the first zero byte or after size bytes, whichever comes first.
    for (std::size_t i = 0; i < size && b[at + i] != 0; ++i) name.push_back(static_cast<char>(b[at + i]));
    return name;
}

// These are the byte sizes of a full scan reply (4 header bytes, a 16-byte unit ID and a 20-byte
// host name), of one service map entry (4 bytes plus a 20-byte name) and of the acknowledgement as
// written here (1+1+2+2+1+1+4).
constexpr std::size_t kScanReplySize = 40;
constexpr std::size_t kServiceEntrySize = 24;
constexpr std::size_t kAckFullSize = 12;

// Writes the 4-byte configuration header (word count, flags, service ID, mode) and then the tags.
// For example, 8 tags give words = 4 and 16 tag bytes, while 3 tags give words = 2 and a trailing
// zero tag.
void EncodeConfig(const ChannelConfig& c, std::vector<std::uint8_t>& out) {
    // The tags fill whole 32-bit words; a void tag pads an odd count.
    const std::size_t words = (c.tags.size() + 1) / 2;
    out.push_back(static_cast<std::uint8_t>(words));
    out.push_back(c.flags);
    out.push_back(c.serviceId);
    out.push_back(c.serviceMode);
    for (std::uint16_t tag : c.tags) Put16(out, tag);
    if (c.tags.size() % 2 != 0) Put16(out, 0);
}

}  // namespace

// Writes four bytes, command, flags and the 16-bit sequence, matching kPacketHeaderSize.
void EncodePacketHeader(const PacketHeader& h, std::vector<std::uint8_t>& out) {
    out.push_back(h.command);
    out.push_back(h.flags);
    Put16(out, h.sequence);
}

// Reads only the first four bytes; whatever follows is the message and is left to the caller.
std::optional<PacketHeader> DecodePacketHeader(std::span<const std::uint8_t> b) {
    if (b.size() < kPacketHeaderSize) return std::nullopt;
    return PacketHeader{b[0], b[1], Get16(b, 2)};
}

// x and y are written as their two's-complement bit patterns, so -1 becomes 0xFF 0xFF, and
// DecodeSample casts them back so the values round-trip exactly.
void EncodeSample(const Sample& s, std::vector<std::uint8_t>& out) {
    Put16(out, static_cast<std::uint16_t>(s.x));
    Put16(out, static_cast<std::uint16_t>(s.y));
    out.push_back(s.r);
    out.push_back(s.g);
    out.push_back(s.b);
    out.push_back(s.i);
}

std::optional<Sample> DecodeSample(std::span<const std::uint8_t> b) {
    if (b.size() < kSampleSize) return std::nullopt;
    return Sample{static_cast<std::int16_t>(Get16(b, 0)), static_cast<std::int16_t>(Get16(b, 2)), b[4], b[5], b[6],
                  b[7]};
}

void EncodeChannelMessage(const ChannelMessage& m, std::vector<std::uint8_t>& out) {
    // Remembers where this message starts so that the size field can be patched once the body
    // length is known; out may already hold other bytes, such as a packet header.
    const std::size_t start = out.size();
    Put16(out, 0);  // total size, filled in below
    // The content ID packs three things: the channel-message bit, the channel in bits 8 to 13
    // (masked to 0 to 63) and the chunk type in the low byte. For example, channel 0 with a frame
    // chunk gives 0x8002.
    std::uint16_t content = static_cast<std::uint16_t>(kContentChannelMessage | ((m.channel & 0x3F) << 8) | m.chunkType);
    const bool sequel = m.chunkType == kChunkFrameSequel;
    // For ordinary chunks this bit means that a configuration follows; for a sequel it means last
    // fragment. A sequel therefore never carries a configuration, even when m.config is set.
    if (sequel ? m.configOrLast : m.config.has_value()) content |= kContentConfigOrLast;
    Put16(out, content);
    Put32(out, m.timestamp);
    if (!sequel && m.config) EncodeConfig(*m.config, out);
    // Only chunks that are neither sequels nor void get the 4-byte chunk header of flags and
    // 24-bit duration, so a void chunk with a configuration ends right after the configuration.
    if (!sequel && m.chunkType != kChunkVoid) {
        out.push_back(m.chunkFlags);
        Put24(out, m.duration);
    }
    out.insert(out.end(), m.data.begin(), m.data.end());
    // The size counts everything from the size field itself to the end of the data, so a message
    // that is only a header has size 8.
    const std::size_t total = out.size() - start;
    out[start] = static_cast<std::uint8_t>(total >> 8);
    out[start + 1] = static_cast<std::uint8_t>(total & 0xFF);
}

std::optional<ChannelMessage> DecodeChannelMessage(std::span<const std::uint8_t> b) {
    if (b.size() < kMessageHeaderSize) return std::nullopt;
    const std::uint16_t total = Get16(b, 0);
    // A size below the fixed header, or beyond the bytes at hand, is rejected; bytes past total
    // are dropped by shortening the span.
    if (total < kMessageHeaderSize || total > b.size()) return std::nullopt;
    b = b.first(total);
    const std::uint16_t content = Get16(b, 2);
    // Messages without the channel-message bit are not decoded here.
    if ((content & kContentChannelMessage) == 0) return std::nullopt;
    ChannelMessage m;
    m.channel = static_cast<std::uint8_t>((content >> 8) & 0x3F);
    m.chunkType = static_cast<std::uint8_t>(content & 0xFF);
    m.configOrLast = (content & kContentConfigOrLast) != 0;
    m.timestamp = Get32(b, 4);
    std::size_t at = kMessageHeaderSize;
    // Up to 0xBF the CCLF bit means that a configuration follows. Above it, as with a sequel at
    // 0xC0, the bit means last fragment and no further headers are read, so everything after the 8
    // bytes is data.
    if (m.chunkType <= 0xBF) {
        if (m.configOrLast) {
            if (b.size() < at + 4) return std::nullopt;
            // The count is in 32-bit words of two tags each, so words = 4 yields 8 tags read from
            // 16 bytes.
            const std::size_t words = b[at];
            ChannelConfig c;
            c.flags = b[at + 1];
            c.serviceId = b[at + 2];
            c.serviceMode = b[at + 3];
            at += 4;
            if (b.size() < at + 4 * words) return std::nullopt;
            for (std::size_t i = 0; i < 2 * words; ++i) c.tags.push_back(Get16(b, at + 2 * i));
            at += 4 * words;
            m.config = std::move(c);
        }
        // A void chunk has no chunk header; any other ordinary type must carry its 4-byte header.
        if (m.chunkType != kChunkVoid) {
            if (b.size() < at + kChunkHeaderSize) return std::nullopt;
            m.chunkFlags = b[at];
            m.duration = Get24(b, at + 1);
            at += kChunkHeaderSize;
        }
    }
    // Whatever remains up to total is the payload: samples for a frame, or continuation bytes for
    // a sequel.
    m.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
    return m;
}

// Lays out the 40-byte reply in order: size, version, status, a zero byte, 16 unit-ID bytes whose
// first is the ID length, and a 20-byte host name.
void EncodeScanReply(const ScanReply& r, std::vector<std::uint8_t>& out) {
    out.push_back(static_cast<std::uint8_t>(kScanReplySize));
    out.push_back(r.protocolVersion);
    out.push_back(r.status);
    out.push_back(0);
    std::array<std::uint8_t, 16> id{};
    // The length is capped at 15 so that it and the ID fit the 16-byte field; a longer unitId
    // loses its tail.
    id[0] = static_cast<std::uint8_t>(std::min<std::size_t>(r.unitId.size(), 15));
    std::copy_n(r.unitId.begin(), id[0], id.begin() + 1);
    out.insert(out.end(), id.begin(), id.end());
    PutName(out, r.hostName, 20);
}

std::optional<ScanReply> DecodeScanReply(std::span<const std::uint8_t> b) {
    // The reply's own size byte must announce at least the 40 bytes read here; a larger size is
    // accepted and the extra bytes are ignored.
    if (b.size() < kScanReplySize || b[0] < kScanReplySize) return std::nullopt;
    ScanReply r;
    r.protocolVersion = b[1];
    r.status = b[2];
    // Clamping the length to 15 keeps the copy inside bytes 5 to 19, whatever the length byte
    // says.
    const std::size_t idLength = std::min<std::size_t>(b[4], 15);
    r.unitId.assign(b.begin() + 5, b.begin() + 5 + static_cast<std::ptrdiff_t>(idLength));
    r.hostName = GetName(b, 20, 20);
    return r;
}

// Writes a 4-byte header (its own size, the entry size, the relay count and the service count),
// then every relay entry and then every service entry, 24 bytes each; the counts go out as single
// bytes.
void EncodeServiceMap(const ServiceMap& map, std::vector<std::uint8_t>& out) {
    out.push_back(4);
    out.push_back(static_cast<std::uint8_t>(kServiceEntrySize));
    out.push_back(static_cast<std::uint8_t>(map.relays.size()));
    out.push_back(static_cast<std::uint8_t>(map.services.size()));
    // Relays come first, because the decoder gives the first relay-count entries to relays.
    for (const auto* list : {&map.relays, &map.services}) {
        for (const ServiceEntry& e : *list) {
            out.push_back(e.serviceId);
            out.push_back(e.serviceType);
            out.push_back(e.flags);
            out.push_back(e.relayNumber);
            PutName(out, e.name, 20);
        }
    }
}

std::optional<ServiceMap> DecodeServiceMap(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] < 4) return std::nullopt;
    // The header may be longer than 4 bytes; entries start at its announced size, so any extra
    // header bytes are skipped.
    const std::size_t headerSize = b[0];
    const std::size_t entrySize = b[1];
    // An entry is at least what we read of it; a larger one may carry more.
    if (entrySize < kServiceEntrySize) return std::nullopt;
    const std::size_t relays = b[2];
    const std::size_t services = b[3];
    // The whole table is checked up front so the loop can read without further checks. With
    // byte-sized counts and entry size, the largest product is (255 + 255) × 255 = 130050.
    if (b.size() < headerSize + (relays + services) * entrySize) return std::nullopt;
    ServiceMap map;
    std::size_t at = headerSize;
    // Steps by the announced entry size and reads only the first 24 bytes of each entry. For
    // example, a 4-byte header with 2 relays and 3 services of 24 bytes needs 124 bytes.
    for (std::size_t n = 0; n < relays + services; ++n, at += entrySize) {
        ServiceEntry e{b[at], b[at + 1], b[at + 2], b[at + 3], GetName(b, at + 4, 20)};
        (n < relays ? map.relays : map.services).push_back(std::move(e));
    }
    return map;
}

// Always writes the full 12-byte form, with 12 in its size byte.
void EncodeAcknowledgement(const Acknowledgement& a, std::vector<std::uint8_t>& out) {
    out.push_back(static_cast<std::uint8_t>(kAckFullSize));
    out.push_back(a.result);
    Put16(out, a.inputEvents);
    Put16(out, a.pipelineEvents);
    out.push_back(a.status);
    out.push_back(a.linkQuality);
    Put32(out, a.latency);
}

std::optional<Acknowledgement> DecodeAcknowledgement(std::span<const std::uint8_t> b) {
    // The size byte must cover at least the result and input-event fields, and must not exceed the
    // bytes received.
    if (b.size() < 4 || b[0] < 4 || b[0] > b.size()) return std::nullopt;
    const std::size_t size = b[0];
    Acknowledgement a;
    a.result = b[1];
    a.inputEvents = Get16(b, 2);
    // Each later field is read only when the announced size reaches its end. A 4-byte
    // acknowledgement leaves pipelineEvents, status, linkQuality and latency at 0; a 10-byte one
    // leaves only latency at 0.
    if (size >= 6) a.pipelineEvents = Get16(b, 4);
    if (size >= 8) {
        a.status = b[6];
        a.linkQuality = b[7];
    }
    if (size >= 12) a.latency = Get32(b, 8);
    return a;
}

// Serialises all samples into one byte run first, then cuts that run where room runs out, which
// need not fall on whole samples; each sequel continues exactly where the previous message
// stopped.
std::vector<std::vector<std::uint8_t>> FrameMessages(std::uint8_t channel, std::uint32_t timestamp,
                                                     const ChannelConfig* config, std::uint8_t chunkFlags,
                                                     std::uint32_t duration, std::span<const Sample> samples) {
    std::vector<std::uint8_t> data;
    data.reserve(samples.size() * kSampleSize);
    for (const Sample& s : samples) EncodeSample(s, data);

    // room is 1450 bytes after the packet header. With an 8-tag config, configSize is 4 + 16 = 20,
    // so firstRoom is 1450 - 8 - 20 - 4 = 1418 bytes: 177 samples and 2 bytes. Without a config,
    // firstRoom is 1438.
    const std::size_t room = kMaxDatagram - kPacketHeaderSize;
    const std::size_t configSize = config != nullptr ? 4 + 4 * ((config->tags.size() + 1) / 2) : 0;
    const std::size_t firstRoom = room - kMessageHeaderSize - configSize - kChunkHeaderSize;

    std::vector<std::vector<std::uint8_t>> messages;
    ChannelMessage m;
    m.channel = channel;
    m.timestamp = timestamp;
    if (config != nullptr) m.config = *config;
    m.chunkFlags = chunkFlags;
    m.duration = duration & 0xFFFFFF;
    // A frame that fits goes out as a single complete frame chunk, with the config when one is
    // given.
    if (data.size() <= firstRoom) {
        m.chunkType = kChunkFrame;
        m.data = std::move(data);
        messages.emplace_back();
        EncodeChannelMessage(m, messages.back());
        return messages;
    }
    // Otherwise the first message is a first fragment carrying the config and chunk header, filled
    // to exactly firstRoom bytes.
    m.chunkType = kChunkFrameFirstFragment;
    m.data.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(firstRoom));
    messages.emplace_back();
    EncodeChannelMessage(m, messages.back());
    // The sequels carry the rest; each one's timestamp is its predecessor's
    // plus one, and the last is marked.
    std::size_t at = firstRoom;
    // Sequels carry only the 8-byte message header, so each holds up to 1442 bytes.
    const std::size_t sequelRoom = room - kMessageHeaderSize;
    while (at < data.size()) {
        ChannelMessage sequel;
        sequel.channel = channel;
        sequel.chunkType = kChunkFrameSequel;
        sequel.timestamp = ++timestamp;
        const std::size_t n = std::min(sequelRoom, data.size() - at);
        sequel.data.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                           data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        // For example, 2000 samples with the 8-tag config make 16000 bytes: 1418 go in the first
        // fragment, then 11 sequels follow, the last holding 162 bytes, with timestamps
        // timestamp+1 through timestamp+11.
        sequel.configOrLast = at == data.size();
        messages.emplace_back();
        EncodeChannelMessage(sequel, messages.back());
    }
    return messages;
}

}  // namespace vyr::idn
