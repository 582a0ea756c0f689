// The operator form's widgets, the main window's operator keys and mouse
// drags over the preview, on the offscreen platform with a whole start-up.
#if defined(VYR_HAVE_DESKTOP) && defined(VYR_HAVE_QT_TEST)

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "desktop/accelerators.h"
#include "desktop/desktop_player.h"
#include "desktop/main_form_widget.h"
#include "desktop/preview_widget.h"
#include "panels/motion_commands.h"
#include "render/palettes.h"
#include "support/desktop_player_rig.h"

namespace vyr {
namespace {

// A shown, active main window with the demo animation in slot 1 (armed,
// receiving the motion keys) and every command the window sends written down.
class FormWidgetTest : public test::DesktopPlayerTest {
protected:
    // Records every command sent by the frame or the form, loads the demo into slot 1, and waits
    // for the window to be active because key clicks go to the active window.
    void SetUp() override {
        DesktopPlayerTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(StartPlayer());
        // The frame passes commands on to the view; the form shares the path.
        auto forward = Frame().onCommand;
        // forward is a copy of the old handler taken before the replacement, so the new lambda
        // records the command and passes it on without calling itself.
        Frame().onCommand = [this, forward](int command) {
            commands_.push_back(command);
            forward(command);
        };
        // The form gets the same wrapper, so its commands land in commands_ too and still reach
        // the view.
        Form().onCommand = Frame().onCommand;
        View().files().OnOpenIldaFile(std::string(VYR_ASSETS_DIR) + "/demo.ild");
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    }

    CMainFormWidget& Form() { return Frame().Form(); }
    // Dereferences without a check; this is valid because SetUp loaded the demo into slot 1.
    Track& Slot1() { return *View().tracks().GetTrack(1); }

    void Click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        // A real mouse press and release at the button's centre, so the widget's own mouse
        // handling runs, unlike click().
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        // The button causing the event is always the left one; held gives the buttons still down,
        // which is NoButton on release. sendEvent delivers it synchronously to the preview.
        QMouseEvent event(type, QPointF(at), Frame().View().mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&Frame().View(), &event);
    }

    std::vector<int> commands_;
};

TEST_F(FormWidgetTest, TheFormLiesLeftOfThePreviewAndShowsTheEnginesValues) {
    const int edge = View().settings().LEFT_PREVIEW_EDGE;
    // The form spans x from 0 up to LEFT_PREVIEW_EDGE and the full height of the preview widget.
    EXPECT_EQ(Form().geometry(), QRect(0, 0, edge, Frame().View().height()));
    EXPECT_TRUE(Form().CheckBox(kIdTrackArm1)->isChecked());
    EXPECT_TRUE(Form().CheckBox(kIdTrackEffects1)->isChecked());
    EXPECT_FALSE(Form().CheckBox(kIdTrackArm1 + 1)->isChecked());
    EXPECT_TRUE(Form().RadioButton(kIdTrackFocus1)->isChecked());
    EXPECT_EQ(Form().Slider(kIdTrackScaleSlider)->value(), Slot1().settings.trackScale);
    EXPECT_EQ(Form().Slider(kIdCameraAngleSlider)->minimum(), 45);
    EXPECT_EQ(Form().Slider(kIdCameraAngleSlider)->maximum(), 170);
    EXPECT_EQ(Form().Slider(kIdTrackDelaySlider)->tickInterval(), 200);
    EXPECT_EQ(Form().Edit(kIdRedEdit)->text(), "100");

    // Focusing a track whose palette is ILDA selects the ILDA button.
    Slot1().settings.palette = PaletteByNumber(kPaletteIlda);
    ASSERT_TRUE(View().OnCommand(kIdTrackFocus1));
    EXPECT_TRUE(Form().RadioButton(kIdPaletteIlda)->isChecked());
    EXPECT_FALSE(Form().RadioButton(kIdPalettePangolin)->isChecked());
}

TEST_F(FormWidgetTest, ClickingBoxesAndMovingSlidersChangesTheEngine) {
    Click(Form().CheckBox(kIdTrackEffects1));
    EXPECT_EQ(View().form().trackEffects[0], 0);
    EXPECT_FALSE(Form().CheckBox(kIdTrackEffects1)->isChecked());

    Click(Form().CheckBox(kIdPointsOnly));
    EXPECT_TRUE(Slot1().settings.PointsMode());
    Click(Form().RadioButton(kIdPaletteIlda));
    // The ILDA button gives palette index 2.
    EXPECT_EQ(View().form().paletteIndex, 2);

    // Arming an empty slot is refused; the box does not stay checked.
    Click(Form().CheckBox(kIdTrackArm1 + 2));
    // Slot 3 (arm id + 2) is empty, so its box is unchecked again after the click.
    EXPECT_FALSE(Form().CheckBox(kIdTrackArm1 + 2)->isChecked());

    Form().Slider(kIdTrackScaleSlider)->setValue(40);
    EXPECT_EQ(Slot1().settings.trackScale, 40);
    EXPECT_EQ(Form().Edit(kIdTrackScaleEdit)->text(), "40");
    Form().Slider(kIdBlueSlider)->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_FLOAT_EQ(Slot1().settings.colorBalance[2], 0.9f);

    // Focusing the empty slot 2 by its radio button: sliders then touch no track.
    Click(Form().RadioButton(kIdTrackFocus1 + 1));
    // Focus counts from 0, so slot 2 is focus 1; with that slot empty, the scale slider changes no
    // track and slot 1 keeps 40.
    EXPECT_EQ(View().form().focus, 1);
    Form().Slider(kIdTrackScaleSlider)->setValue(70);
    EXPECT_EQ(Slot1().settings.trackScale, 40);
}

TEST_F(FormWidgetTest, ColourEditsTakeZeroToHundredAndRefuseTheRest) {
    QLineEdit* red = Form().Edit(kIdRedEdit);
    for (const char* bad : {"150", "-1", "abc"}) {
        red->setFocus();
        red->selectAll();
        QTest::keyClicks(red, QString::fromLatin1(bad));
        QTest::keyClick(red, Qt::Key_Return);
        // Each refusal shows this message, keeps the balance at 1.0 and puts "100" back in the
        // edit; messages_ comes from the player rig.
        EXPECT_EQ(messages_.back(), "Please enter an integer between 0 and 100.") << bad;
        EXPECT_FLOAT_EQ(Slot1().settings.colorBalance[0], 1.0f) << bad;
        EXPECT_EQ(red->text(), "100") << bad;
    }
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("40"));
    QTest::keyClick(red, Qt::Key_Return);
    // Input is a percentage: 40 gives a balance of 0.4 and moves the slider to 40.
    EXPECT_FLOAT_EQ(Slot1().settings.colorBalance[0], 0.4f);
    EXPECT_EQ(Form().Slider(kIdRedSlider)->value(), 40);
    // Typing digits into the edit is not the "1".."4" keys' business.
    EXPECT_EQ(std::count(commands_.begin(), commands_.end(), kIdTrackEffects1), 0);
}

