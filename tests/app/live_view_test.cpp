// The live control panel as the view holds it: opening a live control file
// from the menu and the command line, the keys, closing, and what a press
// does to the DAC and the display tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/main_window.h"
#include "app/orbit3d_view.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/view_rig.h"

namespace vyr {
namespace {

// Each of the three scripts the panel names gets these bytes, so every button in show.clv points
// at a script that exists; the lines end in CR LF.
constexpr const char* kScript = "VYR_PLAYER_SCRIPT\r\nJD 5\r\nES\r\n";

class LiveViewTest : public test::ViewInHome {
protected:
    void SetUp() override {
        ViewInHome::SetUp();
        // When the base fixture skips the test, no settings or files are written.
        if (IsSkipped()) return;
        // Scripts are found in the content directory, which the home is here.
        Settings settings;
        settings.CONTENT_DIRECTORY_NAME = home_.Path().string() + "/";
        settings.DISPLAY_LASER = 1;
        WriteSettings(settings);
        for (const char* name : {"a.cts", "b.cts", "c.cts"}) test::WriteFileBytes(home_.File(name), kScript);
        // Page 1 holds buttons 1 and 13 and page 2 holds button 48; as the tests show, command
        // 1401 plays button 1, 1413 button 13 and 1448 button 48, while 1460 and 1461 step the
        // page forward and back.
        Write("show.clv", "VYR_PLAYER_LIVE_CONTROL\r\nPAGE 1\r\n1 a.cts One\r\n13 b.cts Thirteen\r\n"
                          "PAGE 2\r\n48 c.cts Last\r\n");
    }

    void Start(const std::vector<std::string>& words = {}) { StartView(words); }

    std::string Write(const std::string& name, const std::string& bytes) {
        test::WriteFileBytes(home_.File(name), bytes);
        return home_.File(name);
    }

    // The pushed path is what the host answers to the next open dialog; with nothing queued the
    // dialog fails, which the first test relies on.
    void OpenFromMenu(const std::string& path) {
        host_.answers.push_back(path);
        ASSERT_TRUE(view_->OnCommand(kCmdOpenClv));
    }
};

TEST_F(LiveViewTest, KeysDoNothingWithoutAPanel) {
    Start();
    host_.title = "unchanged";
    // Every key command, the close command and both page commands are handled and return true even
    // with no panel, yet none of them loads a script or changes the title.
    for (int command : {1401, 1413, 1425, 1448, 1450, 1460, 1461}) {
        EXPECT_TRUE(view_->OnCommand(command)) << command;
    }
    EXPECT_EQ(view_->liveControl(), nullptr);
    EXPECT_FALSE(view_->script().StreamPresent());
    EXPECT_EQ(host_.title, "unchanged");
    // 1449 is not a handled command, so OnCommand reports false for it.
    EXPECT_FALSE(view_->OnCommand(1449));

    // A cancelled open dialog only leaves its line in the log.
    ASSERT_TRUE(view_->OnCommand(kCmdOpenClv));
    EXPECT_THAT(home_, test::LogHas("OnOpenClvFile(): GetOpenFileName() failed."));
    EXPECT_EQ(view_->liveControl(), nullptr);
}

TEST_F(LiveViewTest, TheMenuOpensAPanelThatTheKeysPlay) {
    Start();
    OpenFromMenu(home_.File("show.clv"));
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].title, "Open 3D Live Control File");
    const std::vector<std::string> log = home_.LogLines();
    // The entry line of OnOpenClvFile is followed at once by the entry of OpenClvFile and then the
    // dialog line, so the file is read before the dialog is created.
    const auto entering = std::find(log.begin(), log.end(), "Entering OnOpenClvFile()");
    ASSERT_NE(entering, log.end());
    ASSERT_LT(entering + 2, log.end());
    EXPECT_EQ(*(entering + 1), "Entering OpenClvFile()");
    EXPECT_EQ(*(entering + 2), "OnOpenClvFile(): Creating dialog");
    // After a successful open the title holds the full path of the file and pane 1 holds "Okay".
    EXPECT_EQ(host_.title, home_.File("show.clv"));
    EXPECT_EQ(host_.panes[1], "Okay");

