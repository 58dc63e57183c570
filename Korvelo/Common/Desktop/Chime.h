#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A short sound at the end of something: an ingest ("Glass", or "Basso" when it is
// incomplete), files moved to the Trash. Names are those of the freedesktop sound theme,
// with the program's two ingest names mapped onto it ("Glass" → "complete", "Basso" →
// "dialog-warning"); a name beginning "/" is a sound file's path. Silent when the theme
// or the file is missing: a chime never fails anything.
//
// Thread: play() from any thread, returning at once; sounds are looked up and started on
// the main thread in the order asked. Sounds may overlap; nothing waits for one to end.
namespace Chime {

inline const QString glass = QStringLiteral("Glass");
inline const QString basso = QStringLiteral("Basso");
inline const QString trash = QStringLiteral("trash-empty");

// The sound file for `name` under the data folders `dataFolders` (their
// "sounds/freedesktop/stereo"), or the path itself when it begins "/" and exists.
std::optional<QString> file(const QString &name, const QStringList &dataFolders);

void play(const QString &name);

// Called with each sound file in place of playing it while set; empty restores playing.
// Tests listen here: their machines have no audio device.
using Player = std::function<void(const QString &file)>;
void setPlayer(Player player);

} // namespace Chime
