/*
 * Turns the manifest store embedded in a JPEG into compact JSON. The Reader constructor does it in
 * one pass: it fetches the store's bytes, opens the outer box, decodes the manifests, describes
 * each under its label and, when the settings ask for it, validates the last one and adds the
 * outcome. A stage that finds nothing throws Error, so a Reader that exists holds finished text.
 * The helpers share no state; most map one decoded piece to JSON and give empty values for what is
 * missing.
 */
#include "KorveloCore/C2PA.h"

#include "KorveloCore/C2PA_Crypto.h"
#include "KorveloCore/C2PA_Validate.h"
#include "KorveloCore/Jumbf.h"
#include "KorveloCore/MetadataBytes.h"

#include <QCborArray>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace C2PA {

namespace {

const QString jpegType = QStringLiteral("image/jpeg");

// Data that is absent becomes {}, so an assertion keeps its "data" key.
QJsonValue jsonOf(const std::optional<QCborValue> &value)
{
    return value ? value->toJsonValue() : QJsonValue(QJsonObject());
}

QJsonArray statusJson(const QList<Status> &statuses)
{
    QJsonArray array;
    for (const Status &status : statuses) {
        array.append(QJsonObject{{QStringLiteral("code"), status.code},
                                 {QStringLiteral("url"), status.url},
                                 {QStringLiteral("explanation"), status.explanation}});
    }
    return array;
}

// Describes the signer from the first certificate of the chain, the one that made the signature.
// Without a signature or a chain the object is empty; when the certificate's subject can't be read
// it holds "alg" alone.
QJsonObject signatureInfo(const Manifest &manifest)
{
    if (!manifest.signature || manifest.signature->chain.isEmpty())
        return {};
    QJsonObject info{{QStringLiteral("alg"), QString::number(manifest.signature->algorithm)}};
    if (const auto subject = Crypto::subject(manifest.signature->chain.first())) {
        if (!subject->organization.isEmpty())
            info.insert(QStringLiteral("issuer"), subject->organization);
        if (!subject->commonName.isEmpty())
            info.insert(QStringLiteral("common_name"), subject->commonName);
        info.insert(QStringLiteral("cert_serial_number"), subject->serialNumber);
    }
    return info;
}

// The claim may hold one map or an array of them; readers of the JSON get an array in both cases.
// A missing or different value gives an empty array.
QJsonArray generatorInfo(const QCborMap &claim)
{
    const QCborValue info = claim.value(QLatin1String("claim_generator_info"));
    if (info.isMap())
        return QJsonArray{info.toJsonValue()};
    return info.toArray().toJsonArray();
}

// "self#jumbf=/c2pa/urn:uuid:12" gives "urn:uuid:12"; a text without a slash comes back whole.
QString lastPart(const QString &uri)
{
    return uri.section(QLatin1Char('/'), -1);
}

QJsonObject ingredientJson(const QCborMap &data)
{
    // Ingredients spell these keys in two ways. The second is tried when the first isn't a string,
    // and if neither is, the text is empty but its key still appears.
    const auto text = [&](const char *key, const char *other) {
        const QCborValue value = data.value(QLatin1String(key));
        return value.isString() ? value.toString() : data.value(QLatin1String(other)).toString();
    };
    QJsonObject ingredient{{QStringLiteral("title"), text("dc:title", "title")},
                           {QStringLiteral("format"), text("dc:format", "format")},
                           {QStringLiteral("relationship"), data.value(QLatin1String("relationship")).toString()},
                           {QStringLiteral("instance_id"), text("instanceID", "instance_id")}};
    // The reference also has two possible names, with "activeManifest" preferred when it is a map.
    // With neither, the map is empty, so is its "url", and "active_manifest" is left out.
    const QCborMap reference = data.value(QLatin1String("activeManifest")).isMap()
        ? data.value(QLatin1String("activeManifest")).toMap()
        : data.value(QLatin1String("c2pa_manifest")).toMap();
    if (const QString url = reference.value(QLatin1String("url")).toString(); !url.isEmpty())
        ingredient.insert(QStringLiteral("active_manifest"), lastPart(url));
    if (data.contains(QLatin1String("validationStatus")))
        ingredient.insert(QStringLiteral("validation_status"), data.value(QLatin1String("validationStatus")).toJsonValue());
    if (data.contains(QLatin1String("validationResults")))
        ingredient.insert(QStringLiteral("validation_results"), data.value(QLatin1String("validationResults")).toJsonValue());
    return ingredient;
}

QJsonObject manifestJson(const Manifest &manifest)
{
    QJsonArray assertions;
    QJsonArray ingredients;
    for (const Assertion &assertion : manifest.assertions) {
        // Matched by prefix because labels carry endings, as in "c2pa.ingredient.v2" or
        // "c2pa.ingredient__1". Ingredients go to a list of their own, and hash assertions such as
        // "c2pa.hash.data" are left out of both. An ingredient without decoded data becomes an
        // empty map, hence an entry with empty texts.
        if (assertion.label.startsWith(QLatin1String("c2pa.ingredient")))
            ingredients.append(ingredientJson(assertion.data.value_or(QCborValue()).toMap()));
        else if (!assertion.label.startsWith(QLatin1String("c2pa.hash.")))
            assertions.append(QJsonObject{{QStringLiteral("label"), assertion.label}, {QStringLiteral("data"), jsonOf(assertion.data)}});
    }
    const QCborMap &claim = manifest.claim;
    QJsonObject json{
        {QStringLiteral("label"), manifest.label},
        {QStringLiteral("claim_generator_info"), generatorInfo(claim)},
        {QStringLiteral("title"), claim.value(QLatin1String("dc:title")).toString()},
        {QStringLiteral("format"), claim.value(QLatin1String("dc:format")).toString()},
        {QStringLiteral("instance_id"), claim.value(QLatin1String("instanceID")).toString()},
        {QStringLiteral("assertions"), assertions},
        {QStringLiteral("ingredients"), ingredients},
        {QStringLiteral("signature_info"), signatureInfo(manifest)},
    };
    if (const QCborValue generator = claim.value(QLatin1String("claim_generator")); generator.isString())
        json.insert(QStringLiteral("claim_generator"), generator.toString());
    return json;
}

// An untrusted signing certificate alone doesn't make a manifest invalid: with that as the sole
// failure the state is "Valid", with any other failure "Invalid". "Trusted" needs an empty failure
// list and the trust check switched on, since without the check an empty list says nothing about
// trust.
QString validationState(const Results &results, const Settings &settings)
{
    for (const Status &failure : results.failure) {
        if (failure.code != QLatin1String("signingCredential.untrusted"))
            return QStringLiteral("Invalid");
    }
    return results.failure.isEmpty() && settings.verifyTrust ? QStringLiteral("Trusted") : QStringLiteral("Valid");
}

// The manifest store's bytes as the file keeps them.
QByteArray storeBytes(const QString &mimeType, const QString &path)
{
    // Goes by the type the caller names, before the file is opened.
    if (mimeType != jpegType)
        throw Error(QStringLiteral("UnsupportedType: ") + mimeType);
    const auto head = MetadataBytes::read(path);
    if (!head)
        throw Error(QStringLiteral("couldn't read ") + QFileInfo(path).fileName());
    return Jumbf::fromJpeg(*head);
}

} // namespace

