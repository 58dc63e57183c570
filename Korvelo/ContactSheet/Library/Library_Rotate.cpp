// Turning photos. A JPEG, TIFF or HEIC file carries its new orientation itself; a RAW
// file (or a Photoshop document, in its own XMP) keeps it as an override in its XMP,
// written under the engine's write lock from the file as it is now, so nothing but the
// orientation changes.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

void Library::rotate(const QList<int> &positions, const Transform &transform, const OnRotated &onRotated)
{
    waitForMetadata();
    for (int position : positions) {
        Q_ASSERT(position >= 0 && position < m_photos.size());
        Photo &photo = m_photos[position];
        if (photo.isVideo())
            continue;
        const QString path = photo.url();
        const bool embedded = IPTC::embedsMetadata(path);
        const bool rewritesFile = embedded && !PSD::isPSD(path);
        const qint64 current = photo.orientation().value_or(OrientationFiles::ofFile(path));
        const int exif = transform(Orientation::fromExif(current)).exif();
        // A rewritten file carries the orientation; the override would turn it twice.
        photo.setOrientation(rewritesFile ? std::nullopt : std::optional<qint64>(exif));
        const Photo copy = photo;
        if (onRotated)
            onRotated(position, copy.orientation());
        if (onPhotoChanged)
            onPhotoChanged(position);

        PictureEdit edit;
        edit.failure = QStringLiteral("Couldn't rotate ");
        if (embedded)
            edit.rewrite = [path, exif] { OrientationFiles::writeEmbedded(path, exif); };
        else
            edit.patch = [exif](const QString &xmp) { return OrientationFiles::patch(xmp, exif); };
        // The picture is loaded again from the changed file.
        if (rewritesFile && onRotated)
            edit.rewritten = [onRotated, position] { onRotated(position, std::nullopt); };
        queuePictureEdit(copy, std::move(edit));
    }
}