TEST_F(FormWidgetTest, EveryOperatorKeyRunsItsCommand) {
    // Only the first key of each accelerator is pressed; commands_ is cleared so each key must
    // yield exactly its own command, which the view must then also accept.
    for (const Accelerator& accelerator : FormAccelerators()) {
        commands_.clear();
        const QKeyCombination key = accelerator.keys[0];
        QTest::keyClick(&Frame(), key.key(), key.keyboardModifiers());
        EXPECT_EQ(commands_, std::vector<int>{accelerator.command}) << accelerator.keys.toString().toStdString();
        EXPECT_TRUE(View().OnCommand(accelerator.command)) << accelerator.command;
    }
}

TEST_F(FormWidgetTest, KeysReachTheCommandsWhileAFormControlHasTheFocus) {
    Form().CheckBox(kIdTrackDisplay1)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    Form().Slider(kIdCameraAngleSlider)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier);
    // Up on a check box and Home on a slider still reach the commands instead of staying with the
    // control; the angle slider stays at its minimum, 45.
    EXPECT_EQ(commands_, (std::vector<int>{kCmdZoomIn, kCmdRotateFromXPlus + 2, kIdTrackFocus1}));
    EXPECT_EQ(Form().Slider(kIdCameraAngleSlider)->value(), 45);
    EXPECT_EQ(Slot1().manipulation.code, kCommandRotateFrom);
}

TEST_F(FormWidgetTest, ADragOverThePreviewTurnsTheEffectTrack) {
    PreviewWidget& preview = Frame().View();
    const int edge = View().settings().LEFT_PREVIEW_EDGE;
    const QPoint start(edge + 40, 60);
    SendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    ASSERT_TRUE(View().drag().State().has_value());
    const int width = View().drag().State()->previewWidth;
    // A quarter of the width at DRAG_SPEED 1 (a quarter turn per width): 22.5 degrees.
    SendMouse(QEvent::MouseMove, start + QPoint(width / 4, 0), Qt::LeftButton);
    const Vec3 from = Slot1().camera.fromPoint;
    // width / 4 is integer division: for a width of 400 the move is 100 pixels, and 100 / 400 ×
    // 0.25 × 360 = 22.5, negated to -22.5 degrees.
    const float expected = -static_cast<float>(width / 4) / static_cast<float>(width) * 0.25f * 360.0f;
    // atan2 of the from point's x and z gives its angle around the vertical axis, converted here
    // to degrees.
    EXPECT_NEAR(std::atan2(from.x, from.z) * 180.0f / 3.14159265f, expected, 0.01f);
    SendMouse(QEvent::MouseButtonRelease, start + QPoint(width / 4, 0), Qt::NoButton);
    // Releasing after a move leaves the turn running on as inertia.
    EXPECT_TRUE(View().drag().InertiaRunning());

    // A press on the form is no drag.
    SendMouse(QEvent::MouseButtonPress, QPoint(edge / 2, 60), Qt::LeftButton);
    // A press left of LEFT_PREVIEW_EDGE starts no drag and leaves the inertia running.
    EXPECT_TRUE(View().drag().InertiaRunning());
    (void)preview;
}

}  // namespace
}  // namespace vyr

#endif
