#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace vyr {

// One laser point as the network DACs take it: signed 16-bit position,
// 16-bit colours and intensity (the beam-on byte, widened).
struct NetPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t r = 0;
    std::uint16_t g = 0;
    std::uint16_t b = 0;
    std::uint16_t i = 0;
    bool operator==(const NetPoint&) const = default;
};

struct NetFrame {
    static constexpr std::uint16_t kMaxPoints = 4096;
    std::array<NetPoint, kMaxPoints> points{};
    std::uint16_t count = 0;
    std::uint32_t tick = 0;  // the display tick that drew it
};

// Hands finished frames from the display tick to a DAC's sender thread
// without a lock and without waiting: three frames, one being filled, one
// being sent and one in the middle. Publishing swaps the filled frame into
// the middle; the sender swaps the middle out when it wants a new frame. A
// frame the sender never took is replaced by the newer one (and counted).
class FrameMailbox {
public:
    // Display thread: the frame to fill, and its hand-over. Publish returns
    // true when it replaced a frame the sender had not taken yet.
    NetFrame& Back() { return frames_[back_]; }
    const NetFrame& Back() const { return frames_[back_]; }
    bool Publish() {
        const std::uint8_t previous = middle_.exchange(static_cast<std::uint8_t>(back_ | kFresh),
                                                       std::memory_order_acq_rel);
        back_ = previous & kIndex;
        return (previous & kFresh) != 0;
    }

    // Sender thread: takes the newest frame if one came since the last take.
    bool TakeNewest() {
        if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) return false;
        const std::uint8_t previous = middle_.exchange(front_, std::memory_order_acq_rel);
        front_ = previous & kIndex;
        return true;
    }
    const NetFrame& Front() const { return frames_[front_]; }

private:
    static constexpr std::uint8_t kIndex = 0x03;
    static constexpr std::uint8_t kFresh = 0x04;
    std::array<NetFrame, 3> frames_{};
    std::uint8_t back_ = 0;   // display thread only
    std::uint8_t front_ = 1;  // sender thread only
    std::atomic<std::uint8_t> middle_{2};
};

// The thread that feeds one network DAC, as its device sees it. Every call
// comes from the display thread and returns without waiting on the network,
// except Stop.
class NetDacSender {
public:
    virtual ~NetDacSender() = default;
    // The rate for the points still to be sent (1..the DAC's maximum).
    virtual void SetPointRate(std::uint32_t rate) = 0;
    // Leave the frame being sent at once for the newest one.
    virtual void CutToNewest() = 0;
    // Dark points, the DAC's output stopped, the connection closed; bounded.
    virtual void Stop() = 0;
};

// A sender's clock, for harnesses that run a sender's logic on their own
// thread in a time of their own (the fuzzers); the senders use the real one
// otherwise.
class SenderTime {
public:
    virtual ~SenderTime() = default;
    virtual std::chrono::steady_clock::time_point Now() = 0;
    // Stands for a pause of `duration` (which a stop may cut short).
    virtual void Pause(std::chrono::duration<double> duration) = 0;
};

// What a sender reports, read from any thread.
struct NetDacCounters {
    std::atomic<std::uint64_t> pointsSent{0};
    std::atomic<std::uint64_t> framesDropped{0};
    std::atomic<std::uint64_t> underruns{0};
    std::atomic<bool> connected{false};
};

}  // namespace vyr
