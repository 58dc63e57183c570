#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Qt's own dialog for choosing folders (the desktop's take no accept label, and return one
// folder only), as the program's folder questions share it: folders only, new ones may be
// made, the dialog modal to `window`, `title` on it and `accept` on its accept button. Its
// list of folders opens wide enough for every column, headings read whole.
//
// Thread: main thread only.
namespace FolderDialog {

QFileDialog *make(QWidget *window, const QString &title, const QString &accept);

} // namespace FolderDialog
