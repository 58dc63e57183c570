#pragma once

#include <QString>

class QDialog;
class QWidget;

// The small launch-time windows (welcome, Space Saver offer): titled and closable only,
// exactly as big as their content, kept when closed so that showing one again brings
// back the same window as it was left.
namespace FixedWindow {

// A window around `content`, sized to it, with no resize grip and no minimise button.
// A dialog, so that the content's default button takes Return. It belongs to the main
// window, over which the window manager keeps it, and goes with it.
QDialog *make(const QString &title, QWidget *content);

// Centres a window on its screen the first time, and brings it to the front once the user
// has answered any question in front (AfterModal). Dropped when the window goes meanwhile.
void present(QDialog *window, bool centre);

} // namespace FixedWindow
