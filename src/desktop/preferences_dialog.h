#pragma once

#include <functional>
#include <vector>

#include "desktop/closable_dialog.h"
#include "panels/preferences.h"

class QTabWidget;

namespace vyr {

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

}  // namespace vyr
