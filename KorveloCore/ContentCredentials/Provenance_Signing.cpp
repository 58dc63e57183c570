#include "KorveloCore/ContentCredentials/ProvenanceSigning.h"

#include "KorveloCore/ContentCredentials/C2PA.h"
#include "KorveloCore/ContentCredentials/C2PA_Embed.h"
#include "KorveloCore/ContentCredentials/C2PA_Write.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"
#include "KorveloCore/FileFormats/Jumbf.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Errors/Error.h"

#include <QCborArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>

namespace Provenance {

namespace {

const QString ingredientLabel = QStringLiteral("c2pa.ingredient.v3");
const QString humanEdits = QStringLiteral("http://cv.iptc.org/newscodes/digitalsourcetype/humanEdits");

Korvelo::Error formatError(const QString &exportPath)
{
    return Korvelo::Error(QFileInfo(exportPath).fileName()
                          + QStringLiteral(": Content Credentials can only be added to JPEG, TIFF, HEIC and WebP files, made from a "
                                           "photo whose own credentials can be read (not CR3 or RAF yet)."));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Korvelo::Error(QStringLiteral("couldn't read ") + QFileInfo(path).fileName());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Korvelo::Error(QStringLiteral("couldn't read ") + QFileInfo(path).fileName());
    return bytes;
}

QCborMap action(const QString &name, const QCborMap &agent, bool humanEdit)
{
    QCborMap made{{QStringLiteral("action"), name}, {QStringLiteral("softwareAgent"), agent}};
    if (humanEdit)
        made.insert(QStringLiteral("digitalSourceType"), humanEdits);
    return made;
}

// What the export did, in the order a reader expects: opening the source, then each
// edit once.
QCborArray actionsOf(const Edits &edits, const QCborMap &agent, const QCborMap &openedIngredient)
{
    QCborMap opened = action(QStringLiteral("c2pa.opened"), agent, false);
    opened.insert(QStringLiteral("parameters"), QCborMap{{QStringLiteral("ingredients"), QCborArray{openedIngredient}}});
    QCborArray list{opened};
    const struct
    {
        bool done;
        const char *name;
        bool humanEdit;
    } steps[] = {
        {edits.converted, "c2pa.converted", false},
        {edits.cropped, "c2pa.cropped", true},
        {edits.rotated, "c2pa.orientation", true},
        {edits.resized, "c2pa.resized.proportional", false},
        {edits.colorConverted, "c2pa.adjustedColor", true},
        {edits.sharpened, "c2pa.filtered", true},
        {edits.watermarkText, "c2pa.addedText", true},
        {edits.watermarkLogo, "c2pa.placed", false},
        {edits.metadata || !edits.fields.isEmpty(), "c2pa.edited.metadata", false},
    };
    for (const auto &step : steps) {
        if (step.done)
            list.append(action(QLatin1String(step.name), agent, step.humanEdit));
    }
    return list;
}

// The source's own manifest store, carried into the export's so that its history can
// still be checked, and what checking it found when it was taken in.
struct SourceCredentials
{
    QByteArray manifests; // the store's manifest boxes, in order
    QString activeLabel;
    QByteArray activePayload;
    QByteArray signaturePayload;
    QCborMap results;
};

std::optional<SourceCredentials> credentialsOf(const QString &original, const QString &mimeType)
{
    if (!carriesManifestStore(original))
        return std::nullopt;
    const QByteArray bytes = C2PA::storeOf(mimeType, original);
    const auto store = Jumbf::superbox(bytes, QStringLiteral("c2pa"));
    if (!store || store->boxes.isEmpty())
        throw Korvelo::Error(QStringLiteral("the photo's own Content Credentials are damaged, so its history can't be carried along"));
    SourceCredentials found;
    for (const Jumbf::Box &manifest : store->boxes)
        found.manifests += Jumbf::box("jumb", manifest.payload);
    const Jumbf::Box &active = store->boxes.last();
    found.activeLabel = active.label;
    found.activePayload = active.payload;
    if (const Jumbf::Box *signature = active.child(QStringLiteral("c2pa.signature")))
        found.signaturePayload = signature->payload;
    try {
        const C2PA::Reader reader(C2PA::Settings::fromJson(settingsJSON()), mimeType, original);
        const QJsonObject json = QJsonDocument::fromJson(reader.json().toUtf8()).object();
        found.results = QCborValue::fromJsonValue(json[QLatin1String("validation_results")][QLatin1String("activeManifest")]).toMap();
    } catch (const C2PA::Error &error) {
        throw Korvelo::Error(QStringLiteral("the photo's own Content Credentials can't be read (") + QString::fromUtf8(error.what())
                             + QLatin1Char(')'));
    }
    return found;
}

QCborMap ingredientAssertion(const QString &original, const QString &mimeType, const std::optional<SourceCredentials> &credentials)
{
    QCborMap ingredient{{QStringLiteral("dc:title"), QFileInfo(original).fileName()},
                        {QStringLiteral("dc:format"), mimeType},
                        {QStringLiteral("relationship"), QStringLiteral("parentOf")},
                        {QStringLiteral("instanceID"), QStringLiteral("xmp:iid:") + QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    if (credentials) {
        const QString manifest = QStringLiteral("self#jumbf=/c2pa/") + credentials->activeLabel;
        ingredient.insert(QStringLiteral("activeManifest"), C2PA::hashedUri(manifest, credentials->activePayload));
        ingredient.insert(QStringLiteral("claimSignature"),
                          C2PA::hashedUri(manifest + QStringLiteral("/c2pa.signature"), credentials->signaturePayload));
        ingredient.insert(QStringLiteral("validationResults"), QCborMap{{QStringLiteral("activeManifest"), credentials->results}});
    }
    return ingredient;
}

// Signing again over the same bytes gives the last answer: the store is signed until it
// lands where its hash says, and the round that confirms it must neither change the
// signature's size nor ask the time-stamp authority again.
std::function<QByteArray(const QByteArray &)> remembered(const std::function<QByteArray(const QByteArray &)> &operation)
{
    if (!operation)
        return {};
    auto last = std::make_shared<std::pair<QByteArray, QByteArray>>();
    return [operation, last](const QByteArray &input) {
        if (last->first != input || last->second.isEmpty())
            *last = {input, operation(input)};
        return last->second;
    };
}

} // namespace

bool signingAvailable()
{
    return Identity::signingAvailable();
}

bool canSign(const QString &path)
{
    static const QSet<QString> signable{QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
                                        QStringLiteral("image/heic"), QStringLiteral("image/webp")};
    const std::optional<QString> type = mime(path);
    return type && signable.contains(*type);
}

void checkSigner()
{
    Identity::chain();
}

QByteArray signedBytes(const QByteArray &exportBytes, const QString &exportPath, const QString &original, const Edits &edits,
                       const QString &appVersion)
{
    const std::optional<QString> exportType = mime(exportPath);
    const std::optional<QString> sourceType = mime(original);
    if (!canSign(exportPath) || !sourceType)
        throw formatError(exportPath);
    const std::optional<SourceCredentials> credentials = credentialsOf(original, *sourceType);
    C2PA::ClaimSigner signer = Identity::signer(Identity::timestampURL());
    signer.sign = remembered(signer.sign);
    signer.timeStamp = remembered(signer.timeStamp);

    const QCborMap agent{{QStringLiteral("name"), QStringLiteral("Korvelo")}, {QStringLiteral("version"), appVersion}};
    const C2PA::NewAssertion ingredient{ingredientLabel, ingredientAssertion(original, *sourceType, credentials)};
    const QCborMap openedIngredient = C2PA::hashedUri(QStringLiteral("self#jumbf=c2pa.assertions/") + ingredientLabel,
                                                      C2PA::assertionPayload(ingredient));
    const C2PA::NewAssertion actions{
        QStringLiteral("c2pa.actions.v2"),
        QCborMap{{QStringLiteral("actions"), actionsOf(edits, agent, openedIngredient)}, {QStringLiteral("allActionsIncluded"), true}}};
    C2PA::ClaimDraft draft;
    draft.label = QStringLiteral("urn:c2pa:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    draft.fields = {{QStringLiteral("instanceID"), QStringLiteral("xmp:iid:") + QUuid::createUuid().toString(QUuid::WithoutBraces)},
                    {QStringLiteral("claim_generator_info"), agent},
                    {QStringLiteral("dc:title"), QFileInfo(exportPath).fileName()}};

    return C2PA::signedFile(exportBytes, *exportType, credentials ? credentials->manifests : QByteArray(),
                            [&](const C2PA::NewAssertion &binding) {
                                draft.assertions = {ingredient, actions, binding};
                                return C2PA::signedManifest(draft, signer);
                            });
}

void sign(const QString &exportPath, const QString &original, const Edits &edits, const QString &appVersion)
{
    // Written beside the export and renamed over it: the export is whole, signed or not.
    AtomicFile::write(exportPath, signedBytes(contents(exportPath), exportPath, original, edits, appVersion));
}

} // namespace Provenance
