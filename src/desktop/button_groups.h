#pragma once

#include <QAbstractButton>
#include <QButtonGroup>

namespace vyr {

// Checks the button of `id` in the exclusive `group`, or none when the group
// has no such button (a value outside the choices shows no choice at all).
inline void CheckButtonOrNone(QButtonGroup& group, int id) {
    if (QAbstractButton* button = group.button(id)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; only a non-exclusive one lets go of all.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons()) button->setChecked(false);
    group.setExclusive(true);
}

}  // namespace vyr
