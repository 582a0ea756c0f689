#pragma once

#include <vector>

#include "abstract/abstract_control.h"
#include "desktop/closable_dialog.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSlider;

namespace vyr {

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

}  // namespace vyr
