// The dialog windows: their controls exist with their labels, ranges and ids
// (object names), and working them changes the engine's values.
#ifdef VYR_HAVE_DESKTOP

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "abstract/abstract_control.h"
#include "app/config_file.h"
#include "app/main_window.h"
#include "desktop/desktop_player.h"
#include "desktop/dialog_windows_qt.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/shared_library_dlopen.h"
#include "qt/test_application.h"
#include "support/dac_discovery.h"
#include "support/desktop_player_rig.h"
#include "support/fake_host.h"
#include "support/playback_hooks.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// A serial port that is never there: it reads back as a closed port does.
struct NoComPort final : ComSettingsControl {
    SerialLineIndices ReadBack() const override { return {}; }
    // Each Apply only bumps the counter and ignores the indices passed in, so ReadBack keeps
    // returning the empty set whatever the page writes.
    void Apply(const SerialLineIndices&) override { ++applies; }
    int applies = 0;
};

// Every test calls this before building a widget, because Qt needs a QApplication to exist before
// any QWidget is made.
QApplication& TheApp() { return test::TestApplication(); }

template <typename T>
T* Child(QWidget& parent, int id) {
    return parent.findChild<T*>(QString::number(id));
}

// Matches the whole label text exactly across every QLabel below parent, so text that differs only
// in case or spacing counts as absent.
bool HasLabel(QWidget& parent, const QString& text) {
    for (const QLabel* label : parent.findChildren<QLabel*>()) {
        if (label->text() == text) return true;
    }
    return false;
}

// Member order matters: home_ and host_ are declared before panel_, which takes both in its
// initializer, and dialog_ is destroyed first so the dialog never outlives the panel it holds.
class AbstractDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheApp();
        // These values are loaded into panel_ before the dialog exists, so the dialog must pick
        // them up when it is built; the 40 reappears in the checks on 1601 and 1611.
        track_.channelGain = {40, 0, 0};
        track_.formula = 2;
        panel_.LoadFromTrack(track_);
        // Built with no parent, so it is a top-level window owned only by dialog_.
        dialog_ = std::make_unique<AbstractControlDialog>(panel_, nullptr);
    }
    test::TempHome home_;
    test::FakeHost host_;
    Abstract track_;
    CAbstractControl panel_{host_, home_.Path().string(), [] { return 1; }};
    std::unique_ptr<AbstractControlDialog> dialog_;
};

TEST_F(AbstractDialogTest, EverySliderExistsInvertedWithItsRangeTicksEditAndText) {
    EXPECT_EQ(dialog_->windowTitle(), "Abstract Control Panel");
    // Each kAbstractSliders entry gives a slider id, its edit id, its label text, its position
    // range and its tick spacing, and each one is checked the same way.
    for (const AbstractSliderInfo& info : kAbstractSliders) {
        QSlider* slider = Child<QSlider>(*dialog_, info.id);
        ASSERT_NE(slider, nullptr) << info.id;
        EXPECT_EQ(slider->orientation(), Qt::Vertical);
        // The widget shows values with the largest at the top.
        EXPECT_EQ(slider->minimum(), 0) << info.id;
        // The position range is shifted to start at 0: for example, a range of -100 to 100 would
        // give a slider of 0 to 200.
        EXPECT_EQ(slider->maximum(), info.maxPosition - info.minPosition) << info.id;
        EXPECT_EQ(slider->tickInterval(), info.tickEvery) << info.id;
        ASSERT_NE(Child<QLineEdit>(*dialog_, info.editId), nullptr) << info.editId;
        EXPECT_TRUE(HasLabel(*dialog_, info.label)) << info.label;
    }
    for (const char* group : {"Channel 1", "Channel 2", "Channel 3", "Envelope", "Color", "Blanking", "Z Axis",
                              "Formula", "Shift"}) {
        bool found = false;
        // The || keeps found true once any box matches, so this proves each title exists at least
        // once but not that it is unique.
        for (const QGroupBox* box : dialog_->findChildren<QGroupBox*>()) found = found || box->title() == group;
        EXPECT_TRUE(found) << group;
    }
    // Gain 40 from SetUp must show as both edit text and slider position.
    EXPECT_EQ(Child<QLineEdit>(*dialog_, 1611)->text(), "40");
    EXPECT_EQ(Child<QSlider>(*dialog_, 1601)->value(), 40);
    EXPECT_TRUE(Child<QRadioButton>(*dialog_, 1622)->isChecked());
    // Being the default button means Enter in the dialog presses Close.
    EXPECT_TRUE(Child<QPushButton>(*dialog_, kIdAbsClose)->isDefault());
    EXPECT_EQ(Child<QPushButton>(*dialog_, kIdAbsSave)->text(), "SAVE");
    EXPECT_EQ(Child<QCheckBox>(*dialog_, kIdAbsUsePalette)->text(), "Use Palette");
    for (int id : {1629, 1630, 1639, 1640, 1641, 1642, 1185, 1186, 1628, 1638}) {
        EXPECT_NE(Child<QRadioButton>(*dialog_, id), nullptr) << id;
    }
}

