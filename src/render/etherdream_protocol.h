#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vyr::etherdream {

// The Ether Dream's wire format: commands from the host over TCP, 22-byte
// replies, and the 36-byte status broadcast on UDP. Every multi-byte field is
// little-endian and every struct packed, whatever the host is.

inline constexpr std::uint16_t kStreamPort = 7765;
inline constexpr std::uint16_t kBroadcastPort = 7654;
// The first model's buffer holds 1799 points (a 1800-point ring), and it plays
// at most 100000 points per second. Later models report their own values in the
// broadcast; a DAC reached by address without one is taken to be the first.
inline constexpr std::uint16_t kDefaultBufferCapacity = 1799;
inline constexpr std::uint32_t kDefaultMaxPointRate = 100000;

inline constexpr std::size_t kPointSize = 18;
inline constexpr std::size_t kStatusSize = 20;
inline constexpr std::size_t kReplySize = 22;
inline constexpr std::size_t kBroadcastSize = 36;
inline constexpr std::size_t kDataHeaderSize = 3;

enum Command : std::uint8_t {
    kPrepare = 'p',
    kBegin = 'b',
    kQueueRate = 'q',
    kData = 'd',
    kStop = 's',
    kClearEmergencyStop = 'c',
    kPing = '?',
    kEmergencyStop = 0xFF,
};

enum Response : std::uint8_t {
    kAck = 'a',
    kNakFull = 'F',
    kNakInvalid = 'I',
    kNakStopCondition = '!',
};

enum LightEngineState : std::uint8_t { kLightReady = 0, kLightWarmup = 1, kLightCooldown = 2, kLightEmergencyStop = 3 };
enum PlaybackState : std::uint8_t { kIdle = 0, kPrepared = 1, kPlaying = 2 };

// playback_flags: only bits 0..2 are defined; newer firmware sets others.
inline constexpr std::uint16_t kPlaybackShutterOpen = 0x0001;
inline constexpr std::uint16_t kPlaybackUnderflow = 0x0002;
inline constexpr std::uint16_t kPlaybackEmergencyStop = 0x0004;
inline constexpr std::uint16_t kPlaybackDefinedFlags = 0x0007;

// control bit 15 of a point: the next queued rate takes effect when this point is played.
inline constexpr std::uint16_t kControlRateChange = 0x8000;

struct Point {
    std::uint16_t control = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t r = 0;
    std::uint16_t g = 0;
    std::uint16_t b = 0;
    std::uint16_t i = 0;
    std::uint16_t u1 = 0;
    std::uint16_t u2 = 0;
    bool operator==(const Point&) const = default;
};

struct Status {
    std::uint8_t protocol = 0;
    std::uint8_t lightEngineState = 0;
    std::uint8_t playbackState = 0;
    std::uint8_t source = 0;
    std::uint16_t lightEngineFlags = 0;
    std::uint16_t playbackFlags = 0;  // as received; mask with kPlaybackDefinedFlags
    std::uint16_t sourceFlags = 0;
    std::uint16_t bufferFullness = 0;
    std::uint32_t pointRate = 0;
    std::uint32_t pointCount = 0;
    bool operator==(const Status&) const = default;
};

struct Reply {
    std::uint8_t response = 0;
    std::uint8_t command = 0;
    Status status;
};

struct Broadcast {
    std::array<std::uint8_t, 6> mac{};
    std::uint16_t hardwareRevision = 0;
    std::uint16_t softwareRevision = 0;
    std::uint16_t bufferCapacity = 0;
    std::uint32_t maxPointRate = 0;
    Status status;
};

// Encoders append to `out`.
void EncodePoint(const Point& point, std::vector<std::uint8_t>& out);
void EncodePoint(const Point& point, std::uint8_t* to);  // kPointSize bytes at `to`
void EncodeSimple(Command command, std::vector<std::uint8_t>& out);  // p, s, c, ?, emergency stop
void EncodeBegin(std::uint16_t lowWaterMark, std::uint32_t pointRate, std::vector<std::uint8_t>& out);
void EncodeQueueRate(std::uint32_t pointRate, std::vector<std::uint8_t>& out);
// The data command's header; `count` points must follow.
void EncodeDataHeader(std::uint16_t count, std::vector<std::uint8_t>& out);
void EncodeStatus(const Status& status, std::vector<std::uint8_t>& out);
void EncodeReply(const Reply& reply, std::vector<std::uint8_t>& out);
void EncodeBroadcast(const Broadcast& broadcast, std::vector<std::uint8_t>& out);

// Decoders read exactly their size from the front of `bytes`; nullopt when
// there are too few bytes or a field holds a value no DAC sends (a state out
// of range, an unknown response code, a protocol other than 0). A reply that
// fails here is garbage and the connection that carried it is not to be trusted.
std::optional<Status> DecodeStatus(std::span<const std::uint8_t> bytes);
std::optional<Reply> DecodeReply(std::span<const std::uint8_t> bytes);
std::optional<Broadcast> DecodeBroadcast(std::span<const std::uint8_t> bytes);
std::optional<Point> DecodePoint(std::span<const std::uint8_t> bytes);

// The name a DAC goes by in the configuration file and the DAC list: the
// last three octets of its MAC as six lower-case hex digits.
std::array<char, 7> UnitId(const std::array<std::uint8_t, 6>& mac);

}  // namespace vyr::etherdream
