/*
 * Plays an IDN unit on a loopback UDP socket: a background thread polls the socket and a wake
 * descriptor, and hands each datagram to Handle, which answers scan and service map requests and
 * checks realtime packets. Realtime payloads are decoded into channel messages for Channel, which
 * tracks whether the channel is open, checks service mode and tags, reassembles fragmented frames
 * and records whole frames. All counters and frames sit behind mutex_, which Handle holds while it
 * works and GetStats and Frames hold while copying, so a test's own thread reads consistent
 * snapshots.
 */
#include "support/idn_receiver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/loopback_server.h"

namespace vyr::test {

using namespace idn;
using Clock = std::chrono::steady_clock;

namespace {

// Caps the recorded frames so a long run cannot grow memory without bound; stats_.frames keeps
// counting past it.
constexpr std::size_t kMaxFramesRecorded = 100000;

// Appends one sample per whole kSampleSize bytes; a trailing partial sample would be skipped, but
// both callers reject such lengths first.
void Decode(const std::vector<std::uint8_t>& bytes, std::vector<Sample>& samples) {
    for (std::size_t at = 0; at + kSampleSize <= bytes.size(); at += kSampleSize) {
        samples.push_back(*DecodeSample(std::span(bytes).subspan(at)));
    }
}

}  // namespace

// The socket is bound and the thread running by the time construction returns.
IdnReceiver::IdnReceiver(Mode mode, std::uint16_t port) : mode_(mode), port_(port) { Start(); }

IdnReceiver::~IdnReceiver() { Kill(); }

void IdnReceiver::Start() {
    fd_ = BindLoopback(SOCK_DGRAM, port_, "the test IDN unit cannot bind 127.0.0.1");
    thread_.Start([this] { Run(); });
}

void IdnReceiver::Kill() {
    // The thread stops before the socket closes, so Run never polls or reads a closed descriptor.
    thread_.Stop();
    if (fd_ >= 0) ::close(fd_);
    // Reset to -1 so a second Kill, such as the destructor's after a test's own Kill, closes
    // nothing twice.
    fd_ = -1;
}

// Counters and recorded frames survive a restart; only the channel, sequence and fragment state
// start over.
void IdnReceiver::Restart() {
    Kill();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stats_.channelOpen = false;
        haveSequence_ = false;
        assembling_ = false;
    }
    Start();
}

IdnReceiver::Stats IdnReceiver::GetStats() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

std::vector<IdnReceiver::Frame> IdnReceiver::Frames() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

bool IdnReceiver::WaitFor(const std::function<bool(const Stats&)>& condition, std::chrono::milliseconds timeout) {
    // The condition sees a copied snapshot and never runs under mutex_.
    return PollUntil<Stats>([this] { return GetStats(); }, condition, timeout);
}

