/*
 * Chooses a MIDI back end and serves MIDI input through RtMidi on it. ChooseMidiBackEnd looks at
 * VYR_MIDI_API first, then probes for an ALSA sequencer and then a running JACK server. The
 * constructor records the source names once, and DeviceCount and GetDeviceCaps answer from that
 * list. Open gives each opened device its own RtMidiIn, matched to the source by name, and its
 * Input receives messages on RtMidi's thread through OnMessage. Start and Stop only flip an atomic
 * gate that OnMessage checks. Close tears the port down and calls the client with kClose. A handle
 * is an index into inputs_ that is never reused.
 */
#include "platform/rtmidi/midi_service_rtmidi.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/null/midi_service_null.h"

namespace vyr {

namespace {

// Client name for the listing RtMidiIn and for every port that Open makes; the JACK probe uses a
// name of its own.
constexpr const char* kClientName = "VYR Player";

// The libraries print their complaints to standard error themselves; a
// player probing for a back end that is not there has nothing to complain
// about, and one that is there reports through result codes.
void QuietJack(const char*) {}
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The static local's initializer runs once, even when threads race, so the quiet handlers are
// installed by whichever of ChooseMidiBackEnd or the constructor runs first.
void SilenceLibraries() {
    static const bool silenced = [] {
        jack_set_error_function(QuietJack);
        jack_set_info_function(QuietJack);
        snd_lib_error_set_handler(QuietAlsa);
        return true;
    }();
    (void)silenced;
}

// Opening the default sequencer for input and closing it at once only tests that a sequencer can
// be reached; a negative result means there is none.
bool AlsaSequencerPresent() {
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_INPUT, 0) < 0) return false;
    snd_seq_close(sequencer);
    return true;
}

bool JackServerRunning() {
    jack_status_t status{};
    // JackNoStartServer keeps the probe from launching a server, so a null client means no server
    // is running; the status word is not examined.
    jack_client_t* client = jack_client_open("VYR Player probe", JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

// kNone maps to ALSA, but no RtMidiIn is made for it: the constructor returns early and Open fails
// on the empty source list first.
RtMidi::Api ApiOf(MidiBackEnd backEnd) {
    return backEnd == MidiBackEnd::kJack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

// Warnings and errors RtMidi reports through its callback instead of
// throwing. Only ever touched by the thread that makes the RtMidi call.
struct ErrorRecord {
    bool failed = false;
};

// Both warning kinds are ignored and any other type sets the flag; nothing clears it, so one
// failure marks the record for good.
void RecordError(RtMidiError::Type type, const std::string&, void* record) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) static_cast<ErrorRecord*>(record)->failed = true;
}

}  // namespace

// RtMidi holds this object's address as callback data and as the error record, and the unique_ptr
// in inputs_ keeps that address fixed when the vector grows.
struct RtMidiService::Input {
    std::unique_ptr<RtMidiIn> port;
    ErrorRecord errors;
    MidiInputCallback callback = nullptr;
    void* context = nullptr;
    // Written on the user-interface thread, read on RtMidi's.
    std::atomic<bool> started{false};
    std::atomic<std::int64_t> startedAt{0};  // steady clock, nanoseconds

    // RtMidi's thread: one complete message per call.
    static void OnMessage(double, std::vector<unsigned char>* bytes, void* self) {
        // Until Start every message is dropped, including any that arrive between openPort and
        // Start.
        auto* input = static_cast<Input*>(self);
        if (!input->started.load(std::memory_order_acquire) || bytes == nullptr || bytes->empty()) return;
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        // Milliseconds since Start, cut to 32 bits. For example, 2.5 s after Start gives 2500, and
        // the count wraps after about 49.7 days.
        const auto time =
            static_cast<std::uint32_t>((now - input->startedAt.load(std::memory_order_relaxed)) / 1000000);
        // A message longer than three bytes is reported as kLongData with a zero payload; its
        // bytes are not passed on.
        if (bytes->size() > 3) {
            input->callback(MidiInputMessage::kLongData, input->context, 0, time);
            return;
        }
        std::uint32_t message = 0;
        // The first byte goes in the lowest 8 bits. For example, note-on 0x90 0x3C 0x64 packs to
        // 0x00643C90.
        for (std::size_t i = 0; i < bytes->size(); ++i) message |= static_cast<std::uint32_t>((*bytes)[i]) << (8 * i);
        input->callback(MidiInputMessage::kData, input->context, message, time);
    }
};

