#pragma once

#include <QString>

#include <optional>

class QWidget;

// Where the desktop opened nothing the user asked for (no file manager, browser or mail
// program answered): the sentence saying so, in a message box over the window where the
// user pressed. Nothing when it opened.
namespace UnopenedNotice {

void tell(QWidget *where, const std::optional<QString> &sentence);

} // namespace UnopenedNotice