TEST_F(AbstractDialogTest, WorkingTheControlsChangesTheTrack) {
    // setValue emits its change synchronously, so the track is expected to be written before the
    // next line with no event loop running, and the edit text follows the slider.
    Child<QSlider>(*dialog_, 1605)->setValue(1800);
    EXPECT_EQ(track_.channelOffset[0], 1800);
    EXPECT_EQ(Child<QLineEdit>(*dialog_, 1615)->text(), "1800");
    Child<QSlider>(*dialog_, 1716)->setValue(0);
    EXPECT_EQ(track_.pointsPerFrame, 0);
    // click() on a radio or check box fires its signals at once, so each track field can be
    // compared right after.
    Child<QRadioButton>(*dialog_, 1627)->click();
    EXPECT_EQ(track_.formula, 7);
    Child<QRadioButton>(*dialog_, 1642)->click();
    EXPECT_EQ(track_.shift, 6);
    Child<QRadioButton>(*dialog_, 1186)->click();
    EXPECT_EQ(track_.envelopeType, 1);
    Child<QCheckBox>(*dialog_, kIdAbsUsePalette)->click();
    EXPECT_EQ(track_.usePalette, 1);

    // A reset from the engine shows at once.
    panel_.Reset();
    // The dialog also follows the panel: after Reset the slider is back at 0 and radio 1621 is
    // checked without any widget being touched.
    EXPECT_EQ(Child<QSlider>(*dialog_, 1605)->value(), 0);
    EXPECT_TRUE(Child<QRadioButton>(*dialog_, 1621)->isChecked());

    bool closed = false;
    // onClose is set before the click so the Close handler finds it; the lambda captures closed by
    // reference, which stays alive for the whole test.
    dialog_->onClose = [&closed] { closed = true; };
    dialog_->show();
    Child<QPushButton>(*dialog_, kIdAbsClose)->click();
    EXPECT_TRUE(closed);
}

class PreferencesDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheApp();
        dialog_ = std::make_unique<PreferencesDialog>(sheet_, nullptr);
    }
    // Tabs are addressed by position, in the order that ThePagesInOrderWithTheirSliders checks
    // against kPageTitles.
    QWidget& Page(int index) { return *dialog_->Tabs().widget(index); }

    test::TempHome home_;
    test::FakeHost host_;
    Settings settings_;
    DeviceSlots devices_;
    test::PausedDisplayTimer timer_;
    NoComPort com_;
    // Declared after every object it takes by reference, so those are built first; this sheet gets
    // no show control argument, unlike the one built in
    // EditsWriteTheSettingsAndLeavingThemApplies.
    CPreferenceSheet sheet_{settings_, devices_, timer_, host_, com_};
    std::unique_ptr<PreferencesDialog> dialog_;
};

