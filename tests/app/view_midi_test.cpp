// The view's MIDI input: made at start-up on the service the front end
// hands over, started and stopped with playback, closed at shutdown.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "support/ilda_bytes.h"
#include "app/orbit3d_view.h"
#include "support/fake_midi_service.h"
#include "support/log_lines.h"
#include "support/view_rig.h"

namespace vyr {
namespace {

class ViewMidi : public test::ViewInHome {
protected:
    // Makes a fake MIDI service with the given number of devices and starts the view on it. The
    // fixture keeps ownership and the view gets only the raw pointer, so tests can send events and
    // read the fake's call list afterwards.
    void Start(unsigned devices) {
        midi_ = std::make_unique<test::FakeMidiService>(devices);
        StartView({}, {.midi = midi_.get()});
    }

    std::unique_ptr<test::FakeMidiService> midi_;
};

TEST_F(ViewMidi, DevicesOpenAtStartUpAndTheirCountIsShown) {
    Start(2);
    ASSERT_NE(view_->midi(), nullptr);
    EXPECT_EQ(host_.panes[3], "MIDI: 2");
    const std::vector<std::string> log = home_.LogLines();
    // LineIndex gives a line's position in the log, negative when absent. This lets the test check
    // that the device line comes first, the created line right after it, and the program start
    // line later.
    const std::ptrdiff_t started = test::LineIndex(log, "Midi::Midi(): MIDI input started for device 1");
    const std::ptrdiff_t created = test::LineIndex(log, "Midi object successfully created and initialized.");
    ASSERT_GE(started, 0);
    EXPECT_EQ(created, started + 1);
    EXPECT_GT(test::LineIndex(log, "Starting program VYR_Player from directory"), created);
    EXPECT_THAT(log, ::testing::Not(test::LogHas("No MIDI devices opened.")));
}

TEST_F(ViewMidi, WithoutDevicesThereIsNoMidiObject) {
    Start(0);
    EXPECT_EQ(view_->midi(), nullptr);
    EXPECT_EQ(host_.panes[3], "MIDI: 0");
    const std::vector<std::string> log = home_.LogLines();
    const std::ptrdiff_t none = test::LineIndex(log, "No MIDI devices currently connected.");
    ASSERT_GE(none, 0);
    // With zero devices, the two no-device lines are logged back to back and the view holds no
    // Midi object.
    EXPECT_EQ(test::LineIndex(log, "No MIDI devices opened."), none + 1);
    // Playing, pausing and ticking without MIDI input are as ever.
    view_->OnDisplayPlay();
    view_->OnTimer(1);
    view_->OnCommand(kCmdPause);
    app_->Close();
    // The fake recorded no call at all, so play, tick, pause and close never touch the service
    // when no device was opened.
    EXPECT_TRUE(midi_->calls.empty());
}

TEST_F(ViewMidi, PlayAndPauseStartAndStopTakingEvents) {
    Start(1);
    // A reference to the view's Midi object, read throughout the test to watch its running flag
    // and queue as playback changes.
    const Midi& midi = *view_->midi();
    EXPECT_EQ(midi.running, 0);
    // This event arrives before Play; the check after OnDisplayPlay expects the queue to be
    // emptied, so stale input never reaches the show.
    midi_->Send(0, 0x90, 40, 100);
    view_->OnDisplayPlay();
    EXPECT_EQ(midi.running, 1);
    EXPECT_TRUE(midi.QueueEmpty()) << "what came before Play is dropped";

    midi_->Send(0, 0x90, 40, 100);
    // Each display tick takes one queued event, so one send followed by one tick leaves the queue
    // empty.
    view_->OnTimer(1);
    EXPECT_TRUE(midi.QueueEmpty()) << "one event a display tick";

    midi_->Send(0, 0xC0, 2);
    // Pause stops input and clears what was waiting, here the program change sent just before it.
    view_->OnCommand(kCmdPause);
    EXPECT_EQ(midi.running, 0);
    EXPECT_TRUE(midi.QueueEmpty());
    midi_->Send(0, 0x90, 41, 100);
    // While paused, the timer takes nothing, so the note sent after Pause is still queued after a
    // tick.
    view_->OnTimer(1);
    EXPECT_FALSE(midi.QueueEmpty()) << "nothing is taken while paused";
}

TEST_F(ViewMidi, ShutdownClosesEveryDeviceBeforeTheLogEnds) {
    Start(2);
    // Start-up calls are cleared so the list holds only what Close does.
    midi_->calls.clear();
    app_->Close();
    // Each device is stopped, reset and closed in that order, and device 0 is finished before
    // device 1 starts.
    EXPECT_EQ(midi_->calls,
              (std::vector<std::string>{"Stop 0", "Reset 0", "Close 0", "Stop 1", "Reset 1", "Close 1"}));
    EXPECT_FALSE(midi_->IsOpen(0));
    // The terminating line stays the last line of the log, so the devices are closed before it is
    // written.
    EXPECT_EQ(home_.LogLines().back(), "Terminating program VYR_Player...");
}

// Each JD 1 holds one tick when no track is loaded, so the script's read
// position tells on which ticks the interpreter ran.
constexpr const char* kStepScript = "VYR_PLAYER_SCRIPT\r\nJD 1\r\nJD 1\r\nJD 1\r\nJD 1\r\nJD 1\r\nES\r\n";

class ViewMidiLive : public ViewMidi {
protected:
    void SetUp() override {
        ViewMidi::SetUp();
        // In gtest, a skip raised in the base SetUp only returns from that call, so this check
        // keeps a skipped test from building the show.
        if (IsSkipped()) return;
        Settings settings;
        settings.CONTENT_DIRECTORY_NAME = home_.Path().string() + "/";
        ASSERT_TRUE(WriteConfiguration(home_.File(kConfigurationFileName), settings));
        // The .clv file below puts a and b on page 1 as buttons 1 and 2, titled A and B, and c on
        // page 2 as button 1, titled C.
        for (const char* name : {"a.cts", "b.cts", "c.cts"}) test::WriteFileBytes(home_.File(name), kStepScript);
        test::WriteFileBytes(home_.File("show.clv"), "VYR_PLAYER_LIVE_CONTROL\r\nPAGE 1\r\n1 a.cts A\r\n2 b.cts B\r\n"
                                                    "PAGE 2\r\n1 c.cts C\r\n");
        // The show file is opened after Start and playback begins last, so each test starts on
        // page 1 with no button chosen.
        Start(1);
        view_->files().Open(kCmdOpenClv, home_.File("show.clv"));
        ASSERT_NE(view_->liveControl(), nullptr);
        view_->OnDisplayPlay();
    }

