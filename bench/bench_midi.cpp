// MIDI input: the ring between the service's thread and the display tick,
// and the way from a note entering the callback to its live button.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "alloc_counter.h"
#include "platform/midi_service.h"
#include "remote/midi.h"
#include "remote/midi_control.h"
#include "remote/midi_event_queue.h"

namespace {

using namespace vyr;

constexpr std::int64_t kEventsPerRound = 1 << 20;

// Waits a little for the other side before giving up the processor: on a
// machine with a core each, a yield costs more than the wait.
class Backoff {
public:
    void Wait() {
        if (++spins_ < 256) return;
        spins_ = 0;
        std::this_thread::yield();
    }
    void Reset() { spins_ = 0; }

private:
    int spins_ = 0;
};

// Events from a producer thread to the consumer; the producer waits for room
// rather than drop, so every event goes through. Target: 10 M events/s, no
// allocation.
void BM_MidiQueue(benchmark::State& state) {
    MidiEventQueue queue;
    std::atomic<std::int64_t> rounds{0};
    std::atomic<bool> quit{false};
    std::thread producer([&] {
        std::int64_t done = 0;
        while (!quit.load(std::memory_order_acquire)) {
            if (rounds.load(std::memory_order_acquire) == done) {
                std::this_thread::yield();
                continue;
            }
            MidiEvent event;
            event.type = 0x90;
            event.status = 0x90;
            for (std::int64_t n = 0; n < kEventsPerRound; ++n) {
                event.time = static_cast<std::uint32_t>(n);
                Backoff backoff;
                while (!queue.Append(event)) backoff.Wait();
            }
            ++done;
        }
    });
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    std::uint64_t checksum = 0;
    for (auto _ : state) {
        rounds.fetch_add(1, std::memory_order_release);
        MidiEvent event;
        Backoff backoff;
        for (std::int64_t n = 0; n < kEventsPerRound;) {
            if (!queue.Take(event)) {
                backoff.Wait();
                continue;
            }
            backoff.Reset();
            checksum += event.time;
            ++n;
        }
    }
    const std::uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    quit.store(true, std::memory_order_release);
    producer.join();
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * kEventsPerRound);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_MidiQueue)->UseRealTime()->Unit(benchmark::kMillisecond);

// A service that opens its one device and lets the benchmark be its thread.
class BenchMidiService final : public MidiService {
public:
    unsigned DeviceCount() override { return 1; }
    MidiResult GetDeviceCaps(unsigned, MidiInputCaps&) override { return kMidiNoError; }
    MidiResult Open(unsigned, MidiInputCallback cb, void* ctx, MidiInputHandle& handle) override {
        callback = cb;
        context = ctx;
        handle = 0;
        return kMidiNoError;
    }
    MidiResult Start(MidiInputHandle) override { return kMidiNoError; }
    MidiResult Stop(MidiInputHandle) override { return kMidiNoError; }
    MidiResult Reset(MidiInputHandle) override { return kMidiNoError; }
    MidiResult Close(MidiInputHandle) override { return kMidiNoError; }

    MidiInputCallback callback = nullptr;
    void* context = nullptr;
};

class CountingTarget final : public MidiTarget {
public:
    bool LivePanelOpen() const override { return true; }
    void PressButton(int n) override { pressed += n; }
    void SelectPage(int) override {}
    void RunCommand(int) override {}
    std::int64_t pressed = 0;
};

// From a note-on entering the callback to its PressButton on the following
// display tick's MIDI step. Target: under 1 ms.
void BM_MidiNoteToCue(benchmark::State& state) {
    BenchMidiService service;
    Midi midi(service);
    CountingTarget target;
    MidiControl control(midi, target);
    midi.Start();
    if (!midi.initialised || service.callback == nullptr) {
        state.SkipWithError("the MIDI input did not open");
        return;
    }
    std::uint32_t note = 36;
    for (auto _ : state) {
        service.callback(MidiInputMessage::kData, service.context, 0x00640090u | (note << 8), 0);
        benchmark::DoNotOptimize(control.OnDisplayTick());
        service.callback(MidiInputMessage::kData, service.context, 0x00000080u | (note << 8), 0);
        benchmark::DoNotOptimize(control.OnDisplayTick());
        note = note == 83 ? 36 : note + 1;
    }
    if (target.pressed == 0) state.SkipWithError("no button was pressed");
    // Each iteration is a press and a release: two notes, two ticks.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MidiNoteToCue);

}  // namespace
