/*
 * Builds the live control window and the factory that opens it. The dialog keeps raw pointers to
 * its buttons, sliders and edits. It hands each click or slider move to the bound CLiveControl and
 * then calls Refresh to redraw from the panel's fields. CLOSE, the close box and Escape only call
 * onCloseRequested, which the factory turns into a queued kCmdLiveClose for the view. The
 * QtLiveControlWindow destructor then unbinds, hides and deletes the dialog later; every handler
 * checks panel_ for null so nothing reaches a panel that has gone.
 */
#include "desktop/live_control_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "desktop/main_frame.h"
#include "panels/live_control_commands.h"

namespace vyr {

namespace {

QPushButton* MakeButton(const QString& text, QWidget* parent) {
    QPushButton* button = new QPushButton(text, parent);
    // The pushed-in look marks the current page and the selected button.
    button->setCheckable(true);
    // Buttons start disabled and only come alive once Refresh reads the panel's enabled flags;
    // with no auto-default and no focus they never become the Enter target, so Enter stays with
    // CLOSE, the default button.
    button->setEnabled(false);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

CLiveControlDialog::CLiveControlDialog(CLiveControl& panel, QWidget* parent) : QDialog(parent), panel_(&panel) {
    setWindowTitle(QStringLiteral("Live Control Panel"));
    setModal(false);

    QGridLayout* numbers = new QGridLayout;
    numbers->setSpacing(2);
    // Twelve to a row, filled left to right: button 13 lands at row 1, column 0, and is stored at
    // buttons_[12].
    for (int n = 1; n <= CLiveControl::kButtons; ++n) {
        QPushButton* button = MakeButton(QString::number(n), this);
        button->setFixedSize(34, 26);
        buttons_[static_cast<std::size_t>(n - 1)] = button;
        numbers->addWidget(button, (n - 1) / 12, (n - 1) % 12);
        // n is captured 1-based as the panel expects; after Unbind the click only calls Refresh,
        // which returns at once.
        connect(button, &QPushButton::clicked, this, [this, n] {
            if (panel_ != nullptr) panel_->PressButton(n);
            Refresh();
        });
    }
    QGridLayout* pages = new QGridLayout;
    pages->setSpacing(2);
    // Six to a row: Page 7 lands at row 1, column 0.
    for (int n = 1; n <= CLiveControl::kPages; ++n) {
        QPushButton* button = MakeButton(QStringLiteral("Page %1").arg(n), this);
        pages_[static_cast<std::size_t>(n - 1)] = button;
        pages->addWidget(button, (n - 1) / 6, (n - 1) % 6);
        connect(button, &QPushButton::clicked, this, [this, n] {
            if (panel_ != nullptr) panel_->SelectPage(n);
            Refresh();
        });
    }
    label_ = new QLineEdit(this);
    label_->setReadOnly(true);

    QGroupBox* global = new QGroupBox(QStringLiteral("Global Settings"), this);
    QHBoxLayout* sliders = new QHBoxLayout(global);
    const char* titles[] = {"Fade In", "Fade Out", "Frame Repeat"};
    for (std::size_t i = 0; i < 3; ++i) {
        QVBoxLayout* column = new QVBoxLayout;
        QSlider* slider = new QSlider(Qt::Vertical, global);
        // Position 1 (0 for Frame Repeat), the largest value, is at the top.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        // The fade sliders run 1 to 100 and Frame Repeat 0 to 101; these are slider positions from
        // the panel's position methods, not the values shown in the edits.
        slider->setRange(i == 2 ? 0 : 1, i == 2 ? 101 : 100);
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksRight);
        slider->setMinimumHeight(110);
        QLineEdit* edit = new QLineEdit(global);
        edit->setReadOnly(true);
        edit->setFixedWidth(44);
        column->addWidget(new QLabel(QString::fromLatin1(titles[i]), global), 0, Qt::AlignHCenter);
        column->addWidget(slider, 1, Qt::AlignHCenter);
        column->addWidget(edit, 0, Qt::AlignHCenter);
        sliders->addLayout(column);
        sliders_[i] = slider;
        edits_[i] = edit;
        // Moving any one slider sends all three positions together.
        connect(slider, &QSlider::valueChanged, this, [this] { SlidersMoved(); });
    }

    close_ = new QPushButton(QStringLiteral("CLOSE"), this);
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (onCloseRequested) onCloseRequested();
    });

