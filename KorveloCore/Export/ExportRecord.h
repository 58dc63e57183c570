#pragma once

#include <QString>

// The record every export carries in its XMP: the name of the photo it was made from, in
// the program's own namespace. It tells the program's own finished pictures from the
// photographer's originals wherever they were put, whatever they were renamed to. Any
// thread.
namespace ExportRecord {

// `packet` with the record naming `sourceName`.
QString marked(const QString &packet, const QString &sourceName);

// Whether the file's embedded XMP carries the record: reads the file's metadata, never its
// pixels. False for a file that can't be read.
bool isExport(const QString &path);

} // namespace ExportRecord
