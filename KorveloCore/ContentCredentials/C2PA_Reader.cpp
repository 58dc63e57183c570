#include "KorveloCore/ContentCredentials/C2PA.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/ContentCredentials/C2PA_Bmff.h"
#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
#include "KorveloCore/ContentCredentials/C2PA_Remote.h"
#include "KorveloCore/ContentCredentials/C2PA_Validate.h"
#include "KorveloCore/FileFormats/Jumbf.h"
#include "KorveloCore/FileFormats/MetadataBytes.h"

#include <QCborArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace C2PA {

namespace {

const QString jpegType = QStringLiteral("image/jpeg");
const QString tiffType = QStringLiteral("image/tiff");
const QString dngType = QStringLiteral("image/x-adobe-dng");
const QString pngType = QStringLiteral("image/png");
const QString webpType = QStringLiteral("image/webp");
// ISO base media files keep their store in a box of their own.
const QSet<QString> bmffTypes{QStringLiteral("image/heic"), QStringLiteral("image/heif"), QStringLiteral("image/avif"),
                              QStringLiteral("video/mp4"), QStringLiteral("video/quicktime")};
// The TIFF tag that holds an XMP packet.
constexpr quint16 xmpTag = 700;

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

QJsonObject resultsJson(const Results &results)
{
    return {{QStringLiteral("success"), statusJson(results.success)},
            {QStringLiteral("informational"), statusJson(results.informational)},
            {QStringLiteral("failure"), statusJson(results.failure)}};
}

QString algorithmName(int coseAlgorithm)
{
    switch (coseAlgorithm) {
    case -7: return QStringLiteral("Es256");
    case -35: return QStringLiteral("Es384");
    case -36: return QStringLiteral("Es512");
    case -37: return QStringLiteral("Ps256");
    case -38: return QStringLiteral("Ps384");
    case -39: return QStringLiteral("Ps512");
    case -8: return QStringLiteral("Ed25519");
    default: return QString::number(coseAlgorithm);
    }
}

QJsonObject signatureInfo(const Manifest &manifest)
{
    if (!manifest.signature || manifest.signature->chain.isEmpty())
        return {};
    QJsonObject info{{QStringLiteral("alg"), algorithmName(manifest.signature->algorithm)}};
    if (const auto subject = Crypto::subject(manifest.signature->chain.first())) {
        if (!subject->organization.isEmpty())
            info.insert(QStringLiteral("issuer"), subject->organization);
        if (!subject->commonName.isEmpty())
            info.insert(QStringLiteral("common_name"), subject->commonName);
        info.insert(QStringLiteral("cert_serial_number"), subject->serialNumber);
    }
    if (manifest.claimBytes) {
        const Crypto::TimeStamp stamp = Crypto::timeStamp(manifest.signature->timeStampToken,
                                                          timeStamped(*manifest.signature, *manifest.claimBytes));
        if (stamp.result == Crypto::TimeStamp::Result::valid)
            info.insert(QStringLiteral("time"), stamp.time.toString(Qt::ISODate).replace(QLatin1Char('Z'), QStringLiteral("+00:00")));
    }
    return info;
}

QJsonArray generatorInfo(const QCborMap &claim)
{
    const QCborValue info = claim.value(QLatin1String("claim_generator_info"));
    if (info.isMap())
        return QJsonArray{info.toJsonValue()};
    return info.toArray().toJsonArray();
}

QString lastPart(const QString &uri)
{
    return uri.section(QLatin1Char('/'), -1);
}

QJsonObject ingredientJson(const QCborMap &data)
{
    const auto text = [&](const char *key, const char *other) {
        const QCborValue value = data.value(QLatin1String(key));
        return value.isString() ? value.toString() : data.value(QLatin1String(other)).toString();
    };
    QJsonObject ingredient{{QStringLiteral("title"), text("dc:title", "title")},
                           {QStringLiteral("format"), text("dc:format", "format")},
                           {QStringLiteral("relationship"), data.value(QLatin1String("relationship")).toString()},
                           {QStringLiteral("instance_id"), text("instanceID", "instance_id")}};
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

QString validationState(const Results &results, const Settings &settings)
{
    for (const Status &failure : results.failure) {
        if (failure.code != QLatin1String("signingCredential.untrusted"))
            return QStringLiteral("Invalid");
    }
    return results.failure.isEmpty() && settings.verifyTrust ? QStringLiteral("Trusted") : QStringLiteral("Valid");
}

[[noreturn]] void unreadable(const QString &path)
{
    throw Error(QStringLiteral("couldn't read ") + QFileInfo(path).fileName());
}

// The bytes must lie in the file: a damaged length can't make us allocate more.
QByteArray readAt(QFile &file, qint64 offset, qint64 length, const QString &path)
{
    if (offset < 0 || length > file.size() - offset)
        return {};
    if (!file.seek(offset))
        unreadable(path);
    const QByteArray bytes = file.read(length);
    if (file.error() != QFileDevice::NoError)
        unreadable(path);
    return bytes;
}

// A TIFF keeps its first directory and a tag's value anywhere in the file: the few
// bytes are read where they lie, never the whole picture. (Not mapped: a card pulled
// out during the read would kill the process.)
QByteArray tiffTag(const QString &path, quint16 tag)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path);
    const QByteArray header = readAt(file, 0, 8, path);
    const bool little = header.startsWith("II");
    if (header.size() < 8 || !(little || header.startsWith("MM")))
        return {};
    const qint64 ifd = *ByteReader::u32(header, 4, little);
    const auto count = ByteReader::u16(readAt(file, ifd, 2, path), 0, little);
    if (!count)
        return {};
    const QByteArray entries = readAt(file, ifd + 2, 12 * qint64(*count), path);
    for (qint64 at = 0; at + 12 <= entries.size(); at += 12) {
        if (*ByteReader::u16(entries, at, little) != tag)
            continue;
        const qint64 length = *ByteReader::u32(entries, at + 4, little); // bytes: both tags hold bytes
        if (length <= 4)
            return entries.mid(at + 8, length);
        return readAt(file, *ByteReader::u32(entries, at + 8, little), length, path);
    }
    return {};
}

