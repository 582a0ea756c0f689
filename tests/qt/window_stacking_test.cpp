// The modeless windows belong to the main window: a window manager keeps
// them above it (they are transient for it), and they go when it goes.
#ifdef VYR_HAVE_DESKTOP

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/main_window.h"
#include "desktop/desktop_player.h"
#include "support/dac_discovery.h"
#include "support/desktop_player_rig.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Notes the windows in the order they are shown (mapped, under X11).
class ShowOrder : public QObject {
public:
    ShowOrder() { QApplication::instance()->installEventFilter(this); }
    ~ShowOrder() override { QApplication::instance()->removeEventFilter(this); }
    ShowOrder(const ShowOrder&) = delete;
    ShowOrder& operator=(const ShowOrder&) = delete;

    // The position of the last showing of `window`, -1 if never.
    int LastShowOf(const QObject* window) const {
        for (int i = static_cast<int>(shown_.size()) - 1; i >= 0; --i) {
            if (shown_[static_cast<std::size_t>(i)] == window) return i;
        }
        return -1;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) {
            shown_.push_back(object);
        }
        return false;
    }

private:
    std::vector<const QObject*> shown_;
};

class WindowStacking : public test::DesktopPlayerTest {
protected:
    void SetUp() override {
        DesktopPlayerTest::SetUp();
        if (IsSkipped()) return;
        // The demo's live control file finds its scripts in the assets.
        Settings settings;
        settings.CONTENT_DIRECTORY_NAME = std::string(VYR_ASSETS_DIR) + "/";
        settings.DAC_DISCOVERY = test::kLoopbackDacDiscovery;
        WriteSettings(settings);
    }

    // The window is shown, above its owner and owned by it, as the window
    // manager is told.
    void ExpectOwnedByMainWindow(QWidget* window) {
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->parentWidget(), &player_->Frame());
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), player_->Frame().windowHandle());
    }
};

TEST_F(WindowStacking, TheLivePanelOpenedFromTheCommandLineBelongsToTheMainWindow) {
    const ShowOrder order;
    ASSERT_TRUE(player_->Start({std::string(VYR_ASSETS_DIR) + "/demo.clv"}));
    QPointer<QWidget> panel = player_->LiveWindows().Dialog();
    ExpectOwnedByMainWindow(panel);
    // Mapped after its owner, so that a window manager stacks it above.
    ASSERT_GE(order.LastShowOf(&player_->Frame()), 0);
    EXPECT_GT(order.LastShowOf(panel), order.LastShowOf(&player_->Frame()));

    // Closing the main window takes the panel with it.
    player_->Frame().close();
    QApplication::processEvents();
    EXPECT_TRUE(panel.isNull() || !panel->isVisible());
}

TEST_F(WindowStacking, TheAbstractPanelAndThePreferencesBelongToTheMainWindow) {
    ASSERT_TRUE(player_->Start({std::string(VYR_ASSETS_DIR) + "/demo.abs"}));
    player_->View()->mainForm().SetTrackFocus(1);
    ExpectOwnedByMainWindow(player_->DialogWindows().AbstractWindow());

    player_->View()->OnCommand(kCmdPreferences);
    const std::vector<PreferencesDialog*> sheets = player_->DialogWindows().PreferenceWindows();
    ASSERT_EQ(sheets.size(), 1u);
    QPointer<QWidget> sheet = sheets.front();
    ExpectOwnedByMainWindow(sheet);

    player_->Frame().close();
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

}  // namespace
}  // namespace vyr

#endif
