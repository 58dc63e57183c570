#pragma once

#include "Platform/Threads/SerialQueue.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// The coloured tags the user gave a folder in the file manager, shown as dots beside the
// folder in the navigator. The tags live in the freedesktop extended attribute
// "user.xdg.tags": UTF-8 tag names separated by commas. A tag named after one of the
// label colours (Grey or Gray, Green, Purple, Blue, Yellow, Red, Orange; case aside)
// carries that colour's number, 1 to 7; a tag written as a name, a line feed and the
// number carries that number. Nothing is cached here: the navigator keeps what it read.
namespace FinderTags {

// The name of the extended attribute read.
inline constexpr char attribute[] = "user.xdg.tags";
// Larger attributes are not read at all.
inline constexpr qsizetype maxBytes = 65'535;

// The queue the navigator reads folders' tags on. Policy: serial, one read at a time in
// the order queued, never dropped. Made on first use, kept for the life of the process.
SerialQueue &queue();

// Whether the navigator shows tag dots: the setting "navigatorFinderTags" when it holds a
// Boolean, else true. Main thread.
bool enabled();

// The distinct colour numbers of the folder's tags, in the order the tags are listed;
// empty when there are none or the attribute can't be read. Blocks on the file system:
// callers use queue(), never the main thread.
QList<int> colourNumbers(const QString &folder);

// The same for the attribute's bytes. Entries that give no colour are skipped one by one.
QList<int> parse(const QByteArray &bytes);

// The colour painted for a colour number: 0 (no colour) is clear, numbers outside 0 to 7
// take the nearest of them.
QColor color(int number);

} // namespace FinderTags
