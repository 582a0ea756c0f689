#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "desktop/about_dialog.h"
#include "desktop/abstract_control_dialog.h"
#include "desktop/preferences_dialog.h"
#include "desktop/select_port_dialog.h"
#include "panels/dialog_windows.h"

namespace vyr {

// The desktop's dialog windows, parented to the main window.
class QtDialogWindows final : public DialogWindowFactory {
public:
    explicit QtDialogWindows(QWidget& mainWindow) : mainWindow_(mainWindow) {}

    std::unique_ptr<DialogWindow> CreateAbstractControlWindow(CAbstractControl& panel,
                                                              std::function<void()> onClose) override;
    std::unique_ptr<DialogWindow> CreatePreferencesWindow(CPreferenceSheet& sheet,
                                                          std::function<void()> onClose) override;
    void RunSelectPortDialog(CSelectPortDialog& dialog) override;
    void RunAboutBox() override;

    // The windows open now, for tests and screenshots.
    AbstractControlDialog* AbstractWindow() const { return abstract_; }
    std::vector<PreferencesDialog*> PreferenceWindows() const;
    // Runs while a modal dialog is up (tests close it from here); unset, the
    // dialog waits for the operator.
    std::function<void(QDialog&)> onModal;

private:
    QWidget& mainWindow_;
    QPointer<AbstractControlDialog> abstract_;
    std::vector<QPointer<PreferencesDialog>> preferences_;
};

}  // namespace vyr
