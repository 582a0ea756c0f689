// The MIDI input and its part of the display tick, played through a fake
// MIDI service that calls the real message callback.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "remote/midi.h"
#include "remote/midi_control.h"
#include "support/fake_midi_service.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using test::FakeMidiService;

// Status bytes with channel 0 in the low nibble; the callback test shows 0x93 splitting into type
// 0x90 and channel 3.
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kProgram = 0xC0;
constexpr std::uint8_t kControl = 0xB0;

// Writes down what MIDI did to the panel and the view.
class RecordingTarget final : public MidiTarget {
public:
    bool LivePanelOpen() const override { return panelOpen; }
    void PressButton(int n) override { pressed.push_back(n); }
    void SelectPage(int n) override { pages.push_back(n); }
    void RunCommand(int command) override { commands.push_back(command); }

    // Clears the three records but leaves panelOpen as it is, so each case of a loop starts from
    // an empty record.
    void Forget() {
        pressed.clear();
        pages.clear();
        commands.clear();
    }

    // Open by default; with it false, only the release of an already held repeat key is acted on
    // (see WithoutAPanelOnlyTheReleaseOfAHeldKeyCounts).
    bool panelOpen = true;
    std::vector<int> pressed;
    std::vector<int> pages;
    std::vector<int> commands;
};

// Three fake devices. Device 1's capability query fails with code 2, and device 2's open fails
// with code 4. Teardown stops, resets and closes only the two devices that were opened, one device
// at a time.
TEST(MidiStartUp, OpensAndStartsEveryDeviceAndClosesThemAtTeardown) {
    test::TempHome home;
    FakeMidiService service(3);
    // The code shows up in the log as "Error 2", split over two lines, yet the device is still
    // opened.
    service.capsFailures[1] = 2;
    service.openFailures[2] = 4;
    {
        Midi midi(service);
        EXPECT_EQ(midi.initialised, 1);
        EXPECT_EQ(midi.deviceCount, 3u);
        EXPECT_EQ(midi.capabilities[0].name, "Fake keyboard 0");
        EXPECT_TRUE(service.IsOpen(1)) << "a device without capabilities is still opened";
        EXPECT_FALSE(service.IsOpen(2));
        // Clearing here leaves in calls only what the destructor does at the closing brace.
        service.calls.clear();
    }
    EXPECT_EQ(service.calls, (std::vector<std::string>{"Stop 0", "Reset 0", "Close 0", "Stop 1", "Reset 1", "Close 1"}));
    EXPECT_EQ(home.LogLines(), (std::vector<std::string>{
                                   "Midi::Midi(): Error 2",
                                   "getting MIDI device capabilities for device 1",
                                   "Midi::Midi(): MIDI device 0 successfully opened.",
                                   "Midi::Midi(): MIDI device 1 successfully opened.",
                                   "Midi::Midi(): Error 4 while opening MIDI device 2",
                                   "Midi::Midi(): MIDI input started for device 0",
                                   "Midi::Midi(): MIDI input started for device 1",
                               }));
}

// With no devices there are no service calls and just one log line. With 11, deviceCount reports
// all 11, but only devices 0 to 7 are opened.
TEST(MidiStartUp, NoDevicesMeansNotInitialisedAndAtMostEightAreOpened) {
    test::TempHome home;
    FakeMidiService none(0);
    EXPECT_EQ(Midi(none).initialised, 0);
    EXPECT_TRUE(none.calls.empty());
    EXPECT_EQ(home.LogLines(), std::vector<std::string>{"No MIDI devices currently connected."});

    FakeMidiService many(11);
    Midi midi(many);
    EXPECT_EQ(midi.initialised, 1);
    EXPECT_EQ(midi.deviceCount, 11u);
    EXPECT_TRUE(many.IsOpen(7));
    EXPECT_FALSE(many.IsOpen(8));
}

