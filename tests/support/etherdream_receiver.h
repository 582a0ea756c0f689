#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "render/etherdream_protocol.h"
#include "support/loopback_server.h"

namespace vyr::test {

// An Ether Dream on 127.0.0.1 for tests, behaving as the open-source
// firmware does: one host at a time (a second connection is hung up on), a
// status reply on connect, a 1800-point ring that holds 1799, points played
// at the point rate in real time, the queued-rate ring taken on flagged
// points, NAKs as the firmware answers them, and an empty buffer while
// playing ends in idle with the underflow flag set. Everything it plays is
// recorded.
class EtherDreamReceiver {
public:
    enum class Mode {
        kFirmware,     // as above
        kGarbage,      // answers every command with bytes no DAC sends
        kStopReading,  // takes the connection, greets, then never reads again
    };
    struct Options {
        Mode mode = Mode::kFirmware;
        std::uint16_t capacity = etherdream::kDefaultBufferCapacity;
        std::uint32_t maxRate = etherdream::kDefaultMaxPointRate;
        std::uint16_t port = 0;  // 0: any free port
    };

    struct Stats {
        std::uint64_t connections = 0;
        std::uint64_t refused = 0;  // second connections hung up on
        std::uint64_t prepares = 0;
        std::uint64_t begins = 0;
        std::uint64_t stops = 0;
        std::uint64_t underruns = 0;
        std::vector<std::chrono::steady_clock::time_point> underrunTimes;  // when each ran dry
        std::uint64_t naks = 0;
        std::uint64_t overflows = 0;  // data commands that did not fit (a NAK each)
        std::uint64_t pointsReceived = 0;
        std::uint64_t pointsPlayed = 0;
        std::uint32_t rate = 0;  // the rate being played
        std::uint8_t playbackState = 0;
        bool connected = false;
    };

    explicit EtherDreamReceiver(Options options);
    EtherDreamReceiver() : EtherDreamReceiver(Options{}) {}
    ~EtherDreamReceiver();
    EtherDreamReceiver(const EtherDreamReceiver&) = delete;
    EtherDreamReceiver& operator=(const EtherDreamReceiver&) = delete;

    std::uint16_t Port() const { return port_; }
    bool Listening() const { return listenFd_ >= 0; }

    Stats GetStats();
    // Every point played since the start (or the last ClearPlayed).
    std::vector<etherdream::Point> Played();
    void ClearPlayed();

    // Waits (bounded) until `condition` holds for the stats; true when it did.
    bool WaitFor(const std::function<bool(const Stats&)>& condition, std::chrono::milliseconds timeout);

    // Notes when a point with this x first arrives (for latency figures).
    void Watch(std::int16_t x);
    // When the watched point arrived; nullopt while it has not.
    std::optional<std::chrono::steady_clock::time_point> WatchedArrival();

    // Reads and answers nothing for `duration` (the host's commands wait in
    // the socket) while the output goes on playing.
    void HoldUp(std::chrono::milliseconds duration);

    // The unit goes away: connection and listening socket closed, thread ended.
    void Kill();
    // ... and comes back on the same port.
    void Restart();

private:
    void Start();
    void Run();
    // Plays out the time up to `now` (never backwards).
    void Advance(std::chrono::steady_clock::time_point now);
    // Advance to now, unless commands are waiting unread in the socket: a
    // real DAC would already have taken them in, so the time is played out
    // once they are read, dated by arrival. (The time is taken before the
    // socket is looked at: whatever arrives after it is not owed yet.)
    void AdvanceToNow();
    // Handles the complete commands at the front of `in`; false when the
    // connection is to be closed.
    bool Process(std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out);
    void Reply(std::uint8_t response, std::uint8_t command, std::vector<std::uint8_t>& out);
    etherdream::Status StatusNow() const;
    void Play(const etherdream::Point& point);

    Options options_;
    std::uint16_t port_ = 0;
    int listenFd_ = -1;
    std::atomic<int> clientFd_{-1};
    ServerThread thread_;

    std::mutex mutex_;
    Stats stats_;
    std::vector<etherdream::Point> played_;
    std::deque<etherdream::Point> buffer_;
    std::deque<std::uint32_t> rateQueue_;
    std::uint8_t lightState_ = etherdream::kLightReady;
    std::uint16_t playbackFlags_ = 0;
    std::uint32_t pointCount_ = 0;
    double credit_ = 0;  // seconds of output time not yet spent on points
    std::chrono::steady_clock::time_point lastAdvance_{};
    std::chrono::steady_clock::time_point holdUntil_{};
    // When the commands being processed arrived.
    std::chrono::steady_clock::time_point arrivedAt_{};
    std::optional<std::int16_t> watch_;
    std::optional<std::chrono::steady_clock::time_point> watchedAt_;
};

}  // namespace vyr::test
