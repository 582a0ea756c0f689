// MIDI input: arbitrary message kinds and packed short messages through the
// service's callback into the ring, interleaved with display ticks, Play,
// Pause and a live panel coming and going. Whatever arrives, MIDI presses
// only buttons 1..48, selects only pages 1..12 and runs only the zoom and
// rotation commands.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/midi_service.h"
#include "remote/midi.h"
#include "remote/midi_control.h"

namespace {

using namespace vyr;

class FuzzService final : public MidiService {
public:
    unsigned DeviceCount() override { return 2; }
    MidiResult GetDeviceCaps(unsigned, MidiInputCaps&) override { return kMidiNoError; }
    MidiResult Open(unsigned device, MidiInputCallback cb, void* ctx, MidiInputHandle& handle) override {
        callback = cb;
        contexts[device & 1] = ctx;
        handle = device;
        return kMidiNoError;
    }
    MidiResult Start(MidiInputHandle) override { return kMidiNoError; }
    MidiResult Stop(MidiInputHandle) override { return kMidiNoError; }
    MidiResult Reset(MidiInputHandle) override { return kMidiNoError; }
    MidiResult Close(MidiInputHandle) override { return kMidiNoError; }

    MidiInputCallback callback = nullptr;
    void* contexts[2] = {nullptr, nullptr};
};

class CheckingTarget final : public MidiTarget {
public:
    bool LivePanelOpen() const override { return panelOpen; }
    void PressButton(int n) override {
        if (n < 1 || n > 48) std::abort();
    }
    void SelectPage(int n) override {
        if (n < 1 || n > 12) std::abort();
    }
    void RunCommand(int command) override {
        const bool zoom = command == 30300 || command == 30301;
        const bool rotation = command >= 30100 && command <= 30105;
        if (!zoom && !rotation) std::abort();
    }
    bool panelOpen = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzService service;
    Midi midi(service);
    if (!midi.initialised || service.callback == nullptr) std::abort();
    CheckingTarget target;
    MidiControl control(midi, target);

    // Records of six bytes: what to do, the message kind, the packed message.
    for (std::size_t at = 0; at + 6 <= size; at += 6) {
        const std::uint8_t op = data[at];
        const auto kind = static_cast<MidiInputMessage>(data[at + 1] % 7);
        std::uint32_t message = 0;
        std::memcpy(&message, data + at + 2, sizeof message);
        switch (op % 8) {
            case 4:
                control.OnDisplayTick();
                break;
            case 5:
                midi.Start();
                break;
            case 6:
                midi.Stop();
                break;
            case 7:
                target.panelOpen = !target.panelOpen;
                break;
            default:
                service.callback(kind, service.contexts[op & 1], message, static_cast<std::uint32_t>(at));
                break;
        }
        if (midi.Queue()->Count() > MidiEventQueue::kCapacity) std::abort();
    }
    // The backlog is worked off one event a tick (Play would drop it).
    midi.running = 1;
    while (!midi.QueueEmpty()) control.OnDisplayTick();
    return 0;
}