// The packed word holds the status in its low byte, then data1, then data2. For example,
// 0x00407F93 gives status 0x93, data1 0x7F (127) and data2 0x40 (64).
TEST(MidiCallback, FillsTheEventFromThePackedMessage) {
    FakeMidiService service(2);
    Midi midi(service);
    midi.Start();
    service.Send(1, 0x00407F93u, MidiInputMessage::kData, 1234);  // note-on, channel 3, note 127, velocity 64
    // 0x00002491 is status 0x91, data1 0x24, data2 0. It is queued as type 0x80 with error set to
    // 1, because it arrives as kError.
    service.Send(0, 0x00002491u, MidiInputMessage::kError, 5);    // note-on with velocity 0, reported invalid
    // Each of these carries a valid note-on, yet none reaches the queue.
    for (MidiInputMessage ignored : {MidiInputMessage::kOpen, MidiInputMessage::kClose, MidiInputMessage::kLongData,
                                     MidiInputMessage::kLongError}) {
        service.Send(0, 0x00403C90u, ignored);
    }
    MidiEvent e;
    ASSERT_TRUE(midi.TakeEvent(e));
    EXPECT_EQ(e.error, 0u);
    EXPECT_EQ(e.device, 1u);
    EXPECT_EQ(e.time, 1234u);
    EXPECT_EQ(e.status, 0x93);
    EXPECT_EQ(e.type, 0x90);
    EXPECT_EQ(e.channel, 3);
    EXPECT_EQ(e.data1, 127);
    EXPECT_EQ(e.data2, 64);
    ASSERT_TRUE(midi.TakeEvent(e));
    EXPECT_EQ(e.error, 1u);
    EXPECT_EQ(e.device, 0u);
    EXPECT_EQ(e.status, 0x91);
    EXPECT_EQ(e.type, 0x80) << "velocity 0 is a release";
    EXPECT_EQ(e.data1, 0x24);
    EXPECT_FALSE(midi.TakeEvent(e)) << "open, close and long messages are not queued";
}

// A started input with one device, a panel open and playback running.
class MidiPoll : public ::testing::Test {
protected:
    // Started here so that events sent by a test are acted on; tests that need the stopped state
    // call Stop themselves.
    void SetUp() override { midi.Start(); }

    // Every event goes to device 0, the fake service's only device.
    void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0) { service.Send(0, status, data1, data2); }
    // Velocity 100 makes this a press; NoteOff uses the note-off status rather than velocity 0.
    void NoteOn(int note) { Send(kNoteOn, static_cast<std::uint8_t>(note), 100); }
    void NoteOff(int note) { Send(kNoteOff, static_cast<std::uint8_t>(note), 64); }
    // One display tick's worth of MIDI.
    bool Tick() { return control.OnDisplayTick(); }

    // Members are built in declaration order, so service exists before midi is built from it, and
    // midi before control.
    test::TempHome home;
    FakeMidiService service{1};
    Midi midi{service};
    RecordingTarget target;
    MidiControl control{midi, target};
};

// Notes 36 to 83 press button note − 35, so 60 presses 25. Notes 35, 97, 0 and 127 press nothing,
// yet the tick still reports the event as handled.
TEST_F(MidiPoll, TriggerNotesPressTheirButtonsAndOthersAreUsedUp) {
    struct Case {
        int note;
        std::vector<int> pressed;
    };
    for (const Case& c : {Case{36, {1}}, Case{83, {48}}, Case{60, {25}}, Case{35, {}}, Case{97, {}}, Case{0, {}},
                          Case{127, {}}}) {
        target.Forget();
        NoteOn(c.note);
        EXPECT_TRUE(Tick()) << c.note;
        EXPECT_EQ(target.pressed, c.pressed) << c.note;
    }
    EXPECT_TRUE(target.commands.empty());
}

// The presses of 40 and 41 press buttons 5 and 6. The release of 40 presses nothing while 41 is
// still held. The velocity-0 release of 41 leaves nothing held and falls back to button 1.
TEST_F(MidiPoll, ReleasingTheLastHeldTriggerReturnsToButtonOne) {
    NoteOn(40);
    NoteOn(41);
    NoteOff(40);
    Send(kNoteOn, 41, 0);  // velocity 0: a release
    // Four events need four ticks, since each tick takes one event from the ring.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Tick());
    EXPECT_EQ(target.pressed, (std::vector<int>{5, 6, 1}));
    EXPECT_EQ(midi.heldNotes, 0);

    // A release with nothing held presses nothing.
    target.Forget();
    // With nothing held, a release gives no fallback to button 1, but it is still reported
    // handled.
    NoteOff(50);
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(target.pressed.empty());
}

