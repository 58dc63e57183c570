// The JPEG metadata writers on any bytes: the XMP packet read (extension joined), replaced
// and checked, the orientation patched, the Content Credentials check. An edit that is
// made must pass the check that guards the swap.
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/ContentCredentials/Provenance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    (void)Provenance::jpegHasJUMBF(bytes);
    (void)JpegXMP::packet(bytes);
    static const QString packet = QStringLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"3\"/></rdf:RDF></x:xmpmeta>");
    if (const auto edit = JpegXMP::withPacket(bytes, packet)) {
        if (!JpegXMP::isFaithful(bytes, edit->edits.applied(bytes), edit->readBack))
            abort();
    }
    if (const auto edits = OrientationPatch::patchJPEGInPlace(bytes, 6)) {
        if (JpegSegments::scanData(edits->applied(bytes)) != JpegSegments::scanData(bytes))
            abort();
    }
    return 0;
}
