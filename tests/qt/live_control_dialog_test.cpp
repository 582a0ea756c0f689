// The live control panel's window, bound to the engine's panel, in a whole
// desktop player on the offscreen platform.
#ifdef VYR_HAVE_DESKTOP

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#ifdef VYR_HAVE_QT_TEST
#include <QTest>
#endif

#include <filesystem>
#include <memory>
#include <string>

#include "app/config_file.h"
#include "desktop/desktop_player.h"
#include "desktop/live_control_dialog.h"
#include "desktop/preview_widget.h"
#include "panels/live_control_commands.h"
#include "support/desktop_player_rig.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// SetUp writes the settings and three files into the temporary home before starting the player
// with the show file; if the base fixture skipped, nothing else runs.
class LiveControlDialogTest : public test::DesktopPlayerTest {
protected:
    void SetUp() override {
        DesktopPlayerTest::SetUp();
        if (IsSkipped()) return;
        Settings settings;
        settings.CONTENT_DIRECTORY_NAME = Home().Path().string() + "/";
        WriteSettings(settings);
        for (const char* name : {"a.cts", "b.cts"}) test::WriteFileBytes(Home().File(name), "VYR_PLAYER_SCRIPT\nES\n");
        // Page 1 holds buttons 1 (Intro) and 5 (Drop), and page 2 holds button 2 (Other); these
        // three decide which number and page buttons the tests expect enabled.
        test::WriteFileBytes(Home().File("show.clv"),
                             "VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts Intro\n5 b.cts Drop\nPAGE 2\n2 a.cts Other\n");
        ASSERT_TRUE(StartPlayer({Home().File("show.clv")}));
    }

    // Both accessors dereference without a check, so they serve only while the panel and its
    // window exist.
    CLiveControl& Panel() { return *player_->View()->liveControl(); }
    CLiveControlDialog& Dialog() { return *player_->LiveWindows().Dialog(); }
};

TEST_F(LiveControlDialogTest, OpensVisibleWithTheLoadedPageShown) {
    ASSERT_NE(player_->LiveWindows().Dialog(), nullptr);
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().windowTitle(), "Live Control Panel");
    EXPECT_TRUE(Dialog().NumberButton(1).isEnabled());
    // Only buttons present on the shown page are enabled: 1 and 5 on page 1, not 2; page 3 is off
    // because the file has two pages.
    EXPECT_FALSE(Dialog().NumberButton(2).isEnabled());
    EXPECT_TRUE(Dialog().NumberButton(5).isEnabled());
    EXPECT_TRUE(Dialog().PageButton(1).isChecked());
    EXPECT_TRUE(Dialog().PageButton(2).isEnabled());
    EXPECT_FALSE(Dialog().PageButton(3).isEnabled());
    EXPECT_EQ(Dialog().CloseButton().text(), "CLOSE");
}

TEST_F(LiveControlDialogTest, ClicksPressAndSelectInTheEngineAndThePushedLookFollows) {
    Dialog().NumberButton(5).click();
    EXPECT_EQ(Panel().queButton, 5);
    // The script plays the very stream held by page 1's button 5; the pointers are compared, not
    // the contents.
    EXPECT_EQ(player_->View()->script().stream, Panel().Button(1, 5)->stream.get());
    EXPECT_TRUE(Dialog().NumberButton(5).isChecked());
    EXPECT_EQ(Dialog().LabelEdit().text(), "Drop");

    // Clicking it again changes nothing, and it stays pushed in.
    Dialog().NumberButton(5).click();
    EXPECT_TRUE(Dialog().NumberButton(5).isChecked());

    Dialog().NumberButton(1).click();
    EXPECT_FALSE(Dialog().NumberButton(5).isChecked());
    EXPECT_TRUE(Dialog().NumberButton(1).isChecked());

    Dialog().PageButton(2).click();
    EXPECT_EQ(Panel().currentPage, 2);
    EXPECT_TRUE(Dialog().PageButton(2).isChecked());
    EXPECT_FALSE(Dialog().PageButton(1).isChecked());
    // Page 2 has only button 2, so button 1 is disabled and loses its pushed look.
    EXPECT_FALSE(Dialog().NumberButton(1).isEnabled());
    EXPECT_TRUE(Dialog().NumberButton(2).isEnabled());
    EXPECT_FALSE(Dialog().NumberButton(1).isChecked());

    // A key of the main window ends in the same press.
    QAction* f2 = player_->Frame().CommandAction(kCmdLiveButtonFirst + 1);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->shortcut(), QKeySequence(Qt::Key_F2));
    f2->trigger();
    EXPECT_TRUE(Dialog().NumberButton(2).isChecked());
    EXPECT_EQ(Dialog().LabelEdit().text(), "Other");
}

#ifdef VYR_HAVE_QT_TEST
TEST_F(LiveControlDialogTest, FunctionKeysAndTabInTheMainWindowPlayThePanel) {
    // Real key events need an active window with focus on the view, hence the three calls before
    // any key.
    CMainFrame& frame = player_->Frame();
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    frame.View().setFocus();
    QTest::keyClick(&frame.View(), Qt::Key_F5);
    EXPECT_EQ(Panel().queButton, 5);
    EXPECT_TRUE(Dialog().NumberButton(5).isChecked());
    QTest::keyClick(&frame.View(), Qt::Key_Tab);
    EXPECT_EQ(Panel().currentPage, 2);
    QTest::keyClick(&frame.View(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Panel().currentPage, 1);
    QTest::keyClick(&frame.View(), Qt::Key_F1, Qt::ShiftModifier);  // button 13: empty
    EXPECT_EQ(Panel().queButton, 5);
}
#endif

TEST_F(LiveControlDialogTest, TheFrameRepeatSliderAtItsBottomMeansMinusOne) {
    // At 101 the slider's edit reads -1 while the setting holds 65535.
    Dialog().Slider(2).setValue(101);
    EXPECT_EQ(Dialog().SliderEdit(2).text(), "-1");
    EXPECT_EQ(player_->View()->settings().GLOBAL_FRAME_REPEAT, 65535);
    Dialog().Slider(0).setValue(1);
    // Position 1 on slider 0 shows 100 and writes 100 to the fade-in setting.
    EXPECT_EQ(Dialog().SliderEdit(0).text(), "100");
    EXPECT_EQ(player_->View()->settings().NUMBER_FADE_IN_FRAMES, 100);
}

TEST_F(LiveControlDialogTest, CloseTakesThePanelAndItsWindowDown) {
    Dialog().NumberButton(1).click();
    Dialog().CloseButton().click();
    // The close is carried out once the click is over.
    EXPECT_NE(player_->View()->liveControl(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(player_->View()->liveControl(), nullptr);
    EXPECT_FALSE(player_->View()->script().StreamPresent());
    // The window object goes only when deferred deletes are sent, after the panel has already
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(player_->LiveWindows().Dialog(), nullptr);

    // Opening again makes a new window; its close box closes it too.
    player_->View()->files().Open(kCmdOpenClv, Home().File("show.clv"));
    ASSERT_NE(player_->LiveWindows().Dialog(), nullptr);
    Dialog().close();
    QCoreApplication::processEvents();
    EXPECT_EQ(player_->View()->liveControl(), nullptr);
}

}  // namespace
}  // namespace vyr

#endif  // VYR_HAVE_DESKTOP
