#include "Korvelo/FolderOrganiser/Setup.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QRegularExpression>

namespace FO {

namespace {

using StepKind = Step::Kind;

const QString top = QStringLiteral("top");
const QString newFolder = QStringLiteral("New Folder");

// How a level of each kind is spoken of in the Selects places ("In each photographer's
// folder" aside).
QString levelWord(StepKind kind)
{
    switch (kind) {
    case StepKind::date:
        return QStringLiteral("date");
    case StepKind::day:
        return QStringLiteral("day");
    case StepKind::batch:
        return QStringLiteral("batch");
    case StepKind::person:
        return QStringLiteral("photographer");
    case StepKind::camera:
        return QStringLiteral("camera");
    case StepKind::card:
        return QStringLiteral("card");
    case StepKind::locked:
    case StepKind::rated:
    case StepKind::jpeg:
        break;
    }
    return Step::defaultName().value(kind);
}

const QMap<QString, QString> &standardLevelLabels()
{
    static const QMap<QString, QString> labels = {
        {QStringLiteral("day"), QStringLiteral("Day")},       {QStringLiteral("person"), QStringLiteral("Photographer")},
        {QStringLiteral("batch"), QStringLiteral("Batch")},   {QStringLiteral("camera"), QStringLiteral("Camera")},
        {QStringLiteral("wedding"), QStringLiteral("Wedding")}, {QStringLiteral("card"), QStringLiteral("Card")},
    };
    return labels;
}

// The step kind a standard Selects place stands for, when the answers become a pathway.
std::optional<StepKind> placeKind(const QString &place)
{
    static const QMap<QString, StepKind> kinds = {
        {QStringLiteral("day"), StepKind::day},       {QStringLiteral("person"), StepKind::person},
        {QStringLiteral("batch"), StepKind::batch},   {QStringLiteral("card"), StepKind::card},
        {QStringLiteral("camera"), StepKind::camera},
    };
    const auto found = kinds.constFind(place);
    return found == kinds.cend() ? std::nullopt : std::optional(*found);
}

QString capitalised(const QString &word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

// The added folder's entry in `inside`, when the key names one that exists.
std::optional<std::pair<QString, int>> existingAdded(const QMap<QString, QStringList> &inside, const QString &key)
{
    const auto added = Setup::added(key);
    if (!added || added->second < 0 || added->second >= inside.value(added->first).size())
        return std::nullopt;
    return added;
}

} // namespace

QStringList Setup::chain() const
{
    QStringList keys;
    const bool dayLevel = perDay && dayCount() > 1;
    if (custom) {
        for (const Step &each : steps) {
            if (!each.isSplit())
                keys.append(each.key());
        }
    } else if (kind == Kind::wedding) {
        keys.append(QStringLiteral("wedding"));
        if (dayLevel)
            keys.append(QStringLiteral("day"));
        keys.append(QStringLiteral("card"));
    } else {
        if (dayLevel)
            keys.append(QStringLiteral("day"));
        if (team && perPerson)
            keys.append(QStringLiteral("person"));
        keys.append(QStringLiteral("batch"));
        if (perCamera)
            keys.append(QStringLiteral("camera"));
    }
    return keys;
}

QList<Setup::Choice> Setup::selectsPlaces() const
{
    QList<Choice> places;
    if (custom) {
        for (const Step &each : steps) {
            if (!each.isSplit())
                places.append({each.key(), QStringLiteral("In each ") + levelWord(each.kind)});
        }
    } else if (kind == Kind::wedding) {
        places.append({QStringLiteral("wedding"), QStringLiteral("In each wedding")});
        places.append({QStringLiteral("card"), QStringLiteral("In each card")});
    } else {
        places.append({QStringLiteral("batch"), QStringLiteral("In each batch")});
        if (team && perPerson)
            places.append({QStringLiteral("person"), QStringLiteral("In each photographer's folder")});
        if (perDay && dayCount() > 1)
            places.append({QStringLiteral("day"), QStringLiteral("In each day")});
    }
    places.append({top, QStringLiteral("Once, at the top of the project")});
    return places;
}

QString Setup::selectsPlace() const
{
    const QList<Choice> places = selectsPlaces();
    for (const Choice &place : places) {
        if (place.key == selectsAt)
            return place.key;
    }
    return places.first().key;
}

QList<Setup::Choice> Setup::selectsSortChoices() const
{
    const QString place = selectsPlace();
    QStringList levels = chain();
    if (place != top) {
        const qsizetype at = levels.indexOf(place);
        levels = at < 0 ? QStringList() : levels.mid(at + 1);
    }
    QList<Choice> choices;
    for (const QString &level : levels) {
        const std::optional<Step> levelStep = step(level);
        const QString label =
            levelStep ? capitalised(levelWord(levelStep->kind)) : standardLevelLabels().value(level, level);
        choices.append({level, label});
    }
    return choices;
}

QStringList Setup::selectsSort() const
{
    QStringList keys;
    for (const Choice &choice : selectsSortChoices()) {
        if (selectsBy.contains(choice.key))
            keys.append(choice.key);
    }
    return keys;
}

std::optional<Step> Setup::step(const QString &key) const
{
    for (const Step &each : steps) {
        if (each.key() == key)
            return each;
    }
    return std::nullopt;
}

bool Setup::canRename(const QString &key) const
{
    if (const std::optional<Step> named = step(key))
        return named->kind != StepKind::date && named->kind != StepKind::batch && named->kind != StepKind::person;
    return !fixedNames().contains(key);
}

QString Setup::whyFixed(const QString &key) const
{
    static const QString fromIngest = QStringLiteral("Named on the Ingest screen as cards come in");
    static const QString fromSerial = QStringLiteral("Named from each camera's serial number");
    if (const std::optional<Step> named = step(key)) {
        if (named->kind == StepKind::date)
            return QStringLiteral("Named from the capture date");
        return named->kind == StepKind::batch ? fromIngest : fromSerial;
    }
    if (key == QLatin1String("batch"))
        return fromIngest;
    if (key == QLatin1String("person"))
        return fromSerial;
    return QStringLiteral("Named from the project: the date and the couple");
}

bool Setup::canRemove(const QString &key) const
{
    if (step(key))
        return true;
    if (key == QLatin1String("raws"))
        return custom;
    return key != QLatin1String("batch") && key != QLatin1String("wedding") && key != QLatin1String("card");
}

QString Setup::renameValue(const QString &key, const QString &shown) const
{
    if (added(key)) {
        const auto existing = existingAdded(inside, key);
        return existing ? inside.value(existing->first).at(existing->second) : shown;
    }
    if (const std::optional<Step> named = step(key))
        return named->word();
    if (key.startsWith(Extra::keyPrefix))
        return shown;
    return word(key);
}

void Setup::rename(const QString &key, const QString &value)
{
    const QString cleaned = FolderPlan::safe(value, QString());
    if (cleaned.isEmpty())
        return;
    if (added(key)) {
        if (const auto existing = existingAdded(inside, key))
            inside[existing->first][existing->second] = cleaned;
        return;
    }
    if (key.startsWith(Extra::keyPrefix)) {
        const auto extra = std::find_if(extras.begin(), extras.end(), [&](const Extra &e) { return e.key() == key; });
        if (extra != extras.end()) {
            extra->name = cleaned;
            return;
        }
    }
    const auto named = std::find_if(steps.begin(), steps.end(), [&](const Step &s) { return s.key() == key; });
    if (named != steps.end()) {
        named->name = cleaned;
        return;
    }
    words.insert(key, cleaned);
}

void Setup::remove(const QString &key)
{
    if (added(key)) {
        if (const auto existing = existingAdded(inside, key))
            inside[existing->first].removeAt(existing->second);
        return;
    }
    if (key.startsWith(Extra::keyPrefix)) {
        extras.removeIf([&](const Extra &e) { return e.key() == key; });
        return;
    }
    if (step(key)) {
        steps.removeIf([&](const Step &s) { return s.key() == key; });
        return;
    }
    static const QMap<QString, bool Setup::*> switches = {
        {QStringLiteral("day"), &Setup::perDay},       {QStringLiteral("person"), &Setup::perPerson},
        {QStringLiteral("camera"), &Setup::perCamera}, {QStringLiteral("selects"), &Setup::selects},
        {QStringLiteral("finals"), &Setup::finals},
    };
    if (key == QLatin1String("raws") && custom)
        parent = false;
    else if (switches.contains(key))
        this->*switches.value(key) = false;
    else if (!removed.contains(key))
        removed.append(key);
}

QString Setup::addInside(const QString &key)
{
    QStringList &names = inside[key];
    names.append(newFolder);
    return QStringLiteral("add:%1:%2").arg(key).arg(names.size() - 1);
}

Setup Setup::toCustom() const
{
    if (custom)
        return *this;
    Setup pathway = *this;
    const bool dayLevel = perDay && dayCount() > 1;
    const auto named = [&](StepKind stepKind, const QString &wordKey) {
        Step made = Step::made(stepKind);
        made.name = words.value(wordKey);
        return made;
    };
    pathway.steps.clear();
    if (kind == Kind::wedding) {
        pathway.steps.append(Step::made(StepKind::date));
        if (dayLevel)
            pathway.steps.append(named(StepKind::day, QStringLiteral("day")));
        pathway.steps.append(named(StepKind::card, QStringLiteral("card")));
    } else {
        if (dayLevel)
            pathway.steps.append(named(StepKind::day, QStringLiteral("day")));
        if (team && perPerson)
            pathway.steps.append(Step::made(StepKind::person));
        pathway.steps.append(Step::made(StepKind::batch));
        if (perCamera)
            pathway.steps.append(named(StepKind::camera, QStringLiteral("camera")));

        QStringList finalsFolders;
        for (const QString &key : {QStringLiteral("live"), QStringLiteral("eventFinals")}) {
            if (!removed.contains(key))
                finalsFolders.append(word(key));
        }
        pathway.inside[QStringLiteral("finals")] = finalsFolders + inside.value(QStringLiteral("finals"));
    }

    const QString place = selectsPlace();
    const std::optional<StepKind> wanted = placeKind(place);
    const auto levelSteps = [&](auto accept) {
        return std::find_if(pathway.steps.cbegin(), pathway.steps.cend(),
                            [&](const Step &s) { return !s.isSplit() && accept(s); });
    };
    const auto matching = levelSteps([&](const Step &s) { return wanted && s.kind == *wanted; });
    const auto firstLevel = levelSteps([](const Step &) { return true; });
    if (place == top)
        pathway.selectsAt = top;
    else if (matching != pathway.steps.cend())
        pathway.selectsAt = matching->key();
    else
        pathway.selectsAt = firstLevel != pathway.steps.cend() ? firstLevel->key() : top;
    pathway.selectsBy.clear();
    pathway.custom = true;
    return pathway;
}

QStringList Setup::pastedNames(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList names;
    for (const QString &line : text.split(lineEnd, Qt::SkipEmptyParts)) {
        const QString name = FolderPlan::safe(line, QString());
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace FO
