/*
 * Carries one change of rating, colour class or tag into the photo or its sidecar, merging it
 * inside the callback that receives the file's text.
 */
#include "KorveloCore/Metadata/CullWrite.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Photos/Photo.h"

namespace CullWrite {

namespace {

// `current` with the values that differ between `before` and `after` set to `after`'s.
XMP::Fields changed(XMP::Fields current, const XMP::Fields &before, const XMP::Fields &after)
{
    // If the rating went from 2 to 4 and the colour class stayed, only the rating is replaced; the
    // file's own colour class survives even where it differs from `before`.
    if (after.rating != before.rating)
        current.rating = after.rating;
    if (after.colorClass != before.colorClass)
        current.colorClass = after.colorClass;
    if (after.tagged != before.tagged)
        current.tagged = after.tagged;
    return current;
}

} // namespace

QString write(const Photo &photo, const XMP::Fields &before, const XMP::Fields &after, const ColorClasses &classes,
              const std::optional<QString> &backupRoot)
{
    if (IPTC::embedsMetadata(photo.url())) {
        IPTC::rewriteEmbedded(photo.url(), backupRoot, true, [&](const QString &text) {
            return XMP::patch(text, changed(XMP::read(text, classes), before, after), photo.frameNumber(), classes);
        });
        return photo.url();
    }
    std::optional<XMP::RatingSeed> seed;
    // The seed is given only while the rating is untouched; otherwise the rating just chosen would
    // compete with the camera's.
    if (after.rating == before.rating)
        seed = XMP::RatingSeed{photo.url()};
    XMP::write([&](const QString &text) { return changed(XMP::read(text, classes), before, after); }, photo.sidecar(),
               photo.frameNumber(), classes, backupRoot, seed, photo.url());
    return photo.sidecar();
}

} // namespace CullWrite
