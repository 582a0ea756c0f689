// The record command in a started player: the ticks it records, the end it
// comes to by itself, Close Track List and shutdown while recording, and
// write failures that must not stop the show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/config_file.h"
#include "app/main_window.h"
#include "content/ilda_reader.h"
#include "playback/main_loop.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/view_rig.h"

namespace vyr {
namespace {

// Each test starts the player through StartPlaying, then queues a save path and issues the record
// command through Record.
class RecordingView : public test::ViewInHome {
protected:
    // Starts the player with `frames` as the frame limit and the laser on,
    // playing a square.
    void StartPlaying(std::uint16_t frames) {
        Settings settings;
        settings.RECORD_FRAMES_TO_WRITE = frames;
        settings.DISPLAY_LASER = 1;
        WriteSettings(settings);
        const std::string show = home_.File("show.ild");
        test::WriteFileBytes(show, test::SquareIlda(2));
        StartView({show});
        // Passing the ILDA path as a start word makes the player start playing it, so the display
        // timer is running before any recording starts.
        ASSERT_TRUE(host_.Running(DISPLAY_TIMER));
    }

    void Record(const std::string& path) {
        host_.answers.push_back(path);
        ASSERT_TRUE(view_->OnCommand(kCmdRecord));
    }
    void Ticks(int n) { Tick(n); }
    std::unique_ptr<FrameSequence> ReadBack(const std::string& path) {
        std::unique_ptr<FrameSequence> sequence;
        // A return of 1 from DoReadILDAFile is a successful read; any other value fails the test
        // that called ReadBack.
        EXPECT_EQ(DoReadILDAFile(path, sequence), 1);
        return sequence;
    }
    int FramesSentToTheDac() const { return static_cast<int>(Frames().size()); }
};

TEST_F(RecordingView, TheRecordCommandRecordsEachTickAndTheLimitClosesTheTrackList) {
    StartPlaying(3);
    const std::string path = home_.File("take.ild");
    Record(path);
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].title, "Save ILDA File");
    // Pane 0 shows the file name together with the frames written so far and the limit, starting
    // at 0 of 3.
    EXPECT_EQ(host_.panes[0], "Recording to take.ild (0 of 3 frames)");
    Ticks(2);
    EXPECT_EQ(host_.panes[0], "Recording to take.ild (2 of 3 frames)");
    // Two ticks into a limit of 3, the track list has not been closed yet.
    EXPECT_THAT(home_, test::LogHas("Entering OnFileClosetracklist()", 0));
    Ticks(1);

    // The third frame closed the track list: playback stopped, the tracks stayed.
    EXPECT_THAT(home_, test::LogHas("Entering OnFileClosetracklist()", 1));
    EXPECT_FALSE(host_.Running(DISPLAY_TIMER));
    // The limit closes the track list only to end the recording: playback stops, but the one
    // loaded track stays.
    EXPECT_EQ(view_->tracks().count, 1);
    EXPECT_EQ(view_->recording().file, nullptr);
    EXPECT_EQ(host_.panes[0], "Recorded 3 frames to take.ild");

    IldaReadStats stats;
    std::unique_ptr<FrameSequence> sequence;
    ASSERT_EQ(DoReadILDAFile(path, sequence, &stats), 1);
    // The finished file carries its end marker, holds exactly the 3 recorded frames, and the first
    // point of each frame is blanked.
    EXPECT_TRUE(stats.endMarker);
    ASSERT_EQ(sequence->Size(), 3u);
    for (const Frame& frame : sequence->Frames()) {
        ASSERT_FALSE(frame.Empty());
        EXPECT_TRUE(frame.Points()[0].Blanked());
    }

    // Without a recording, closing the track list empties it.
    view_->OnFileCloseTrackList();
    // With no recording running, the same close empties the track list.
    EXPECT_EQ(view_->tracks().count, 0);
}

TEST_F(RecordingView, CloseTrackListAndShutdownWhileRecordingLeaveACompleteFile) {
    StartPlaying(10);
    const std::string closed = home_.File("closed.ild");
    Record(closed);
    Ticks(2);
    ASSERT_TRUE(view_->OnCommand(kCmdCloseTrackList));
    // Closing the track list mid-take finishes the file: it reads back as the 2 frames recorded,
    // and its bytes at offset 28 equal test::Word(2).
    EXPECT_EQ(view_->tracks().count, 1) << "the tracks stay for another take";
    EXPECT_EQ(ReadBack(closed)->Size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(closed).substr(28, 2), test::Word(2));

    // Playback is started again because closing the track list stopped it.
    view_->OnDisplayPlay();
    const std::string cut = home_.File("cut.ild");
    Record(cut);
    Ticks(4);
    app_->Close();
    const std::string bytes = test::ReadFileBytes(cut);
    ASSERT_GE(bytes.size(), 32u);
    // Closing the app mid-take still ends the file with a 32-byte section that starts with "ILDA"
    // and four zero bytes; the two bytes at six from the end equal test::Word(4).
    EXPECT_EQ(bytes.substr(bytes.size() - 32, 8), std::string("ILDA") + std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(bytes.size() - 6, 2), test::Word(4)) << "the end section counts the frames";
    EXPECT_EQ(ReadBack(cut)->Size(), 4u);
}

TEST_F(RecordingView, AWriteFailureStopsTheRecordingButNotTheShow) {
    struct Case {
        std::string name;
        std::string path;
        std::string reason;
        bool removeFolder;
    };
    std::filesystem::create_directory(home_.File("takes"));
    // Writes to /dev/full fail with ENOSPC; in the second case the folder is removed after one
    // good tick, so the next write cannot reach its file.
    const std::vector<Case> cases = {
        {"full device", "/dev/full", "No space left on device", false},
        {"folder removed", home_.File("takes/take.ild"), "No such file or directory", true},
    };
    StartPlaying(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Systems without /dev/full skip that case.
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;
        // Messages are cleared so each case sees only its own message.
        host_.messages.clear();
        Record(c.path);
        if (c.removeFolder) {
            Ticks(1);
            ASSERT_NE(view_->recording().file, nullptr);
            std::filesystem::remove_all(home_.File("takes"));
        }
        const int sentBefore = FramesSentToTheDac();
        Ticks(1);
        EXPECT_EQ(view_->recording().file, nullptr);
        const std::string text =
            "Recording: Unable to write ILDA file " + c.path + " (" + c.reason + "); recording stopped.";
        EXPECT_THAT(home_, test::LogHas(text, 1));
        EXPECT_EQ(host_.messages, std::vector<std::string>{text});
        // The show goes on: the timers run and the DAC gets every tick.
        EXPECT_TRUE(host_.Running(DISPLAY_TIMER));
        Ticks(2);
        // The failing tick and the two after it each send one frame to the DAC, 3 in all, and
        // across those ticks the failure is reported just once.
        EXPECT_EQ(FramesSentToTheDac(), sentBefore + 3);
        EXPECT_EQ(view_->tracks().count, 1);
        EXPECT_EQ(host_.messages.size(), 1u);
    }
}

}  // namespace
}  // namespace vyr
