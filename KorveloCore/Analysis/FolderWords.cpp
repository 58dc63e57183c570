/*
 * Keeps the text found in a folder's photos in memory and in one JSON file, so that known photos
 * need no second recognition. The constructor fills the entries from disk, words() answers from
 * them while a fresh stamp of the photo agrees, and set() puts in a new entry. read() does the
 * recognition and leaves storing its result to the caller. Nothing reaches the disk until save().
 * Entries are keyed by file name alone, so one object serves a single folder.
 */
#include "KorveloCore/Analysis/FolderWords.h"

#include "KorveloCore/Analysis/TextReader.h"
#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Files/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QString FolderWords::root()
{
    return AppPaths::support() + QStringLiteral("/Words");
}

// Cleaning is purely textual: "/a/./b" and "/a/b" share one file, while a symbolic link to the
// folder gets its own.
QString FolderWords::fileFor(const QString &folder, const QString &root)
{
    const QByteArray digest = QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha256);
    return root + QLatin1Char('/') + QString::fromLatin1(digest.first(12).toHex()) + QStringLiteral(".json");
}

FolderWords::FolderWords(const QString &folder, const QString &root)
    : m_file(fileFor(folder, root))
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // Entries gather in a local table that is moved in only after the last one passed, so an early
    // return leaves the cache empty, not half filled.
    QHash<QString, Entry> entries;
    for (auto photo = stored.begin(); photo != stored.end(); ++photo) {
        const QJsonObject entry = photo.value().toObject();
        const QJsonValue size = entry.value(QLatin1String("size"));
        const QJsonValue modified = entry.value(QLatin1String("modified"));
        const QJsonValue text = entry.value(QLatin1String("text"));
        // One damaged entry makes the whole file untrustworthy: start afresh.
        if (!size.isDouble() || !modified.isDouble() || !text.isArray())
            return;
        entries.insert(photo.key(), {size.toInteger(-1), modified.toDouble(), text.toVariant().toStringList()});
    }
    m_entries = std::move(entries);
}

// A file that does not exist gets size -1, and an unreadable date becomes 0. Milliseconds turn
// into fractional seconds: 12500 gives 12.5.
FolderWords::Entry FolderWords::stamp(const QString &photo)
{
    QFileInfo info(photo);
    info.setCaching(false);
    const QDateTime modified = info.lastModified();
    return {info.exists() ? info.size() : -1, modified.isValid() ? modified.toMSecsSinceEpoch() / 1000.0 : 0, {}};
}

std::optional<QStringList> FolderWords::words(const QString &photo) const
{
    // Held through the stamp as well, since `entry` points into the table and a store from another
    // thread could move it.
    const QMutexLocker locked(&m_lock);
    const auto entry = m_entries.constFind(QFileInfo(photo).fileName());
    if (entry == m_entries.cend())
        return std::nullopt;
    const Entry now = stamp(photo);
    // A stored 100.0 still matches 101.0, but not 101.5.
    if (now.size != entry->size || std::abs(now.modified - entry->modified) > 1)
        return std::nullopt;
    return entry->text;
}

void FolderWords::set(const QString &photo, const QStringList &words)
{
    Entry entry = stamp(photo);
    entry.text = words;
    const QMutexLocker locked(&m_lock);
    m_entries.insert(QFileInfo(photo).fileName(), std::move(entry));
}

void FolderWords::save() const
{
    QHash<QString, Entry> entries;
    {
        // Only the copy needs the lock, so look-ups do not wait for the disk.
        const QMutexLocker locked(&m_lock);
        entries = m_entries;
    }
    QJsonObject stored;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        stored.insert(entry.key(), QJsonObject{{QStringLiteral("size"), entry->size},
                                               {QStringLiteral("modified"), entry->modified},
                                               {QStringLiteral("text"), QJsonArray::fromStringList(entry->text)}});
    QDir().mkpath(QFileInfo(m_file).path());
    try {
        AtomicFile::write(m_file, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    } catch (const AtomicFile::Failure &) {
        // Not worth a word: the photos are read again next time.
    }
}

std::optional<QStringList> FolderWords::read(const QString &photo)
{
    const QImage picture = Preview::load(photo, 2048);
    if (picture.isNull())
        return std::nullopt;
    QStringList words;
    for (const StoredText &line : TextReader::read(picture))
        words.append(line.t);
    return words;
}
