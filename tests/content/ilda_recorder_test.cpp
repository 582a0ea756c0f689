/*
 * Runs the ILDA recorder through its frame calls and compares the bytes written with headers built
 * in this file. A recording is StartRecording, then per frame BeginFrame, one WritePoint per point
 * and EndFrame, and ends with Finish, which adds an end header with no points. OnDisplayRecord
 * asks the host for a file and starts a recording, completing any recording already running. Each
 * section is a 32-byte header followed by 8 bytes per point. The recorder shares RecorderState
 * with the test and calls the fixture's frameLimit_ when the configured frame count is reached.
 */
#include "content/ilda_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/ilda_reader.h"
#include "support/fake_host.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using test::Byte;
using test::Word;

// A recorder section header as the file must hold it.
std::string RecordedHeader(const std::string& name, int points, int number, int total) {
    // The 32 bytes are "ILDA", four zero bytes, an 8-byte name and an 8-byte text, then the point
    // count, frame number and total frames as words, and two zero bytes; the total word therefore
    // sits at offset 28.
    return "ILDA" + Byte(0) + Byte(0) + Byte(0) + Byte(0) + name + "Vantrel " + Word(points) + Word(number) +
           Word(total) + Byte(0) + Byte(0);
}
const std::string kFrameName = "Test Frm";
// Eight bytes, like kFrameName, so the end header keeps the same 32-byte size.
const std::string kEndName = std::string("End") + '\0' + "000" + '\0';

class IldaRecorderTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name = "take.ild") const { return home_.File(name); }

    // One frame of `points` (x, y, z, status).
    void Frame(const std::vector<std::array<int, 4>>& points) {
        recorder_.BeginFrame();
        for (const auto& p : points) {
            recorder_.WritePoint(static_cast<std::int16_t>(p[0]), static_cast<std::int16_t>(p[1]),
                                 static_cast<std::int16_t>(p[2]), static_cast<std::uint16_t>(p[3]));
        }
        recorder_.EndFrame();
    }

    test::TempHome home_;
    test::FakeHost host_;
    Settings settings_;
    RecorderState state_;
    std::function<void()> frameLimit_;  // what the view does at the frame limit
    // Declared after state_, settings_ and host_, so those are built before the recorder that
    // takes them. The lambda reads frameLimit_ at call time, so each test can set it after
    // construction.
    IldaRecorder recorder_{state_, settings_, host_, [this] {
                               if (frameLimit_) frameLimit_();
                           }};
};

TEST_F(IldaRecorderTest, ThreeOfThreeFramesEndByThemselvesWithTheEndMarker) {
    settings_.RECORD_FRAMES_TO_WRITE = 3;
    int limits = 0;
    // Stands in for the view at the frame limit by finishing the recording.
    frameLimit_ = [&] {
        ++limits;
        recorder_.Finish();
    };
    ASSERT_TRUE(recorder_.StartRecording(Path()));
    EXPECT_EQ(host_.panes[0], "Recording to take.ild (0 of 3 frames)");
    Frame({{-1, 2, -3, 0x4005}, {32767, -32768, 0, 0x0007}});
    EXPECT_EQ(host_.panes[0], "Recording to take.ild (1 of 3 frames)");
    // An empty frame still writes its header, with a point count of 0.
    Frame({});
    EXPECT_EQ(limits, 0);
    // The third frame reaches RECORD_FRAMES_TO_WRITE of 3, so the callback runs once and its
    // Finish ends the recording.
    Frame({{100, 200, 300, 0x00FF}});
    EXPECT_EQ(limits, 1);
    EXPECT_FALSE(recorder_.Recording());
    EXPECT_EQ(host_.panes[0], "Recorded 3 frames to take.ild");

    // Frame numbers run 0, 1, 2; the end header takes number 3 and total 3.
    const std::string expected = RecordedHeader(kFrameName, 2, 0, 3) + Word(-1) + Word(2) + Word(-3) + Word(0x4005) +
                                 Word(32767) + Word(-32768) + Word(0) + Word(7) +
                                 RecordedHeader(kFrameName, 0, 1, 3) +
                                 RecordedHeader(kFrameName, 1, 2, 3) + Word(100) + Word(200) + Word(300) + Word(0xFF) +
                                 RecordedHeader(kEndName, 0, 3, 3);
    EXPECT_EQ(test::ReadFileBytes(Path()), expected);

    std::unique_ptr<FrameSequence> sequence;
    IldaReadStats stats;
    ASSERT_EQ(DoReadILDAFile(Path(), sequence, &stats), 1);
    EXPECT_TRUE(stats.endMarker);
    ASSERT_EQ(sequence->Size(), 3u);
    // The status word is read back unchanged.
    EXPECT_EQ(sequence->Frames().front().Points()[0].status, 0x4005);
    EXPECT_THAT(home_, test::LogHas("Saving ILDA file: " + Path(), 1));
}

