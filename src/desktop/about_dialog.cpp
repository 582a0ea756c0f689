/*
 * Shows the About box: an icon painted at run time, the about text and an OK button that accepts
 * the dialog, all laid out in one row.
 */
#include "desktop/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "panels/port_selection.h"


namespace vyr {

namespace {

// The program's icon: beams fanning out of a scanner.
QPixmap ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(10, 10, 40));
    painter.setPen(QPen(QColor(180, 180, 200), 1));
    painter.drawEllipse(1, 1, 30, 30);
    const QColor beams[] = {QColor(255, 40, 40), QColor(40, 255, 40), QColor(60, 120, 255), QColor(255, 220, 40)};
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(beams[i], 2));
        // For i = 0..3 the angle is -60, -20, 20 and 60 degrees, so the four beams fan out evenly
        // about the vertical.
        const double angle = (-60.0 + 40.0 * i) * 3.14159265359 / 180.0;
        // Each beam starts at (16, 26) near the bottom and reaches 13 pixels across and 20 up, so
        // the -60 degree beam ends near (4.7, 16).
        painter.drawLine(QPointF(16, 26), QPointF(16 + 13 * std::sin(angle), 26 - 20 * std::cos(angle)));
    }
    return pixmap;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kAboutCaption);
    setObjectName("100");
    auto* icon = new QLabel;
    icon->setObjectName("icon");
    icon->setPixmap(ProgramIcon());
    auto* text = new QLabel(kAboutText);
    text->setObjectName("version");
    auto* ok = new QPushButton("OK");
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(text, 1);
    row->addSpacing(12);
    // The text takes the spare width, and OK stays at the top of the row.
    row->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
}

}  // namespace vyr
