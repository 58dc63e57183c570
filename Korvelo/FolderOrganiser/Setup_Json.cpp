#include "Korvelo/FolderOrganiser/Setup.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace FO {

namespace {

// Thrown inside the reader at the first thing that doesn't fit; the answers then read as
// not stored.
struct Unreadable
{
};

template <typename Enum>
struct RawText
{
    Enum value;
    const char *raw;
};

const RawText<Setup::Kind> kindTexts[] = {
    {Setup::Kind::event, "event"}, {Setup::Kind::wedding, "wedding"}, {Setup::Kind::simple, "simple"}};
const RawText<Setup::Cards> cardsTexts[] = {{Setup::Cards::all, "all"},
                                            {Setup::Cards::pick, "pick"},
                                            {Setup::Cards::drive, "drive"},
                                            {Setup::Cards::mix, "mix"}};
const RawText<Setup::BackupMode> backupTexts[] = {{Setup::BackupMode::after, "after"},
                                                  {Setup::BackupMode::together, "together"},
                                                  {Setup::BackupMode::none, "none"}};

template <typename Enum, size_t count>
QString rawText(const RawText<Enum> (&texts)[count], Enum value)
{
    for (const RawText<Enum> &text : texts) {
        if (text.value == value)
            return QString::fromLatin1(text.raw);
    }
    Q_UNREACHABLE();
    return {};
}

QJsonValue required(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        throw Unreadable{};
    return value;
}

QString text(const QJsonValue &value)
{
    if (!value.isString())
        throw Unreadable{};
    return value.toString();
}

bool flag(const QJsonValue &value)
{
    if (!value.isBool())
        throw Unreadable{};
    return value.toBool();
}

int wholeNumber(const QJsonValue &value)
{
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        throw Unreadable{};
    return int(number);
}

QJsonArray array(const QJsonValue &value)
{
    if (!value.isArray())
        throw Unreadable{};
    return value.toArray();
}

QJsonObject object(const QJsonValue &value)
{
    if (!value.isObject())
        throw Unreadable{};
    return value.toObject();
}

QStringList texts(const QJsonValue &value)
{
    QStringList read;
    for (const QJsonValue &item : array(value))
        read.append(text(item));
    return read;
}

template <typename Enum, size_t count>
Enum enumValue(const RawText<Enum> (&known)[count], const QJsonValue &value)
{
    const QString raw = text(value);
    for (const RawText<Enum> &each : known) {
        if (raw == QLatin1String(each.raw))
            return each.value;
    }
    throw Unreadable{};
}

QUuid uuid(const QJsonValue &value)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}$"));
    const QString raw = text(value);
    if (!form.match(raw).hasMatch())
        throw Unreadable{};
    return QUuid::fromString(raw);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

Setup::Extra extra(const QJsonValue &value)
{
    const QJsonObject json = object(value);
    return Setup::Extra{uuid(required(json, "id")), text(required(json, "name")), text(required(json, "what")),
                        flag(required(json, "backup")), texts(required(json, "kids"))};
}

QJsonObject extraJson(const Setup::Extra &extra)
{
    return QJsonObject{{QStringLiteral("id"), uuidText(extra.id)},
                       {QStringLiteral("name"), extra.name},
                       {QStringLiteral("what"), extra.what},
                       {QStringLiteral("backup"), extra.backup},
                       {QStringLiteral("kids"), QJsonArray::fromStringList(extra.kids)}};
}

Step step(const QJsonValue &value)
{
    const std::optional<Step> read = Step::fromJson(value);
    if (!read)
        throw Unreadable{};
    return *read;
}

template <typename Item, typename Read>
QList<Item> list(const QJsonValue &value, Read read)
{
    QList<Item> items;
    for (const QJsonValue &each : array(value))
        items.append(read(each));
    return items;
}

template <typename Value, typename Read>
QMap<QString, Value> map(const QJsonValue &value, Read read)
{
    QMap<QString, Value> entries;
    const QJsonObject json = object(value);
    for (auto it = json.begin(); it != json.end(); ++it)
        entries.insert(it.key(), read(it.value()));
    return entries;
}

Setup read(const QJsonObject &json)
{
    Setup answers;
    answers.kind = enumValue(kindTexts, required(json, "kind"));
    answers.team = flag(required(json, "team"));
    answers.days = wholeNumber(required(json, "days"));
    answers.cards = enumValue(cardsTexts, required(json, "cards"));
    answers.backupMode = enumValue(backupTexts, required(json, "backupMode"));
    answers.names = flag(required(json, "names"));
    answers.destExternal = flag(required(json, "destExternal"));
    answers.perDay = flag(required(json, "perDay"));
    answers.perPerson = flag(required(json, "perPerson"));
    answers.perCamera = flag(required(json, "perCamera"));
    answers.selects = flag(required(json, "selects"));
    answers.finals = flag(required(json, "finals"));
    answers.extras = list<Setup::Extra>(required(json, "extras"), extra);
    answers.words = map<QString>(required(json, "words"), text);
    answers.selectsAt = text(required(json, "selectsAt"));
    answers.selectsBy = texts(required(json, "selectsBy"));
    answers.removed = texts(required(json, "removed"));
    answers.inside = map<QStringList>(required(json, "inside"), texts);
    answers.custom = flag(required(json, "custom"));
    answers.steps = list<Step>(required(json, "steps"), step);
    answers.parent = flag(required(json, "parent"));
    return answers;
}

} // namespace

QJsonObject Setup::toJson() const
{
    QJsonArray extraArray;
    for (const Extra &each : extras)
        extraArray.append(extraJson(each));
    QJsonObject wordObject;
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        wordObject.insert(it.key(), it.value());
    QJsonObject insideObject;
    for (auto it = inside.cbegin(); it != inside.cend(); ++it)
        insideObject.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QJsonArray stepArray;
    for (const Step &each : steps)
        stepArray.append(each.toJson());

    return QJsonObject{
        {QStringLiteral("kind"), rawText(kindTexts, kind)},
        {QStringLiteral("team"), team},
        {QStringLiteral("days"), days},
        {QStringLiteral("cards"), rawText(cardsTexts, cards)},
        {QStringLiteral("backupMode"), rawText(backupTexts, backupMode)},
        {QStringLiteral("names"), names},
        {QStringLiteral("destExternal"), destExternal},
        {QStringLiteral("perDay"), perDay},
        {QStringLiteral("perPerson"), perPerson},
        {QStringLiteral("perCamera"), perCamera},
        {QStringLiteral("selects"), selects},
        {QStringLiteral("finals"), finals},
        {QStringLiteral("extras"), extraArray},
        {QStringLiteral("words"), wordObject},
        {QStringLiteral("selectsAt"), selectsAt},
        {QStringLiteral("selectsBy"), QJsonArray::fromStringList(selectsBy)},
        {QStringLiteral("removed"), QJsonArray::fromStringList(removed)},
        {QStringLiteral("inside"), insideObject},
        {QStringLiteral("custom"), custom},
        {QStringLiteral("steps"), stepArray},
        {QStringLiteral("parent"), parent},
    };
}

std::optional<Setup> Setup::fromJson(const QJsonValue &json)
{
    try {
        return read(object(json));
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}

} // namespace FO
