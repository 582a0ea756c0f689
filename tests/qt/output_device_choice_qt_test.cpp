// The Output page's "Output Devices" box bound to its engine state.

#include "desktop/output_device_choice_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/null/dac_network_null.h"
#include "qt/test_application.h"
#include "render/netdac_setup.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

class OutputDeviceChoiceBox : public ::testing::Test {
protected:
    // Every slot gets a screen device, and OUTPUT_DEVICE[1] is set to "none", which the box shows
    // for slot 2: array indices are one less than the slot numbers the widgets use.
    void SetUp() override {
        test::TestApplication();
        for (auto& slot : devices_.slots) slot = std::make_unique<Device_Screen>();
        settings_.OUTPUT_DEVICE[1] = "none";
        // The box arrives as a raw pointer, and box_ takes ownership of it.
        box_.reset(MakeOutputDeviceChoiceBox(choice_));
    }
    void TearDown() override {
        // The box is destroyed before the devices it is bound to are released.
        box_.reset();
        ReleaseOutputDevices(devices_, settings_);
    }
    // Widgets are found by object names built from the slot number; Message dereferences its label
    // without a check.
    QComboBox* Slot(int n) { return box_->findChild<QComboBox*>("OutputDevice" + QString::number(n)); }
    QPushButton* Apply(int n) { return box_->findChild<QPushButton*>("OutputDeviceApply" + QString::number(n)); }
    QString Message() { return box_->findChild<QLabel*>("OutputDeviceMessage")->text(); }

    test::TempHome home_;
    // Nothing is reached: a scan finds nothing, a DAC is retried in the background.
    NullDacNetwork network_;
    Settings settings_;
    DeviceSlots devices_;
    // Declared after the three objects it takes, so those exist first.
    OutputDeviceChoice choice_{settings_, devices_, network_};
    std::unique_ptr<QWidget> box_;
};

TEST_F(OutputDeviceChoiceBox, ShowsEachSlotsChoiceAndTheScanItStarted) {
    EXPECT_EQ(Slot(1)->currentText(), "riya");
    EXPECT_EQ(Slot(2)->currentText(), "none");
    EXPECT_TRUE(Slot(1)->isEditable());
    EXPECT_GE(Slot(1)->findText("none"), 0);
    QLabel* state = box_->findChild<QLabel*>("OutputDeviceScanState");
    ASSERT_NE(state, nullptr);
    // The box's own timer picks the finished scan up (at most 5 s here).
    for (int n = 0; n < 250 && state->text() != "0 DACs found."; ++n) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(state->text(), "0 DACs found.");
    EXPECT_TRUE(box_->findChild<QPushButton*>("OutputDeviceScan")->isEnabled());
}

TEST_F(OutputDeviceChoiceBox, ApplyPutsTheTypedDeviceInItsSlotOrSaysWhyNot) {
    Slot(3)->setEditText("etherdream:127.0.0.1:7000");
    Apply(3)->click();
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(settings_.OUTPUT_DEVICE[2], "etherdream:127.0.0.1:7000");
    EXPECT_EQ(devices_.slots[2]->deviceType, kDeviceEtherDream);

    Slot(4)->setEditText("etherdream:127.0.0.1:7000");
    Apply(4)->click();
    // A DAC may drive one slot only, so slot 4 is refused, its setting stays empty and its combo
    // reverts to riya.
    EXPECT_EQ(Message(), "etherdream:127.0.0.1:7000 already drives output device 3 (OUTPUT_DEVICE_3); a DAC drives "
                         "one slot only.");
    EXPECT_EQ(settings_.OUTPUT_DEVICE[3], "");
    EXPECT_EQ(Slot(4)->currentText(), "riya") << "the slot shows what it still drives";

    Slot(3)->setEditText("none");
    Apply(3)->click();
    EXPECT_EQ(Message(), "");
    // Choosing none for slot 3 clears the message and returns the slot to a screen device.
    EXPECT_EQ(devices_.slots[2]->deviceType, kDeviceScreen);
}

}  // namespace
}  // namespace vyr
