#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop sound theme's sound for files going to the Trash.
//
// Thread: main thread only.
namespace TrashSound {

// The first file of the freedesktop sound theme's "trash-empty" sound found under the
// data folders `dataFolders`; none when the theme is not installed.
std::optional<QString> file(const QStringList &dataFolders);

// Plays it once, in the background; nothing when there is none.
void play();

} // namespace TrashSound
