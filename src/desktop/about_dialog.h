#pragma once

#include <QDialog>

namespace vyr {

// The About box; run it modally.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace vyr