// The program number is the page number. Programs 0, 13 and 127 lie outside 1 to 12 and select
// nothing, though their ticks still return true.
TEST_F(MidiPoll, ProgramChangesOneToTwelveSelectPages) {
    for (int program : {0, 13, 12, 1, 127}) Send(kProgram, static_cast<std::uint8_t>(program));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Tick());
    EXPECT_EQ(target.pages, (std::vector<int>{12, 1}));
    // Control changes, pitch bend and the rest are not MIDI's business here.
    Send(kControl, 36, 127);
    Send(0xE0, 36, 127);
    EXPECT_FALSE(Tick());
    EXPECT_FALSE(Tick());
    EXPECT_TRUE(target.pressed.empty());
}

// Note 88 maps to command 30100. While it is held, every tick runs the command once more, even a
// tick that takes another event. The press of 86 and a note-off for 86 are consumed without
// disturbing the held key, so four ticks give four commands.
TEST_F(MidiPoll, AHeldRepeatKeyRunsItsCommandEveryTickUntilReleased) {
    NoteOn(88);
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(Tick());
    NoteOn(86);  // another repeat key while 88 is held: used up
    EXPECT_TRUE(Tick());
    NoteOff(86);  // not the held key
    EXPECT_TRUE(Tick());
    EXPECT_EQ(target.commands, (std::vector<int>{30100, 30100, 30100, 30100}));
    EXPECT_EQ(midi.awaitedNote.type, kNoteOff);

    // The tick that takes 88's release returns true without running the command. The next tick has
    // neither an event nor a held key, so it returns false.
    NoteOff(88);
    EXPECT_TRUE(Tick()) << "the release itself is handled";
    EXPECT_FALSE(Tick());
    EXPECT_EQ(target.commands.size(), 4u);
    EXPECT_EQ(midi.waiting, 0);
}

// Of the keys 84 to 96, eight have commands and 85, 87, 90, 92 and 94 have none. A press without a
// command still sets waiting to 1, but its tick returns false. The velocity-0 release clears
// waiting and returns true.
TEST_F(MidiPoll, EveryRepeatKeyHasItsCommandOrNone) {
    struct Case {
        int note;
        int command;
    };
    for (const Case& c : {Case{84, 30300}, Case{86, 30301}, Case{88, 30100}, Case{89, 30101}, Case{91, 30102},
                          Case{93, 30103}, Case{95, 30104}, Case{96, 30105}, Case{85, 0}, Case{87, 0}, Case{90, 0},
                          Case{92, 0}, Case{94, 0}}) {
        target.Forget();
        NoteOn(c.note);
        EXPECT_EQ(Tick(), c.command != 0) << c.note;
        EXPECT_EQ(midi.waiting, 1) << c.note;
        EXPECT_EQ(target.commands, c.command ? std::vector<int>{c.command} : std::vector<int>{}) << c.note;
        Send(kNoteOn, static_cast<std::uint8_t>(c.note), 0);
        EXPECT_TRUE(Tick());
        EXPECT_EQ(midi.waiting, 0) << c.note;
    }
}

// While stopped, ticks act on nothing and the three events stay in the ring. Start empties the
// ring, so this backlog is never acted on.
TEST_F(MidiPoll, NothingIsActedOnBeforePlayOrAfterPauseAndPlayDiscardsTheBacklog) {
    midi.Stop();
    NoteOn(88);
    NoteOn(40);
    Send(kProgram, 3);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(midi.Queue()->Count(), 3u) << "events wait in the ring while stopped";
    midi.Start();
    EXPECT_TRUE(midi.QueueEmpty());
    EXPECT_FALSE(Tick());

    // Pause lets go of a held key and of held triggers.
    NoteOn(40);
    NoteOn(91);
    // The first tick presses button 5 for note 40. The second takes 91 and runs 30102 once.
    Tick();
    Tick();
    // Stop clears both waiting and heldNotes, so the note-off for 40 sent afterwards is never
    // acted on.
    midi.Stop();
    EXPECT_EQ(midi.waiting, 0);
    EXPECT_EQ(midi.heldNotes, 0);
    NoteOff(40);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(target.pressed, std::vector<int>{5});
    EXPECT_EQ(target.commands, std::vector<int>{30102});
}