    QVBoxLayout* left = new QVBoxLayout;
    left->addLayout(numbers);
    left->addSpacing(6);
    left->addLayout(pages);
    left->addSpacing(6);
    left->addWidget(label_);
    QVBoxLayout* right = new QVBoxLayout;
    right->addWidget(global, 1);
    right->addWidget(close_);
    QHBoxLayout* whole = new QHBoxLayout(this);
    whole->addLayout(left, 1);
    whole->addLayout(right);
    // The first Refresh sets each button's enabled and pushed state from the panel before the
    // window is shown.
    Refresh();
}

void CLiveControlDialog::Refresh() {
    if (panel_ == nullptr) return;
    for (std::size_t b = 0; b < buttons_.size(); ++b) {
        buttons_[b]->setEnabled(panel_->buttonEnabled[b]);
        buttons_[b]->setChecked(panel_->buttonPushed[b]);
    }
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        pages_[p]->setEnabled(panel_->pageButtonEnabled[p]);
        pages_[p]->setChecked(panel_->pageButtonPushed[p]);
    }
    label_->setText(QString::fromStdString(panel_->labelText));
    // The sliders take positions while the edits show the panel's fadeIn, fadeOut and frameRepeat
    // fields, which are kept apart from those positions.
    const int positions[] = {panel_->FadeInPosition(), panel_->FadeOutPosition(), panel_->FrameRepeatPositionNow()};
    const qlonglong values[] = {panel_->fadeIn, panel_->fadeOut, panel_->frameRepeat};
    for (std::size_t i = 0; i < 3; ++i) {
        // Without the blocker, setValue would emit valueChanged and re-enter SlidersMoved, sending
        // the panel its own state back and calling Refresh from inside Refresh.
        const QSignalBlocker quiet(sliders_[i]);
        sliders_[i]->setValue(positions[i]);
        edits_[i]->setText(QString::number(values[i]));
    }
}

void CLiveControlDialog::SlidersMoved() {
    if (panel_ != nullptr) panel_->OnSliders(sliders_[0]->value(), sliders_[1]->value(), sliders_[2]->value());
    Refresh();
}

void CLiveControlDialog::closeEvent(QCloseEvent* event) {
    // The view decides; it takes the window down with the panel.
    event->ignore();
    if (onCloseRequested) onCloseRequested();
}

// QDialog::reject is not called, so Escape never hides the window by itself; it only asks for the
// close.
void CLiveControlDialog::reject() {
    if (onCloseRequested) onCloseRequested();
}

void CLiveControlDialog::contextMenuEvent(QContextMenuEvent* event) {
    // The window system keeps the frame and caption to itself; a right click
    // anywhere on the panel outside its controls stands in for them.
    if (panel_ != nullptr) panel_->OnNcRButtonDown();
    QDialog::contextMenuEvent(event);
}

namespace {

class QtLiveControlWindow final : public LiveControlWindow {
public:
    explicit QtLiveControlWindow(CLiveControlDialog* dialog) : dialog_(dialog) {}
    // The QPointer is null if the dialog is already gone, for example with its parent frame.
    // Unbind comes first so a handler still running or queued finds no panel.
    ~QtLiveControlWindow() override {
        if (!dialog_) return;
        dialog_->Unbind();
        dialog_->hide();
        // Later: the close may have started inside one of its own handlers.
        dialog_->deleteLater();
    }
    void Refresh() override {
        if (dialog_) dialog_->Refresh();
    }

private:
    QPointer<CLiveControlDialog> dialog_;
};

}  // namespace

// The dialog is parented to the frame, and the frame's key actions are added so their shortcuts
// also fire while the dialog is active.
std::unique_ptr<LiveControlWindow> QtLiveControlWindows::CreateLiveControlWindow(CLiveControl& panel) {
    CLiveControlDialog* dialog = new CLiveControlDialog(panel, &frame_);
    dialog->addActions(frame_.LiveButtonKeyActions());
    QPointer<CLiveControlDialog> target(dialog);
    // A double click on CLOSE queues two calls: the first sends kCmdLiveClose, the view destroys
    // the window and unbinds the dialog, so the second finds it unbound or deleted and sends
    // nothing.
    dialog->onCloseRequested = [this, target] {
        // Sent once the click is over: the view destroys the window.
        QMetaObject::invokeMethod(
            &frame_,
            [this, target] {
                if (target && target->Bound() && sendCommand_) sendCommand_(kCmdLiveClose);
            },
            Qt::QueuedConnection);
    };
    // dialog_ follows the newest dialog and clears itself when that dialog is deleted.
    dialog_ = dialog;
    dialog->show();
    return std::make_unique<QtLiveControlWindow>(dialog);
}

}  // namespace vyr