TEST_F(PreferencesDialogTest, ThePagesInOrderWithTheirSliders) {
    EXPECT_EQ(dialog_->windowTitle(), "VYR Player Preferences");
    ASSERT_EQ(dialog_->Tabs().count(), CPreferenceSheet::kPageCount);
    for (int i = 0; i < CPreferenceSheet::kPageCount; ++i) EXPECT_EQ(dialog_->Tabs().tabText(i), CPreferenceSheet::kPageTitles[static_cast<std::size_t>(i)]);
    // An ASSERT inside the lambda returns only from the lambda, so one missing slider ends that
    // slider's check while the loops go on.
    auto check = [](QWidget& page, const PrefSlider& s) {
        QSlider* slider = Child<QSlider>(page, s.id);
        ASSERT_NE(slider, nullptr) << s.id;
        EXPECT_EQ(slider->minimum(), s.minimum) << s.id;
        EXPECT_EQ(slider->maximum(), s.maximum) << s.id;
        EXPECT_EQ(slider->tickInterval(), s.tickEvery) << s.id;
        EXPECT_NE(Child<QLineEdit>(page, s.editId), nullptr) << s.editId;
        EXPECT_TRUE(HasLabel(page, s.label)) << s.label;
    };
    // Page index to page class: 0 output, 1 display timer, 2 color, 3 live control, 4 beam view;
    // pages 5 to 7 are checked by id below.
    for (const PrefSlider& s : CPrefProppageOutput::kSliders) check(Page(0), s);
    for (const PrefSlider& s : CPrefProppageDisplayTimer::kSliders) check(Page(1), s);
    for (const PrefSlider& s : CPrefProppageColor::kSliders) check(Page(2), s);
    for (const PrefSlider& s : CPrefProppageLiveControl::kSliders) check(Page(3), s);
    for (const PrefSlider& s : CPrefProppageBeamView::kSliders) check(Page(4), s);
    for (const PrefButton& b : CPrefProppageOutput::kChecks) {
        ASSERT_NE(Child<QCheckBox>(Page(0), b.id), nullptr) << b.id;
        EXPECT_EQ(Child<QCheckBox>(Page(0), b.id)->text(), b.text);
    }
    for (const PrefButton& b : CPrefProppageColor::kModes) EXPECT_NE(Child<QRadioButton>(Page(2), b.id), nullptr);
    // The spin box on page 3 runs from 1 to 7; the settings test later sets it to 5.
    QSpinBox* spin = Child<QSpinBox>(Page(3), 1188);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 7);
    EXPECT_NE(Child<QLineEdit>(Page(3), 1214), nullptr);
    EXPECT_NE(Child<QLineEdit>(Page(5), 1174), nullptr);
    for (int id : {1175, 1176, 1180, 1177, 1178, 1179}) EXPECT_NE(Child<QRadioButton>(Page(5), id), nullptr) << id;
    for (int id : {1801, 1809, 1811, 1814, 1821, 1825, 1831, 1833, 1841, 1843, 1870, 1873}) {
        EXPECT_NE(Child<QRadioButton>(Page(6), id), nullptr) << id;
    }
    EXPECT_NE(Child<QCheckBox>(Page(6), 1874), nullptr);
    EXPECT_NE(Child<QPushButton>(Page(6), 1218), nullptr);
    for (int id : CPrefProppageShowControl::kEdits) EXPECT_NE(Child<QLineEdit>(Page(7), id), nullptr) << id;
}

// Show control as the page reaches it: counts the times a change took effect.
struct CountingShowControl final : ShowControlSettingsControl {
    void Apply() override { ++applies; }
    // The text is fixed and does not read the port; it stays empty until the first Apply, so the
    // state label shows whether Apply ran.
    std::string Status() const override { return applies > 0 ? "OSC: 9000" : ""; }
    int applies = 0;
};

TEST(ShowControlPageWidgets, EditsWriteTheSettingsAndLeavingThemApplies) {
    TheApp();
    test::FakeHost host;
    Settings settings;
    DeviceSlots devices;
    test::PausedDisplayTimer timer;
    NoComPort com;
    CountingShowControl control;
    // The sixth argument hands the sheet the show control, which the show control page then calls.
    CPreferenceSheet sheet{settings, devices, timer, host, com, &control};
    PreferencesDialog dialog(sheet, nullptr);
    dialog.Tabs().setCurrentIndex(7);
    QWidget& page = *dialog.Tabs().widget(7);
    QLineEdit* port = Child<QLineEdit>(page, CPrefProppageShowControl::kOscPort);
    ASSERT_NE(port, nullptr);
    // A default Settings gives port 0 and bind address 127.0.0.1.
    EXPECT_EQ(port->text(), "0");
    EXPECT_EQ(Child<QLineEdit>(page, CPrefProppageShowControl::kOscBind)->text(), "127.0.0.1");
    port->selectAll();
    // selectAll followed by insert replaces the text the way typing does, so the edit's validator
    // sees 70000 and the old text stays.
    port->insert("70000");
    EXPECT_EQ(port->text(), "0");  // refused
    port->selectAll();
    port->insert("9000");
    // The setting is written on each accepted change, but control.applies stays 0 until editing is
    // finished.
    EXPECT_EQ(settings.OSC_PORT, 9000);
    EXPECT_EQ(control.applies, 0);
    // Emitting editingFinished directly has the same effect as the user leaving the edit: one
    // Apply, after which the state label shows Status().
    Q_EMIT port->editingFinished();
    EXPECT_EQ(control.applies, 1);
    QLabel* state = page.findChild<QLabel*>("ShowControlState");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->text(), "OSC: 9000");
    QLineEdit* universe = Child<QLineEdit>(page, CPrefProppageShowControl::kDmxUniverse);
    universe->selectAll();
    universe->insert("4");
    // The universe is written as soon as it is typed; the setting itself needs no editingFinished.
    EXPECT_EQ(settings.DMX_UNIVERSE, 4);
}

