#include "desktop/dialog_windows_qt.h"

namespace vyr {

namespace {

// A window over state it does not own: destroying it takes the dialog down,
// at once or, while the dialog is reporting its own closing, once that
// report has returned.
class QtDialogWindow final : public DialogWindow {
public:
    explicit QtDialogWindow(ClosableDialog* dialog) : dialog_(dialog) {}
    ~QtDialogWindow() override {
        if (dialog_ == nullptr) return;
        dialog_->onClose = nullptr;
        // The state it shows goes right after this window.
        dialog_->Unbind();
        if (dialog_->Closing()) {
            dialog_->hide();
            dialog_->deleteLater();
        } else {
            delete dialog_.data();
        }
    }
    void Show() override {
        if (dialog_ == nullptr) return;
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
    }

private:
    QPointer<ClosableDialog> dialog_;
};

}  // namespace

std::unique_ptr<DialogWindow> QtDialogWindows::CreateAbstractControlWindow(CAbstractControl& panel,
                                                                           std::function<void()> onClose) {
    auto* dialog = new AbstractControlDialog(panel, &mainWindow_);
    dialog->onClose = std::move(onClose);
    abstract_ = dialog;
    auto window = std::make_unique<QtDialogWindow>(dialog);
    window->Show();
    return window;
}

std::unique_ptr<DialogWindow> QtDialogWindows::CreatePreferencesWindow(CPreferenceSheet& sheet,
                                                                       std::function<void()> onClose) {
    auto* dialog = new PreferencesDialog(sheet, &mainWindow_);
    dialog->onClose = std::move(onClose);
    std::erase_if(preferences_, [](const QPointer<PreferencesDialog>& p) { return p.isNull(); });
    preferences_.emplace_back(dialog);
    auto window = std::make_unique<QtDialogWindow>(dialog);
    window->Show();
    return window;
}

std::vector<PreferencesDialog*> QtDialogWindows::PreferenceWindows() const {
    std::vector<PreferencesDialog*> open;
    for (const QPointer<PreferencesDialog>& p : preferences_) {
        if (!p.isNull() && !p->Closing()) open.push_back(p.data());
    }
    return open;
}

void QtDialogWindows::RunSelectPortDialog(CSelectPortDialog& dialog) {
    SelectPortDialog window(dialog, &mainWindow_);
    if (onModal) {
        window.show();
        onModal(window);
        return;
    }
    window.exec();
}

void QtDialogWindows::RunAboutBox() {
    AboutDialog window(&mainWindow_);
    if (onModal) {
        window.show();
        onModal(window);
        return;
    }
    window.exec();
}

}  // namespace vyr
