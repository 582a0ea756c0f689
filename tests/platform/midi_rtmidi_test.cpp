// The RtMidi service on a real JACK server (dummy back end), fed by a
// virtual MIDI output of the test's own.

#include <gtest/gtest.h>

#ifdef VYR_HAVE_RTMIDI

#include <rtmidi/RtMidi.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/rtmidi/midi_service_rtmidi.h"
#include "remote/midi.h"
#include "support/jack_server.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Sets an environment variable for the life of the object and puts the old value back on
// destruction. Only the pointer to the name is kept, so the name must outlive the object. A
// variable that was set but empty counts as unset here and is removed at the end.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        // The last argument 1 replaces any value already set.
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (old_.empty()) unsetenv(name_);
        else setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

// Only the exact lowercase names pick a back end. Any other value, including "ALSA" in capitals,
// gives kNone and a complaint that quotes the value.
TEST(MidiBackEndChoice, TheVariableForcesOneAndAnUnknownValueTurnsMidiOff) {
    struct Case {
        const char* value;
        MidiBackEnd backEnd;
        bool complains;
    };
    for (const Case& c : {Case{"alsa", MidiBackEnd::kAlsa, false}, Case{"jack", MidiBackEnd::kJack, false},
                          Case{"none", MidiBackEnd::kNone, false}, Case{"coreaudio", MidiBackEnd::kNone, true},
                          Case{"ALSA", MidiBackEnd::kNone, true}}) {
        ScopedVariable forced(kMidiApiVariable, c.value);
        std::string complaint;
        EXPECT_EQ(ChooseMidiBackEnd(complaint), c.backEnd) << c.value;
        // A complaint is written exactly in the cases marked to complain. The accepted values,
        // "none" among them, leave it empty.
        EXPECT_EQ(!complaint.empty(), c.complains) << c.value;
        if (c.complains) {
            EXPECT_NE(complaint.find(c.value), std::string::npos) << complaint;
        }
    }
}

// The server name points the JACK back end at a server that does not run. It then reports no
// devices: opening device 0 is refused as a bad device id, and closing handle 0 as an invalid
// handle.
TEST(RtMidiServiceWithoutServer, AJackBackEndWithNoServerHasNoDevices) {
    ScopedVariable server("JACK_DEFAULT_SERVER", "vyr-test-no-such-server");
    RtMidiService service(MidiBackEnd::kJack);
    EXPECT_EQ(service.DeviceCount(), 0u);
    MidiInputHandle handle = 0;
    EXPECT_EQ(service.Open(0, [](MidiInputMessage, void*, std::uint32_t, std::uint32_t) {}, nullptr, handle),
              kMidiBadDeviceId);
    EXPECT_EQ(service.Close(0), kMidiInvalidHandle);
}

class RtMidiOnJack : public ::testing::Test {
protected:
    // The test is skipped when the JACK server cannot be started. The keyboard client
    // "vyr-test-keys" with its virtual port "keys" becomes the device named "vyr-test-keys:keys"
    // that the tests look for.
    void SetUp() override {
        server_ = std::make_unique<test::JackServer>();
        if (!server_->Problem().empty()) GTEST_SKIP() << "no JACK server: " << server_->Problem();
        keys_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "vyr-test-keys");
        keys_->openVirtualPort("keys");
    }
    // The keyboard is destroyed before the server, so its client leaves a server that is still
    // running.
    void TearDown() override {
        keys_.reset();
        server_.reset();
    }

    // The vector is taken by value because sendMessage takes a pointer to it.
    void Send(std::vector<unsigned char> bytes) { keys_->sendMessage(&bytes); }

    // Plays a harmless program change until one gets through, so that the
    // way from the keyboard to the ring is open; then starts afresh (Play
    // empties the ring).
    bool OpenTheWay(Midi& midi) {
        // The service is started only once the server reports the keys port as connected.
        if (!server_->WaitForConnection("vyr-test-keys:keys")) return false;
        midi.Start();
        // There are at most 100 tries of 50 ms each, about five seconds, before the way counts as
        // closed.
        for (int attempt = 0; attempt < 100 && midi.QueueEmpty(); ++attempt) {
            Send({0xC0, 0});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const bool through = !midi.QueueEmpty();
        // Starting again drops the probe program changes, so the test's own events are the only
        // ones in the ring.
        midi.Start();
        return through;
    }

    // Waits until the ring holds `count` events (or ten seconds have gone).
    static bool WaitFor(const Midi& midi, std::size_t count) {
        // Polls every 5 ms against a fixed deadline, and reports whether the count was reached.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (midi.Queue()->Count() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return midi.Queue()->Count() >= count;
    }

    test::TempHome home_;
    std::unique_ptr<test::JackServer> server_;
    std::unique_ptr<RtMidiOut> keys_;
};