TEST_F(PreferencesDialogTest, TheFirstPageShowsTheSettingsAndItsControlsWriteThem) {
    EXPECT_EQ(Child<QSlider>(Page(0), 1109)->value(), 50);
    EXPECT_EQ(Child<QLineEdit>(Page(0), 1110)->text(), "50");
    EXPECT_TRUE(Child<QCheckBox>(Page(0), 1105)->isChecked());

    Child<QSlider>(Page(0), 1109)->setValue(80);
    // Moving the slider writes both LASER_SCALE and currentLaserScale, and the edit follows.
    EXPECT_EQ(settings_.LASER_SCALE, 80);
    EXPECT_EQ(settings_.currentLaserScale, 80);
    EXPECT_EQ(Child<QLineEdit>(Page(0), 1110)->text(), "80");
    Child<QCheckBox>(Page(0), 1159)->click();
    // This box writes a bit value, not 1: after one click DISPLAY_INVERT is 0x010.
    EXPECT_EQ(settings_.DISPLAY_INVERT, 0x010);

    dialog_->Tabs().setCurrentIndex(1);
    EXPECT_EQ(Child<QSlider>(Page(1), 1153)->value(), 12000);
    Child<QSlider>(Page(1), 1151)->setValue(20);
    EXPECT_EQ(settings_.FRAME_DISPLAY_TIMER_VALUE, 20);

    dialog_->Tabs().setCurrentIndex(3);
    QLineEdit* directory = Child<QLineEdit>(Page(3), 1214);
    directory->selectAll();
    directory->insert(QString(250, 'x'));
    // 250 characters are typed and 199 are kept: the edit cuts the text to 199, and the setting
    // gets the same 199 characters.
    EXPECT_EQ(settings_.CONTENT_DIRECTORY_NAME, std::string(199, 'x'));
    EXPECT_EQ(directory->text().size(), 199);
    Child<QSpinBox>(Page(3), 1188)->setValue(5);
    EXPECT_EQ(settings_.DRAG_SPEED, 5);

    dialog_->Tabs().setCurrentIndex(5);
    QLineEdit* frames = Child<QLineEdit>(Page(5), 1174);
    EXPECT_EQ(frames->text(), "350");
    frames->selectAll();
    frames->insert("1001");
    // 1001 is refused and the old 350 stays; 1000 on the next line is accepted, so 1000 is the
    // highest count taken.
    EXPECT_EQ(frames->text(), "350");
    frames->selectAll();
    frames->insert("1000");
    EXPECT_EQ(settings_.RECORD_FRAMES_TO_WRITE, 1000);

    dialog_->Tabs().setCurrentIndex(6);
    // NoComPort's ReadBack gives empty indices, and from those the page checks 1803.
    EXPECT_TRUE(Child<QRadioButton>(Page(6), 1803)->isChecked());  // 9600 on a closed port
    Child<QCheckBox>(Page(6), 1874)->click();
    EXPECT_EQ(settings_.USE_SERIAL_PORT, 1);
}

