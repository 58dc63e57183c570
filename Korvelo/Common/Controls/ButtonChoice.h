#pragma once

#include <QButtonGroup>

#include <functional>
#include <utility>

// A choice among a group's buttons acts when a button becomes checked, however it became so:
// a click, the keyboard, or a screen reader's toggle, which checks a button without a click.
// The program's own checking of a button (showing its model) blocks the group's signals.
//
// Thread: main thread only.
namespace ButtonChoice {

// Calls `chosen` with the id of the button that becomes checked, once for each choice: the
// button a choice unchecks is no choice of its own.
inline void onChosen(QButtonGroup *group, QObject *context, std::function<void(int id)> chosen)
{
    QObject::connect(group, &QButtonGroup::idToggled, context, [chosen = std::move(chosen)](int id, bool checked) {
        if (checked)
            chosen(id);
    });
}

} // namespace ButtonChoice