// Key 84 (30300) is held, then the panel is closed, and every note from 36 to 96 is pressed and
// released, followed by a program change. Ticks run until the ring is empty, and only 84's release
// has an effect. The count in handled is not checked.
TEST_F(MidiPoll, WithoutAPanelOnlyTheReleaseOfAHeldKeyCounts) {
    NoteOn(84);
    Tick();
    target.panelOpen = false;
    target.Forget();
    for (int note = 36; note <= 96; ++note) {
        NoteOn(note);
        NoteOff(note);
    }
    Send(kProgram, 5);
    int handled = 0;
    while (!midi.QueueEmpty()) handled += Tick() ? 1 : 0;
    EXPECT_TRUE(target.pressed.empty());
    EXPECT_TRUE(target.pages.empty());
    EXPECT_EQ(midi.waiting, 0) << "84's release still let the key go";
    // The zoom ran while 84 was held, until its release was taken.
    EXPECT_FALSE(target.commands.empty());
    for (int command : target.commands) EXPECT_EQ(command, 30300);

    // Without a panel, a repeat key's press does not start waiting, and its tick returns false.
    NoteOn(88);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(midi.waiting, 0) << "a repeat key is dropped without a panel";
}

// Every status byte with data bytes in and out of range, as the callback
// and the poll get them: only note-on, note-off and program change act, and
// only as named.
TEST_F(MidiPoll, EveryStatusAndDataByteActsOnlyAsNamed) {
    // The data bytes straddle the edges of the trigger range 36–83, the repeat range 84–96 and the
    // program range 1–12, and include bytes above 127. None of them is a repeat key without a
    // command.
    const std::uint8_t data[] = {0, 1, 12, 13, 35, 36, 83, 84, 88, 96, 97, 127, 128, 164, 200, 255};
    // Velocity 0 makes a note-on a release; 128 and 255 lie beyond the 7-bit range.
    const std::uint8_t velocities[] = {0, 1, 127, 128, 255};
    // Over 256 × 16 × 5 = 20480 cases, each a single event and a single tick.
    for (int status = 0; status < 256; ++status) {
        for (std::uint8_t d1 : data) {
            for (std::uint8_t d2 : velocities) {
                target.Forget();
                Send(static_cast<std::uint8_t>(status), d1, d2);
                const bool handled = Tick();
                const int type = status & 0xF0;
                // On any channel, a note-on counts as a press only with nonzero velocity. For
                // example, 0x95, 40, 1 presses button 5, while 0x95, 40, 0 presses nothing.
                const bool on = type == 0x90 && d2 != 0;
                std::vector<int> pressed;
                if (on && d1 >= 36 && d1 <= 83) pressed.push_back(d1 - 35);
                std::vector<int> pages;
                if (type == 0xC0 && d1 >= 1 && d1 <= 12) pages.push_back(d1);
                ASSERT_EQ(target.pressed, pressed) << status << " " << int{d1} << " " << int{d2};
                ASSERT_EQ(target.pages, pages) << status << " " << int{d1} << " " << int{d2};
                std::vector<int> commands;
                // RepeatCommand returns 0 for a note without a command, so only a command key
                // expects an entry.
                if (on && MidiControl::RepeatCommand(d1) != 0) commands.push_back(MidiControl::RepeatCommand(d1));
                ASSERT_EQ(target.commands, commands) << status << " " << int{d1} << " " << int{d2};
                // This holds for every note-off, note-on and program change because the data bytes
                // avoid 85, 87, 90, 92 and 94. Those keys' presses tick false.
                ASSERT_EQ(handled, type == 0x80 || type == 0x90 || type == 0xC0) << status;
                // Let go of whatever was held so each case starts afresh.
                if (midi.waiting) {
                    Send(0x80, midi.awaitedNote.data1);
                    Tick();
                }
                midi.heldNotes = 0;
            }
        }
    }
}

}  // namespace
}  // namespace vyr
