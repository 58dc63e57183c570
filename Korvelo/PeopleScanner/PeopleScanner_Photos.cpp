// Which photos of a project a scan reads, and which of them it can pass over.
#include "Korvelo/PeopleScanner/PeopleScanner.h"

#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Export/ExportRecord.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Photos/SelectsFolders.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// Records further than this from their photos' time are read again.
constexpr double timeTolerance = 1; // seconds
// Records of photos gone from the project that a faces file may carry before rewriting.
constexpr qsizetype goneRecordsKept = 200;

bool inSelects(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.cbegin(), parts.cend(), SelectsFolders::isSelectsFolderName);
}

} // namespace

QStringList PeopleScanner::photos(const Project &project)
{
    // Live requests, finished photos and the program's exports, wherever they were put, are
    // copies of photos read already.
    const QString folder = Project::standardised(project.folder);
    const QString liveRequests = project.rawsAndFinals.value_or(false) ? folder + QStringLiteral("/FINALS/Live Requests")
                                                                        : folder + QStringLiteral("/Live-Requests");
    const QStringList passedOver{liveRequests + QLatin1Char('/'), folder + QStringLiteral("/FINALS/")};
    QStringList files;
    for (const Photo &photo : PhotoScanner::withoutCopies(PhotoScanner::scan(project.raws(), true))) {
        const QString path = Project::standardised(photo.url());
        if (inSelects(path)
            || std::any_of(passedOver.cbegin(), passedOver.cend(),
                           [&path](const QString &prefix) { return path.startsWith(prefix); })
            || (!photo.isRAW() && ExportRecord::isExport(photo.url())))
            continue;
        files.append(photo.url());
    }
    return files;
}

bool PeopleScanner::isCurrent(const std::optional<PhotoFaces> &record, qint64 size, double modified)
{
    if (!record || !record->text || record->size != size || std::abs(modified - record->modified) > timeTolerance)
        return false;
    // Faces stored before the embedding network was installed are read again for theirs.
    const auto unidentified = [&](const StoredFace &face) {
        return !face.e && face.p.size() == 10 && face.b.size() >= 3 && face.b[2] * record->width >= FaceID::smallestIdentifiedFace;
    };
    return !FaceID::available() || std::none_of(record->faces.cbegin(), record->faces.cend(), unidentified);
}

bool PeopleScanner::needsCompaction(qsizetype records, qsizetype keeping)
{
    return records > keeping + goneRecordsKept;
}
