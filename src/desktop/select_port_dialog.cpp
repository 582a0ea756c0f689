/*
 * Builds a modal radio-button dialog from the entries of kPortAddresses and passes each click to
 * the CSelectPortDialog as the number read from the clicked button's object name. The first six
 * entries fill the outer box, the next six a nested box, and the rest a second nested box. The two
 * nested boxes sit to the right inside the outer box.
 */
#include "desktop/select_port_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


#include "desktop/dialog_controls.h"

namespace vyr {

SelectPortDialog::SelectPortDialog(CSelectPortDialog& dialog, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Base Address");
    setObjectName("104");
    auto* outer = new QGroupBox("Output Port Address");
    auto* outerGrid = new QGridLayout(outer);
    auto* gws = new QGroupBox("GWS Only");
    auto* gwsGrid = new QGridLayout(gws);
    auto* bsoft = new QGroupBox("BSOFT Only");
    auto* bsoftGrid = new QGridLayout(bsoft);
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < kPortAddresses.size(); ++i) {
        const PortAddressChoice& choice = kPortAddresses[i];
        const int index = static_cast<int>(i);
        QRadioButton* radio = Radio(choice.text, choice.id, group, index);
        // Each group of six is laid out in three rows of two columns, filled downward first. For
        // example, entry 4 lands at row 1, column 1, and entry 10 at row 1, column 1 of the nested
        // box.
        if (index < 6) {
            outerGrid->addWidget(radio, index % 3, index / 3);
        } else if (index < 12) {
            gwsGrid->addWidget(radio, (index - 6) % 3, (index - 6) / 3);
        } else {
            // Entries from index 12 on are stacked in a single column.
            bsoftGrid->addWidget(radio, index - 12, 0);
        }
    }
    outerGrid->addWidget(gws, 0, 2, 3, 1);
    outerGrid->addWidget(bsoft, 0, 3, 3, 1);
    CheckButtonOrNone(*group, dialog.selected);
    // The handler keeps a reference to dialog, so the CSelectPortDialog must outlive this window.
    connect(group, &QButtonGroup::buttonClicked, this,
            [&dialog](QAbstractButton* button) { dialog.OnClick(button->objectName().toInt()); });
    auto* ok = new QPushButton("OK");
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outer);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace vyr
