/*
 * Stands in for an Ether Dream DAC on a loopback TCP port. One server thread (Run) accepts a
 * single host, reads its commands one at a time with kernel arrival stamps and, under mutex_,
 * first plays the buffered points out up to each read's arrival (Advance) and then lets Process
 * decode the commands, change the simulated state and append replies, which SendEverything writes
 * back outside the lock. Test-side readers such as GetStats and Played take the same mutex and
 * call AdvanceToNow, so playback also moves forward when it is observed. Kill and Restart stop the
 * thread and reset the unit's state.
 */
#include "support/etherdream_receiver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "support/loopback_server.h"

namespace vyr::test {

using namespace etherdream;
using Clock = std::chrono::steady_clock;

namespace {

// The queued-rate ring: 200 slots of which 199 can hold rates.
constexpr std::size_t kRateQueueUsable = 199;
// Caps played_ to bound memory in long tests; stats_.pointsPlayed goes on counting past it.
constexpr std::size_t kMaxPlayedRecorded = 4'000'000;

// Little-endian decoding, as the protocol sends it: bytes 0x34 0x12 give 0x1234.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes all of `out` with non-blocking sends, waiting up to 10 ms for writability whenever the
// socket is full, for at most 2 seconds in total. It returns false on a send error or when the
// deadline passes. MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE.
bool SendEverything(int fd, const std::vector<std::uint8_t>& out) {
    std::size_t sent = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (sent < out.size() && Clock::now() < deadline) {
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            return false;
        }
    }
    return sent == out.size();
}

}  // namespace

// Reserving room for 1<<20 points keeps played_ from reallocating during early playback. Start
// comes last, so the thread only begins once every field is set.
EtherDreamReceiver::EtherDreamReceiver(Options options) : options_(options) {
    port_ = options_.port;
    played_.reserve(1 << 20);
    Start();
}

EtherDreamReceiver::~EtherDreamReceiver() { Kill(); }

// The listening socket is bound before the thread starts, because Run polls listenFd_ from its
// first iteration.
void EtherDreamReceiver::Start() {
    listenFd_ = BindLoopback(SOCK_STREAM, port_, "the test Ether Dream cannot listen on 127.0.0.1");
    thread_.Start([this] { Run(); });
}

// The thread is stopped before the listening descriptor is closed, so Run is never left polling a
// closed socket. The connection flags are then cleared under the lock, because Run's final close
// does not clear them.
void EtherDreamReceiver::Kill() {
    thread_.Stop();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    const std::lock_guard<std::mutex> lock(mutex_);
    stats_.connected = false;
    stats_.playbackState = kIdle;
}

// Counters in stats_ and the recorded played_ points survive a restart; only the unit's buffer,
// rate queue, flags and light state are reset here.
void EtherDreamReceiver::Restart() {
    Kill();
    {
        // A unit that comes back has been power-cycled: empty and idle.
        const std::lock_guard<std::mutex> lock(mutex_);
        buffer_.clear();
        rateQueue_.clear();
        playbackFlags_ = 0;
        pointCount_ = 0;
        lightState_ = kLightReady;
    }
    Start();
}

// The caller must hold mutex_. In firmware mode, outside a hold, unread bytes mean Run will
// advance to their arrival time instead, so nothing is played here. In the other modes, or during
// a hold, time is played out at once.
void EtherDreamReceiver::AdvanceToNow() {
    const Clock::time_point now = Clock::now();
    const int client = clientFd_.load();
    int unread = 0;
    if (client >= 0 && options_.mode == Mode::kFirmware && now >= holdUntil_ && ::ioctl(client, FIONREAD, &unread) == 0 &&
        unread > 0) {
        return;
    }
    Advance(now);
}

// Returns a copy of the stats after playing out the elapsed time, so repeated calls see playback
// progress.
EtherDreamReceiver::Stats EtherDreamReceiver::GetStats() {
    const std::lock_guard<std::mutex> lock(mutex_);
    AdvanceToNow();
    return stats_;
}

// Returns a copy of the whole record, advanced to now first.
std::vector<Point> EtherDreamReceiver::Played() {
    const std::lock_guard<std::mutex> lock(mutex_);
    AdvanceToNow();
    return played_;
}

// Run compares the clock with holdUntil_ on each loop and stops reading the client until then.
// Data that arrives during the hold is dated no earlier than its end.
void EtherDreamReceiver::HoldUp(std::chrono::milliseconds duration) {
    const std::lock_guard<std::mutex> lock(mutex_);
    holdUntil_ = Clock::now() + duration;
}

// Resets the arrival time, so only a point buffered after this call can set it. Process records
// the first matching x with that read's arrivedAt_.
void EtherDreamReceiver::Watch(std::int16_t x) {
    const std::lock_guard<std::mutex> lock(mutex_);
    watch_ = x;
    watchedAt_.reset();
}

