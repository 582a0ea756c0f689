#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vyr::idn {

// The ILDA Digital Network's wire format over UDP: IDN-Hello (scan, service
// map, acknowledgements) and IDN-Stream realtime channel messages. Every
// field is big-endian.

inline constexpr std::uint16_t kPort = 7255;
inline constexpr std::size_t kPacketHeaderSize = 4;
inline constexpr std::size_t kMessageHeaderSize = 8;
inline constexpr std::size_t kChunkHeaderSize = 4;
// Datagrams are kept this small so that IP never fragments them.
inline constexpr std::size_t kMaxDatagram = 1454;

enum Command : std::uint8_t {
    kPingRequest = 0x08,
    kPingResponse = 0x09,
    kScanRequest = 0x10,
    kScanResponse = 0x11,
    kServiceMapRequest = 0x12,
    kServiceMapResponse = 0x13,
    kRtMessage = 0x40,
    kRtMessageAck = 0x41,
    kRtClose = 0x44,
    kRtCloseAck = 0x45,
    kRtAbort = 0x46,
    kRtAcknowledge = 0x47,
};

enum ServiceMode : std::uint8_t { kModeVoid = 0, kModeGraphicContinuous = 1, kModeGraphicDiscrete = 2 };
enum ChunkType : std::uint8_t {
    kChunkVoid = 0x00,
    kChunkWave = 0x01,
    kChunkFrame = 0x02,
    kChunkFrameFirstFragment = 0x03,
    kChunkFrameSequel = 0xC0,
};

inline constexpr std::uint16_t kContentChannelMessage = 0x8000;
inline constexpr std::uint16_t kContentConfigOrLast = 0x4000;  // CCLF
inline constexpr std::uint8_t kConfigRouting = 0x01;
inline constexpr std::uint8_t kConfigClose = 0x02;
inline constexpr std::uint8_t kServiceTypeLaserProjector = 0x80;

// Scan response status bits.
inline constexpr std::uint8_t kStatusMalfunction = 0x80;
inline constexpr std::uint8_t kStatusOffline = 0x40;
inline constexpr std::uint8_t kStatusExcluded = 0x20;
inline constexpr std::uint8_t kStatusOccupied = 0x10;
inline constexpr std::uint8_t kStatusRealtime = 0x01;

// Acknowledgement results.
inline constexpr std::uint8_t kAckOk = 0x00;
inline constexpr std::uint8_t kAckEmptyClose = 0xEB;
inline constexpr std::uint8_t kAckOccupied = 0xEC;
inline constexpr std::uint8_t kAckExcluded = 0xED;
inline constexpr std::uint8_t kAckInvalidPayload = 0xEE;
inline constexpr std::uint8_t kAckOther = 0xEF;

// The descriptor tags of the player's samples: X and Y signed 16 bit, red
// (638 nm), green (532 nm), blue (460 nm) and intensity 8 bit each: 8 bytes.
inline constexpr std::array<std::uint16_t, 8> kSampleTags = {0x4200, 0x4010, 0x4210, 0x4010,
                                                             0x527E, 0x5214, 0x51CC, 0x5C10};
inline constexpr std::size_t kSampleSize = 8;

struct PacketHeader {
    std::uint8_t command = 0;
    std::uint8_t flags = 0;  // high nibble flags, low nibble client group
    std::uint16_t sequence = 0;
};

struct Sample {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t i = 0;
    bool operator==(const Sample&) const = default;
};

struct ChannelConfig {
    std::uint8_t flags = 0;  // CFL: routing, close, service data match
    std::uint8_t serviceId = 0;
    std::uint8_t serviceMode = 0;
    std::vector<std::uint16_t> tags;  // whole 32-bit words of them
};

// One realtime channel message as it is on the wire after the packet header.
struct ChannelMessage {
    std::uint8_t channel = 0;
    std::uint8_t chunkType = 0;
    bool configOrLast = false;
    std::uint32_t timestamp = 0;
    std::optional<ChannelConfig> config;  // present when CCLF is set and chunkType <= 0xBF
    // For chunk types other than a sequel: the sample chunk header.
    std::uint8_t chunkFlags = 0;
    std::uint32_t duration = 0;  // microseconds, 24 bits
    std::vector<std::uint8_t> data;  // the samples (or a sequel's continuation bytes)
};

struct ScanReply {
    std::uint8_t protocolVersion = 0;
    std::uint8_t status = 0;
    std::vector<std::uint8_t> unitId;  // category and ID, without the length byte
    std::string hostName;
};

struct ServiceEntry {
    std::uint8_t serviceId = 0;
    std::uint8_t serviceType = 0;
    std::uint8_t flags = 0;
    std::uint8_t relayNumber = 0;
    std::string name;
};

struct ServiceMap {
    std::vector<ServiceEntry> relays;
    std::vector<ServiceEntry> services;
};

struct Acknowledgement {
    std::uint8_t result = 0;
    std::uint16_t inputEvents = 0;
    std::uint16_t pipelineEvents = 0;
    std::uint8_t status = 0;
    std::uint8_t linkQuality = 0;
    std::uint32_t latency = 0;
};

void EncodePacketHeader(const PacketHeader& header, std::vector<std::uint8_t>& out);
std::optional<PacketHeader> DecodePacketHeader(std::span<const std::uint8_t> bytes);

void EncodeSample(const Sample& sample, std::vector<std::uint8_t>& out);
std::optional<Sample> DecodeSample(std::span<const std::uint8_t> bytes);

// A channel message after the packet header; totalSize is filled in.
void EncodeChannelMessage(const ChannelMessage& message, std::vector<std::uint8_t>& out);
// nullopt when the sizes do not add up or a field is out of place.
std::optional<ChannelMessage> DecodeChannelMessage(std::span<const std::uint8_t> bytes);

void EncodeScanReply(const ScanReply& reply, std::vector<std::uint8_t>& out);
std::optional<ScanReply> DecodeScanReply(std::span<const std::uint8_t> bytes);
void EncodeServiceMap(const ServiceMap& map, std::vector<std::uint8_t>& out);
std::optional<ServiceMap> DecodeServiceMap(std::span<const std::uint8_t> bytes);
// The acknowledgement's own size byte says how much of it there is (4, 10
// or 12 bytes in the units seen); fields beyond it read as 0.
void EncodeAcknowledgement(const Acknowledgement& ack, std::vector<std::uint8_t>& out);
std::optional<Acknowledgement> DecodeAcknowledgement(std::span<const std::uint8_t> bytes);

// The datagrams of one frame on channel `channel`: a single frame chunk when
// it fits in kMaxDatagram, else a first fragment and sequels whose timestamps
// count up from `timestamp` by one. `config` goes into the first datagram
// when given. Each returned datagram lacks only its packet header.
std::vector<std::vector<std::uint8_t>> FrameMessages(std::uint8_t channel, std::uint32_t timestamp,
                                                     const ChannelConfig* config, std::uint8_t chunkFlags,
                                                     std::uint32_t duration, std::span<const Sample> samples);

}  // namespace vyr::idn
