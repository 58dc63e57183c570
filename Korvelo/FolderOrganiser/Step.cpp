#include "Korvelo/FolderOrganiser/Step.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <QStringList>

#include <algorithm>

namespace FO {

namespace {

using Kind = Step::Kind;

struct KindTexts
{
    Kind kind;
    const char *title;
    const char *detail;
    const char *icon;
};

const KindTexts kindTexts[] = {
    {Kind::date, "A folder per date",
     "From each photo's capture time, so a late card still lands on the right date", "calendar"},
    {Kind::day, "A folder per project day", "Day 1, Day 2\u2026 worked out from capture time", "sun.max.fill"},
    {Kind::batch, "Batches you name as cards come in", "You type a name on the Ingest screen: 01 Keynote",
     "square.stack.3d.up.fill"},
    {Kind::person, "A folder per photographer",
     "The first time a new camera's card goes into Ingest, it asks whose camera it is, then remembers it by "
     "serial number",
     "person.fill"},
    {Kind::camera, "A folder per camera", "Its letter, model and the end of its serial number", "camera.fill"},
    {Kind::card, "A folder per card", "Card 1, Card 2\u2026 in the order they come in", "sdcard.fill"},
    {Kind::locked, "Locked photos in a folder of their own", "Photos you protected in the camera", "lock.fill"},
    {Kind::rated, "Photos rated in camera in a folder of their own", "Photos you gave stars in the camera",
     "star.fill"},
    {Kind::jpeg, "JPEGs in a folder of their own", "The RAWs carry on down the path; the JPEGs go here",
     "photo.fill"},
};

QMap<Kind, QString> textsBy(const char *KindTexts::*text)
{
    QMap<Kind, QString> made;
    for (const KindTexts &texts : kindTexts)
        made.insert(texts.kind, QString::fromUtf8(texts.*text));
    return made;
}

QString exampleDate(int style, bool second)
{
    const QString dayOfMonth = second ? QStringLiteral("15") : QStringLiteral("14");
    switch (style) {
    case 0:
        return QStringLiteral("2027-06-") + dayOfMonth;
    case 1:
        return dayOfMonth + QStringLiteral("-06-2027");
    case 2:
        return dayOfMonth + QStringLiteral(" June 2027");
    case 3:
        return second ? QStringLiteral("2027-07") : QStringLiteral("2027-06");
    default:
        return second ? QStringLiteral("2028") : QStringLiteral("2027");
    }
}

} // namespace

Step Step::made(Kind kind)
{
    Step made;
    made.id = QUuid::createUuid();
    made.kind = kind;
    return made;
}

const QMap<Kind, QString> &Step::defaultName()
{
    return FolderPlan::Step::defaultName();
}

const QMap<Kind, QString> &Step::title()
{
    static const QMap<Kind, QString> texts = textsBy(&KindTexts::title);
    return texts;
}

const QMap<Kind, QString> &Step::detail()
{
    static const QMap<Kind, QString> texts = textsBy(&KindTexts::detail);
    return texts;
}

const QMap<Kind, QString> &Step::icon()
{
    static const QMap<Kind, QString> texts = textsBy(&KindTexts::icon);
    return texts;
}

const QStringList &Step::examplePeople()
{
    static const QStringList people = {QStringLiteral("Maya"), QStringLiteral("Tomas")};
    return people;
}

QString Step::word() const
{
    return UnicodeText::trimSpaces(name).isEmpty() ? defaultName().value(kind) : name;
}

QString Step::key() const
{
    return planStep().key();
}

bool Step::isSplit() const
{
    return planStep().isSplit();
}

QString Step::example(bool second) const
{
    const int number = second ? 2 : 1;
    switch (kind) {
    case Kind::date:
        return exampleDate(std::max(dateStyle, 0), second);
    case Kind::day:
        return QStringLiteral("%1 %2 - %3th").arg(word()).arg(number).arg(second ? 15 : 14);
    case Kind::batch:
        return second ? QStringLiteral("02 Break-out") : QStringLiteral("01 Keynote");
    case Kind::person:
        return examplePeople().at(second ? 1 : 0);
    case Kind::camera:
        return word() + (second ? QStringLiteral(" B (Z9 0456)") : QStringLiteral(" A (Z8 1123)"));
    case Kind::card:
        return QStringLiteral("%1 %2").arg(word()).arg(number);
    case Kind::locked:
    case Kind::rated:
    case Kind::jpeg:
        break;
    }
    return word();
}

FolderPlan::Step Step::planStep() const
{
    return FolderPlan::Step{id, kind, name, dateStyle, perStar};
}

Step Step::fromPlanStep(const FolderPlan::Step &step)
{
    return Step{step.id, step.kind, step.name, step.dateStyle, step.perStar};
}

QJsonObject Step::toJson() const
{
    return planStep().toJson();
}

std::optional<Step> Step::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    try {
        return fromPlanStep(FolderPlan::Step::fromJson(json.toObject()));
    } catch (const FolderPlan::ReadError &) {
        return std::nullopt;
    }
}

} // namespace FO
