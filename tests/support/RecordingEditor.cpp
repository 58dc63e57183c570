#include "tests/support/RecordingEditor.h"

#include "tests/support/TestFiles.h"

#include <QFile>

namespace RecordingEditor {

QString install(const QString &applications, const QString &tools, const QString &log, const QByteArray &arguments,
                const QByteArray &extraKeys)
{
    const QString program = tools + QStringLiteral("/record");
    TestFiles::put(program, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + log.toUtf8() + "'\necho >> '" + log.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = applications + QStringLiteral("/korvelo-test-editor.desktop");
    TestFiles::put(entry, "[Desktop Entry]\nType=Application\nName=Test Editor\n" + extraKeys + "MimeType=image/jpeg;\nExec="
                              + program.toUtf8() + ' ' + arguments + '\n');
    TestFiles::put(applications + QStringLiteral("/mimeinfo.cache"), "[MIME Cache]\nimage/jpeg=korvelo-test-editor.desktop;\n");
    return entry;
}

QList<QStringList> starts(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.append(QString::fromUtf8(line).split(u'|', Qt::SkipEmptyParts));
    return lines;
}

} // namespace RecordingEditor
