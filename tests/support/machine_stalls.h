#pragma once

// Notes when the machine stops running threads, as a virtual machine does
// when its host takes a processor away for a while (each processor on its
// own: a thread asleep on one that stopped wakes late, whatever the others
// do). On every processor the test may use, a thread at the highest
// real-time priority the tests use sleeps a millisecond at a time and
// records every wake-up that came late, and by how much.
//
// A real-time test asks it whether a fault of the code under test (a DAC's
// buffer run dry) came just after a processor stood still for longer than
// any buffer of that size can bridge: such a run proves nothing either way
// and is played again, while a fault with no such stop before it fails the
// test.

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vyr::test {

class MachineStallWatch {
public:
    using Clock = std::chrono::steady_clock;

    MachineStallWatch() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) CPU_SET(0, &allowed);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) watchers_.emplace_back([this, cpu] { Run(cpu); });
        }
    }
    ~MachineStallWatch() {
        stopping_.store(true);
        for (std::thread& watcher : watchers_) watcher.join();
    }
    MachineStallWatch(const MachineStallWatch&) = delete;
    MachineStallWatch& operator=(const MachineStallWatch&) = delete;

    // How long one processor stood still within [from, to] (the one that
    // stood still the longest).
    std::chrono::duration<double> HeldUpWithin(Clock::time_point from, Clock::time_point to) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::map<int, std::chrono::duration<double>> perCpu;
        for (const Stall& s : stalls_) {
            const Clock::time_point begin = std::max(s.begin, from);
            const Clock::time_point end = std::min(s.end, to);
            if (end > begin) perCpu[s.cpu] += end - begin;
        }
        std::chrono::duration<double> most{0};
        for (const auto& [cpu, total] : perCpu) most = std::max(most, total);
        return most;
    }

    // The longest single stop seen so far.
    std::chrono::duration<double> Longest() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::chrono::duration<double> longest{0};
        for (const Stall& s : stalls_) longest = std::max<std::chrono::duration<double>>(longest, s.end - s.begin);
        return longest;
    }

    // True when, in the `bufferTime` before each of `faults`, a processor
    // stood still for at least two thirds of it: a sender that keeps the
    // buffer fuller than that cannot be blamed for running it dry then.
    bool ExplainsAll(const std::vector<Clock::time_point>& faults, std::chrono::duration<double> bufferTime) {
        if (faults.empty()) return false;
        return std::all_of(faults.begin(), faults.end(), [&](Clock::time_point fault) {
            const auto window = std::chrono::duration_cast<Clock::duration>(bufferTime + std::chrono::milliseconds(5));
            return HeldUpWithin(fault - window, fault) >= bufferTime * 2.0 / 3.0;
        });
    }

private:
    struct Stall {
        int cpu;
        Clock::time_point begin;
        Clock::time_point end;
    };

    void Run(int cpu) {
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(cpu, &only);
        ::pthread_setaffinity_np(::pthread_self(), sizeof only, &only);
        // Above the DAC senders and the test DACs, so that only the machine
        // itself can hold it up. Where the system allows no real-time
        // priority, any busy thread could, and a late wake-up tells nothing:
        // the watch then sees no stops at all, and explains no fault.
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 20;
        if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) != 0) return;
        constexpr auto kStep = std::chrono::milliseconds(1);
        // Wake-ups later than this count as the processor standing still.
        constexpr auto kLate = std::chrono::microseconds(500);
        // Bounded by its owner's lifetime; a test lasts seconds.
        while (!stopping_.load()) {
            const Clock::time_point due = Clock::now() + kStep;
            std::this_thread::sleep_until(due);
            const Clock::time_point woke = Clock::now();
            if (woke - due > kLate) {
                const std::lock_guard<std::mutex> lock(mutex_);
                stalls_.push_back({cpu, due, woke});
            }
        }
    }

    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Stall> stalls_;
    std::vector<std::thread> watchers_;  // last: started once the rest is ready
};

}  // namespace vyr::test