// A video is read box by box, never whole: `part` takes what it needs of the file.
QByteArray fromBmff(const QString &path, QByteArray (*part)(const Bmff::Source &))
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path);
    return part(Bmff::fileSource(file));
}

// The manifest store's bytes as the file keeps them.
QByteArray storeBytes(const QString &mimeType, const QString &path)
{
    // A DNG keeps its store as a TIFF does.
    if (mimeType == tiffType || mimeType == dngType)
        return tiffTag(path, Jumbf::tiffStoreTag);
    if (bmffTypes.contains(mimeType))
        return fromBmff(path, Bmff::store);
    if (!readableMimeTypes().contains(mimeType))
        throw Error(QStringLiteral("UnsupportedType: ") + mimeType);
    const auto bytes = MetadataBytes::read(path);
    if (!bytes)
        unreadable(path);
    if (mimeType == pngType)
        return Jumbf::fromPng(*bytes);
    if (mimeType == webpType)
        return Jumbf::fromWebp(*bytes);
    return Jumbf::fromJpeg(*bytes);
}

QString compact(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Where the file's XMP packet lies: a TIFF's tag, read where it lies, not the whole
// picture; a video's box, read alone; the metadata bytes of the other types.
std::optional<QByteArray> xmpBytes(const QString &mimeType, const QString &path)
{
    if (mimeType == tiffType || mimeType == dngType)
        return tiffTag(path, xmpTag);
    if (bmffTypes.contains(mimeType))
        return fromBmff(path, Bmff::xmpPacket);
    return MetadataBytes::read(path);
}

// A file that keeps its credentials elsewhere gives a store without manifests that names
// their address; one that carries none throws.
QString remoteStoreJson(const QString &mimeType, const QString &path)
{
    const auto address = remoteManifestOf(mimeType, path);
    if (!address)
        throw Error(QStringLiteral("JumbfNotFound: no manifest store in the file"));
    return compact({{QStringLiteral("manifests"), QJsonObject()}, {QStringLiteral("remote_manifest"), *address}});
}

// Since the first release of the standard a manifest is labelled by a URN (a UUID one,
// or its own "urn:c2pa:" form), with an optional vendor prefix; the drafts before it
// labelled them otherwise, and their manifests can't be checked by its rules.
// The drafts also hashed an assertion's content alone, where the standard hashes its whole
// box (description and content): a claim whose assertion hash is its content's is a draft's.
bool hashesContentAlone(const Jumbf::Box &store, const Manifest &manifest)
{
    for (const QCborMap &reference : manifest.assertionReferences()) {
        const Jumbf::Box *box = resolve(store, manifest, reference.value(QLatin1String("url")).toString());
        const Jumbf::Box *content = box ? box->content("cbor") : nullptr;
        if (!content && box)
            content = box->content("json");
        const QByteArray hash = reference.value(QLatin1String("hash")).toByteArray();
        if (content && !hash.isEmpty() && Crypto::digest(manifest.algorithm(reference), content->payload) == hash)
            return true;
    }
    return false;
}

bool isPrerelease(const Jumbf::Box &store, const Manifest &manifest)
{
    return (!manifest.label.contains(QLatin1String("urn:uuid:")) && !manifest.label.contains(QLatin1String("urn:c2pa:")))
        || hashesContentAlone(store, manifest);
}

// A store whose box declares more bytes than the file holds for it was cut off part way.
bool storeIsCutOff(const QByteArray &store)
{
    const auto declared = ByteReader::be32(store, 0);
    return declared && *declared > quint64(store.size());
}

} // namespace

