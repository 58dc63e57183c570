// A sheet after a few files came and went, without a rescan: kept photos keep everything
// they had, and only the folders of added files are scanned. Whatever is not clear-cut
// fails, and the caller rescans instead of guessing.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Imaging/FileKinds.h"

#include <QDir>
#include <QFileInfo>

namespace {

QSet<QString> standardisedPaths(const QSet<QString> &paths)
{
    QSet<QString> result;
    result.reserve(paths.size());
    for (const QString &path : paths)
        result.insert(QDir::cleanPath(path));
    return result;
}

// The photos a fresh scan of each folder gives for the added files; none when the scan
// does not give exactly one photo per added photo or video file (a JPEG the scan pairs
// with a RAW already shown, a RAW added together with its JPEG, a file the scan skips).
std::optional<QList<Photo>> addedPhotos(const QSet<QString> &added)
{
    QHash<QString, QSet<QString>> byFolder;
    for (const QString &path : added)
        byFolder[QFileInfo(path).absolutePath()].insert(path);
    QList<Photo> photos;
    for (auto group = byFolder.cbegin(); group != byFolder.cend(); ++group) {
        qsizetype found = 0;
        for (const Photo &photo : PhotoScanner::scan(group.key())) {
            if (group.value().contains(QDir::cleanPath(photo.url()))) {
                photos.append(photo);
                ++found;
            }
        }
        qsizetype expected = 0;
        for (const QString &path : group.value()) {
            if (FileKinds::isPhotoExtension(QFileInfo(path).suffix().toLower()))
                ++expected;
        }
        if (found != expected)
            return std::nullopt;
    }
    return photos;
}

} // namespace

std::shared_ptr<Library> Library::derive(Library &old, const QSet<QString> &removed, const QSet<QString> &added)
{
    if (added.size() > maxAddedFiles)
        return nullptr;
    // The old photos must carry their culling fields before they are copied.
    if (!old.m_metadataReady)
        old.waitForMetadata();

    const QSet<QString> removedPaths = standardisedPaths(removed);
    const std::optional<QList<Photo>> newPhotos = addedPhotos(standardisedPaths(added));
    if (!newPhotos)
        return nullptr;
    QSet<QString> oldPaths;
    for (const Photo &photo : std::as_const(old.m_photos))
        oldPaths.insert(QDir::cleanPath(photo.url()));
    for (const Photo &photo : *newPhotos) {
        if (oldPaths.contains(QDir::cleanPath(photo.url())))
            return nullptr;
    }

    auto library = std::make_shared<Library>(Passkey(), old.m_folders, old.m_recursive);
    QHash<int, int> newIndexOf;
    for (int index = 0; index < int(old.m_photos.size()); ++index) {
        Photo photo = old.m_photos.at(index);
        const std::optional<QString> companion = photo.companionJPEG();
        const bool companionGone = companion && removedPaths.contains(QDir::cleanPath(*companion));
        if (removedPaths.contains(QDir::cleanPath(photo.url()))) {
            // The pair's JPEG still stands and would vanish from the sheet with its RAW.
            if (companion && !companionGone)
                return nullptr;
            continue;
        }
        // Only the JPEG of a pair went: the RAW stays on the sheet, on its own.
        if (companionGone)
            photo.setCompanionJPEG(std::nullopt);
        newIndexOf.insert(index, int(library->m_photos.size()));
        library->m_photos.append(photo);
        library->m_infos.append(index < old.m_infos.size() ? old.m_infos.at(index) : std::nullopt);
    }
    for (const Photo &photo : *newPhotos) {
        const CullRead read = readCullFields(photo, library->m_services);
        library->m_photos.append(read.photo);
        const std::optional<QString> sidecar = photo.isRAW() ? read.sidecarText : std::nullopt;
        library->m_infos.append(readDetails(photo.url(), sidecar, library->m_services));
    }

    library->m_credentials.inherit(old.m_credentials);
    library->m_otherFiles = old.m_otherFiles;
    library->m_metadataReady = true;
    for (int index : std::as_const(old.m_personPhotos)) {
        if (newIndexOf.contains(index))
            library->m_personPhotos.insert(newIndexOf.value(index));
    }
    library->m_order.keepShuffle(old.m_order, newIndexOf);
    library->m_order.refresh();
    // Only the new files are looked at, and only on a sheet whose scan had begun.
    if (library->m_credentials.hasBegun() && !newPhotos->isEmpty()) {
        QStringList added;
        for (const Photo &photo : *newPhotos)
            added.append(photo.url());
        library->scanCredentials(added);
    }
    return library;
}