std::optional<Clock::time_point> EtherDreamReceiver::WatchedArrival() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return watchedAt_;
}

void EtherDreamReceiver::ClearPlayed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    played_.clear();
}

// GetStats is the sampler, so each poll also advances playback before `condition` is checked.
bool EtherDreamReceiver::WaitFor(const std::function<bool(const Stats&)>& condition,
                                 std::chrono::milliseconds timeout) {
    return PollUntil<Stats>([this] { return GetStats(); }, condition, timeout);
}

// Caller holds mutex_. Bit 0 of the playback flags and a nonzero point rate are reported only
// while playing. Buffer fullness is the number of points queued.
Status EtherDreamReceiver::StatusNow() const {
    Status s;
    s.lightEngineState = lightState_;
    s.playbackState = stats_.playbackState;
    s.playbackFlags = static_cast<std::uint16_t>(playbackFlags_ | (stats_.playbackState == kPlaying ? 1 : 0));
    s.bufferFullness = static_cast<std::uint16_t>(buffer_.size());
    s.pointRate = stats_.playbackState == kPlaying ? stats_.rate : 0;
    s.pointCount = pointCount_;
    return s;
}

// A point flagged for a rate change takes the next queued rate. With the queue empty, the current
// rate stays.
void EtherDreamReceiver::Play(const Point& point) {
    if (played_.size() < kMaxPlayedRecorded) played_.push_back(point);
    ++stats_.pointsPlayed;
    ++pointCount_;
    if ((point.control & kControlRateChange) != 0 && !rateQueue_.empty()) {
        stats_.rate = rateQueue_.front();
        rateQueue_.pop_front();
    }
}

// Elapsed time builds up as credit_, and each 1/rate seconds of it plays one point. Example: at
// 30000 points/s, 10 ms gives a credit of 0.01 s, which plays 300 points, and any remaining
// fraction carries over. When not playing, credit_ is dropped, so idle time is never owed later.
// Times earlier than the last advance are ignored.
void EtherDreamReceiver::Advance(Clock::time_point now) {
    if (now < lastAdvance_) return;
    if (stats_.playbackState != kPlaying) {
        lastAdvance_ = now;
        credit_ = 0;
        return;
    }
    credit_ += std::chrono::duration<double>(now - lastAdvance_).count();
    lastAdvance_ = now;
    while (stats_.rate > 0 && credit_ >= 1.0 / stats_.rate) {
        credit_ -= 1.0 / stats_.rate;
        if (buffer_.empty()) {
            // The output interrupt found nothing to play: stop, shutter closed.
            stats_.playbackState = kIdle;
            playbackFlags_ |= kPlaybackUnderflow;
            pointCount_ = 0;
            ++stats_.underruns;
            // The remaining credit is how long ago the empty slot was due. With 4 ms left over,
            // the underrun is dated 4 ms before `now`.
            stats_.underrunTimes.push_back(
                now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(credit_)));
            credit_ = 0;
            return;
        }
        const Point point = buffer_.front();
        buffer_.pop_front();
        Play(point);
    }
}

// Every non-ACK response counts as a NAK. The status attached reflects the state after the command
// took effect.
void EtherDreamReceiver::Reply(std::uint8_t response, std::uint8_t command, std::vector<std::uint8_t>& out) {
    if (response != kAck) ++stats_.naks;
    EncodeReply(etherdream::Reply{response, command, StatusNow()}, out);
}

