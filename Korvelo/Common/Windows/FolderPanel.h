#pragma once

#include <QString>

#include <optional>

class QWidget;

// The modal question for a folder: folders only, new ones may be made, the message as
// its title and "Choose" on its accept button. Nullopt when the user cancels.
//
// Thread: main thread only.
namespace FolderPanel {

std::optional<QString> choose(QWidget *window, const QString &message);

} // namespace FolderPanel
