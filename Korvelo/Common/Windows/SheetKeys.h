#pragma once

class QAbstractButton;
class QKeyEvent;

// The two keys every sheet answers: Escape presses its cancel button and Return (or
// Enter) its action, which does nothing while the action is disabled. A field that takes
// either key itself keeps it, since the sheet only sees keys its fields let through.
namespace SheetKeys {

// Whether `event` was one of the two keys and was answered.
bool answer(QKeyEvent *event, QAbstractButton *cancel, QAbstractButton *action);

} // namespace SheetKeys