// The first switch sizes each command: begin and 'u' take 7 bytes, queue-rate takes 5, data takes
// 3 plus kPointSize per point, and anything else takes 1. An incomplete command ends the loop and
// waits for more bytes.
bool EtherDreamReceiver::Process(std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    std::size_t at = 0;
    while (at < in.size()) {
        const std::uint8_t* p = in.data() + at;
        const std::size_t left = in.size() - at;
        const std::uint8_t command = p[0];
        std::size_t size = 1;
        switch (command) {
            case kBegin:
            case 'u': size = 7; break;
            case kQueueRate: size = 5; break;
            case kData:
                if (left < 3) return true;
                size = 3 + kPointSize * Get16(p + 1);
                break;
            default: break;
        }
        if (left < size) break;
        at += size;
        // Garbage mode consumes each command without changing state and answers it with kReplySize
        // bytes of 0x5A.
        if (options_.mode == Mode::kGarbage) {
            out.insert(out.end(), kReplySize, 0x5A);
            continue;
        }
        switch (command) {
            case kPrepare:
                // Prepare succeeds only when idle with the light engine ready. It empties the
                // buffer and rate queue and clears the underflow and emergency-stop flags.
                if (stats_.playbackState == kIdle && lightState_ == kLightReady) {
                    buffer_.clear();
                    rateQueue_.clear();
                    playbackFlags_ &= static_cast<std::uint16_t>(~(kPlaybackUnderflow | kPlaybackEmergencyStop));
                    stats_.playbackState = kPrepared;
                    ++stats_.prepares;
                    Reply(kAck, command, out);
                } else {
                    Reply(kNakInvalid, command, out);
                }
                break;
            case kBegin: {
                // The rate follows the command byte and two more bytes. It is applied even when
                // not prepared, so a begin while playing just changes the rate. Playback time
                // starts at the data's arrival, not at the moment it is processed.
                const std::uint32_t rate = Get32(p + 3);
                if (rate > options_.maxRate || rate == 0) {
                    Reply(kNakInvalid, command, out);
                    break;
                }
                stats_.rate = rate;
                if (stats_.playbackState == kPrepared) {
                    stats_.playbackState = kPlaying;
                    lastAdvance_ = arrivedAt_;
                    credit_ = 0;
                    ++stats_.begins;
                }
                Reply(kAck, command, out);
                break;
            }
            case 'u': Reply(kAck, command, out); break;
            case kQueueRate: {
                const std::uint32_t rate = Get32(p + 1);
                if (rate > options_.maxRate || rate == 0) {
                    Reply(kNakInvalid, command, out);
                    break;
                }
                // Beyond 199 queued rates, further rates are dropped but still ACKed.
                if (rateQueue_.size() < kRateQueueUsable) rateQueue_.push_back(rate);
                Reply(kAck, command, out);
                break;
            }
            case kData: {
                const std::uint16_t count = Get16(p + 1);
                // An empty data command is ACKed in any state.
                if (count == 0) {
                    Reply(kAck, command, out);
                    break;
                }
                if (stats_.playbackState == kIdle) {
                    Reply(kNakInvalid, command, out);
                    break;
                }
                std::uint16_t kept = 0;
                // Points beyond the capacity are dropped. With 10 slots free and 20 points sent,
                // 10 are kept, an overflow is counted and the reply is a NAK.
                for (std::uint16_t n = 0; n < count && buffer_.size() < options_.capacity; ++n, ++kept) {
                    buffer_.push_back(*DecodePoint(std::span(p + 3 + kPointSize * n, kPointSize)));
                    if (watch_ && !watchedAt_ && buffer_.back().x == *watch_) watchedAt_ = arrivedAt_;
                }
                stats_.pointsReceived += kept;
                if (kept != count) ++stats_.overflows;
                Reply(kept == count ? kAck : kNakInvalid, command, out);
                break;
            }
            case kStop:
                if (stats_.playbackState == kIdle) {
                    Reply(kNakInvalid, command, out);
                } else {
                    stats_.playbackState = kIdle;
                    pointCount_ = 0;
                    ++stats_.stops;
                    Reply(kAck, command, out);
                }
                break;
            // A 0x00 byte is handled as an emergency stop. Prepare is then refused until the stop
            // is cleared; the buffer and point count are left as they are.
            case 0x00:
            case kEmergencyStop:
                lightState_ = kLightEmergencyStop;
                stats_.playbackState = kIdle;
                playbackFlags_ |= kPlaybackEmergencyStop;
                Reply(kAck, command, out);
                break;
            case kClearEmergencyStop:
                lightState_ = kLightReady;
                Reply(kAck, command, out);
                break;
            case kPing: Reply(kAck, command, out); break;
            // Sends a 32-byte, zero-padded name with no status reply.
            case 'v': {
                const char version[32] = "vyr test receiver";
                out.insert(out.end(), version, version + sizeof version);
                break;
            }
            default:
                // The firmware hangs up on a command it does not know.
                return false;
        }
    }
    // Only whole commands are removed; a partial command stays at the front for the next read.
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

namespace {

// How many more bytes complete the first command in `in`.
std::size_t MissingOfNextCommand(const std::vector<std::uint8_t>& in) {
    // An empty buffer needs the command byte. A data command needs its 3-byte header first, then
    // its points. Otherwise the answer is the bytes still missing, with 1 as the floor.
    if (in.empty()) return 1;
    std::size_t size = 1;
    switch (in[0]) {
        case kBegin:
        case 'u': size = 7; break;
        case kQueueRate: size = 5; break;
        case kData: size = in.size() < 3 ? 3 : 3 + kPointSize * Get16(in.data() + 1); break;
        default: break;
    }
    return size > in.size() ? size - in.size() : 1;
}

}  // namespace

void EtherDreamReceiver::Run() {
    // A real DAC plays on in hardware whatever the host does; here the
    // thread that stands in for it must not be held up by a busy machine
    // either (where the system allows a real-time priority).
    sched_param param{};
    // Asks for a low real-time priority. The result is ignored, so without permission the thread
    // runs at normal priority.
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 5;
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
    int client = -1;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    // clientFd_ is cleared before the close, so AdvanceToNow stops probing the socket. `in` is
    // emptied so a partial command is not carried over to the next host. Playback state is left
    // alone, so the buffer plays on until it runs dry.
    auto hangUp = [&] {
        clientFd_.store(-1);
        if (client >= 0) ::close(client);
        client = -1;
        in.clear();
        const std::lock_guard<std::mutex> lock(mutex_);
        stats_.connected = false;
    };
    while (true) {
        // Polling only the first two entries leaves the client unread while held or in
        // stop-reading mode. The 1 ms timeout keeps the loop waking to play out time.
        pollfd fds[3] = {{thread_.WakeFd(), POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        bool held = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held = Clock::now() < holdUntil_;
        }
        const bool reading = client >= 0 && options_.mode != Mode::kStopReading && !held;
        ::poll(fds, reading ? 3 : 2, 1);
        // A readable wake descriptor ends the loop, which is how thread_.Stop in Kill is expected
        // to end it.
        if ((fds[0].revents & POLLIN) != 0) break;
        if ((fds[1].revents & POLLIN) != 0) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && client >= 0) {
                // One host at a time.
                ::close(fd);
                const std::lock_guard<std::mutex> lock(mutex_);
                ++stats_.refused;
            } else if (fd >= 0) {
                client = fd;
                // Each read is dated by when its data arrived.
                const int one = 1;
                ::setsockopt(client, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
                // Each answer leaves at once, as the firmware's do (held back
                // for an acknowledgement, it would stall a host that reads
                // answers a wake-up later).
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                clientFd_.store(client);
                out.clear();
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    // The clock is brought up to date before the greeting, so its status matches
                    // the current moment.
                    Advance(Clock::now());
                    ++stats_.connections;
                    stats_.connected = true;
                    Reply(kAck, kPing, out);
                }
                // A host that cannot take the greeting is hung up on.
                if (!SendEverything(client, out)) hangUp();
            }
        }
        // Hang-ups and errors also enter this path, where recvmsg returns 0 or fails and the
        // connection is closed.
        if (reading && client >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            // A DAC takes data in as it comes, whenever this thread gets to
            // run: everything waiting is read, and the output is played only
            // up to each read's arrival before the read is taken in, so a
            // late wake-up here is not mistaken for the host's underrun.
            bool keep = true;
            while (keep && client >= 0) {
                // One command at a time: a read's date is that of the last
                // segment it took, and the host sends each command whole.
                std::uint8_t chunk[65536];
                alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
                // Each read is limited to the bytes missing for the next command, so one read
                // never spans past a command's end and its stamp belongs to that command.
                iovec part{chunk, std::min(sizeof chunk, MissingOfNextCommand(in))};
                msghdr message{};
                message.msg_iov = &part;
                message.msg_iovlen = 1;
                message.msg_control = control;
                message.msg_controllen = sizeof control;
                const ssize_t n = ::recvmsg(client, &message, MSG_DONTWAIT);
                if (n <= 0) {
                    // EAGAIN ends the draining normally; end of stream or any other error hangs
                    // up.
                    if (n == 0 || (errno != EAGAIN && errno != EINTR)) keep = false;
                    break;
                }
                const Clock::time_point now = Clock::now();
                Clock::time_point arrival = now;
                // The kernel stamp is on the system clock, so its age is measured there and
                // subtracted from the steady clock. Negative ages from clock steps count as zero.
                // Example: data stamped 3 ms ago gets an arrival of now minus 3 ms.
                for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
                    timespec stamp{};
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                    const auto sinceArrival = std::chrono::system_clock::now().time_since_epoch() -
                                              (std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec));
                    arrival = now - std::chrono::duration_cast<Clock::duration>(
                                        std::max<std::chrono::system_clock::duration>(sinceArrival, {}));
                }
                in.insert(in.end(), chunk, chunk + n);
                out.clear();
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    // Held data counts as arriving when the hold ends.
                    arrivedAt_ = std::max({arrival, holdUntil_, lastAdvance_});
                    Advance(arrivedAt_);
                    keep = Process(in, out);
                }
                // Replies are sent outside the lock, so readers are not blocked by a slow socket.
                if (!out.empty() && !SendEverything(client, out)) keep = false;
            }
            if (!keep) hangUp();
        }
        // Played out as time passes, for the readers of the stats; a late
        // wake-up with commands waiting must not play past them.
        const std::lock_guard<std::mutex> lock(mutex_);
        // Runs on every iteration, so playback keeps moving forward even when no command comes in.
        AdvanceToNow();
    }
    // Only the socket is closed here; Kill clears the connected flag afterwards.
    if (client >= 0) ::close(client);
}

}  // namespace vyr::test
