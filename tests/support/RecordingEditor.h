#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A desktop entry for JPEG photos (or the types it is given: a web browser's, a mail
// program's) whose program writes each start's arguments as one line of a log: what "Edit
// in" or an opened address launched, read back as the application would have received it.
namespace RecordingEditor {

// Writes the recording program into `tools` (logging to `log`) and its entry
// "korvelo-test-editor.desktop", with the cache update-desktop-database keeps, into
// `applications`. The entry's Exec is the program followed by `arguments`; `extraKeys`
// are further entry lines; `types` the MIME types it opens. Returns the entry's path.
QString install(const QString &applications, const QString &tools, const QString &log, const QByteArray &arguments,
                const QByteArray &extraKeys = {}, const QStringList &types = {QStringLiteral("image/jpeg")});

// One line per start, its arguments split.
QList<QStringList> starts(const QString &log);

} // namespace RecordingEditor
