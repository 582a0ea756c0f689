#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/midi_service.h"
#include "remote/midi_event_queue.h"

namespace vyr {

// The MIDI input: every input device the service offers (up to eight), opened
// and started at construction, each delivering into one ring of events that
// the display tick takes from, one event per tick between Play and Pause.
class Midi {
public:
    static constexpr unsigned kMaxDevices = 8;

    // Opens and starts the devices; `initialised` tells whether it got through.
    explicit Midi(MidiService& service);
    // Stops, resets and closes every open device, then lets the ring go.
    ~Midi();
    Midi(const Midi&) = delete;
    Midi& operator=(const Midi&) = delete;

    // Play: events from now on are taken.
    void Start();
    // Pause: nothing is taken, and a held zoom or rotation key is let go.
    void Stop();

    // The oldest queued event, removed; false when there is none or input is
    // not running.
    bool TakeEvent(MidiEvent& event);
    bool QueueEmpty() const { return queue_ == nullptr || queue_->IsEmpty(); }
    const MidiEventQueue* Queue() const { return queue_.get(); }

    // The service's message callback; `context` is the device's context.
    static void MessageCallback(MidiInputMessage kind, void* context, std::uint32_t message, std::uint32_t time);

    std::uint16_t heldNotes = 0;  // trigger notes held down
    unsigned deviceCount = 0;     // input devices the service reports
    std::array<MidiInputCaps, kMaxDevices> capabilities{};
    MidiEvent awaitedNote{};      // the hold-to-repeat key held, stored as a note-off
    std::int16_t waiting = 0;
    std::int16_t running = 0;
    std::int16_t initialised = 0;

private:
    // What the callback of one device is given: its number and the ring.
    struct DeviceContext {
        std::uint32_t device;
        MidiEventQueue* queue;
    };

    MidiService& service_;
    std::unique_ptr<MidiEventQueue> queue_;
    std::array<std::unique_ptr<DeviceContext>, kMaxDevices> contexts_{};
    std::array<MidiInputHandle, kMaxDevices> handles_{};
    std::array<bool, kMaxDevices> open_{};
};

}  // namespace vyr
