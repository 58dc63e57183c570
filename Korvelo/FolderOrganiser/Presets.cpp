#include "Korvelo/FolderOrganiser/Presets.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/UnicodeText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace FO::Presets {

namespace {

const QString presetsKey = QStringLiteral("folderOrganiserPresets");
const QString lastTimeKey = QStringLiteral("folderOrganiserLastTime");
const QString recommendedChoice = QStringLiteral("Recommended");
const QString conferenceChoice = QStringLiteral("Big conference (example)");
const QString lastTimeChoice = QStringLiteral("Last time");

std::optional<QJsonDocument> storedDocument(Defaults &settings, const QString &key)
{
    const std::optional<QByteArray> data = settings.dataValue(key);
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// The stored map as JSON, each preset still undecoded; absent when it isn't an object.
std::optional<QJsonObject> storedPresets(Defaults &settings)
{
    const std::optional<QJsonDocument> document = storedDocument(settings, presetsKey);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->object();
}

QByteArray compact(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

QMap<QString, Setup> saved(Defaults &settings)
{
    QMap<QString, Setup> presets;
    const QJsonObject stored = storedPresets(settings).value_or(QJsonObject());
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (const std::optional<Setup> answers = Setup::fromJson(it.value()))
            presets.insert(it.key(), *answers);
    }
    return presets;
}

bool save(const QString &name, const Setup &answers, Defaults &settings)
{
    const QString trimmed = UnicodeText::trimSpaces(name);
    if (trimmed.isEmpty())
        return false;
    std::optional<QJsonObject> presets = storedPresets(settings);
    if (!presets) {
        // What is stored there may still be the user's presets in a form this version
        // can't read: kept under a dated key rather than written over.
        settings.keepAside(presetsKey);
        presets = QJsonObject();
    }
    presets->insert(trimmed, answers.toJson());
    settings.setValue(presetsKey, compact(*presets));
    return true;
}

std::optional<Setup> startHere(Defaults &settings)
{
    const std::optional<QJsonDocument> document = storedDocument(settings, lastTimeKey);
    if (!document || !document->isObject())
        return std::nullopt;
    return Setup::fromJson(document->object());
}

void setStartHere(const std::optional<Setup> &answers, Defaults &settings)
{
    if (answers)
        settings.setValue(lastTimeKey, compact(answers->toJson()));
    else
        settings.remove(lastTimeKey);
}

QStringList startChoices(Defaults &settings)
{
    QStringList choices;
    if (startHere(settings))
        choices.append(lastTimeChoice);
    choices += {recommendedChoice, conferenceChoice};
    QStringList names = saved(settings).keys();
    std::sort(names.begin(), names.end(), FileName::plainLess);
    // A preset under a built-in name stays stored, but the name starts the built-in: it
    // is offered once.
    for (const QString &name : names)
        if (!choices.contains(name))
            choices.append(name);
    return choices;
}

Setup startFrom(const QString &choice, Defaults &settings)
{
    if (choice == recommendedChoice)
        return Setup::recommended();
    if (choice == conferenceChoice)
        return Setup::bigConference();
    if (choice == lastTimeChoice)
        return startHere(settings).value_or(Setup::recommended());
    return saved(settings).value(choice, Setup::recommended());
}

} // namespace FO::Presets