    CLiveControl* panel = view_->liveControl();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentPage, 1);

    ASSERT_TRUE(view_->OnCommand(1413));  // Shift+F1: button 13
    // The press hands the button's own stream to the script: the pointers are equal, so the stream
    // is not a copy.
    EXPECT_EQ(view_->script().stream, panel->Button(1, 13)->stream.get());
    EXPECT_EQ(host_.title, "Thirteen");
    ASSERT_TRUE(view_->OnCommand(1460));  // Tab
    EXPECT_EQ(panel->currentPage, 2);
    ASSERT_TRUE(view_->OnCommand(1448));  // Alt+F12: button 48
    // The page was switched to 2 by Tab first, because button 48 exists only on page 2.
    EXPECT_EQ(panel->queButton, 48);
    EXPECT_EQ(host_.title, "Last");
    ASSERT_TRUE(view_->OnCommand(1461));  // Shift+Tab
    EXPECT_EQ(panel->currentPage, 1);
    ASSERT_TRUE(view_->OnCommand(1401));  // F1
    EXPECT_EQ(host_.title, "One");

    // A second file reuses the panel; the running script stops first.
    OpenFromMenu(Write("other.clv", "VYR_PLAYER_LIVE_CONTROL\nPAGE 3\n2 a.cts Two\n"));
    // Opening a second file keeps the same panel object, and the dialog line is logged only for
    // the first open.
    EXPECT_EQ(view_->liveControl(), panel);
    EXPECT_THAT(home_, test::LogHas("OnOpenClvFile(): Creating dialog", 1));
    EXPECT_FALSE(view_->script().StreamPresent());
    // Page 1 button 1 is gone because the new file fills the panel afresh, with only page 3 button
    // 2.
    EXPECT_EQ(panel->Button(1, 1), nullptr);
    EXPECT_NE(panel->Button(3, 2), nullptr);

    // CLOSE: no panel, no title.
    ASSERT_TRUE(view_->OnCommand(1450));
    // Close drops the panel and empties the title.
    EXPECT_EQ(view_->liveControl(), nullptr);
    EXPECT_EQ(host_.title, "");
}

TEST_F(LiveViewTest, AMissingScriptFailsTheWholeFileAndLeavesNoPanel) {
    Start();
    OpenFromMenu(home_.File("show.clv"));
    ASSERT_NE(view_->liveControl(), nullptr);
    // Button 1 names a script that exists and button 2 one that does not; the one missing script
    // fails the whole file, and the panel opened before is dropped as well.
    OpenFromMenu(Write("broken.clv", "VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts Fine\n2 gone.cts Gone\n"));
    EXPECT_EQ(host_.messages, std::vector<std::string>{"OnOpenClvFile(): failed to open file for reading."});
    EXPECT_THAT(home_, test::LogHas("ReadCLVFile(): Unable to open CTS file " + home_.File("gone.cts")));
    EXPECT_EQ(view_->liveControl(), nullptr);
    // Pane 1 still shows "Okay" from the first, successful open.
    EXPECT_EQ(host_.panes[1], "Okay");
    // The keys are back to doing nothing.
    EXPECT_TRUE(view_->OnCommand(1401));
    EXPECT_FALSE(view_->script().StreamPresent());
}

TEST_F(LiveViewTest, TheCommandLineOpensTheFileAndPlays) {
    // A .clv path given as the only command-line word is opened like a menu open, and playback
    // starts with the display timer running.
    Start({home_.File("show.clv")});
    EXPECT_THAT(home_, test::LogHas("Command Line: Input File Name Extension is [CLV]"));
    ASSERT_NE(view_->liveControl(), nullptr);
    EXPECT_EQ(view_->loop().playing, 1);
    EXPECT_TRUE(host_.Running(DISPLAY_TIMER));
}

TEST_F(LiveViewTest, APressDarkensTheDacAndTheNextTickClearsTheNewSelection) {
    Start();
    OpenFromMenu(home_.File("show.clv"));
    test::WriteFileBytes(home_.File("show.ild"), test::SquareIlda());
    host_.answers.push_back(home_.File("show.ild"));
    // The ILDA file is loaded and played, and one tick is run, so frames already reach the DAC
    // before the key is pressed.
    ASSERT_TRUE(view_->OnCommand(kCmdOpenIlda));
    view_->OnDisplayPlay();
    view_->OnTimer(DISPLAY_TIMER);
    const std::size_t framesBefore = Frames().size();

    ASSERT_TRUE(view_->OnCommand(1401));
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), framesBefore + 1);
    // The press adds exactly one frame: a single point at (2048, 2048) with its remaining four
    // values zero.
    EXPECT_EQ(frames.back().points, (std::vector<std::array<int, 6>>{{2048, 2048, 0, 0, 0, 0}}));
    EXPECT_EQ(view_->liveControl()->newSelection, 1);

    // The tick reads the flag and clears it.
    view_->OnTimer(DISPLAY_TIMER);
    // The tick after the press reads newSelection, which the press set to 1, and resets it to 0.
    EXPECT_EQ(view_->liveControl()->newSelection, 0);
}

}  // namespace
}  // namespace vyr
