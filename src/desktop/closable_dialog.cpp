/*
 * Makes unbinding and the close report each happen once, each guarded by its own flag.
 */
#include "desktop/closable_dialog.h"

#include <QCloseEvent>

namespace vyr {

void ClosableDialog::Unbind() {
    if (!bound_) return;
    bound_ = false;
    for (QObject* child : findChildren<QObject*>()) child->disconnect();
    ReleaseState();
}

void ClosableDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closing_) return;
    closing_ = true;
    // The handler runs from a copy, so it may replace or clear onClose while it runs.
    if (std::function<void()> report = onClose) report();
}

}  // namespace vyr