TEST(SelectPortDialogTest, FourteenAddressesInTheirBoxesAndAClickIsKept) {
    TheApp();
    Settings settings;
    Device_Screen device;
    // With 0x280 stored, radio 1213 is the one found checked once the dialog opens.
    device.basePort = 0x280;
    // The state keeps the device pointer and the settings, so a radio click writes both.
    CSelectPortDialog state(&device, settings);
    SelectPortDialog dialog(state, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Select Base Address");
    for (const PortAddressChoice& choice : kPortAddresses) {
        QRadioButton* radio = Child<QRadioButton>(dialog, choice.id);
        ASSERT_NE(radio, nullptr) << choice.id;
        EXPECT_EQ(radio->text(), choice.text);
        const auto* box = qobject_cast<QGroupBox*>(radio->parentWidget());
        ASSERT_NE(box, nullptr);
        // Ids from 1213 up sit in the BSOFT box, 1207 to 1212 in the GWS box and lower ids in the
        // general box; for example, 1212 lands in GWS Only.
        const QString expected = choice.id >= 1213 ? "BSOFT Only" : choice.id >= 1207 ? "GWS Only" : "Output Port Address";
        EXPECT_EQ(box->title(), expected) << choice.id;
    }
    EXPECT_TRUE(Child<QRadioButton>(dialog, 1213)->isChecked());
    Child<QRadioButton>(dialog, 1212)->click();
    // Clicking 1212 writes 0x3C0 to the device and to PORT_BASE_ADDRESS at once, with no OK
    // needed.
    EXPECT_EQ(device.basePort, 0x3C0);
    EXPECT_EQ(settings.PORT_BASE_ADDRESS, 0x3C0);
    EXPECT_TRUE(Child<QPushButton>(dialog, 1)->isDefault());
}

TEST(AboutDialogTest, ShowsTheIconAndTheVersion) {
    TheApp();
    AboutDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "About VYR Player");
    EXPECT_TRUE(HasLabel(dialog, "VYR Player Version 1.1.6"));
    const QLabel* icon = dialog.findChild<QLabel*>("icon");
    ASSERT_NE(icon, nullptr);
    // A non-null pixmap shows that the label named icon holds a loaded image.
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(Child<QPushButton>(dialog, 1)->text(), "OK");
}

// The whole player: the menu opens the windows, and closing the main window
// takes them down first.
using DialogWindowsPlayerTest = test::DesktopPlayerTest;

TEST_F(DialogWindowsPlayerTest, TheMenuOpensSheetsAndTheMainWindowClosesThem) {
    Settings settings;
    settings.DAC_DISCOVERY = test::kLoopbackDacDiscovery;
    // Settings are written before StartPlayer so the player reads them at start-up.
    WriteSettings(settings);
    ASSERT_TRUE(StartPlayer());
    DesktopPlayer& player = *player_;
    player.Frame().CommandAction(kCmdPreferences)->trigger();
    player.Frame().CommandAction(kCmdPreferences)->trigger();
    // Triggering the command twice makes two windows; an open one is not reused.
    ASSERT_EQ(player.DialogWindows().PreferenceWindows().size(), 2u);
    // QPointer turns null once the dialog is deleted, which lets the test observe the deferred
    // deletion.
    QPointer<PreferencesDialog> first = player.DialogWindows().PreferenceWindows()[0];
    EXPECT_TRUE(first->isVisible());

    // Its close box: the sheet goes, the window is deleted afterwards.
    first->close();
    // Closing removes the sheet from the view at once, leaving one, while the widget waits for a
    // deferred delete.
    EXPECT_EQ(player.View()->dialogs().Sheets().size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    int selected = 99;
    // onModal receives the dialog the command opens; this handler clicks radio 1212 and records 1
    // only if the radio existed and was not yet checked.
    player.DialogWindows().onModal = [&selected](QDialog& dialog) {
        auto* radio = dialog.findChild<QRadioButton*>("1212");
        selected = radio != nullptr && !radio->isChecked() ? 1 : 0;
        if (radio) radio->click();
    };
    player.Frame().CommandAction(kCmdSelectPort)->trigger();
    EXPECT_EQ(selected, 1);
    // The click inside the modal reached device slot 0, whose base port is now 0x3C0.
    EXPECT_EQ(player.View()->devices().slots[0]->basePort, 0x3C0);

    QPointer<PreferencesDialog> second = player.DialogWindows().PreferenceWindows()[0];
    // Closing the main window takes down the view and the remaining preferences window, and both
    // read null right after.
    player.Frame().close();
    EXPECT_EQ(player.View(), nullptr);
    EXPECT_TRUE(second.isNull());
}

}  // namespace
}  // namespace vyr

#endif
