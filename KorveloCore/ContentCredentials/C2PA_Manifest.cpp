/*
 * Turns a parsed JUMBF store into Manifest values and answers what they refer to: the assertions a
 * claim lists, the digest that applies, the box a URI names. manifests() walks the store and
 * manifestOf() fills each manifest from its claim, signature and assertion boxes; a part that is
 * absent or doesn't decode stays empty and doesn't end the read. No hash or signature is checked
 * here: decodeCose() takes the signature structure apart, and toBeSigned() and timeStamped()
 * rebuild the bytes that a check needs.
 */
#include "KorveloCore/ContentCredentials/C2PA_Manifest.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace C2PA {

namespace {

const QString claimV1 = QStringLiteral("c2pa.claim");
const QString claimV2 = QStringLiteral("c2pa.claim.v2");
const QString uriPrefix = QStringLiteral("self#jumbf=");
constexpr int coseSign1Tag = 18;
constexpr int coseAlgorithm = 1;
constexpr int coseX5Chain = 33;

std::optional<QCborValue> decoded(const QByteArray &bytes)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError)
        return std::nullopt;
    return value;
}

} // namespace

// CBOR content is taken first, and when it doesn't decode the result is empty without a look at
// any JSON. JSON is converted to a CBOR value, so callers deal with one kind of data.
std::optional<QCborValue> assertionData(const Jumbf::Box &box)
{
    if (const Jumbf::Box *cbor = box.content("cbor"))
        return decoded(cbor->payload);
    if (const Jumbf::Box *json = box.content("json")) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json->payload, &error);
        if (error.error == QJsonParseError::NoError)
            return QCborValue::fromJsonValue(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    }
    return std::nullopt;
}

namespace {

// COSE writes a lone certificate as a byte string and several as an array. Any other value,
// undefined included, gives an empty chain.
QList<QByteArray> certificates(const QCborValue &value)
{
    if (value.isByteArray())
        return {value.toByteArray()};
    QList<QByteArray> chain;
    for (const QCborValue &entry : value.toArray()) {
        if (entry.isByteArray())
            chain.append(entry.toByteArray());
    }
    return chain;
}

// The newer key is tried first, so it wins when both hold tokens; a missing or empty list falls
// through to the older one. Just the first token is kept, and `stampsSignature` tells
// timeStamped() which bytes it covers.
void readTimeStamp(const QCborMap &unprotected, Cose &cose)
{
    for (const char *key : {"sigTst2", "sigTst"}) {
        const QCborArray tokens = unprotected.value(QLatin1String(key))[QLatin1String("tstTokens")].toArray();
        if (!tokens.isEmpty()) {
            cose.timeStampToken = tokens.first()[QLatin1String("val")].toByteArray();
            cose.stampsSignature = qstrcmp(key, "sigTst2") == 0;
            return;
        }
    }
}

Manifest manifestOf(const Jumbf::Box &box)
{
    Manifest manifest;
    manifest.label = box.label;
    manifest.box = box;
    // A version 2 claim is preferred when a manifest holds both.
    const Jumbf::Box *claim = box.child(claimV2);
    if (!claim)
        claim = box.child(claimV1);
    if (const Jumbf::Box *cbor = claim ? claim->content("cbor") : nullptr) {
        // The bytes are kept as stored, even if they don't decode: the signature covers this very
        // encoding, and encoding the map again could give other bytes.
        manifest.claimBytes = cbor->payload;
        if (const auto value = decoded(cbor->payload))
            manifest.claim = value->toMap();
    }
    if (const Jumbf::Box *signature = box.child(QStringLiteral("c2pa.signature"))) {
        if (const Jumbf::Box *cbor = signature->content("cbor"))
            manifest.signature = decodeCose(cbor->payload);
    }
    if (const Jumbf::Box *store = box.child(QStringLiteral("c2pa.assertions"))) {
        for (const Jumbf::Box &assertion : store->boxes) {
            if (assertion.isSuperbox())
                manifest.assertions.append({assertion.label, assertion.payload, assertionData(assertion)});
        }
    }
    return manifest;
}

} // namespace

QList<QCborMap> Manifest::assertionReferences() const
{
    QList<QCborMap> references;
    // Version 1 claims use the first key, version 2 claims the other two. An absent key reads as
    // an empty array, so no version test is needed.
    for (const char *key : {"assertions", "created_assertions", "gathered_assertions"}) {
        for (const QCborValue &entry : claim.value(QLatin1String(key)).toArray()) {
            if (entry.isMap())
                references.append(entry.toMap());
        }
    }
    return references;
}