void IdnReceiver::Run() {
    // A real DAC plays on in hardware whatever the host does; here the
    // thread that stands in for it must not be held up by a busy machine
    // either (where the system allows a real-time priority).
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 5;
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
    // Large enough for any UDP datagram.
    std::uint8_t buffer[65536];
    while (true) {
        pollfd fds[2] = {{thread_.WakeFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
        ::poll(fds, 2, 50);
        // The wake descriptor is checked first, so a stop request wins over pending datagrams.
        if ((fds[0].revents & POLLIN) != 0) break;
        if ((fds[1].revents & POLLIN) == 0) continue;
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT keeps a spurious readiness from blocking the loop; an empty or failed read
        // is dropped.
        const ssize_t n =
            ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n > 0) Handle(buffer, static_cast<std::size_t>(n), &from, fromLength);
    }
}

// Called only from Handle with mutex_ held, so stats_ and the fragment fields are used here
// without locking.
void IdnReceiver::Channel(const ChannelMessage& m) {
    if (m.config) {
        // Only a configuration with the routing flag opens the channel; another routing
        // configuration while open is not counted as a second open.
        if ((m.config->flags & kConfigRouting) != 0 && !stats_.channelOpen) {
            stats_.channelOpen = true;
            ++stats_.channelOpens;
        }
        // Mode and tags come from any configuration while the channel is open, including the one
        // that closes it.
        if (stats_.channelOpen) {
            stats_.serviceMode = m.config->serviceMode;
            stats_.tags = m.config->tags;
        }
        if ((m.config->flags & kConfigClose) != 0 && stats_.channelOpen) {
            stats_.channelOpen = false;
            ++stats_.channelCloses;
            // The chunk of a closing configuration is not looked at.
            return;
        }
    }
    // Data before any routing configuration, or after a close, is only counted.
    if (!stats_.channelOpen) {
        ++stats_.closedChannelMessages;
        return;
    }
    // Frames are decoded only in discrete graphic mode with exactly the sample tag list in its
    // order; anything else counts as bad.
    const bool standard = stats_.serviceMode == kModeGraphicDiscrete &&
                          stats_.tags == std::vector<std::uint16_t>(kSampleTags.begin(), kSampleTags.end());
    auto finish = [this](Frame& frame) {
        // A frame is its start point and at least one more, over a time.
        if (frame.samples.size() < 2 || frame.duration == 0) {
            ++stats_.badMessages;
            return;
        }
        ++stats_.frames;
        // partial_ is moved from here and is only used again after the next first fragment
        // reassigns it.
        if (frames_.size() < kMaxFramesRecorded) frames_.push_back(std::move(frame));
    };
    switch (m.chunkType) {
        // Void chunks are accepted and ignored.
        case kChunkVoid: break;
        case kChunkFrame: {
            if (!standard || m.data.size() % kSampleSize != 0) {
                ++stats_.badMessages;
                break;
            }
            Frame frame{{}, m.duration, m.timestamp};
            Decode(m.data, frame.samples);
            finish(frame);
            break;
        }
        case kChunkFrameFirstFragment:
            if (!standard) {
                ++stats_.badMessages;
                break;
            }
            // A new first fragment while one is pending drops the pending frame and counts an
            // error.
            if (assembling_) ++stats_.fragmentErrors;  // the last one never came
            assembling_ = true;
            partial_ = Frame{{}, m.duration, m.timestamp};
            partialBytes_ = m.data;
            lastFragmentTimestamp_ = m.timestamp;
            break;
        case kChunkFrameSequel:
            // For example, a first fragment at timestamp 500 must be followed by sequels at 501,
            // 502 and so on; a gap, or a sequel with nothing pending, drops the frame.
            if (!assembling_ || m.timestamp != lastFragmentTimestamp_ + 1) {
                ++stats_.fragmentErrors;
                assembling_ = false;
                break;
            }
            lastFragmentTimestamp_ = m.timestamp;
            partialBytes_.insert(partialBytes_.end(), m.data.begin(), m.data.end());
            // configOrLast marks the final sequel; only then is the frame decoded.
            if (m.configOrLast) {
                assembling_ = false;
                // Only the joined bytes must make a whole number of samples; single fragments may
                // split a sample.
                if (partialBytes_.size() % kSampleSize != 0) {
                    ++stats_.fragmentErrors;
                    break;
                }
                Decode(partialBytes_, partial_.samples);
                finish(partial_);
            }
            break;
        // Unknown chunk types count as bad.
        default: ++stats_.badMessages; break;
    }
}

void IdnReceiver::Handle(const std::uint8_t* data, std::size_t size, const void* from, unsigned fromLength) {
    const std::span<const std::uint8_t> datagram(data, size);
    const std::optional<PacketHeader> header = DecodePacketHeader(datagram);
    // A datagram without a decodable header gets no reply and changes no counter.
    if (!header) return;
    std::vector<std::uint8_t> reply;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        switch (header->command) {
            case kScanRequest:
                // Replies echo the request's flags and sequence.
                EncodePacketHeader(PacketHeader{kScanResponse, header->flags, header->sequence}, reply);
                EncodeScanReply(ScanReply{0x01,
                                          static_cast<std::uint8_t>(kStatusRealtime |
                                                                    (mode_ == Mode::kOccupied ? kStatusOccupied : 0)),
                                          {1, 0x02, 0x00, 0x00, 0x7F, 0x00, 0x01},
                                          "vyr-test-idn"},
                                reply);
                break;
            case kServiceMapRequest:
                EncodePacketHeader(PacketHeader{kServiceMapResponse, header->flags, header->sequence}, reply);
                EncodeServiceMap(ServiceMap{{}, {{1, kServiceTypeLaserProjector, 0x01, 0, "Laser"}}}, reply);
                break;
            case kRtMessage:
            case kRtMessageAck:
            case kRtClose:
            case kRtCloseAck: {
                // A sequence error is counted but the packet is still handled; the cast wraps
                // 65535 to 0, so 65535 followed by 0 is in order.
                if (haveSequence_ && header->sequence != static_cast<std::uint16_t>(lastSequence_ + 1)) {
                    ++stats_.sequenceErrors;
                }
                haveSequence_ = true;
                lastSequence_ = header->sequence;
                // In occupied mode payloads are never decoded, so no channel opens and no frame is
                // recorded, while acknowledgements still go out.
                const bool occupied = mode_ == Mode::kOccupied;
                // A header-only packet carries no channel message and only updates the sequence
                // and acknowledgement.
                if (size > kPacketHeaderSize && !occupied) {
                    const std::optional<ChannelMessage> m = DecodeChannelMessage(datagram.subspan(kPacketHeaderSize));
                    if (!m) {
                        ++stats_.badMessages;
                    } else {
                        Channel(*m);
                    }
                }
                // A close ends the session after its payload is handled, and the next packet
                // starts a fresh sequence.
                if (header->command == kRtClose || header->command == kRtCloseAck) {
                    ++stats_.sessionCloses;
                    stats_.channelOpen = false;
                    haveSequence_ = false;
                }
                if (header->command == kRtMessageAck || header->command == kRtCloseAck) {
                    ++stats_.acknowledgementRequests;
                    if (mode_ == Mode::kGarbage) {
                        // Replaces the reply with nine filler bytes instead of an acknowledgement.
                        reply.assign(9, 0xA5);
                    } else {
                        EncodePacketHeader(PacketHeader{kRtAcknowledge, header->flags, header->sequence}, reply);
                        Acknowledgement ack;
                        ack.result = occupied ? kAckOccupied : kAckOk;
                        // Reports the channel state after this packet, so a close acknowledgement
                        // reports 0.
                        ack.status = stats_.channelOpen ? 0x01 : 0x00;
                        EncodeAcknowledgement(ack, reply);
                    }
                }
                break;
            }
            default: break;
        }
    }
    // Sent after unlocking; commands that need no answer leave reply empty and send nothing.
    if (!reply.empty()) {
        ::sendto(fd_, reply.data(), reply.size(), MSG_DONTWAIT, static_cast<const sockaddr*>(from),
                 static_cast<socklen_t>(fromLength));
    }
}

}  // namespace vyr::test
