#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Metadata/PhotoInfo.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Metadata/XMP.h"

#include <algorithm>

// Applying a template to one photo file: its IPTC values where the photo keeps them, then
// the rating, colour class and tag, all under the process-wide lock of metadata writes.

namespace {

// The photo as the folder's scan makes it, so the template writes into the sidecar every
// reader looks at (a case-different .xmp, a video's own-name sidecar), never into an
// orphan beside it. Only its file and sidecar are kept: the template writes nothing into
// a companion file.
Photo photoFor(const QString &file)
{
    const std::optional<Photo> scanned = PhotoScanner::photoOf(file);
    return scanned ? Photo(file, scanned->sidecar()) : Photo(file);
}

} // namespace

bool MetadataTemplate::usesSequence() const
{
    const QString token = QStringLiteral("{seqn}");
    return std::any_of(apply.cbegin(), apply.cend(), [&](const QString &id) { return values.value(id).contains(token); });
}

void MetadataTemplate::applyToFile(const QString &file, SequenceNumber &seq, const std::optional<QString> &backupRoot,
                                   bool keepStars) const
{
    std::scoped_lock lock(XMP::fileLock());
    const Photo photo = photoFor(file);
    const ColorClasses classes = ColorClasses::current();
    const bool embeds = IPTC::embedsMetadata(file);

    Variables::Context context(file, PhotoInfo::read(file));
    if (usesSequence()) {
        context.seqn = seq.text();
        seq.advance();
    }

    const QMap<QString, std::optional<QString>> changed = changes(IPTC::read(photo), &context);
    if (!changed.isEmpty())
        IPTC::write(IPTC::typed(changed), photo, backupRoot);
    if (!rating && !colorClass && !tagged)
        return;
    writeMarks(photo, embeds, backupRoot, keepStars, classes);
}

void MetadataTemplate::writeMarks(const Photo &photo, bool embeds, const std::optional<QString> &backupRoot,
                                  bool keepStars, const ColorClasses &classes) const
{
    const QString &file = photo.url();
    const std::optional<QString> text = IPTC::packet(photo);
    const XMP::Fields current = XMP::read(text.value_or(QString()), classes);
    const qint64 stars = text || embeds ? current.rating : XMP::read(XMP::newSidecar(file), classes).rating;

    XMP::Fields fields;
    fields.rating = keepStars && stars > 0 ? stars : rating.value_or(current.rating);
    fields.colorClass = colorClass.value_or(current.colorClass);
    fields.tagged = tagged.value_or(current.tagged);

    if (embeds) {
        IPTC::rewriteEmbedded(file, backupRoot, true, [&](const QString &packet) {
            return XMP::patch(packet, fields, photo.frameNumber(), classes);
        });
        return;
    }
    // A new sidecar starts from the camera's stars only when the template leaves the
    // rating alone or keeps the photo's own.
    const std::optional<XMP::RatingSeed> seed = !rating || keepStars ? std::optional(XMP::RatingSeed{file}) : std::nullopt;
    XMP::write(fields, photo.sidecar(), photo.frameNumber(), classes, backupRoot, seed, file);
}