    // One display tick with the event sent just before it.
    void TickWith(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        midi_->Send(0, status, data1, data2);
        view_->OnTimer(1);
    }
    // Returns 0 when no script is loaded; each JD 1 consumed moves the offset forward, which shows
    // whether the interpreter ran on a tick.
    std::size_t ScriptAt() const { return view_->script().stream ? view_->script().stream->Tell() : 0; }
};

TEST_F(ViewMidiLive, NotesPressButtonsAndProgramChangesSelectPages) {
    CLiveControl& panel = *view_->liveControl();
    // 0x90 is a MIDI note-on; notes 36 and 37 press buttons 1 and 2 of the current page, and the
    // window title follows the chosen button.
    TickWith(0x90, 36, 100);
    EXPECT_EQ(panel.queButton, 1);
    EXPECT_EQ(host_.title, "A");
    TickWith(0x90, 37, 100);
    EXPECT_EQ(panel.queButton, 2);
    EXPECT_EQ(host_.title, "B");
    // 0x80 is a note-off; the note-on with velocity 0 two lines down is also taken as a release.
    TickWith(0x80, 36, 0);
    EXPECT_EQ(host_.title, "B") << "a trigger note is still held";
    TickWith(0x90, 37, 0);
    EXPECT_EQ(host_.title, "A") << "all released: back to button 1";

    // 0xC0 is a program change: program 2 selects page 2, while program 13, a page the file lacks,
    // leaves the page as it is.
    TickWith(0xC0, 2, 0);
    EXPECT_EQ(panel.currentPage, 2);
    TickWith(0x90, 36, 100);
    EXPECT_EQ(host_.title, "C");
    TickWith(0xC0, 13, 0);
    EXPECT_EQ(panel.currentPage, 2);
}

TEST_F(ViewMidiLive, TheScriptRunsOnANewSelectionButNotOnOtherMidiTicks) {
    TickWith(0x90, 36, 100);
    ASSERT_TRUE(view_->script().StreamPresent());
    const std::size_t afterPress = ScriptAt();
    EXPECT_GT(afterPress, 0u) << "the pressed button's script ran on the same tick";

    // A page change is MIDI's business but picks no button: the tracks are
    // drawn and the script waits.
    TickWith(0xC0, 1, 0);
    // The page-change tick leaves the offset unmoved; the plain tick after it moves it on.
    EXPECT_EQ(ScriptAt(), afterPress);
    view_->OnTimer(1);
    EXPECT_GT(ScriptAt(), afterPress);
}

TEST_F(ViewMidiLive, EventsOfAPauseAreDroppedAtPlay) {
    // Pause first, then events the following Play must drop: over two ticks neither the button-2
    // note nor the page change takes effect.
    view_->OnCommand(kCmdPause);
    midi_->Send(0, 0x90, 37, 100);
    midi_->Send(0, 0xC0, 2);
    view_->OnDisplayPlay();
    view_->OnTimer(1);
    view_->OnTimer(1);
    EXPECT_EQ(view_->liveControl()->currentPage, 1);
    EXPECT_EQ(view_->liveControl()->queButton, 0);
}

TEST_F(ViewMidiLive, AHeldKeyTurnsTheEffectTracksOncePerTickUntilReleased) {
    const std::string square = home_.File("square.ild");
    test::WriteFileBytes(square, test::SquareIlda());
    view_->files().OnOpenIldaFile(square);
    const Track* track = view_->tracks().GetTrack(1);
    ASSERT_NE(track, nullptr);
    // Confirms that track 1, where the square was loaded, is flagged for effects, which the held
    // key needs.
    ASSERT_EQ(view_->form().trackEffects[0], 1);
    // One tick first, so the camera has its starting position before the reference distance is
    // taken.
    view_->OnTimer(1);
    auto from = [track] { return track->camera.fromPoint; };
    auto distance = [track] {
        const Vec3 f = track->camera.fromPoint;
        return std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    };
    const float startDistance = distance();

    TickWith(0x90, 88, 100);  // rotate about X while held
    std::vector<Vec3> seen{from()};
    for (int tick = 0; tick < 3; ++tick) {
        if (tick == 1) midi_->Send(0, 0x90, 86, 100);  // zoom out, while 88 is held: used up
        view_->OnTimer(1);
        seen.push_back(from());
    }
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // The held key must move y or z on every tick, including the tick on which 86 was sent.
        EXPECT_FALSE(seen[i].y == seen[i - 1].y && seen[i].z == seen[i - 1].z) << "tick " << i;
    }
    // Turning keeps the camera's distance from the origin within 0.1 percent, so the zoom note
    // sent while 88 was held had no effect.
    EXPECT_NEAR(distance(), startDistance, startDistance * 1e-3) << "turned, never zoomed";

    TickWith(0x80, 88, 0);
    // One tick after the release settles the position; from then on y and z stay put.
    view_->OnTimer(1);
    const Vec3 released = from();
    view_->OnTimer(1);
    view_->OnTimer(1);
    EXPECT_EQ(from().y, released.y);
    EXPECT_EQ(from().z, released.z);
}

}  // namespace
}  // namespace vyr