// The hashed reference's own "alg" wins over the claim's; the result is empty when neither names
// one.
QString Manifest::algorithm(const QCborMap &hashed) const
{
    const QString named = hashed.value(QLatin1String("alg")).toString();
    return named.isEmpty() ? claim.value(QLatin1String("alg")).toString() : named;
}

// Keeps the store's order, which matters because the last manifest is the active one. Superboxes
// of other types are skipped.
QList<Manifest> manifests(const Jumbf::Box &store)
{
    QList<Manifest> found;
    for (const Jumbf::Box &box : store.boxes) {
        if (!box.isSuperbox())
            continue;
        if (box.uuid == Jumbf::c2paUuid("c2ma")) {
            found.append(manifestOf(box));
        } else if (box.uuid == Jumbf::c2paUuid("c2um")) {
            found.append(manifestOf(box));
            found.last().isUpdate = true;
        }
    }
    return found;
}

// "self#jumbf=/c2pa/m1/c2pa.assertions/x", in a store labelled "c2pa", goes to the child "m1" and
// then down two labels; "self#jumbf=c2pa.assertions/x" starts at `manifest` itself. The result
// points into `store` or `manifest`, so it mustn't outlive them.
const Jumbf::Box *resolve(const Jumbf::Box &store, const Manifest &manifest, const QString &uri)
{
    if (!uri.startsWith(uriPrefix))
        return nullptr;
    const QString reference = uri.mid(uriPrefix.size());
    QStringList path = reference.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const Jumbf::Box *box = &manifest.box;
    // From the store down: "/c2pa/…", or "c2pa/…" as some signers write it (a manifest holds
    // no box of the store's label, so the second can't be meant from the manifest down).
    if (reference.startsWith(QLatin1Char('/')) || (!path.isEmpty() && path.first() == store.label)) {
        // The store's label alone names no manifest, so at least two steps are needed.
        if (path.size() < 2 || path.first() != store.label)
            return nullptr;
        box = store.child(path[1]);
        path = path.mid(2);
    }
    for (const QString &label : std::as_const(path)) {
        if (!box)
            return nullptr;
        box = box->child(label);
    }
    return box;
}

std::optional<Cose> decodeCose(const QByteArray &bytes)
{
    const auto value = decoded(bytes);
    if (!value)
        return std::nullopt;
    // The tag is optional. A value under another tag reads as an empty array and fails the count
    // of four below.
    const QCborValue untagged = value->isTag() && value->tag() == QCborTag(coseSign1Tag) ? value->taggedValue() : *value;
    const QCborArray parts = untagged.toArray();
    // The third part, the payload, goes unchecked, since the claim's bytes are handed to
    // toBeSigned() separately.
    if (parts.size() != 4 || !parts[0].isByteArray() || !parts[1].isMap() || !parts[3].isByteArray())
        return std::nullopt;
    Cose cose;
    cose.protectedHeader = parts[0].toByteArray();
    // A protected header that is empty or doesn't decode gives an empty map, and then the
    // algorithm is 0.
    const QCborMap protectedMap = decoded(cose.protectedHeader).value_or(QCborValue()).toMap();
    const QCborMap unprotected = parts[1].toMap();
    cose.algorithm = int(protectedMap.value(coseAlgorithm).toInteger());
    // The protected header comes first, then the unprotected one by number, then by the text key.
    QCborValue chain = protectedMap.value(coseX5Chain);
    if (chain.isUndefined())
        chain = unprotected.value(coseX5Chain);
    if (chain.isUndefined())
        chain = unprotected.value(QLatin1String("x5chain"));
    cose.chain = certificates(chain);
    cose.signature = parts[3].toByteArray();
    readTimeStamp(unprotected, cose);
    return cose;
}

// COSE signs this array, not the bare claim. The protected header goes in as received, and the
// empty byte string is the external data.
QByteArray toBeSigned(const Cose &cose, const QByteArray &claim)
{
    return QCborArray{QStringLiteral("Signature1"), cose.protectedHeader, QByteArray(), claim}.toCborValue().toCbor();
}

// A 64-byte signature is stamped as 66 bytes, two of them its CBOR header, while a
// first-generation token stamps the claim.
QByteArray timeStamped(const Cose &cose, const QByteArray &claim)
{
    // A second-generation token stamps the signature as the COSE structure holds it: a
    // CBOR byte string, header and all.
    return QCborArray{QStringLiteral("CounterSignature"), cose.protectedHeader, QByteArray(),
                      cose.stampsSignature ? QCborValue(cose.signature).toCbor() : claim}
        .toCborValue()
        .toCbor();
}

} // namespace C2PA
