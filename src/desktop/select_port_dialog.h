#pragma once

#include <QDialog>

#include "panels/port_selection.h"

namespace vyr {

// "Select Base Address" over a CSelectPortDialog; run it modally.
class SelectPortDialog final : public QDialog {
    Q_OBJECT

public:
    SelectPortDialog(CSelectPortDialog& dialog, QWidget* parent);
};

}  // namespace vyr
