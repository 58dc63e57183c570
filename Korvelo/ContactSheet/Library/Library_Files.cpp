// Keeping a sheet honest about its folders: the count of files that are no photo's, and
// fresh dates for files changed in place. Files that come and go are the controller's
// business: it derives or rescans the Library.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/Photos/FolderListing.h"
#include "Platform/Threads/MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace {

// What a folder's photos own: their files, companions, extra files and sidecars.
QSet<QString> ownedPaths(const QList<Photo> &photos)
{
    QSet<QString> owned;
    owned.reserve(photos.size() * 2);
    for (const Photo &photo : photos) {
        owned.insert(QDir::cleanPath(photo.url()));
        if (photo.companionJPEG())
            owned.insert(QDir::cleanPath(*photo.companionJPEG()));
        for (const QString &extra : photo.extraFiles())
            owned.insert(QDir::cleanPath(extra));
        owned.insert(QDir::cleanPath(photo.sidecar()));
    }
    return owned;
}

std::optional<QDateTime> modificationDate(const QString &path)
{
    const QFileInfo file(path);
    return FolderListing::DetailReader(file.absolutePath()).details(file.fileName()).modified;
}

} // namespace

int Library::otherFiles(const QStringList &folders, const QList<Photo> &photos)
{
    QStringList listed;
    QSet<QString> seen;
    auto list = [&](const QString &folder) {
        const QString path = QDir::cleanPath(folder);
        if (!seen.contains(path)) {
            seen.insert(path);
            listed.append(path);
        }
    };
    for (const QString &folder : folders)
        list(folder);
    for (const Photo &photo : photos)
        list(QFileInfo(photo.url()).absolutePath());

    // Counting the files no photo owns, rather than subtracting the photos from all files,
    // keeps a sidecar from counting as an "other file" and a vanished photo or companion
    // from lowering the count of the files that are there.
    const QSet<QString> owned = ownedPaths(photos);
    int count = 0;
    for (const QString &folder : std::as_const(listed)) {
        const std::optional<QList<FolderListing::Item>> items = FolderListing::read(folder);
        if (!items)
            continue;
        for (const FolderListing::Item &item : *items) {
            if (!item.isFolder && !owned.contains(folder + QLatin1Char('/') + item.name))
                ++count;
        }
    }
    return count;
}

void Library::countOtherFiles()
{
    if (m_otherFiles || m_countingFiles)
        return;
    m_countingFiles = true;
    QThreadPool::globalInstance()->start(
        [folders = m_folders, photos = m_photos, library = weakSelf()] {
            const int count = otherFiles(folders, photos);
            MainThread::post([library, count] {
                const std::shared_ptr<Library> self = library.lock();
                if (!self) // the sheet was closed meanwhile
                    return;
                self->m_otherFiles = count;
                self->m_countingFiles = false;
                if (self->onOtherFilesCounted)
                    self->onOtherFilesCounted();
            });
        },
        QThread::LowPriority);
}

void Library::filesChanged(const QStringList &paths)
{
    QSet<QString> changed;
    for (const QString &path : paths)
        changed.insert(QDir::cleanPath(path));
    bool anyChanged = false;
    for (int index = 0; index < int(m_photos.size()); ++index) {
        Photo &photo = m_photos[index];
        if (!changed.contains(QDir::cleanPath(photo.url())))
            continue;
        const std::optional<QDateTime> newDate = modificationDate(photo.url());
        if (photo.fileDate() != newDate) {
            photo.setFileDate(newDate);
            anyChanged = true;
        }
        std::optional<PhotoInfo> &info = m_infos[index];
        if (info && info->modified != newDate) {
            info->modified = newDate;
            anyChanged = true;
        }
    }
    if (anyChanged && m_order.sortsByTime()) {
        if (onBeforeReorder)
            onBeforeReorder();
        m_order.refresh();
        if (onInfoReady)
            onInfoReady();
    }
}
