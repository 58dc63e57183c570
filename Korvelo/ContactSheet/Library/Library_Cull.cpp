// Ratings, colour classes and tags: changed in memory at once, redrawn, made undoable as
// one step, and written by the sheet's write queue. A job writes only the values its
// change touched, read afresh from the file under the engine's write lock, so a value
// set meanwhile in another tab on the same files, or by another program, is not undone
// by a stale copy in this sheet's memory.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/Photos/ColorClasses.h"

namespace {

XMP::Fields cullValues(const Photo &photo)
{
    return XMP::Fields{photo.rating(), photo.colorClass(), photo.isTagged()};
}

// `current` with the values that differ between `before` and `after` set to `after`'s.
XMP::Fields changed(XMP::Fields current, const XMP::Fields &before, const XMP::Fields &after)
{
    if (after.rating != before.rating)
        current.rating = after.rating;
    if (after.colorClass != before.colorClass)
        current.colorClass = after.colorClass;
    if (after.tagged != before.tagged)
        current.tagged = after.tagged;
    return current;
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
        // Read when the job runs: the user may have renamed the classes meanwhile.
        const ColorClasses classes = ColorClasses::current();
        try {
            if (IPTC::embedsMetadata(photo.url())) {
                IPTC::rewriteEmbedded(photo.url(), backupRoot(), true, [&](const QString &text) {
                    return XMP::patch(text, changed(XMP::read(text, classes), before, after), photo.frameNumber(), classes);
                });
                link.written(photo.url());
                return;
            }
            {
                // Recursive: XMP::write takes it again, and the read and the write stay one step.
                const std::scoped_lock lock(XMP::fileLock());
                const std::optional<QString> text = XMP::sidecarText(photo.sidecar(), photo.url());
                const XMP::Fields fields = changed(XMP::read(text.value_or(QString()), classes), before, after);
                // A new sidecar keeps the camera's stars unless this change set the rating.
                std::optional<XMP::RatingSeed> seed;
                if (after.rating == before.rating)
                    seed = XMP::RatingSeed{photo.url()};
                XMP::write(fields, photo.sidecar(), photo.frameNumber(), classes, backupRoot(), seed, photo.url());
            }
            link.written(photo.sidecar());
        } catch (const std::exception &error) {
            link.failed(QStringLiteral("Couldn't save ") + failureLine(photo, error));
        }
    });
}
