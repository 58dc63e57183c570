#include "KorveloCore/ContentCredentials/C2PA_Write.h"

#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
#include "KorveloCore/ContentCredentials/C2PA_Manifest.h"
#include "KorveloCore/FileFormats/Jumbf.h"

#include <QCborArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace C2PA {

namespace {

constexpr int coseAlgorithmKey = 1;
constexpr int coseX5ChainKey = 33;

// A token's length varies by a few bytes from one stamp to the next (the authority's
// signature among them), and the store must keep its size while it is signed until it
// lands where its hash says: padding rounds the two up to a steady size.
QByteArray paddingFor(qsizetype tokenSize)
{
    // From 24 to 151 bytes: a CBOR header of two bytes whatever the length.
    constexpr qsizetype step = 128;
    return QByteArray((step - tokenSize % step) % step + 24, '\0');
}

QCborValue chainValue(const QList<QByteArray> &chain)
{
    if (chain.size() == 1)
        return chain.first();
    QCborArray certificates;
    for (const QByteArray &der : chain)
        certificates.append(der);
    return certificates;
}

} // namespace

QByteArray sha256(const QByteArray &data)
{
    return Crypto::digest(QStringLiteral("sha256"), data);
}

QByteArray assertionPayload(const NewAssertion &assertion)
{
    // EXIF assertions are JSON-LD by the standard; every other one is CBOR.
    if (assertion.label == QLatin1String("stds.exif")) {
        const QByteArray json = QJsonDocument(assertion.data.toJsonValue().toObject()).toJson(QJsonDocument::Compact);
        return Jumbf::superboxPayload("json", assertion.label, Jumbf::box("json", json));
    }
    return Jumbf::superboxPayload("cbor", assertion.label, Jumbf::box("cbor", assertion.data.toCbor()));
}

QCborMap hashedUri(const QString &url, const QByteArray &covered)
{
    return {{QStringLiteral("url"), url}, {QStringLiteral("hash"), sha256(covered)}};
}

QByteArray protectedHeader(int algorithm, const QList<QByteArray> &chain)
{
    return QCborMap{{coseAlgorithmKey, algorithm}, {coseX5ChainKey, chainValue(chain)}}.toCborValue().toCbor();
}

QByteArray coseSign1(const QByteArray &protectedHeader, const QCborMap &unprotected, const QByteArray &signature)
{
    const QCborValue cose(QCborKnownTags::COSE_Sign1, QCborArray{protectedHeader, unprotected, QCborValue(nullptr), signature});
    return cose.toCbor();
}

QByteArray manifestBox(QByteArrayView type, const QString &label, const QList<QByteArray> &assertionPayloads,
                       const QByteArray &claim, const QByteArray &signature)
{
    QByteArray assertions;
    for (const QByteArray &payload : assertionPayloads)
        assertions += Jumbf::box("jumb", payload);
    return Jumbf::makeSuperbox(type, label,
                               Jumbf::makeSuperbox("c2as", QStringLiteral("c2pa.assertions"), assertions)
                                   + Jumbf::makeSuperbox("c2cl", QStringLiteral("c2pa.claim.v2"), Jumbf::box("cbor", claim))
                                   + Jumbf::makeSuperbox("c2cs", QStringLiteral("c2pa.signature"), Jumbf::box("cbor", signature)));
}

QByteArray storeBox(const QByteArray &manifests)
{
    return Jumbf::makeSuperbox("c2pa", QStringLiteral("c2pa"), manifests);
}

QByteArray signedManifest(const ClaimDraft &draft, const ClaimSigner &signer)
{
    QList<QByteArray> payloads;
    QCborArray references;
    for (const NewAssertion &assertion : draft.assertions) {
        payloads.append(assertionPayload(assertion));
        references.append(hashedUri(QStringLiteral("self#jumbf=c2pa.assertions/") + assertion.label, payloads.last()));
    }
    QCborMap claim = draft.fields;
    claim.insert(QStringLiteral("signature"), QStringLiteral("self#jumbf=c2pa.signature"));
    claim.insert(QStringLiteral("created_assertions"), references);
    claim.insert(QStringLiteral("alg"), QStringLiteral("sha256"));
    const QByteArray claimBytes = claim.toCborValue().toCbor();

    Cose cose;
    cose.protectedHeader = protectedHeader(signer.algorithm, signer.chain);
    cose.signature = signer.sign(toBeSigned(cose, claimBytes));
    QCborMap unprotected;
    if (signer.timeStamp) {
        // The second-generation stamp covers the signature itself, so it proves the
        // signature existed then, whatever claim it is over.
        cose.stampsSignature = true;
        const QCborMap token{{QStringLiteral("val"), signer.timeStamp(timeStamped(cose, claimBytes))}};
        unprotected.insert(QStringLiteral("sigTst2"), QCborMap{{QStringLiteral("tstTokens"), QCborArray{token}}});
        unprotected.insert(QStringLiteral("pad"), paddingFor(token.value(QStringLiteral("val")).toByteArray().size()));
    }
    return manifestBox("c2ma", draft.label, payloads, claimBytes, coseSign1(cose.protectedHeader, unprotected, cose.signature));
}

QString manifestLabel(const QByteArray &manifestBox)
{
    const auto boxes = Jumbf::boxes(manifestBox);
    return boxes && boxes->size() == 1 ? boxes->first().label : QString();
}

} // namespace C2PA
