// The ISO base media reading on any bytes: the top-level box walk, the C2PA box and its
// store, and the BMFF hash with its exclusions and Merkle trees, both the hashes the
// bytes' own manifests carry and fixed ones that reach deep and into fragments.
#include "KorveloCore/ContentCredentials/C2PA_BmffHash.h"
#include "KorveloCore/ContentCredentials/C2PA_Manifest.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/FileFormats/Jumbf.h"

#include <QCborArray>
#include <QCborMap>

#include <cstddef>
#include <cstdint>

namespace {

QCborMap exclusion(const char *xpath)
{
    return {{QStringLiteral("xpath"), QString::fromLatin1(xpath)}};
}

// Exclusions down to a track's chunk offsets and into a meta box, pieces of boxes, and
// trees over media data pieces and over fragments.
QList<QCborMap> fixedAssertions()
{
    QCborMap pieces = exclusion("/moov/trak[1]/mdia/minf/stbl/stco");
    pieces.insert(QStringLiteral("subset"), QCborArray{QCborMap{{QStringLiteral("offset"), 16}, {QStringLiteral("length"), 0}}});
    QCborMap flagged = exclusion("/moof/traf/tfhd");
    flagged.insert(QStringLiteral("flags"), QByteArray("\x01\x00\x00", 3));
    flagged.insert(QStringLiteral("exact"), false);
    QCborMap uuid = exclusion("/uuid");
    uuid.insert(QStringLiteral("data"), QCborArray{QCborMap{{QStringLiteral("offset"), 8}, {QStringLiteral("value"), C2PA::Bmff::provenanceUuid().toByteArray()}}});
    const QCborArray exclusions{uuid, exclusion("/ftyp"), exclusion("/meta/iloc"), pieces, flagged};
    const QCborMap tree{{QStringLiteral("uniqueId"), 1}, {QStringLiteral("localId"), 0}, {QStringLiteral("count"), 3},
                        {QStringLiteral("fixedBlockSize"), 64}, {QStringLiteral("initHash"), QByteArray(32, 'i')},
                        {QStringLiteral("hashes"), QCborArray{QByteArray(32, 'h')}}};
    return {
        {{QStringLiteral("exclusions"), exclusions}, {QStringLiteral("hash"), QByteArray(32, 'h')}},
        {{QStringLiteral("exclusions"), exclusions}, {QStringLiteral("hash"), QByteArray(32, 'h')}, {QStringLiteral("merkle"), QCborArray{tree}}},
        {{QStringLiteral("exclusions"), exclusions}, {QStringLiteral("merkle"), QCborArray{tree}}},
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<QCborMap> fixed = fixedAssertions();
    const QByteArrayView bytes(data, qsizetype(size));
    const C2PA::Bmff::Source source = C2PA::Bmff::bufferSource(bytes);
    (void)Provenance::heifHasJUMBF(bytes);
    QList<QCborMap> assertions = fixed;
    try {
        if (const auto store = Jumbf::superbox(C2PA::Bmff::store(source), QStringLiteral("c2pa"))) {
            for (const C2PA::Manifest &manifest : C2PA::manifests(*store)) {
                for (const C2PA::Assertion &assertion : manifest.assertions) {
                    if (C2PA::Bmff::isHashLabel(assertion.label) && assertion.data)
                        assertions.append(assertion.data->toMap());
                }
            }
        }
    } catch (const C2PA::Error &) {
        // A damaged C2PA box: the fixed hashes still run.
    }
    for (const QCborMap &assertion : std::as_const(assertions))
        (void)C2PA::Bmff::checkHash(source, assertion, QStringLiteral("sha256"), {});
    return 0;
}
