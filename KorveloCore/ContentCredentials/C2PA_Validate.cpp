#include "KorveloCore/ContentCredentials/C2PA_Validate.h"

#include "KorveloCore/ContentCredentials/C2PA_BmffHash.h"
#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
#include "KorveloCore/FileFormats/Jumbf.h"
#include "KorveloCore/FileFormats/MetadataBytes.h"

#include <QCborArray>
#include <QDateTime>
#include <QFile>
#include <QSet>

namespace C2PA {

namespace {

constexpr qint64 hashChunk = 1024 * 1024;

struct Range
{
    qint64 start = 0;
    qint64 length = 0;
};

class Checks
{
public:
    void pass(const QString &code, const QString &url, const QString &explanation)
    {
        m_results.success.append({code, url, explanation});
    }
    void fail(const QString &code, const QString &url, const QString &explanation)
    {
        m_results.failure.append({code, url, explanation});
    }
    void inform(const QString &code, const QString &url, const QString &explanation)
    {
        m_results.informational.append({code, url, explanation});
    }
    void add(const Results &more)
    {
        m_results.success += more.success;
        m_results.failure += more.failure;
        m_results.informational += more.informational;
    }
    Results results() const { return m_results; }

private:
    Results m_results;
};

QString signatureUrl(const Manifest &manifest)
{
    return QStringLiteral("self#jumbf=/c2pa/") + manifest.label + QStringLiteral("/c2pa.signature");
}

// The time the signature was made, as far as a time-stamp proves it; the present moment
// when none does. A time-stamp that proves nothing is only noted: the claim is then judged
// as one without a time-stamp, whose certificate must still be valid today.
QDateTime signingTime(const Cose &cose, const QByteArray &claim, const QString &url, Checks &checks)
{
    if (cose.timeStampToken.isEmpty())
        return QDateTime::currentDateTimeUtc();
    const Crypto::TimeStamp stamp = Crypto::timeStamp(cose.timeStampToken, timeStamped(cose, claim));
    switch (stamp.result) {
    case Crypto::TimeStamp::Result::valid:
        checks.pass(QStringLiteral("timeStamp.validated"), url, QStringLiteral("timestamp message digest matched"));
        return stamp.time;
    case Crypto::TimeStamp::Result::mismatch:
        checks.inform(QStringLiteral("timeStamp.mismatch"), url, QStringLiteral("timestamp message digest does not match"));
        break;
    case Crypto::TimeStamp::Result::unreadable:
        checks.inform(QStringLiteral("timeStamp.malformed"), url, QStringLiteral("timestamp unreadable or its signature invalid"));
        break;
    }
    return QDateTime::currentDateTimeUtc();
}

void checkValidity(const Cose &cose, const QDateTime &signedAt, const QString &url, Checks &checks)
{
    switch (Crypto::validity(cose.chain.first(), signedAt)) {
    case Crypto::Validity::valid:
        checks.pass(QStringLiteral("claimSignature.insideValidity"), url, QStringLiteral("claim signature valid"));
        break;
    case Crypto::Validity::expired:
        checks.fail(QStringLiteral("signingCredential.expired"), url, QStringLiteral("signing certificate expired"));
        break;
    case Crypto::Validity::notYetValid:
        checks.fail(QStringLiteral("signingCredential.invalid"), url, QStringLiteral("signing certificate not yet valid"));
        break;
    case Crypto::Validity::unreadable:
        checks.fail(QStringLiteral("signingCredential.invalid"), url, QStringLiteral("signing certificate unreadable"));
        break;
    }
}

void checkTrust(const Cose &cose, const Settings &settings, const QDateTime &signedAt, const QString &url, Checks &checks)
{
    switch (Crypto::trust(cose.chain, settings.trustAnchors, settings.allowedList, settings.usages, signedAt)) {
    case Crypto::Trust::trusted:
        checks.pass(QStringLiteral("signingCredential.trusted"), url, QStringLiteral("signing certificate trusted"));
        break;
    case Crypto::Trust::untrusted:
        checks.fail(QStringLiteral("signingCredential.untrusted"), url, QStringLiteral("signing certificate untrusted"));
        break;
    case Crypto::Trust::expired:
        checks.fail(QStringLiteral("signingCredential.expired"), url, QStringLiteral("signing certificate expired"));
        break;
    case Crypto::Trust::invalid:
        checks.fail(QStringLiteral("signingCredential.invalid"), url, QStringLiteral("signing certificate invalid"));
        break;
    }
}

Crypto::Signature checkClaimSignature(const Cose &cose, const QByteArray &claim, const QString &url, Checks &checks)
{
    const Crypto::Signature result = Crypto::verify(cose.algorithm, cose.chain.first(), toBeSigned(cose, claim), cose.signature);
    switch (result) {
    case Crypto::Signature::valid:
        checks.pass(QStringLiteral("claimSignature.validated"), url, QStringLiteral("claim signature valid"));
        break;
    case Crypto::Signature::unsupportedAlgorithm:
        // The reason comes first, and its explanation says nothing the plain words would read
        // as another reason: a signature of no known algorithm can't be checked, so it doesn't
        // hold either.
        checks.fail(QStringLiteral("algorithm.unsupported"), url, QStringLiteral("unsupported signature algorithm"));
        [[fallthrough]];
    case Crypto::Signature::mismatch:
        checks.fail(QStringLiteral("claimSignature.mismatch"), url, QStringLiteral("claim signature is not valid"));
        break;
    case Crypto::Signature::badCertificate:
        checks.fail(QStringLiteral("signingCredential.invalid"), url, QStringLiteral("signing certificate unusable"));
        break;
    }
    return result;
}

void checkSignature(const Manifest &manifest, const Settings &settings, Checks &checks)
{
    const QString url = signatureUrl(manifest);
    if (!manifest.signature || !manifest.claimBytes) {
        checks.fail(QStringLiteral("claimSignature.missing"), url, QStringLiteral("no claim signature"));
        return;
    }
    const Cose &cose = *manifest.signature;
    if (cose.chain.isEmpty()) {
        checks.fail(QStringLiteral("signingCredential.invalid"), url, QStringLiteral("no signing certificate"));
        return;
    }
    const Crypto::Signature signature = checkClaimSignature(cose, *manifest.claimBytes, url, checks);
    // A certificate is judged when it signed, so genuine credentials outlive it.
    const QDateTime signedAt = signingTime(cose, *manifest.claimBytes, url, checks);
    if (signature == Crypto::Signature::valid)
        checkValidity(cose, signedAt, url, checks);
    // Who signed stays worth knowing when the signature fails; a signature of no known
    // algorithm names nobody who could be judged.
    if (settings.verifyTrust && signature != Crypto::Signature::unsupportedAlgorithm)
        checkTrust(cose, settings, signedAt, url, checks);
    // Revocation would need the certificate authority's server, which a reader that never
    // goes online doesn't ask.
    checks.inform(QStringLiteral("signingCredential.ocsp.skipped"), url, QStringLiteral("revocation not checked: no online check"));
}

bool hashMatches(const Manifest &manifest, const QCborMap &reference, const Jumbf::Box &box)
{
    const QByteArray hash = Crypto::digest(manifest.algorithm(reference), box.payload);
    return !hash.isEmpty() && hash == reference.value(QLatin1String("hash")).toByteArray();
}

// A hash whose digest is named nowhere, or is one this reader doesn't know, can't be
// checked: that says nothing of whether it matches.
bool checkAlgorithm(const Manifest &manifest, const QCborMap &hashed, const QString &url, Checks &checks)
{
    if (Crypto::Digest(manifest.algorithm(hashed)).isValid())
        return true;
    checks.fail(QStringLiteral("algorithm.unsupported"), url, QStringLiteral("hash algorithm missing or unsupported"));
    return false;
}

void checkReferences(const Jumbf::Box &store, const Manifest &manifest, Checks &checks)
{
    for (const QCborMap &reference : manifest.assertionReferences()) {
        const QString url = reference.value(QLatin1String("url")).toString();
        const Jumbf::Box *box = resolve(store, manifest, url);
        if (!box) {
            checks.fail(QStringLiteral("assertion.missing"), url, QStringLiteral("assertion missing"));
            continue;
        }
        if (!checkAlgorithm(manifest, reference, url, checks))
            continue;
        if (hashMatches(manifest, reference, *box))
            checks.pass(QStringLiteral("assertion.hashedURI.match"), url, QStringLiteral("hashed uri matched"));
        else
            checks.fail(QStringLiteral("assertion.hashedURI.mismatch"), url, QStringLiteral("hash does not match assertion data"));
    }
}

QList<Range> rangesOf(const QCborArray &entries)
{
    QList<Range> ranges;
    for (const QCborValue &entry : entries)
        ranges.append({entry[QLatin1String("start")].toInteger(-1), entry[QLatin1String("length")].toInteger(-1)});
    return ranges;
}

// The excluded ranges in file order, or absent when they overlap or reach outside the file.
std::optional<QList<Range>> exclusions(QList<Range> ranges, qint64 fileSize)
{
    for (const Range &range : std::as_const(ranges)) {
        if (range.start < 0 || range.length < 0 || range.length > fileSize - range.start)
            return std::nullopt;
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    for (qsizetype i = 1; i < ranges.size(); ++i) {
        if (ranges[i].start < ranges[i - 1].start + ranges[i - 1].length)
            return std::nullopt;
    }
    return ranges;
}

bool hashSpan(QFile &file, qint64 from, qint64 to, Crypto::Digest &digest)
{
    if (from >= to)
        return true;
    if (!file.seek(from))
        return false;
    for (qint64 at = from; at < to;) {
        const QByteArray piece = file.read(std::min(hashChunk, to - at));
        if (piece.isEmpty())
            return false;
        digest.add(piece);
        at += piece.size();
    }
    return true;
}

// A manifest store grows in place when update manifests join it, after the earlier
// manifest's data hash left it out at its old size: an exclusion that begins where the
// store's pieces begin takes them in as they are now, whatever the container.
QList<Range> grownToStore(QList<Range> ranges, const QString &path)
{
    const auto bytes = MetadataBytes::read(path);
    const auto place = bytes ? Jumbf::placeOfStore(*bytes) : std::nullopt;
    if (!place)
        return ranges;
    for (Range &range : ranges) {
        if (range.start == place->start)
            range.length = std::max(range.length, place->length);
    }
    return ranges;
}

// The file's digest without the excluded ranges; empty when the file can't be read.
QByteArray fileHash(const QString &path, const QString &algorithm, const QCborArray &excluded, bool borrowed, bool *malformed)
{
    QFile file(path);
    Crypto::Digest digest(algorithm);
    if (!file.open(QIODevice::ReadOnly) || !digest.isValid())
        return {};
    const auto ranges = exclusions(borrowed ? grownToStore(rangesOf(excluded), path) : rangesOf(excluded), file.size());
    *malformed = !ranges;
    if (!ranges)
        return {};
    qint64 at = 0;
    for (const Range &range : *ranges) {
        if (!hashSpan(file, at, range.start, digest))
            return {};
        at = range.start + range.length;
    }
    return hashSpan(file, at, file.size(), digest) ? digest.result() : QByteArray();
}

struct Binding
{
    QString label;
    QCborMap data;
};

bool isHardBinding(const QString &label)
{
    return label == QLatin1String("c2pa.hash.data") || Bmff::isHashLabel(label);
}

// The hard binding the claim lists: a data hash, or a BMFF hash. Only an assertion that a
// hashed URI of the claim names, and whose hash matches, is covered by the signature:
// another box of the same label slipped into the store must not vouch for the file.
std::optional<Binding> listedBinding(const Jumbf::Box &store, const Manifest &manifest)
{
    for (const QCborMap &reference : manifest.assertionReferences()) {
        const Jumbf::Box *box = resolve(store, manifest, reference.value(QLatin1String("url")).toString());
        if (box && isHardBinding(box->label) && hashMatches(manifest, reference, *box))
            return Binding{box->label, assertionData(*box).value_or(QCborValue()).toMap()};
    }
    return std::nullopt;
}

void checkBmffHash(const Binding &binding, const Manifest &manifest, const QString &path, const QString &url, Checks &checks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        checks.fail(QStringLiteral("assertion.bmffHash.mismatch"), url, QStringLiteral("the file can't be read"));
        return;
    }
    checks.add(Bmff::checkHash(Bmff::fileSource(file), binding.data, manifest.algorithm(binding.data), url,
                               Bmff::hashesOffsets(binding.label)));
}

// `borrowed`: the binding is an earlier manifest's, lent to the update manifests after it.
void checkDataHash(const Jumbf::Box &store, const Manifest &manifest, const QString &path, bool borrowed, Checks &checks)
{
    const auto binding = listedBinding(store, manifest);
    const QString assertions = QStringLiteral("self#jumbf=/c2pa/") + manifest.label + QStringLiteral("/c2pa.assertions/");
    if (!binding) {
        checks.fail(QStringLiteral("claim.hardBindings.missing"), assertions + QStringLiteral("c2pa.hash.data"),
                    QStringLiteral("no data hash of the file"));
        return;
    }
    const QString url = assertions + binding->label;
    if (Bmff::isHashLabel(binding->label)) {
        checkBmffHash(*binding, manifest, path, url, checks);
        return;
    }
    const QCborMap &data = binding->data;
    if (!checkAlgorithm(manifest, data, url, checks))
        return;
    bool malformed = false;
    const QByteArray hash = fileHash(path, manifest.algorithm(data), data.value(QLatin1String("exclusions")).toArray(), borrowed, &malformed);
    if (malformed)
        checks.fail(QStringLiteral("assertion.dataHash.malformed"), url, QStringLiteral("exclusions out of range"));
    else if (!hash.isEmpty() && hash == data.value(QLatin1String("hash")).toByteArray())
        checks.pass(QStringLiteral("assertion.dataHash.match"), url, QStringLiteral("data hash valid"));
    else
        checks.fail(QStringLiteral("assertion.dataHash.mismatch"), url, QStringLiteral("asset hash does not match"));
}

// The URI of an ingredient's own manifest: "self#jumbf=/c2pa/<label>…"; empty for an
// ingredient that had no credentials.
QString ingredientManifestUri(const QCborMap &ingredient)
{
    const QCborValue v3 = ingredient.value(QLatin1String("activeManifest"));
    return (v3.isMap() ? v3 : ingredient.value(QLatin1String("c2pa_manifest"))).toMap().value(QLatin1String("url")).toString();
}

// The manifest an ingredient's hashed URI names, among those of the store.
const Manifest *ingredientManifest(const QList<Manifest> &manifests, const QCborMap &ingredient)
{
    const QStringList path = ingredientManifestUri(ingredient).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype store = path.indexOf(QStringLiteral("c2pa"));
    const QString label = store >= 0 ? path.value(store + 1) : QString();
    for (const Manifest &manifest : manifests) {
        if (!label.isEmpty() && manifest.label == label)
            return &manifest;
    }
    return nullptr;
}

// The manifest of the ingredient an update manifest updates: its "parentOf" one.
const Manifest *parentManifest(const QList<Manifest> &manifests, const Manifest &update)
{
    for (const Assertion &assertion : update.assertions) {
        const QCborMap ingredient = assertion.data.value_or(QCborValue()).toMap();
        if (assertion.label.startsWith(QLatin1String("c2pa.ingredient"))
            && ingredient.value(QLatin1String("relationship")).toString() == QLatin1String("parentOf"))
            return ingredientManifest(manifests, ingredient);
    }
    return nullptr;
}

// The manifest whose hard binding covers the file: the active one, or for an update
// manifest its parent's, followed back through earlier updates to a standard manifest.
// Another manifest of the store (a component's, say) binds another file. Absent when the
// chain breaks or loops.
const Manifest *bindingManifest(const QList<Manifest> &manifests)
{
    const Manifest *manifest = &manifests.last();
    for (qsizetype steps = 0; manifest && manifest->isUpdate && steps < manifests.size(); ++steps)
        manifest = parentManifest(manifests, *manifest);
    return manifest && !manifest->isUpdate ? manifest : nullptr;
}

// The codes an ingredient recorded when it was taken in.
QSet<QString> recordedCodes(const QCborMap &ingredient)
{
    QSet<QString> codes;
    const QCborArray results = ingredient.value(QLatin1String("validationResults"))[QLatin1String("activeManifest")][QLatin1String("failure")].toArray();
    for (const QCborArray &statuses : {ingredient.value(QLatin1String("validationStatus")).toArray(), results}) {
        for (const QCborValue &status : statuses)
            codes.insert(status[QLatin1String("code")].toString());
    }
    return codes;
}

QList<Status> unrecorded(const QList<Status> &statuses, const QSet<QString> &recorded)
{
    QList<Status> kept;
    for (const Status &status : statuses) {
        if (!recorded.contains(status.code))
            kept.append(status);
    }
    return kept;
}

// An ingredient that names a manifest of its own which the store doesn't hold: the
// history it vouches for is gone.
void checkIngredientManifests(const QList<Manifest> &manifests, Checks &checks)
{
    for (const Assertion &assertion : manifests.last().assertions) {
        const QCborMap ingredient = assertion.data.value_or(QCborValue()).toMap();
        const QString uri = ingredientManifestUri(ingredient);
        if (assertion.label.startsWith(QLatin1String("c2pa.ingredient")) && !uri.isEmpty() && !ingredientManifest(manifests, ingredient))
            checks.fail(QStringLiteral("ingredient.manifest.missing"), uri, QStringLiteral("ingredient manifest missing"));
    }
}

} // namespace

QList<IngredientDelta> validateIngredients(const Jumbf::Box &store, const QList<Manifest> &manifests, const Settings &settings)
{
    QList<IngredientDelta> found;
    const Manifest &active = manifests.last();
    for (const Assertion &assertion : active.assertions) {
        const QCborMap ingredient = assertion.data.value_or(QCborValue()).toMap();
        const Manifest *manifest = assertion.label.startsWith(QLatin1String("c2pa.ingredient")) ? ingredientManifest(manifests, ingredient) : nullptr;
        if (!manifest || manifest == &active)
            continue;
        Checks checks;
        checkSignature(*manifest, settings, checks);
        checkReferences(store, *manifest, checks);
        const Results results = checks.results();
        const QSet<QString> recorded = recordedCodes(ingredient);
        found.append({QStringLiteral("self#jumbf=/c2pa/") + active.label + QStringLiteral("/c2pa.assertions/") + assertion.label,
                      {results.success, unrecorded(results.failure, recorded), unrecorded(results.informational, recorded)}});
    }
    return found;
}

Results validate(const Jumbf::Box &store, const QList<Manifest> &manifests, const Settings &settings, const QString &path)
{
    Checks checks;
    const Manifest &active = manifests.last();
    if (!active.claimBytes || active.claim.isEmpty()) {
        checks.fail(QStringLiteral("claim.missing"), QStringLiteral("self#jumbf=/c2pa/") + active.label,
                    QStringLiteral("claim missing or undecodable"));
        return checks.results();
    }
    checkIngredientManifests(manifests, checks);
    checkSignature(active, settings, checks);
    checkReferences(store, active, checks);
    const Manifest *bound = bindingManifest(manifests);
    if (bound && bound != &active) {
        // The update borrows the earlier manifest's binding, which counts only when that
        // manifest is itself sound.
        checkSignature(*bound, settings, checks);
        checkReferences(store, *bound, checks);
    }
    checkDataHash(store, bound ? *bound : active, path, bound && bound != &active, checks);
    return checks.results();
}

} // namespace C2PA