TEST_F(IldaRecorderTest, AnEarlyEndPatchesEveryHeaderToTheFramesWritten) {
    settings_.RECORD_FRAMES_TO_WRITE = 10;
    ASSERT_TRUE(recorder_.StartRecording(Path()));
    Frame({{1, 1, 1, 0x4001}});
    Frame({{2, 2, 2, 0x4001}, {3, 3, 3, 1}});
    // Finish after 2 of 10 frames rewrites each frame header's total word to 2, while the expected
    // end header keeps 10.
    recorder_.Finish();
    EXPECT_FALSE(recorder_.Recording());

    const std::string expected = RecordedHeader(kFrameName, 1, 0, 2) + Word(1) + Word(1) + Word(1) + Word(0x4001) +
                                 RecordedHeader(kFrameName, 2, 1, 2) + Word(2) + Word(2) + Word(2) + Word(0x4001) +
                                 Word(3) + Word(3) + Word(3) + Word(1) + RecordedHeader(kEndName, 0, 2, 10);
    EXPECT_EQ(test::ReadFileBytes(Path()), expected);
    std::unique_ptr<FrameSequence> sequence;
    ASSERT_EQ(DoReadILDAFile(Path(), sequence), 1);
    EXPECT_EQ(sequence->Size(), 2u);
}

TEST_F(IldaRecorderTest, FrameLimitAboveTheTableIsLimitedAndZeroRecordsNothing) {
    settings_.RECORD_FRAMES_TO_WRITE = 5000;
    host_.answers.push_back(Path());
    recorder_.OnDisplayRecord();
    ASSERT_TRUE(recorder_.Recording());
    // 5000 is above 1000, so 1000 frames are allowed and a log line says so once.
    EXPECT_EQ(state_.framesToWrite, 1000);
    EXPECT_THAT(
        home_,
        test::LogHas("OnDisplayRecord(): RECORD_FRAMES_TO_WRITE 5000 is more than 1000; recording 1000 frames.", 1));
    Frame({{5, 5, 5, 0x4000}});
    recorder_.Finish();
    // Offset 28 is the first header's total word; after one frame and Finish it holds 1, not 1000.
    EXPECT_EQ(test::ReadFileBytes(Path()).substr(28, 2), Word(1));

    settings_.RECORD_FRAMES_TO_WRITE = 0;
    host_.dialogs.clear();
    // A frame count of 0 refuses at once: no dialog, one message and one log line.
    recorder_.OnDisplayRecord();
    EXPECT_FALSE(recorder_.Recording());
    EXPECT_TRUE(host_.dialogs.empty()) << "no file is asked for";
    EXPECT_EQ(host_.messages, (std::vector<std::string>{"OnDisplayRecord(): RECORD_FRAMES_TO_WRITE is 0; nothing is recorded."}));
    EXPECT_THAT(home_, test::LogHas("OnDisplayRecord(): RECORD_FRAMES_TO_WRITE is 0; nothing is recorded.", 1));
}

TEST_F(IldaRecorderTest, TheDialogIsAskedForAnIldaFileAndACancelOnlyLogs) {
    // No answer is queued, so the save dialog counts as cancelled: only a log line, no message.
    recorder_.OnDisplayRecord();
    ASSERT_EQ(host_.dialogs.size(), 1u);
    const FileDialogRequest& request = host_.dialogs[0];
    EXPECT_EQ(request.title, "Save ILDA File");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].text, "ILDA laser display files *.ild");
    EXPECT_FALSE(request.mustExist);
    EXPECT_FALSE(recorder_.Recording());
    EXPECT_THAT(home_, test::LogHas("OnDisplayRecord(): GetSaveFileName() failed.", 1));
    EXPECT_TRUE(host_.messages.empty());

    // A file that cannot be created: logged, shown, nothing recorded.
    const std::string unreachable = home_.File("no/such/folder/take.ild");
    host_.answers.push_back(unreachable);
    recorder_.OnDisplayRecord();
    EXPECT_FALSE(recorder_.Recording());
    const std::vector<std::string> log = home_.LogLines();
    EXPECT_THAT(log, test::LogHas("Saving ILDA file: " + unreachable, 1));
    EXPECT_THAT(log, test::LogHas("OnDisplayRecord(): Unable to open file " + unreachable, 1));
    ASSERT_EQ(host_.messages.size(), 1u);
    // The message adds the system's error text in parentheses to the logged text.
    EXPECT_EQ(host_.messages[0], "OnDisplayRecord(): Unable to open file " + unreachable + " (No such file or directory)");
}

