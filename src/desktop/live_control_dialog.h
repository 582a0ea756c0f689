#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

#include "panels/live_control.h"
#include "panels/live_control_window.h"

class QLineEdit;
class QPushButton;
class QSlider;

namespace vyr {

class CMainFrame;

// The "Live Control Panel" window: four rows of twelve numbered buttons, two
// rows of six page buttons, the label of the button pressed last, the three
// global sliders with their edits, and CLOSE. It shows the panel's state and
// hands every click to the panel; what a click does is the panel's business.
class CLiveControlDialog final : public QDialog {
    Q_OBJECT

public:
    CLiveControlDialog(CLiveControl& panel, QWidget* parent);

    // Shows the panel's fields again.
    void Refresh();
    // The panel is going away: from now on clicks do nothing.
    void Unbind() { panel_ = nullptr; }
    bool Bound() const { return panel_ != nullptr; }

    QPushButton& NumberButton(int n) { return *buttons_.at(static_cast<std::size_t>(n - 1)); }
    QPushButton& PageButton(int n) { return *pages_.at(static_cast<std::size_t>(n - 1)); }
    QPushButton& CloseButton() { return *close_; }
    QLineEdit& LabelEdit() { return *label_; }
    QSlider& Slider(int index) { return *sliders_.at(static_cast<std::size_t>(index)); }
    QLineEdit& SliderEdit(int index) { return *edits_.at(static_cast<std::size_t>(index)); }

    // CLOSE, the close box and Escape ask for the panel to be closed; the
    // view then takes the window down.
    std::function<void()> onCloseRequested;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SlidersMoved();

    CLiveControl* panel_;
    std::array<QPushButton*, CLiveControl::kButtons> buttons_{};
    std::array<QPushButton*, CLiveControl::kPages> pages_{};
    std::array<QSlider*, 3> sliders_{};
    std::array<QLineEdit*, 3> edits_{};
    QLineEdit* label_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The desktop's maker of live control windows: a dialog over the main frame
// that shares the frame's function keys and sends CLOSE to the view as its
// command, once the click that asked for it is over.
class QtLiveControlWindows final : public LiveControlWindowFactory {
public:
    QtLiveControlWindows(CMainFrame& frame, std::function<void(int command)> sendCommand)
        : frame_(frame), sendCommand_(std::move(sendCommand)) {}

    std::unique_ptr<LiveControlWindow> CreateLiveControlWindow(CLiveControl& panel) override;

    // The open panel's window, null when there is none.
    CLiveControlDialog* Dialog() const { return dialog_.data(); }

private:
    CMainFrame& frame_;
    std::function<void(int)> sendCommand_;
    QPointer<CLiveControlDialog> dialog_;
};

}  // namespace vyr
