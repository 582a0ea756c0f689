#pragma once

// What the network DAC senders' threads have in common: how they start, how
// they are stopped, and how long they wait before trying a DAC again.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/dac_network.h"

namespace vyr {

// Names the calling thread and asks for a real-time priority; a refusal is
// logged once per run, not once per DAC or reconnection.
void EnterSenderThread(DacNetwork& network, const std::string& name);

// A sender's stop: a flag its loops look at, and waits that it cuts short.
class StopSignal {
public:
    bool Requested() const { return stopping_.load(std::memory_order_acquire); }
    void Request() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_.store(true, std::memory_order_release);
        }
        signal_.notify_all();
    }
    // Waits `duration`, or less when a stop comes.
    template <typename Rep, typename Period>
    void Wait(std::chrono::duration<Rep, Period> duration) {
        std::unique_lock<std::mutex> lock(mutex_);
        signal_.wait_for(lock, duration, [this] { return Requested(); });
    }

private:
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable signal_;
};

// The pause before the next attempt at a DAC: a DAC that streamed and was
// then lost is tried again soon; one that keeps failing, less and less often.
class RetryBackOff {
public:
    static constexpr std::chrono::milliseconds kFirst{250};
    static constexpr std::chrono::milliseconds kLongest{4000};

    // `wasStreaming`: the attempt that just ended reached the DAC.
    std::chrono::milliseconds Next(bool wasStreaming) {
        if (wasStreaming) pause_ = kFirst;
        const std::chrono::milliseconds now = pause_;
        pause_ = std::min(pause_ * 2, kLongest);
        return now;
    }

private:
    std::chrono::milliseconds pause_ = kFirst;
};

}  // namespace vyr
