/*
 * Installs a desktop entry whose program is a shell script that logs its arguments, and reads that
 * log back. The log is the only link between install() and starts(): the script puts `|` after
 * each argument and a newline after each start, and starts() splits on the same two characters.
 */
#include "tests/support/RecordingEditor.h"

#include "tests/support/TestFiles.h"

#include <QFile>

namespace RecordingEditor {

QString install(const QString &applications, const QString &tools, const QString &log, const QByteArray &arguments,
                const QByteArray &extraKeys, const QStringList &types)
{
    const QString program = tools + QStringLiteral("/record");
    // printf repeats its format for each argument, so two files give `a.jpg|b.jpg|`. Without
    // arguments it still prints one `|`, so such a start is read back as an empty list and not
    // lost as an empty line.
    TestFiles::put(program, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + log.toUtf8() + "'\necho >> '" + log.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = applications + QStringLiteral("/korvelo-test-editor.desktop");
    TestFiles::put(entry, "[Desktop Entry]\nType=Application\nName=Test Editor\n" + extraKeys + "MimeType="
                              + types.join(u';').toUtf8() + ";\nExec=" + program.toUtf8() + ' ' + arguments + '\n');
    QByteArray cache("[MIME Cache]\n");
    for (const QString &type : types)
        cache += type.toUtf8() + "=korvelo-test-editor.desktop;\n";
    TestFiles::put(applications + QStringLiteral("/mimeinfo.cache"), cache);
    return entry;
}

QList<QStringList> starts(const QString &log)
{
    QFile file(log);
    // A log that can't be opened, as before the first start, counts as no starts.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.append(QString::fromUtf8(line).split(u'|', Qt::SkipEmptyParts));
    return lines;
}

} // namespace RecordingEditor
