// The Content Credentials decoding on any bytes: JUMBF pieces joined from APP11 segments,
// boxes, manifests, claims and COSE signatures. Taken both as a JPEG and as the box itself.
#include "KorveloCore/C2PA_Manifest.h"
#include "KorveloCore/Jumbf.h"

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
    return 0;
}
