#pragma once

#include <QStringList>

// The desktop's file manager.
namespace FileManager {

// Opens a file manager window with `paths` selected (org.freedesktop.FileManager1's
// ShowItems on the session bus); where no file manager answers there, opens the folder
// holding the first path instead. Main thread.
void showItems(const QStringList &paths);

} // namespace FileManager