// Built from the constant that storeBytes tests, so the types offered and accepted stay the same.
QSet<QString> readableMimeTypes()
{
    return {jpegType};
}

Reader::Reader(const Settings &settings, const QString &mimeType, const QString &path)
{
    const QByteArray bytes = storeBytes(mimeType, path);
    if (bytes.isEmpty())
        throw Error(QStringLiteral("JumbfNotFound: no manifest store in the file"));
    const auto store = Jumbf::superbox(bytes, QStringLiteral("c2pa"));
    if (!store)
        throw Error(QStringLiteral("InvalidClaim: the manifest store can't be decoded"));
    const QList<Manifest> found = manifests(*store);
    // Must come before the calls of last() below, which need a list that isn't empty.
    if (found.isEmpty())
        throw Error(QStringLiteral("ManifestNotFound: the manifest store holds no manifest"));

    QJsonObject all;
    for (const Manifest &manifest : found)
        all.insert(manifest.label, manifestJson(manifest));
    // The last manifest in the store is the active one; earlier ones are those it builds on.
    QJsonObject json{{QStringLiteral("active_manifest"), found.last().label}, {QStringLiteral("manifests"), all}};
    // With checking off, the three validation keys are absent altogether, not empty. With it on,
    // the failures appear twice: as a flat list, and beside the successes under "activeManifest".
    if (settings.verifyAfterReading) {
        const Results results = validate(*store, found.last(), settings, path);
        json.insert(QStringLiteral("validation_status"), statusJson(results.failure));
        json.insert(QStringLiteral("validation_results"),
                    QJsonObject{{QStringLiteral("activeManifest"),
                                 QJsonObject{{QStringLiteral("success"), statusJson(results.success)},
                                             {QStringLiteral("failure"), statusJson(results.failure)}}}});
        json.insert(QStringLiteral("validation_state"), validationState(results, settings));
    }
    m_json = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace C2PA
