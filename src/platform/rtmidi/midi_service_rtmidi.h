#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/midi_service.h"

namespace vyr {

// Which MIDI back end the player listens on.
enum class MidiBackEnd { kNone, kAlsa, kJack };

// The environment variable that forces a back end: "alsa", "jack" or "none".
inline constexpr const char* kMidiApiVariable = "VYR_MIDI_API";

// The back end to use: the one VYR_MIDI_API names; else the ALSA sequencer
// when there is one, else JACK when a JACK server runs (JACK_DEFAULT_SERVER
// names it), else none. A value of VYR_MIDI_API that names no back end
// leaves MIDI off and says so in `complaint`.
MidiBackEnd ChooseMidiBackEnd(std::string& complaint);

// The MIDI service on RtMidi. Its devices are the MIDI sources the back end
// lists when the service is made (at most eight); opening one gives it an
// input port of its own connected to that source. RtMidi reports failures as
// exceptions or through an error callback; both end here as result codes.
class RtMidiService final : public MidiService {
public:
    static constexpr unsigned kMaxDevices = 8;

    explicit RtMidiService(MidiBackEnd backEnd);
    ~RtMidiService() override;
    RtMidiService(const RtMidiService&) = delete;
    RtMidiService& operator=(const RtMidiService&) = delete;

    unsigned DeviceCount() override { return static_cast<unsigned>(sources_.size()); }
    MidiResult GetDeviceCaps(unsigned device, MidiInputCaps& caps) override;
    MidiResult Open(unsigned device, MidiInputCallback callback, void* context, MidiInputHandle& handle) override;
    MidiResult Start(MidiInputHandle handle) override;
    MidiResult Stop(MidiInputHandle handle) override;
    MidiResult Reset(MidiInputHandle handle) override;
    MidiResult Close(MidiInputHandle handle) override;

    struct Input;

private:
    Input* Find(MidiInputHandle handle);

    MidiBackEnd backEnd_;
    std::vector<std::string> sources_;
    std::vector<std::unique_ptr<Input>> inputs_;  // by handle; null once closed
};

// The service the player runs with: RtMidi on the chosen back end, or one
// without devices. A complaint about VYR_MIDI_API goes to standard error.
std::unique_ptr<MidiService> MakeMidiService();

}  // namespace vyr
