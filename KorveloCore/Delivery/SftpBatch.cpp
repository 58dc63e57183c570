/*
 * Builds the text of the two sftp batches and reads file sizes back out of what sftp printed. Both
 * builders first turn away paths with control characters, then change into the folder and name the
 * remote files relative to it. The sizes come from the listing that follows each put, and they
 * decide which temporaries the second batch renames and which it drops.
 */
#include "KorveloCore/Delivery/SftpBatch.h"

#include "KorveloCore/Delivery/Uploader.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace SftpBatch {

namespace {

bool holdsControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(), [](QChar character) {
        return character.unicode() < 0x20 || character.unicode() == 0x7f;
    });
}

// Between double quotes sftp reads a backslash as an escape and takes glob characters
// ("*", "?", "[") literally, for remote paths and the local path of "put" alike; so only
// the backslash and the quote itself need escaping.
QString quoted(const QString &path)
{
    QString escaped = path;
    // Backslashes go first: done second, this would double the one just put before each quote. The
    // name a"b becomes "a\"b", while the other order would give "a\\"b", where the quote ends the
    // string early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void refuseControlCharacters(const QString &folder, const QList<Part> &parts)
{
    if (holdsControlCharacter(folder))
        throw Uploader::Failure(QStringLiteral("The folder “%1” holds a control character, so nothing was uploaded.").arg(folder));
    for (const Part &part : parts) {
        if (holdsControlCharacter(part.file))
            throw Uploader::Failure(
                QStringLiteral("The file “%1” holds a control character in its name, so nothing was uploaded.").arg(part.file));
    }
}

QString intoFolder(const QString &folder)
{
    return QStringLiteral("cd ") + quoted(folder) + QLatin1Char('\n');
}

} // namespace

QString sending(const QString &folder, const QList<Part> &parts)
{
    refuseControlCharacters(folder, parts);
    QString batch;
    QString path;
    // For /a/b this writes a mkdir of "/a" and then of "/a/b", parents first, since sftp's mkdir
    // makes one level at a time. The folder "/" has no pieces and gets none.
    for (const QString &piece : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + piece;
        batch += QStringLiteral("-mkdir ") + quoted(path) + QLatin1Char('\n');
    }
    batch += intoFolder(folder);
    // Neither command carries the "-" prefix, so sftp ends the batch at the first that fails and
    // later files are never listed.
    for (const Part &part : parts)
        batch += QStringLiteral("put ") + quoted(part.file) + QLatin1Char(' ') + quoted(part.name) + QStringLiteral("\nls -ln ")
                 + quoted(part.name) + QLatin1Char('\n');
    return batch;
}

QString placing(const QString &folder, const QList<Part> &placed, const QStringList &dropped)
{
    refuseControlCharacters(folder, placed);
    QString batch = intoFolder(folder);
    // Removals come before the renames, because a failing rename ends the batch and would leave
    // these behind.
    for (const QString &name : dropped)
        batch += QStringLiteral("-rm ") + quoted(name) + QLatin1Char('\n');
    for (const Part &part : placed)
        batch += QStringLiteral("rename ") + quoted(part.name) + QLatin1Char(' ') + quoted(QFileInfo(part.file).fileName())
                 + QLatin1Char('\n');
    return batch;
}

QHash<QString, qint64> listedSizes(const QByteArray &output)
{
    // "-rw-r--r--    ? 1001     1001        70010 Dec 15 21:40 .kv-….part": mode, links,
    // owner, group, size, a date of three words, then the name.
    static const QRegularExpression listing(QStringLiteral("^[-dl][-rwxsStT]{9}\\S*\\s+\\S+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\S+\\s+\\S+\\s+(\\S+)$"),
                                            QRegularExpression::MultilineOption);
    QHash<QString, qint64> sizes;
    // Lines of another shape, such as the commands sftp echoes, don't match and are passed over.
    for (auto match = listing.globalMatch(QString::fromUtf8(output)); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        sizes.insert(QFileInfo(line.captured(2)).fileName(), line.captured(1).toLongLong());
    }
    return sizes;
}

} // namespace SftpBatch
