// The TIFF and HEIF metadata editors on any bytes: directories and item locations read,
// the XMP stored, the orientation patched. An edit that is made must pass the check that
// guards the swap.
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray packet("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");

void tiff(QByteArrayView bytes)
{
    (void)Provenance::tiffHasJUMBF(bytes);
    const auto structure = TiffStructure::at(bytes, 0, bytes.size());
    if (!structure)
        return;
    (void)structure->chain();
    if (const auto edit = TiffEdit::withXmp(*structure, packet)) {
        const QByteArray edited = edit->edits.applied(bytes);
        const auto after = TiffStructure::at(edited, 0, edited.size());
        if (!after || TiffEdit::xmp(*after) != QByteArrayView(edit->readBack)
            || !TiffEdit::sameContent(*structure, *after, {TiffEdit::xmpTag}))
            abort();
    }
    ByteEdits edits;
    (void)OrientationPatch::patchTIFF(*structure, 3, edits);
    (void)OrientationPatch::addOrientation(bytes, 3);
}

void heif(QByteArrayView bytes)
{
    (void)Provenance::heifHasJUMBF(bytes);
    (void)HeifItems::data(bytes, HeifItems::Kind::Exif);
    if (const auto edits = HeifItems::withData(bytes, HeifItems::Kind::Xmp, packet)) {
        const QByteArray edited = edits->applied(bytes);
        if (HeifItems::data(edited, HeifItems::Kind::Xmp) != packet || !HeifItems::sameContent(bytes, edited, {HeifItems::Kind::Xmp}))
            abort();
    }
    // A turn reads back as written and changes nothing but the transforms.
    const Orientation turned = Orientation::fromExif(5);
    if (const auto edits = HeifItems::withOrientation(bytes, turned)) {
        const QByteArray edited = edits->applied(bytes);
        if (HeifItems::orientation(edited) != turned || !HeifItems::sameContent(bytes, edited, {}, true))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    tiff(bytes);
    heif(bytes);
    return 0;
}
