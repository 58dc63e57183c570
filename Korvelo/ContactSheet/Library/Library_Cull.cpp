// Ratings, colour classes and tags: changed in memory at once, redrawn, made undoable as
// one step, and written by the sheet's write queue. A job writes only the values its
// change touched, on the values the file holds when it is written (CullWrite), so a value
// set meanwhile in another tab on the same files, or by another program, is not undone
// by a stale copy in this sheet's memory.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/Metadata/CullWrite.h"
#include "KorveloCore/Photos/ColorClasses.h"

namespace {

XMP::Fields cullValues(const Photo &photo)
{
    return XMP::Fields{photo.rating(), photo.colorClass(), photo.isTagged()};
}

// The step's name: the one kind of value that changed, else "Changes".
QString stepName(bool rating, bool colorClass, bool tag)
{
    if (int(rating) + int(colorClass) + int(tag) != 1)
        return QStringLiteral("Changes");
    return rating ? QStringLiteral("Rating") : colorClass ? QStringLiteral("Color Class") : QStringLiteral("Tag");
}

} // namespace

void Library::update(const QList<int> &positions, const PhotoChange &change)
{
    update(positions, [&change](int, Photo &photo) { change(photo); });
}

void Library::update(const QList<int> &positions, const Change &change)
{
    const QList<CullValues> records = applyCull(positions, change);
    if (records.isEmpty())
        return;
    auto restore = [records](Library &sheet, bool after) {
        QHash<QString, XMP::Fields> wanted;
        QStringList paths;
        for (const CullValues &record : records) {
            paths.append(record.path);
            wanted.insert(record.path, after ? record.after : record.before);
        }
        sheet.applyCull(sheet.positionsOf(paths), [&wanted](int, Photo &photo) {
            const XMP::Fields fields = wanted.value(photo.url());
            photo.setRating(fields.rating);
            photo.setColorClass(fields.colorClass);
            photo.setTagged(fields.tagged);
        });
    };
    bool rating = false;
    bool colorClass = false;
    bool tag = false;
    for (const CullValues &record : records) {
        rating = rating || record.before.rating != record.after.rating;
        colorClass = colorClass || record.before.colorClass != record.after.colorClass;
        tag = tag || record.before.tagged != record.after.tagged;
    }
    undoTarget().push(
        stepName(rating, colorClass, tag), [restore](Library &sheet) { restore(sheet, false); },
        [restore](Library &sheet) { restore(sheet, true); });
}

QList<Library::CullValues> Library::applyCull(const QList<int> &positions, const Change &change)
{
    // The culling read's values must be in place first, or its merge would overwrite
    // this change.
    waitForMetadata();
    QList<CullValues> records;
    for (int position : positions) {
        Q_ASSERT(position >= 0 && position < m_photos.size());
        const XMP::Fields before = cullValues(m_photos.at(position));
        change(position, m_photos[position]);
        const Photo photo = m_photos.at(position);
        const XMP::Fields after = cullValues(photo);
        if (after == before)
            continue;
        records.append(CullValues{photo.url(), before, after});
        if (onPhotoChanged)
            onPhotoChanged(position);
        writeCull(photo, before, after);
    }
    return records;
}

void Library::writeCull(const Photo &photo, const XMP::Fields &before, const XMP::Fields &after)
{
    m_writes.async([photo, before, after, link = jobLink()] {
        try {
            // The classes are read when the job runs: the user may have renamed them meanwhile.
            link.written(CullWrite::write(photo, before, after, ColorClasses::current(), backupRoot()));
        } catch (const std::exception &error) {
            link.failed(QStringLiteral("Couldn't save ") + failureLine(photo, error));
        }
    });
}