// A non-empty variable decides alone, "none" included; an empty one counts as unset and the probes
// run.
MidiBackEnd ChooseMidiBackEnd(std::string& complaint) {
    SilenceLibraries();
    const char* forced = std::getenv(kMidiApiVariable);
    if (forced != nullptr && *forced != '\0') {
        if (std::strcmp(forced, "alsa") == 0) return MidiBackEnd::kAlsa;
        if (std::strcmp(forced, "jack") == 0) return MidiBackEnd::kJack;
        if (std::strcmp(forced, "none") != 0) {
            complaint = std::string(kMidiApiVariable) + "=" + forced + " names no MIDI back end (alsa, jack or none); MIDI input is off";
        }
        return MidiBackEnd::kNone;
    }
    if (AlsaSequencerPresent()) return MidiBackEnd::kAlsa;
    if (JackServerRunning()) return MidiBackEnd::kJack;
    return MidiBackEnd::kNone;
}

// The source list is fixed here. JACK is probed again because the server may have stopped since
// the choice, and without one the list stays empty.
RtMidiService::RtMidiService(MidiBackEnd backEnd) : backEnd_(backEnd) {
    SilenceLibraries();
    if (backEnd_ == MidiBackEnd::kNone) return;
    // JACK would only complain at length that its server is not running.
    if (backEnd_ == MidiBackEnd::kJack && !JackServerRunning()) return;
    try {
        RtMidiIn lister(ApiOf(backEnd_), kClientName);
        ErrorRecord errors;
        lister.setErrorCallback(RecordError, &errors);
        const unsigned count = lister.getPortCount();
        // Listing stops at kMaxDevices names or at the first reported error, and the names read
        // before that error are kept.
        for (unsigned i = 0; i < count && sources_.size() < kMaxDevices; ++i) {
            std::string name = lister.getPortName(i);
            if (errors.failed) break;
            sources_.push_back(std::move(name));
        }
    } catch (const std::exception&) {
        // A thrown exception leaves no devices rather than a partial list.
        sources_.clear();
    }
}

// Every input still open is closed, so each client still receives kClose.
RtMidiService::~RtMidiService() {
    for (MidiInputHandle handle = 0; handle < inputs_.size(); ++handle) {
        if (inputs_[handle]) Close(handle);
    }
}

// A handle past the end and a handle already closed both come back null, which callers report as
// kMidiInvalidHandle.
RtMidiService::Input* RtMidiService::Find(MidiInputHandle handle) {
    return handle < inputs_.size() ? inputs_[handle].get() : nullptr;
}

MidiResult RtMidiService::GetDeviceCaps(unsigned device, MidiInputCaps& caps) {
    if (device >= sources_.size()) return kMidiBadDeviceId;
    caps.name = sources_[device];
    return kMidiNoError;
}

