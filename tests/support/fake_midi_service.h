/*
 * Simulates MIDI input devices for tests without hardware. Open stores a device's callback and
 * context by device number, hands back the device number plus 100 as the handle, and delivers
 * kOpen at once; Start, Stop, Reset and Close subtract 100 to find the device again. Send delivers
 * only after Open and Start, and Close delivers kClose and then forgets the device, so a later
 * Send returns false. Failures are injected per device through capsFailures and openFailures.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/midi_service.h"

namespace vyr::test {

// A MIDI service whose devices a test plays by hand: Send() calls the
// callback a device was opened with, as the service's thread would. Every
// operation is written down as "Open 0", "Start 0", ... (by device number).
class FakeMidiService final : public MidiService {
public:
    explicit FakeMidiService(unsigned devices = 1) : devices_(devices) {}

    unsigned DeviceCount() override { return devices_; }
    MidiResult GetDeviceCaps(unsigned device, MidiInputCaps& caps) override {
        // An injected failure leaves caps untouched.
        if (capsFailures.count(device)) return capsFailures.at(device);
        caps.name = "Fake keyboard " + std::to_string(device);
        return kMidiNoError;
    }
    MidiResult Open(unsigned device, MidiInputCallback callback, void* context, MidiInputHandle& handle) override {
        // Recorded before the failure check, so a refused Open still shows up in calls.
        calls.push_back("Open " + std::to_string(device));
        if (openFailures.count(device)) return openFailures.at(device);
        // Device 0 gets handle 100; Close and Switch undo the offset.
        handle = device + 100;
        // Reopening a device replaces its entry, so it is stopped again until Start.
        inputs_[device] = Input{callback, context, false};
        // kOpen arrives before Open returns, with message and time 0.
        callback(MidiInputMessage::kOpen, context, 0, 0);
        return kMidiNoError;
    }
    MidiResult Start(MidiInputHandle handle) override { return Switch("Start", handle, true); }
    MidiResult Stop(MidiInputHandle handle) override { return Switch("Stop", handle, false); }
    MidiResult Reset(MidiInputHandle handle) override { return Switch("Reset", handle, false); }
    MidiResult Close(MidiInputHandle handle) override {
        // An unknown handle is still recorded in calls before it returns kMidiInvalidHandle.
        const unsigned device = handle - 100;
        calls.push_back("Close " + std::to_string(device));
        const auto it = inputs_.find(device);
        if (it == inputs_.end()) return kMidiInvalidHandle;
        // kClose is delivered while the entry still exists; only then is the entry erased.
        it->second.callback(MidiInputMessage::kClose, it->second.context, 0, 0);
        inputs_.erase(it);
        return kMidiNoError;
    }

    // A message from a device; only an open and started device delivers.
    bool Send(unsigned device, std::uint32_t message, MidiInputMessage kind = MidiInputMessage::kData,
              std::uint32_t time = 0) {
        const auto it = inputs_.find(device);
        if (it == inputs_.end() || !it->second.started) return false;
        it->second.callback(kind, it->second.context, message, time);
        return true;
    }
    bool Send(unsigned device, std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0) {
        // Packs a short message low byte first: status 0x90, data1 60 and data2 100 give 0x643C90.
        return Send(device, status | (static_cast<std::uint32_t>(data1) << 8) | (static_cast<std::uint32_t>(data2) << 16));
    }
    bool IsOpen(unsigned device) const { return inputs_.count(device) != 0; }

    std::map<unsigned, MidiResult> capsFailures;
    std::map<unsigned, MidiResult> openFailures;
    std::vector<std::string> calls;

private:
    struct Input {
        MidiInputCallback callback;
        void* context;
        bool started;
    };
    // Shared by Start, Stop and Reset: records the call, then sets the started flag, so Reset
    // stops delivery just as Stop does.
    MidiResult Switch(const char* name, MidiInputHandle handle, bool started) {
        const unsigned device = handle - 100;
        calls.push_back(std::string(name) + " " + std::to_string(device));
        const auto it = inputs_.find(device);
        if (it == inputs_.end()) return kMidiInvalidHandle;
        it->second.started = started;
        return kMidiNoError;
    }

    // Reported by DeviceCount only; Open accepts any device number.
    unsigned devices_;
    // Holds only open devices, keyed by device number rather than by handle.
    std::map<unsigned, Input> inputs_;
};

}  // namespace vyr::test
