#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace Provenance {

namespace {

QJsonArray failures(const QJsonValue &results)
{
    return results[QLatin1String("activeManifest")][QLatin1String("failure")].toArray();
}

QJsonArray informational(const QJsonValue &results)
{
    return results[QLatin1String("activeManifest")][QLatin1String("informational")].toArray();
}

QList<QJsonObject> objects(std::initializer_list<QJsonArray> arrays)
{
    QList<QJsonObject> found;
    for (const QJsonArray &array : arrays) {
        for (const QJsonValue &value : array) {
            if (value.isObject())
                found.append(value.toObject());
        }
    }
    return found;
}

QString text(const QJsonObject &object, QLatin1String key)
{
    return object.value(key).toString();
}

QString signerOf(const QJsonObject &info)
{
    const QString issuer = text(info, QLatin1String("issuer"));
    const QString commonName = text(info, QLatin1String("common_name"));
    if (issuer.isEmpty())
        return commonName;
    return commonName.isEmpty() || commonName == issuer ? issuer : issuer + QStringLiteral(" (") + commonName + QLatin1Char(')');
}

QString generatorOf(const QJsonObject &manifest)
{
    const QJsonArray info = manifest.value(QLatin1String("claim_generator_info")).toArray();
    if (info.isEmpty())
        return text(manifest, QLatin1String("claim_generator"));
    const QJsonObject first = info.first().toObject();
    QStringList parts;
    for (const QLatin1String key : {QLatin1String("name"), QLatin1String("version")}) {
        if (const QString part = text(first, key); !part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

QString actionOf(const QJsonObject &entry)
{
    QString action = text(entry, QLatin1String("action")).remove(QLatin1String("c2pa."));
    const QJsonValue agent = entry.value(QLatin1String("softwareAgent"));
    const QJsonValue agentName = agent.isObject() ? agent[QLatin1String("name")] : agent;
    if (agentName.isString())
        action += QStringLiteral(" (") + agentName.toString() + QLatin1Char(')');
    return action;
}

// A property's text, or the fallback property's when the first is absent; anything but
// text counts as empty.
QString textOr(const QJsonObject &data, QLatin1String key, QLatin1String fallback)
{
    return data.value(data.contains(key) ? key : fallback).toString();
}

QString cameraOf(const QJsonObject &data)
{
    QStringList parts{textOr(data, QLatin1String("exif:Make"), QLatin1String("tiff:Make")),
                      textOr(data, QLatin1String("exif:Model"), QLatin1String("tiff:Model"))};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

void readAssertions(const QJsonObject &manifest, Report &report)
{
    for (const QJsonObject &assertion : objects({manifest.value(QLatin1String("assertions")).toArray()})) {
        const QString label = text(assertion, QLatin1String("label"));
        const QJsonObject data = assertion.value(QLatin1String("data")).toObject();
        if (label.startsWith(QLatin1String("c2pa.actions"))) {
            for (const QJsonObject &entry : objects({data.value(QLatin1String("actions")).toArray()})) {
                if (entry.value(QLatin1String("action")).isString())
                    report.actions.append(actionOf(entry));
            }
        } else if (label == QLatin1String("stds.exif") || label == QLatin1String("c2pa.metadata")) {
            if (const QString camera = cameraOf(data); !camera.isEmpty())
                report.camera = camera;
        }
    }
}

QString ingredientDescription(const QJsonObject &ingredient)
{
    const QString title = text(ingredient, QLatin1String("title"));
    const QString relationship = text(ingredient, QLatin1String("relationship")).replace(QLatin1String("Of"), QLatin1String(" of"));
    return (title.isEmpty() ? QStringLiteral("untitled") : title) + QStringLiteral(" (") + relationship + QLatin1Char(')');
}

// A failure recorded for an ingredient that is worth listing: damage, not an unknown or
// unchecked signer of an earlier step.
bool isEarlierBreakage(const QJsonObject &status)
{
    const QJsonValue code = status.value(QLatin1String("code"));
    if (!code.isString())
        return false;
    const QString text = code.toString();
    for (const char *excused : {"signingCredential.untrusted", "timeStamp.untrusted", "signingCredential.ocsp"}) {
        if (text.startsWith(QLatin1String(excused)))
            return false;
    }
    for (const char *damage : {"mismatch", "invalid", "missing", "malformed"}) {
        if (text.contains(QLatin1String(damage)))
            return true;
    }
    return false;
}

// The failures this check found in the manifests of the active manifest's ingredients,
// beyond what each recorded when it was taken in.
QList<QJsonObject> ingredientDeltas(const QJsonObject &store)
{
    QList<QJsonObject> found;
    for (const QJsonObject &delta : objects({store[QLatin1String("validation_results")][QLatin1String("ingredientDeltas")].toArray()}))
        found += objects({delta[QLatin1String("validationDeltas")][QLatin1String("failure")].toArray()});
    return found;
}

// Every failure the store records for the active manifest's ingredients: found by this
// check, or recorded when each was taken in.
QList<QJsonObject> ingredientStatuses(const QJsonObject &store, const QJsonArray &ingredients)
{
    QList<QJsonObject> found = ingredientDeltas(store);
    for (const QJsonObject &ingredient : objects({ingredients})) {
        found += objects({ingredient.value(QLatin1String("validation_status")).toArray(),
                          failures(ingredient.value(QLatin1String("validation_results")))});
    }
    return found;
}

QList<QJsonObject> earlierFailures(const QList<QJsonObject> &ingredientStatuses)
{
    QList<QJsonObject> kept;
    for (const QJsonObject &status : ingredientStatuses) {
        if (isEarlierBreakage(status))
            kept.append(status);
    }
    return kept;
}

QStringList codesOf(const QList<QJsonObject> &statuses)
{
    QStringList codes;
    for (const QJsonObject &status : statuses) {
        if (const QString code = text(status, QLatin1String("code")); !code.isEmpty())
            codes.append(code);
    }
    return codes;
}

QString problemOf(const QJsonObject &status)
{
    const QString code = text(status, QLatin1String("code"));
    const QJsonValue explanation = status.value(QLatin1String("explanation"));
    return explanation.isString() ? code + QStringLiteral(": ") + explanation.toString() : code;
}

// The file's own problems first, so a broken file is summed up by its own breakage; an
// ingredient's follow as an earlier step's.
QStringList problemsOf(const QList<QJsonObject> &statuses, const QList<QJsonObject> &earlier)
{
    QStringList problems;
    QSet<QString> seen;
    const auto add = [&](const QString &problem) {
        if (!seen.contains(problem)) {
            seen.insert(problem);
            problems.append(problem);
        }
    };
    for (const QJsonObject &status : statuses) {
        if (!text(status, QLatin1String("code")).isEmpty())
            add(problemOf(status));
    }
    for (const QJsonObject &status : earlier)
        add(QStringLiteral("an earlier step: ") + problemOf(status));
    return problems;
}

State failureVerdict(const QStringList &problems)
{
    if (problems.isEmpty())
        return State::invalid;
    for (const QString &problem : problems) {
        if (!problem.startsWith(QLatin1String("signingCredential.untrusted"))
            && !problem.startsWith(QLatin1String("timeStamp.untrusted")))
            return State::invalid;
    }
    return State::untrusted;
}

// Judged on the active manifest alone: what went wrong with an ingredient is the
// ingredient's, listed among the problems as an earlier step's.
State stateOf(const QJsonObject &store, bool hasManifests, const QStringList &problems)
{
    const QString validation = text(store, QLatin1String("validation_state")).toLower();
    if (validation == QLatin1String("trusted"))
        return State::trusted;
    if (validation == QLatin1String("valid"))
        return State::untrusted;
    if (validation == QLatin1String("invalid"))
        return failureVerdict(problems);
    if (!hasManifests)
        return State::none;
    return problems.isEmpty() ? State::untrusted : failureVerdict(problems);
}

} // namespace

Report parse(const QString &jsonText)
{
    Report report;
    report.json = jsonText;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8());
    if (!document.isObject())
        return report;
    const QJsonObject store = document.object();
    const QJsonObject manifests = store.value(QLatin1String("manifests")).toObject();
    report.history = manifests.size();
    const QJsonValue activeLabel = store.value(QLatin1String("active_manifest"));
    const QJsonObject active = activeLabel.isString() ? manifests.value(activeLabel.toString()).toObject() : QJsonObject();

    const QJsonObject signature = active.value(QLatin1String("signature_info")).toObject();
    report.signer = signerOf(signature);
    report.signedAt = text(signature, QLatin1String("time"));
    report.generator = generatorOf(active);
    readAssertions(active, report);
    const QJsonArray ingredients = active.value(QLatin1String("ingredients")).toArray();
    for (const QJsonObject &ingredient : objects({ingredients}))
        report.ingredients.append(ingredientDescription(ingredient));

    const QJsonValue results = store.value(QLatin1String("validation_results"));
    const QList<QJsonObject> statuses = objects({store.value(QLatin1String("validation_status")).toArray(), failures(results)});
    report.state = stateOf(store, !manifests.isEmpty(), problemsOf(statuses, {}));
    report.problems = problemsOf(statuses, earlierFailures(ingredientStatuses(store, ingredients)));
    report.failures = codesOf(objects({results.isObject() ? failures(results) : store.value(QLatin1String("validation_status")).toArray()}));
    report.informational = codesOf(objects({informational(results)}));
    report.ingredientFailures = codesOf(ingredientDeltas(store));
    report.remoteManifest = text(store, QLatin1String("remote_manifest"));
    report.prerelease = store.value(QLatin1String("prerelease")).toBool();
    return report;
}

} // namespace Provenance