MidiResult RtMidiService::Open(unsigned device, MidiInputCallback callback, void* context, MidiInputHandle& handle) {
    if (device >= sources_.size()) return kMidiBadDeviceId;
    if (callback == nullptr) return kMidiInvalidParameter;
    // The Input joins inputs_ only after the port is open, so on any failure the unique_ptr
    // destroys it and `handle` is left untouched.
    auto input = std::make_unique<Input>();
    input->callback = callback;
    input->context = context;
    try {
        input->port = std::make_unique<RtMidiIn>(ApiOf(backEnd_), kClientName);
        input->port->setErrorCallback(RecordError, &input->errors);
        // Clock ticks and active sensing come many times a second; taken one
        // per display tick they would crowd out the notes. System-exclusive
        // messages are not wanted either.
        input->port->ignoreTypes(true, true, true);
        // Ports come and go: the source is found again by its name.
        const unsigned count = input->port->getPortCount();
        // `count` serves as the not-found value.
        unsigned port = count;
        for (unsigned i = 0; i < count; ++i) {
            if (input->port->getPortName(i) == sources_[device]) {
                port = i;
                break;
            }
        }
        // A listing failure is reported before a missing name, because a failed getPortName cannot
        // match.
        if (input->errors.failed) return kMidiError;
        if (port == count) return kMidiBadDeviceId;
        input->port->setCallback(&Input::OnMessage, input.get());
        input->port->openPort(port, "MIDI in " + std::to_string(device));
        if (input->errors.failed || !input->port->isPortOpen()) return kMidiError;
    } catch (const RtMidiError& error) {
        return error.getType() == RtMidiError::MEMORY_ERROR ? kMidiNoMemory : kMidiError;
    } catch (const std::bad_alloc&) {
        return kMidiNoMemory;
    } catch (const std::exception&) {
        return kMidiError;
    }
    // The handle is the new slot's index; closed slots stay null and new inputs are appended, so a
    // handle is never given out twice.
    handle = static_cast<MidiInputHandle>(inputs_.size());
    inputs_.push_back(std::move(input));
    // kOpen reaches the client on the calling thread before Open returns.
    callback(MidiInputMessage::kOpen, context, 0, 0);
    return kMidiNoError;
}

MidiResult RtMidiService::Start(MidiInputHandle handle) {
    Input* input = Find(handle);
    if (input == nullptr) return kMidiInvalidHandle;
    // startedAt is stored before the release store of started, so an OnMessage that sees started
    // true also sees this time.
    input->startedAt.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count(),
                           std::memory_order_relaxed);
    input->started.store(true, std::memory_order_release);
    return kMidiNoError;
}

MidiResult RtMidiService::Stop(MidiInputHandle handle) {
    Input* input = Find(handle);
    if (input == nullptr) return kMidiInvalidHandle;
    // The port stays open; only delivery stops.
    input->started.store(false, std::memory_order_release);
    return kMidiNoError;
}

MidiResult RtMidiService::Reset(MidiInputHandle handle) {
    // RtMidi holds nothing back: it delivers every message as it comes.
    return Stop(handle);
}

MidiResult RtMidiService::Close(MidiInputHandle handle) {
    Input* input = Find(handle);
    if (input == nullptr) return kMidiInvalidHandle;
    // The gate closes first, then the callback is cancelled and the port destroyed; if anything
    // throws, the port is still destroyed before kClose.
    input->started.store(false, std::memory_order_release);
    try {
        input->port->cancelCallback();
        input->port->closePort();
        // Destroying the port waits for RtMidi's thread: no call comes after this.
        input->port.reset();
    } catch (const std::exception&) {
        input->port.reset();
    }
    input->callback(MidiInputMessage::kClose, input->context, 0, 0);
    // The slot goes null, so a second Close or any later call with this handle gives
    // kMidiInvalidHandle.
    inputs_[handle].reset();
    return kMidiNoError;
}

std::unique_ptr<MidiService> MakeMidiService() {
    std::string complaint;
    const MidiBackEnd backEnd = ChooseMidiBackEnd(complaint);
    if (!complaint.empty()) std::fprintf(stderr, "vyr-player: %s\n", complaint.c_str());
    // With no back end the service is the null one, not an RtMidiService with an empty list.
    if (backEnd == MidiBackEnd::kNone) return std::make_unique<NullMidiService>();
    return std::make_unique<RtMidiService>(backEnd);
}

}  // namespace vyr