QByteArray storeOf(const QString &mimeType, const QString &path)
{
    return storeBytes(mimeType, path);
}

std::optional<QString> remoteManifestOf(const QString &mimeType, const QString &path)
{
    const auto bytes = xmpBytes(mimeType, path);
    return bytes ? remoteManifest(*bytes) : std::nullopt;
}

QSet<QString> readableMimeTypes()
{
    return QSet<QString>{jpegType, tiffType, dngType, pngType, webpType} + bmffTypes;
}

Reader::Reader(const Settings &settings, const QString &mimeType, const QString &path)
{
    const QByteArray bytes = storeBytes(mimeType, path);
    if (bytes.isEmpty()) {
        m_json = remoteStoreJson(mimeType, path);
        return;
    }
    if (storeIsCutOff(bytes))
        throw Error(QStringLiteral("InvalidAsset: the manifest store is cut off part way"));
    const auto store = Jumbf::superbox(bytes, QStringLiteral("c2pa"));
    if (!store)
        throw Error(QStringLiteral("InvalidClaim: the manifest store can't be decoded"));
    const QList<Manifest> found = manifests(*store);
    if (found.isEmpty())
        throw Error(QStringLiteral("ManifestNotFound: the manifest store holds no manifest"));
    if (isPrerelease(*store, found.last())) {
        m_json = compact({{QStringLiteral("manifests"), QJsonObject()}, {QStringLiteral("prerelease"), true}});
        return;
    }

    QJsonObject all;
    for (const Manifest &manifest : found)
        all.insert(manifest.label, manifestJson(manifest));
    QJsonObject json{{QStringLiteral("active_manifest"), found.last().label}, {QStringLiteral("manifests"), all}};
    if (settings.verifyAfterReading) {
        const Results results = validate(*store, found, settings, path);
        QJsonArray deltas;
        for (const IngredientDelta &delta : validateIngredients(*store, found, settings))
            deltas.append(QJsonObject{{QStringLiteral("ingredientAssertionURI"), delta.assertionUri},
                                      {QStringLiteral("validationDeltas"), resultsJson(delta.deltas)}});
        json.insert(QStringLiteral("validation_status"), statusJson(results.failure));
        json.insert(QStringLiteral("validation_results"),
                    QJsonObject{{QStringLiteral("activeManifest"), resultsJson(results)}, {QStringLiteral("ingredientDeltas"), deltas}});
        json.insert(QStringLiteral("validation_state"), validationState(results, settings));
    }
    m_json = compact(json);
}

} // namespace C2PA
