#pragma once

#include "platform/midi_service.h"

namespace vyr {

// A MIDI service with no devices: for tests and for machines without a MIDI
// back end.
class NullMidiService final : public MidiService {
public:
    unsigned DeviceCount() override { return 0; }
    MidiResult GetDeviceCaps(unsigned, MidiInputCaps&) override { return kMidiBadDeviceId; }
    MidiResult Open(unsigned, MidiInputCallback, void*, MidiInputHandle&) override { return kMidiBadDeviceId; }
    MidiResult Start(MidiInputHandle) override { return kMidiInvalidHandle; }
    MidiResult Stop(MidiInputHandle) override { return kMidiInvalidHandle; }
    MidiResult Reset(MidiInputHandle) override { return kMidiInvalidHandle; }
    MidiResult Close(MidiInputHandle) override { return kMidiInvalidHandle; }
};

}  // namespace vyr
