#pragma once

#include <QStringList>

// The desktop's file manager.
//
// Thread: main thread only.
namespace FileManager {

// Opens a file-manager window with `paths` selected (org.freedesktop.FileManager1 on the
// session bus); without one, opens the first path's folder. Returns at once.
void reveal(const QStringList &paths);

} // namespace FileManager
