#pragma once

#include <QDialog>

#include <functional>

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

}  // namespace vyr
