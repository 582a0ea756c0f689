/*
 * Converts Ether Dream messages to and from bytes. Every multi-byte field goes through Put16/Put32
 * or Get16/Get32, so it is little-endian on any host. Encoders append fields in wire order to the
 * caller's vector. Decoders first check the length and then reject values outside the known
 * ranges. DecodeReply and DecodeBroadcast pass their tails, at offsets 2 and 16, to DecodeStatus,
 * so a bad status also fails the enclosing message.
 */
#include "render/etherdream_protocol.h"

namespace vyr::etherdream {

namespace {

// Low byte first: 0x1234 is written as 0x34 then 0x12.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

// Reads b[at] and b[at + 1] without a bounds check; each decoder checks the whole message size
// before calling it.
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Only these four codes pass; any other first byte makes DecodeReply return nullopt.
bool KnownResponse(std::uint8_t r) {
    return r == kAck || r == kNakFull || r == kNakInvalid || r == kNakStopCondition;
}

}  // namespace

// Writes nine 16-bit fields, 18 bytes in all (kPointSize), in the order control, x, y, r, g, b, i,
// u1, u2. The signed x and y keep their two's-complement bits, so -1 goes out as 0xFF 0xFF.
void EncodePoint(const Point& p, std::uint8_t* to) {
    const std::uint16_t fields[] = {p.control, static_cast<std::uint16_t>(p.x), static_cast<std::uint16_t>(p.y),
                                    p.r, p.g, p.b, p.i, p.u1, p.u2};
    for (const std::uint16_t v : fields) {
        *to++ = static_cast<std::uint8_t>(v & 0xFF);
        *to++ = static_cast<std::uint8_t>(v >> 8);
    }
}

// Grows the vector by one point and encodes into the new tail, so the other overload's pointer
// stays within the buffer.
void EncodePoint(const Point& p, std::vector<std::uint8_t>& out) {
    out.resize(out.size() + kPointSize);
    EncodePoint(p, out.data() + out.size() - kPointSize);
}

void EncodeSimple(Command command, std::vector<std::uint8_t>& out) { out.push_back(command); }

// Seven bytes: the command byte, the 16-bit low-water mark, then the 32-bit rate.
void EncodeBegin(std::uint16_t lowWaterMark, std::uint32_t pointRate, std::vector<std::uint8_t>& out) {
    out.push_back(kBegin);
    Put16(out, lowWaterMark);
    Put32(out, pointRate);
}

void EncodeQueueRate(std::uint32_t pointRate, std::vector<std::uint8_t>& out) {
    out.push_back(kQueueRate);
    Put32(out, pointRate);
}

// Writes only the 3-byte header; the caller must append `count` encoded points after it.
void EncodeDataHeader(std::uint16_t count, std::vector<std::uint8_t>& out) {
    out.push_back(kData);
    Put16(out, count);
}

void EncodeStatus(const Status& s, std::vector<std::uint8_t>& out) {
    out.push_back(s.protocol);
    out.push_back(s.lightEngineState);
    out.push_back(s.playbackState);
    out.push_back(s.source);
    Put16(out, s.lightEngineFlags);
    Put16(out, s.playbackFlags);
    Put16(out, s.sourceFlags);
    Put16(out, s.bufferFullness);
    Put32(out, s.pointRate);
    Put32(out, s.pointCount);
}

void EncodeReply(const Reply& reply, std::vector<std::uint8_t>& out) {
    out.push_back(reply.response);
    out.push_back(reply.command);
    EncodeStatus(reply.status, out);
}

void EncodeBroadcast(const Broadcast& b, std::vector<std::uint8_t>& out) {
    out.insert(out.end(), b.mac.begin(), b.mac.end());
    Put16(out, b.hardwareRevision);
    Put16(out, b.softwareRevision);
    Put16(out, b.bufferCapacity);
    Put32(out, b.maxPointRate);
    EncodeStatus(b.status, out);
}

// Layout: four single bytes, 16-bit fields at 4, 6, 8 and 10, and 32-bit fields at 12 and 16,
// which makes 20 bytes.
std::optional<Status> DecodeStatus(std::span<const std::uint8_t> b) {
    if (b.size() < kStatusSize) return std::nullopt;
    Status s;
    s.protocol = b[0];
    s.lightEngineState = b[1];
    s.playbackState = b[2];
    s.source = b[3];
    s.lightEngineFlags = Get16(b, 4);
    s.playbackFlags = Get16(b, 6);
    s.sourceFlags = Get16(b, 8);
    s.bufferFullness = Get16(b, 10);
    s.pointRate = Get32(b, 12);
    s.pointCount = Get32(b, 16);
    // Protocol must be 0, the light engine state at most 3 and the playback state at most 2.
    if (s.protocol != 0 || s.lightEngineState > kLightEmergencyStop || s.playbackState > kPlaying) {
        return std::nullopt;
    }
    return s;
}

// The echoed command byte at offset 1 is not checked here; callers compare it with the command
// they sent.
std::optional<Reply> DecodeReply(std::span<const std::uint8_t> b) {
    if (b.size() < kReplySize || !KnownResponse(b[0])) return std::nullopt;
    const std::optional<Status> status = DecodeStatus(b.subspan(2));
    if (!status) return std::nullopt;
    return Reply{b[0], b[1], *status};
}

std::optional<Broadcast> DecodeBroadcast(std::span<const std::uint8_t> b) {
    if (b.size() < kBroadcastSize) return std::nullopt;
    Broadcast out;
    for (std::size_t i = 0; i < out.mac.size(); ++i) out.mac[i] = b[i];
    out.hardwareRevision = Get16(b, 6);
    out.softwareRevision = Get16(b, 8);
    out.bufferCapacity = Get16(b, 10);
    out.maxPointRate = Get32(b, 12);
    const std::optional<Status> status = DecodeStatus(b.subspan(16));
    // A unit that claims no buffer or no rate cannot be streamed to.
    if (!status || out.bufferCapacity == 0 || out.maxPointRate == 0) return std::nullopt;
    out.status = *status;
    return out;
}

// Only the length is checked; x and y are reinterpreted as signed values.
std::optional<Point> DecodePoint(std::span<const std::uint8_t> b) {
    if (b.size() < kPointSize) return std::nullopt;
    Point p;
    p.control = Get16(b, 0);
    p.x = static_cast<std::int16_t>(Get16(b, 2));
    p.y = static_cast<std::int16_t>(Get16(b, 4));
    p.r = Get16(b, 6);
    p.g = Get16(b, 8);
    p.b = Get16(b, 10);
    p.i = Get16(b, 12);
    p.u1 = Get16(b, 14);
    p.u2 = Get16(b, 16);
    return p;
}

// Uses only mac[3..5], high nibble first. For example, 0x0a 0xbc 0x12 gives "0abc12". The NUL at
// index 6 lets data() serve as a C string.
std::array<char, 7> UnitId(const std::array<std::uint8_t, 6>& mac) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::array<char, 7> id{};
    for (int i = 0; i < 3; ++i) {
        id[static_cast<std::size_t>(2 * i)] = kHex[mac[static_cast<std::size_t>(3 + i)] >> 4];
        id[static_cast<std::size_t>(2 * i + 1)] = kHex[mac[static_cast<std::size_t>(3 + i)] & 0xF];
    }
    id[6] = '\0';
    return id;
}

}  // namespace vyr::etherdream