TEST_F(IldaRecorderTest, ASecondRecordCommandCompletesTheFirstFile) {
    settings_.RECORD_FRAMES_TO_WRITE = 10;
    ASSERT_TRUE(recorder_.StartRecording(Path("first.ild")));
    Frame({{1, 2, 3, 0x4000}});
    host_.answers.push_back(Path("second.ild"));
    // The new record command finishes first.ild before opening second.ild, and the frame counter
    // restarts at 0.
    recorder_.OnDisplayRecord();
    ASSERT_TRUE(recorder_.Recording());
    EXPECT_EQ(state_.fileName, Path("second.ild"));
    EXPECT_EQ(state_.frameCounter, 0);
    std::unique_ptr<FrameSequence> first;
    ASSERT_EQ(DoReadILDAFile(Path("first.ild"), first), 1);
    EXPECT_EQ(first->Size(), 1u);
    // Worked: 32 bytes of frame header, 8 for the one point and 32 for the end header make 72.
    EXPECT_EQ(test::ReadFileBytes(Path("first.ild")).size(), 32u + 8u + 32u);
}

TEST_F(IldaRecorderTest, AFrameOfMoreThan65535PointsKeepsTheFirst65535) {
    ASSERT_TRUE(recorder_.StartRecording(Path()));
    // 70000 points exceed what the 16-bit point count can hold, so each of these two frames keeps
    // 65535, and the log line appears once for the whole recording.
    std::vector<std::array<int, 4>> many(70000, {7, 8, 9, 1});
    Frame(many);
    Frame(many);
    Frame({{1, 1, 1, 0x4000}});
    recorder_.Finish();
    const std::string line = "Recording: a frame has more than 65535 points; the rest of it is not recorded in " + Path();
    EXPECT_THAT(home_, test::LogHas(line, 1)) << "once per recording";
    std::unique_ptr<FrameSequence> sequence;
    ASSERT_EQ(DoReadILDAFile(Path(), sequence), 1);
    ASSERT_EQ(sequence->Size(), 3u);
    EXPECT_EQ(sequence->Frames()[0].Size(), 65535u);
    EXPECT_EQ(sequence->Frames()[1].Size(), 65535u);
    EXPECT_EQ(sequence->Frames()[2].Size(), 1u);
}

TEST_F(IldaRecorderTest, JumpTestLooksAtTheLastPointOfTheFrameOnly) {
    ASSERT_TRUE(recorder_.StartRecording(Path()));
    recorder_.BeginFrame();
    // With no point yet written in the frame, there is nothing to jump from.
    EXPECT_FALSE(recorder_.JumpTooFar(32767, 32767)) << "nothing written yet in this frame";
    recorder_.WritePoint(-20000, 0, 0, 0);
    // Worked: from x -20000, a jump to 12768 is 32768 and too far, while 12767 is 32767 and
    // allowed. The same limit holds on y: 32768 from 0 fails and 32767 passes.
    EXPECT_TRUE(recorder_.JumpTooFar(20000, 0));
    EXPECT_TRUE(recorder_.JumpTooFar(12768, 0));
    EXPECT_FALSE(recorder_.JumpTooFar(12767, 0));
    EXPECT_TRUE(recorder_.JumpTooFar(-20000, -32768));
    EXPECT_FALSE(recorder_.JumpTooFar(-20000, 32767));
    recorder_.EndFrame();
    recorder_.BeginFrame();
    // A new frame forgets the last point, so the same jump passes again.
    EXPECT_FALSE(recorder_.JumpTooFar(20000, 0));
    recorder_.Finish();
}

TEST_F(IldaRecorderTest, AWriteFailureIsReportedOnceAndEndsTheRecording) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail for lack of space, so the first frame already ends the recording.
    ASSERT_TRUE(recorder_.StartRecording("/dev/full"));
    Frame({{1, 2, 3, 0x4000}});
    EXPECT_FALSE(recorder_.Recording());
    const std::string text = "Recording: Unable to write ILDA file /dev/full (No space left on device); recording stopped.";
    EXPECT_THAT(home_, test::LogHas(text, 1));
    EXPECT_EQ(host_.messages, std::vector<std::string>{text});
    // The pane shows the file's base name and the error text.
    EXPECT_EQ(host_.panes[0], "Recording to full stopped: No space left on device");
    // Nothing more happens on the next ticks.
    Frame({{1, 2, 3, 0x4000}});
    recorder_.Finish();
    // Still one message: the later frame and Finish report nothing more.
    EXPECT_EQ(host_.messages.size(), 1u);
}

TEST_F(IldaRecorderTest, ARecordingWhoseFolderIsRemovedStopsWithTheReason) {
    std::filesystem::create_directory(home_.File("takes"));
    const std::string path = home_.File("takes/take.ild");
    ASSERT_TRUE(recorder_.StartRecording(path));
    Frame({{1, 2, 3, 0x4000}});
    ASSERT_TRUE(recorder_.Recording());
    // The folder disappears after one good frame; the next frame's write must fail and stop the
    // recording with this reason.
    std::filesystem::remove_all(home_.File("takes"));
    Frame({{1, 2, 3, 0x4000}});
    EXPECT_FALSE(recorder_.Recording());
    const std::string text =
        "Recording: Unable to write ILDA file " + path + " (No such file or directory); recording stopped.";
    EXPECT_THAT(home_, test::LogHas(text, 1));
    EXPECT_EQ(host_.messages, std::vector<std::string>{text});
}

}  // namespace
}  // namespace vyr