TEST_F(RtMidiOnJack, AVirtualKeyboardIsADeviceWhoseNotesReachTheRing) {
    RtMidiService service(MidiBackEnd::kJack);
    // The server's log is printed only when the check fails.
    ASSERT_EQ(service.DeviceCount(), 1u) << server_->LogText();
    MidiInputCaps caps;
    ASSERT_EQ(service.GetDeviceCaps(0, caps), kMidiNoError);
    EXPECT_EQ(caps.name, "vyr-test-keys:keys");
    EXPECT_EQ(service.GetDeviceCaps(1, caps), kMidiBadDeviceId);

    Midi midi(service);
    ASSERT_EQ(midi.initialised, 1);
    ASSERT_TRUE(OpenTheWay(midi)) << server_->LogText();
    // Status 0x91 is a note on for channel 1, key 60, velocity 100.
    Send({0x91, 60, 100});
    Send({0xF8});                          // clock: not wanted
    Send({0xF0, 0x7E, 0x7F, 0x06, 0xF7});  // system exclusive: not wanted
    Send({0xC0, 5});
    // A note on with velocity 0 is stored as a note off (type 0x80, checked below).
    Send({0x90, 61, 0});
    ASSERT_TRUE(WaitFor(midi, 3));
    // The extra 100 ms wait shows that the clock and the system exclusive were dropped, not just
    // slow to arrive. The count must still be 3.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(midi.Queue()->Count(), 3u);

    MidiEvent e;
    ASSERT_TRUE(midi.TakeEvent(e));
    EXPECT_EQ(e.status, 0x91);
    // The type is the status with its low four bits cleared (0x91 gives 0x90), and the channel is
    // those low bits (1).
    EXPECT_EQ(e.type, 0x90);
    EXPECT_EQ(e.channel, 1);
    EXPECT_EQ(e.data1, 60);
    EXPECT_EQ(e.data2, 100);
    EXPECT_EQ(e.device, 0u);
    ASSERT_TRUE(midi.TakeEvent(e));
    EXPECT_EQ(e.type, 0xC0);
    EXPECT_EQ(e.data1, 5);
    ASSERT_TRUE(midi.TakeEvent(e));
    EXPECT_EQ(e.type, 0x80);
    EXPECT_EQ(e.data1, 61);

    const std::vector<std::string> log = home_.LogLines();
    // Opening and starting device 0 write exactly these two lines to the log and nothing else.
    EXPECT_EQ(log, (std::vector<std::string>{"Midi::Midi(): MIDI device 0 successfully opened.",
                                             "Midi::Midi(): MIDI input started for device 0"}));
}

TEST_F(RtMidiOnJack, AKeyboardThatGoesAwayWhileOpenHarmsNothing) {
    RtMidiService service(MidiBackEnd::kJack);
    ASSERT_EQ(service.DeviceCount(), 1u) << server_->LogText();
    {
        Midi midi(service);
        ASSERT_EQ(midi.initialised, 1);
        ASSERT_TRUE(OpenTheWay(midi));
        Send({0x90, 40, 1});
        ASSERT_TRUE(WaitFor(midi, 1));
        // Destroying the virtual output takes the source away while Midi still holds it open.
        keys_.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        MidiEvent e;
        // The note already queued is still there, and nothing follows it.
        EXPECT_TRUE(midi.TakeEvent(e));
        EXPECT_FALSE(midi.TakeEvent(e));
    }
    // The source is gone: opening it again is refused with a code.
    MidiInputHandle handle = 0;
    EXPECT_EQ(service.Open(0, &Midi::MessageCallback, nullptr, handle), kMidiBadDeviceId);
}

}  // namespace
}  // namespace vyr

#endif  // VYR_HAVE_RTMIDI
