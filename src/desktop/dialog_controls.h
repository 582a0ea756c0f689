#pragma once

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

#include "desktop/button_groups.h"

namespace vyr {

// The dialogs name their widgets by control id, so tests and the engine's
// ids find the same control.
inline QString IdName(int id) { return QString::number(id); }

// A radio button named by `id`, in `group` as its button `index`.
inline QRadioButton* Radio(const QString& text, int id, QButtonGroup* group, int index) {
    auto* radio = new QRadioButton(text);
    radio->setObjectName(IdName(id));
    group->addButton(radio, index);
    return radio;
}

// The read-only edit beside a slider that shows its value.
inline QLineEdit* ValueEdit(int id) {
    auto* edit = new QLineEdit;
    edit->setObjectName(IdName(id));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(52);
    return edit;
}

}  // namespace vyr
