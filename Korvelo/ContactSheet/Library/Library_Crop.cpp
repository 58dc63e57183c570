// Crops, as Camera Raw keeps them: in the sidecar, or in the XMP inside a JPEG, TIFF,
// HEIC or Photoshop file. A crop is a change of the picture, so a file that carries
// Content Credentials is never rewritten for one, whatever the settings allow captions.
#include "Korvelo/ContactSheet/Library/Library.h"

void Library::setCrop(const QList<int> &positions, const std::optional<Crop> &crop)
{
    waitForMetadata();
    QStringList paths;
    QList<std::optional<Crop>> before;
    for (int position : positions) {
        Q_ASSERT(position >= 0 && position < m_photos.size());
        paths.append(m_photos.at(position).url());
        before.append(m_photos.at(position).crop());
    }
    // Registered before anything changes, and even when no crop does: the user asked.
    auto apply = [paths](Library &sheet, const QList<std::optional<Crop>> &crops) {
        QHash<QString, std::optional<Crop>> wanted;
        for (qsizetype at = 0; at < paths.size(); ++at)
            wanted.insert(paths[at], crops[at]);
        const QList<int> found = sheet.positionsOf(paths);
        QList<std::optional<Crop>> foundCrops;
        for (int position : found)
            foundCrops.append(wanted.value(sheet.m_photos.at(position).url()));
        sheet.applyCrops(found, foundCrops);
    };
    const QList<std::optional<Crop>> after(positions.size(), crop);
    undoTarget().push(
        QStringLiteral("Crop"), [apply, before](Library &sheet) { apply(sheet, before); },
        [apply, after](Library &sheet) { apply(sheet, after); });
    applyCrops(positions, after);
}

void Library::applyCrops(const QList<int> &positions, const QList<std::optional<Crop>> &crops)
{
    // An undo may land on a sheet whose culling read (which carries crops) is not merged.
    waitForMetadata();
    for (qsizetype at = 0; at < positions.size(); ++at) {
        const int position = positions[at];
        const std::optional<Crop> crop = crops[at];
        m_photos[position].setCrop(crop);
        const Photo photo = m_photos.at(position);
        if (onPhotoChanged)
            onPhotoChanged(position);
        PictureEdit edit;
        edit.failure = QStringLiteral("Couldn't save the crop on ");
        edit.patch = [crop](const QString &xmp) { return Crop::patch(xmp, crop); };
        if (IPTC::embedsMetadata(photo.url())) {
            edit.rewrite = [path = photo.url(), patch = edit.patch] {
                IPTC::rewriteEmbedded(path, backupRoot(), false, patch);
            };
        }
        queuePictureEdit(photo, std::move(edit));
    }
}
