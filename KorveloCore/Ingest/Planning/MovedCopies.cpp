#include "KorveloCore/Ingest/Planning/MovedCopies.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Planning/CopyDigests.h"
#include "KorveloCore/Ingest/Planning/PlacedCopy.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

// A wedding shot with two bodies of one make puts photos of the same name into the
// project; the camera facts in a file's head rule another body's out before both files
// are read whole. A file that names no camera could be anybody's, and is compared.
bool sameCamera(const QString &candidate, const SourceFile &file)
{
    if (file.camera.isEmpty())
        return true;
    const std::optional<CardScanner::CaptureFacts> facts = CardScanner::readExif(candidate);
    if (!facts || facts->camera != file.camera)
        return false;
    // A file without a serial number of its own may have been lent one by its model's.
    const auto isSerial = [](const QString &key) { return !key.isEmpty() && !key.startsWith(QLatin1String("model:")); };
    return !isSerial(file.serial) || !isSerial(facts->serial) || facts->serial == file.serial;
}

} // namespace

MovedCopies::MovedCopies(QStringList folders)
    : m_folders(std::move(folders))
{
}

std::optional<QString> MovedCopies::find(const SourceFile &file, const QString &digest, const QStringList &recorded)
{
    if (std::optional<QString> moved = withBytes(file.size, digest))
        return moved;
    return withPicture(file, recorded);
}

std::optional<QString> MovedCopies::withBytes(std::int64_t size, const QString &digest)
{
    if (digest.isEmpty())
        return std::nullopt;
    for (const QString &candidate : listing().bySize.values(size)) {
        if (CopyDigests::sha256(candidate) == digest)
            return candidate;
    }
    return std::nullopt;
}

// A rating or caption written into a moved copy changes its bytes, never its name nor its
// picture; only files under a recorded name are read, so a plan stays cheap.
std::optional<QString> MovedCopies::withPicture(const SourceFile &file, const QStringList &recorded)
{
    QStringList names;
    for (const QString &path : recorded) {
        const QString name = QFileInfo(path).fileName();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    for (const QString &name : names) {
        for (const QString &candidate : listing().byName.values(name)) {
            if (!recorded.contains(candidate) && sameCamera(candidate, file) && PlacedCopy::samePicture(candidate, file))
                return candidate;
        }
    }
    return std::nullopt;
}

const MovedCopies::Listing &MovedCopies::listing()
{
    if (m_listing)
        return *m_listing;
    m_listing.emplace();
    // Links are left out, as everywhere a copy is looked for: a link's bytes are wherever
    // it points, for as long as it points there.
    const QDir::Filters regular = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    for (const QString &folder : m_folders) {
        // An empty path would list the working folder.
        if (folder.isEmpty())
            continue;
        for (QDirIterator files(folder, regular, QDirIterator::Subdirectories); files.hasNext();) {
            files.next();
            m_listing->bySize.insert(files.fileInfo().size(), files.filePath());
            m_listing->byName.insert(files.fileName(), files.filePath());
        }
    }
    return *m_listing;
}
