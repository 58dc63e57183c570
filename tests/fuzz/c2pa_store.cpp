// The Content Credentials decoding on any bytes: JUMBF pieces joined from APP11 segments,
// or a TIFF tag, boxes, manifests, claims and COSE signatures. Taken as a JPEG, a TIFF and
// the box itself.
#include "KorveloCore/ContentCredentials/C2PA_Manifest.h"
#include "KorveloCore/FileFormats/Jumbf.h"

#include <cstddef>
#include <cstdint>

namespace {

void store(QByteArrayView bytes)
{
    const auto found = Jumbf::superbox(bytes, QStringLiteral("c2pa"));
    if (!found)
        return;
    for (const C2PA::Manifest &manifest : C2PA::manifests(*found)) {
        (void)manifest.assertionReferences();
        for (const QCborMap &reference : manifest.assertionReferences())
            (void)C2PA::resolve(*found, manifest, reference.value(QLatin1String("url")).toString());
        if (manifest.signature && manifest.claimBytes)
            (void)C2PA::toBeSigned(*manifest.signature, *manifest.claimBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    store(bytes);
    store(Jumbf::fromJpeg(bytes));
    store(Jumbf::fromTiff(bytes));
    return 0;
}
