/*
 * Builds the Output page's device box around an OutputDeviceChoice: one editable list and Apply
 * button per slot, a Scan button with its state label, and a message line. Apply passes the slot's
 * text to the choice, shows what comes back and refills that slot's list from the choice. Scan
 * starts the choice's scan; while it runs, a timer owned by the group polls it until it reports
 * done, then re-enables Scan and refills every slot. Every lambda holds `choice` by reference, so
 * the choice has to outlive the box.
 */
#include "desktop/output_device_choice_qt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <string>

#include "desktop/qt_text.h"

namespace vyr {

namespace {

// How often a running scan is looked at; the scan itself takes its own time.
constexpr int kScanPollMs = 200;

// The slot's list: what the choice offers, with the slot's own choice shown
// (and kept in the list when a scan did not find it).
void FillSlot(QComboBox& box, const OutputDeviceChoice& choice, int slot) {
    // Clearing and refilling would otherwise emit a change signal for each intermediate item; with
    // signals blocked, any connection to this box sees none of them.
    const QSignalBlocker block(&box);
    box.clear();
    for (const OutputDeviceChoice::Option& option : choice.Options()) {
        box.addItem(ToQString(option.text));
        // The index of the item just added is count() - 1; its description becomes the hover text.
        box.setItemData(box.count() - 1, ToQString(option.description), Qt::ToolTipRole);
    }
    const QString current = ToQString(choice.Choice(slot));
    // A slot's choice that the options do not list, such as an address typed earlier, is appended
    // so the list can show it as its current item.
    if (box.findText(current) < 0) box.addItem(current);
    box.setCurrentText(current);
}

}  // namespace

QWidget* MakeOutputDeviceChoiceBox(OutputDeviceChoice& choice) {
    auto* group = new QGroupBox("Output Devices");
    group->setObjectName("OutputDevices");
    auto* grid = new QGridLayout(group);
    auto* message = new QLabel;
    message->setObjectName("OutputDeviceMessage");
    message->setWordWrap(true);
    std::array<QComboBox*, OutputDeviceChoice::kSlotCount> boxes{};
    for (int slot = 0; slot < OutputDeviceChoice::kSlotCount; ++slot) {
        auto* box = new QComboBox;
        box->setObjectName("OutputDevice" + QString::number(slot + 1));
        // Editable with NoInsert: the operator's text stays in the edit without becoming a list
        // item, and Apply reads it from currentText().
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(28);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        FillSlot(*box, choice, slot);
        boxes[static_cast<std::size_t>(slot)] = box;
        auto* apply = new QPushButton("Apply");
        apply->setObjectName("OutputDeviceApply" + QString::number(slot + 1));
        QObject::connect(apply, &QPushButton::clicked, apply, [&choice, box, message, slot] {
            const std::string refused = choice.Apply(slot, box->currentText().toStdString());
            // Whatever Apply returns replaces the message, so an empty return clears an earlier
            // refusal.
            message->setText(ToQString(refused));
            FillSlot(*box, choice, slot);
        });
        grid->addWidget(new QLabel("Device " + QString::number(slot + 1) + ":"), slot, 0);
        grid->addWidget(box, slot, 1);
        grid->addWidget(apply, slot, 2);
    }
    auto* scan = new QPushButton("Scan");
    scan->setObjectName("OutputDeviceScan");
    auto* scanState = new QLabel;
    scanState->setObjectName("OutputDeviceScanState");
    grid->addWidget(scan, OutputDeviceChoice::kSlotCount, 0);
    grid->addWidget(scanState, OutputDeviceChoice::kSlotCount, 1, 1, 2);
    grid->addWidget(message, OutputDeviceChoice::kSlotCount + 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // The timer is parented to the group, so it goes when the box does; it runs only while a scan
    // is in progress.
    auto* poll = new QTimer(group);
    poll->setInterval(kScanPollMs);
    // If StartScan has already finished when it returns, Scanning() is false, so the button stays
    // enabled and the timer is never started.
    auto startScan = [&choice, scan, scanState, poll] {
        choice.StartScan();
        scanState->setText(ToQString(choice.ScanMessage()));
        scan->setEnabled(!choice.Scanning());
        if (choice.Scanning()) poll->start();
    };
    QObject::connect(scan, &QPushButton::clicked, scan, startScan);
    QObject::connect(poll, &QTimer::timeout, poll, [&choice, boxes, scan, scanState, poll] {
        // A false from PollScan means the scan is still running, so the timer keeps firing every
        // kScanPollMs.
        if (!choice.PollScan()) return;
        poll->stop();
        scan->setEnabled(true);
        scanState->setText(ToQString(choice.ScanMessage()));
        // A text being typed stays as it is.
        for (int slot = 0; slot < OutputDeviceChoice::kSlotCount; ++slot) {
            QComboBox* box = boxes[static_cast<std::size_t>(slot)];
            const QString typed = box->currentText();
            FillSlot(*box, choice, slot);
            // FillSlot sets the slot's stored choice as the text, so the text captured before the
            // refill is put back over it.
            box->setCurrentText(typed);
        }
    });
    // The scan starts once before the box is returned, so the state label already shows the scan's
    // first message when the page appears.
    startScan();
    return group;
}

}  // namespace vyr
