#pragma once

#include <QStringList>

#include <optional>

// The desktop's file manager.
namespace FileManager {

// Opens a file manager window with `paths` selected (org.freedesktop.FileManager1's
// ShowItems on the session bus); where no file manager answers there, opens the folder
// holding the first path in the desktop's application for folders instead. When nothing
// opens it, the sentence to show the user, naming the folder. Main thread.
std::optional<QString> showItems(const QStringList &paths);

} // namespace FileManager
