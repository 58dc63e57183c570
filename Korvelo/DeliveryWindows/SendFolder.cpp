/*
 * Creates a uniquely named temporary folder and hands out unused JPEG paths in it; it stays on
 * disk until remove() is called.
 */
#include "Korvelo/DeliveryWindows/SendFolder.h"

#include "KorveloCore/Photos/FileOps.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

std::optional<SendFolder> SendFolder::make(const QString &prefix)
{
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable byte array,
    // which afterwards holds the real path.
    QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(prefix + QStringLiteral("XXXXXX")));
    // mkdtemp makes the folder with mode 0700 and fails rather than take an existing one.
    if (!mkdtemp(pattern.data())) {
        qWarning("korvelo.send: couldn't make a folder in %s", qUtf8Printable(QDir::tempPath()));
        return std::nullopt;
    }
    return SendFolder(QFile::decodeName(pattern));
}

QString SendFolder::jpegFor(const QString &stem)
{
    const QString free = FileOps::freeStem(stem, {QStringLiteral("jpg")}, m_path, m_taken);
    const QString name = free + QStringLiteral(".jpg");
    // The name is reserved now because the caller writes the file later, so looking in the folder
    // alone could miss it.
    m_taken.insert(name.toLower());
    return QDir(m_path).filePath(name);
}

void SendFolder::remove() const
{
    QDir(m_path).removeRecursively();
}
