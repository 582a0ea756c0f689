#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "abstract/abstract_control.h"
#include "panels/dialog_windows.h"
#include "panels/port_selection.h"
#include "panels/preferences.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace vyr {

// A modeless dialog that reports its closing (close box, Escape or a close
// button) once, and knows whether it is inside that report, where it must
// not be deleted at once.
class ClosableDialog : public QDialog {
    Q_OBJECT

public:
    explicit ClosableDialog(QWidget* parent) : QDialog(parent) {}
    std::function<void()> onClose;
    bool Closing() const { return closing_; }
    // Lets go of the state the dialog shows: no widget calls into it and it
    // calls into no widget any more. The dialog may outlive the state then.
    void Unbind();

protected:
    // The state's calls into this dialog are taken back.
    virtual void ReleaseState() = 0;

    void closeEvent(QCloseEvent* event) override;
    void reject() override { close(); }

private:
    bool closing_ = false;
    bool bound_ = true;
};

// The "Abstract Control Panel" over a CAbstractControl. Widgets are named by
// their control ids.
class AbstractControlDialog final : public ClosableDialog {
    Q_OBJECT

public:
    AbstractControlDialog(CAbstractControl& panel, QWidget* parent);
    ~AbstractControlDialog() override;
    // Every control from the panel's values.
    void Refresh();

private:
    void ReleaseState() override { panel_.onRefresh = nullptr; }

    CAbstractControl& panel_;
    std::vector<QSlider*> sliders_;
    std::vector<QLineEdit*> edits_;
    QButtonGroup* formula_ = nullptr;
    QButtonGroup* zAxis_ = nullptr;
    QButtonGroup* shift_ = nullptr;
    QButtonGroup* envelope_ = nullptr;
    QCheckBox* usePalette_ = nullptr;
};

// A "VYR Player Preferences" sheet over a CPreferenceSheet: a tab per page.
class PreferencesDialog final : public ClosableDialog {
    Q_OBJECT

public:
    PreferencesDialog(CPreferenceSheet& sheet, QWidget* parent);
    ~PreferencesDialog() override;
    QTabWidget& Tabs() { return *tabs_; }

private:
    void ReleaseState() override;

    CPreferenceSheet& sheet_;
    QTabWidget* tabs_ = nullptr;
    // One refresh per page; each shows its page's values again.
    std::vector<std::function<void()>> refreshers_;
};

// "Select Base Address" over a CSelectPortDialog; run it modally.
class SelectPortDialog final : public QDialog {
    Q_OBJECT

public:
    SelectPortDialog(CSelectPortDialog& dialog, QWidget* parent);
};

// The About box; run it modally.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);
};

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
