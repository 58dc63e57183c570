/*
 * Appends photo records as JSON lines, reads them back into a map keyed by path, and compacts the
 * file to the paths still wanted. All three hold the mutex that lockFor hands out for the file
 * path, so within the process they take turns. An append adds to the end of the existing file,
 * while a compaction replaces its contents through AtomicFile.
 */
#include "KorveloCore/Analysis/FaceStore.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Errors/SystemError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

Q_LOGGING_CATEGORY(faceStoreLog, "korvelo.analysis.store")

namespace {

// One lock per faces file, whichever store asks for it.
std::shared_ptr<std::mutex> lockFor(const QString &path)
{
    static std::mutex guard;
    // The stores own the mutex and the map only watches it: once the last store of a path is gone,
    // the next request makes a new one. The guard spans both lookup and insertion, so two stores
    // opened at once can't end up with different mutexes.
    static QHash<QString, std::weak_ptr<std::mutex>> locks;
    const std::scoped_lock lock(guard);
    std::shared_ptr<std::mutex> shared = locks.value(path).lock();
    if (!shared) {
        shared = std::make_shared<std::mutex>();
        locks.insert(path, shared);
    }
    return shared;
}

QByteArray encoded(const QList<PhotoFaces> &records)
{
    QByteArray lines;
    for (const PhotoFaces &record : records) {
        if (!record.isFinite())
            continue;
        lines += QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
        lines += '\n';
    }
    return lines;
}

// Logged here, where the file and the count are known; the caller decides what the user sees.
[[noreturn]] void throwFacesUnsaved(const QString &path, qsizetype records, int error)
{
    const FaceStore::Failure failure(path, error);
    qCWarning(faceStoreLog).noquote() << failure.sentence() << "-" << records << "photos' faces and words not saved";
    throw failure;
}

} // namespace

// filePath() reads m_folder, so m_folder must stay declared before m_lock in the class.
FaceStore::FaceStore(const QString &projectFolder)
    : m_folder(QDir::cleanPath(projectFolder))
    , m_lock(lockFor(filePath()))
{
}

QString FaceStore::filePath() const
{
    return m_folder + QLatin1Char('/') + fileName;
}

QString FaceStore::relative(const QString &photoPath) const
{
    const QString path = QDir::cleanPath(photoPath);
    // With the folder /p/trip, /p/trip/a.jpg becomes a.jpg while /p/trip2/b.jpg stays absolute,
    // thanks to the slash. The root folder already ends in one.
    const QString prefix = m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    if (path.startsWith(prefix))
        return path.mid(prefix.size());
    return path;
}

void FaceStore::append(const QList<PhotoFaces> &records) const
{
    // Encoding happens before the lock is taken, so other stores wait only for the write. With
    // nothing to write, no file is created.
    const QByteArray lines = encoded(records);
    if (lines.isEmpty())
        return;
    const std::scoped_lock lock(*m_lock);
    // The whole buffer at the end of the file in one write, so lines of two writers never
    // mix. Not flushed: a lost record is only a photo the next scan reads again.
    FileDescriptor file(::open(QFile::encodeName(filePath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!file.isOpen())
        throwFacesUnsaved(filePath(), records.size(), errno);
    if (const int error = file.writeAll(lines.constData(), lines.size()))
        throwFacesUnsaved(filePath(), records.size(), error);
    // Some file systems report a failed write only on closing, so this result counts as well.
    if (const int error = file.close())
        throwFacesUnsaved(filePath(), records.size(), error);
}

QHash<QString, PhotoFaces> FaceStore::load() const
{
    const std::scoped_lock lock(*m_lock);
    return loadLocked();
}

// The caller must hold m_lock. The mutex is not recursive, so compact calls this and not load,
// which would lock it a second time.
QHash<QString, PhotoFaces> FaceStore::loadLocked() const
{
    QHash<QString, PhotoFaces> records;
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            continue;
        if (auto record = PhotoFaces::fromJson(document.object()))
            records.insert(record->path, std::move(*record));
    }
    return records;
}

void FaceStore::compact(const QSet<QString> &keeping) const
{
    const std::scoped_lock lock(*m_lock);
    const QHash<QString, PhotoFaces> records = loadLocked();
    QList<PhotoFaces> kept;
    for (const PhotoFaces &record : records)
        if (keeping.contains(record.path))
            kept << record;
    // A QHash has no stable order; sorting makes the same records give the same file.
    std::sort(kept.begin(), kept.end(),
              [](const PhotoFaces &first, const PhotoFaces &second) { return first.path < second.path; });
    try {
        AtomicFile::write(filePath(), encoded(kept));
    } catch (const AtomicFile::Failure &) {
        // The old file stays whole; the next compaction tries again.
    }
}
