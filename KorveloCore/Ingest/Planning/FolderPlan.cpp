/*
 * Turns a folder plan and its steps into JSON and back, and cleans user-given text into folder
 * names. Reading goes through small typed readers that throw FolderPlan::ReadError by way of fail,
 * so a caller gets a complete plan or an exception. A step must carry the five fields that its
 * toJson writes, while a field of the plan itself may be missing or null and then keeps its
 * default. One table of kinds supplies both the stored text and the default folder names.
 */
#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include "KorveloCore/Support/FileName.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

using Kind = FolderPlan::Step::Kind;

// The raw text is what toJson writes and kindFromString accepts, so changing one makes stored
// plans with that kind unreadable. The default name only words folders. A new kind needs a row
// here as well as an entry in allKinds, because toString treats a kind without a row as
// unreachable.
struct KindText
{
    Kind kind;
    const char16_t *raw;
    const char16_t *defaultName;
};

constexpr KindText kindTexts[] = {
    {Kind::date, u"date", u"Date"},
    {Kind::day, u"day", u"Day"},
    {Kind::batch, u"batch", u"Batch"},
    {Kind::person, u"person", u"Photographer"},
    {Kind::camera, u"camera", u"Camera"},
    {Kind::card, u"card", u"Card"},
    {Kind::locked, u"locked", u"Locked"},
    {Kind::rated, u"rated", u"Rated in camera"},
    {Kind::jpeg, u"jpeg", u"JPEGs"},
};

// Doesn't return, so the readers need no else after a failed check. The detail lands in the middle
// of a sentence: The folder plan can't be read: "names" is missing or not true or false.
[[noreturn]] void fail(const QString &detail)
{
    throw FolderPlan::ReadError(QStringLiteral("The folder plan can't be read: %1.").arg(detail));
}

QString quoted(const char *key)
{
    return QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"');
}

// Hands the value under `key` to `read` unless it is missing or null, which both leave
// the field at its default.
template <typename Read>
void readPresent(const QJsonObject &json, const char *key, Read read)
{
    // A missing key gives an undefined value and an explicit null a null one. The reader gets the
    // key in quotes, ready to open an error text.
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isUndefined() && !value.isNull())
        read(value, quoted(key));
}

QString stringValue(const QJsonValue &value, const QString &what)
{
    if (!value.isString())
        fail(what + QStringLiteral(" is missing or not a text"));
    return value.toString();
}

bool boolValue(const QJsonValue &value, const QString &what)
{
    if (!value.isBool())
        fail(what + QStringLiteral(" is missing or not true or false"));
    return value.toBool();
}

int intValue(const QJsonValue &value, const QString &what)
{
    const double number = value.toDouble(std::nan(""));
    // The range is checked before the cast, since converting a double that doesn't fit to int is
    // undefined. 3.0 passes as 3, while 3.5 and 3000000000 are refused.
    if (!value.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        fail(what + QStringLiteral(" is missing or not a whole number"));
    return int(number);
}

QStringList stringList(const QJsonValue &value, const QString &what)
{
    // An empty list is accepted, but one item that isn't a text rejects the whole list instead of
    // being skipped.
    if (!value.isArray())
        fail(what + QStringLiteral(" is not a list of texts"));
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            fail(what + QStringLiteral(" is not a list of texts"));
        texts.append(item.toString());
    }
    return texts;
}

QJsonArray jsonArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

QUuid uuidValue(const QJsonValue &value, const QString &what)
{
    // Checked before parsing because QUuid::fromString reports a malformed text only by a null id,
    // and also takes forms in braces. Letters of either case pass, since key() and toJson write
    // the id in upper case.
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}$"));
    const QString text = stringValue(value, what);
    if (!form.match(text).hasMatch())
        fail(what + QStringLiteral(" is not an identifier"));
    return QUuid::fromString(text);
}

} // namespace

const std::array<Kind, 9> &FolderPlan::Step::allKinds()
{
    static const std::array<Kind, 9> kinds = {Kind::date, Kind::day, Kind::batch, Kind::person, Kind::camera,
                                              Kind::card, Kind::locked, Kind::rated, Kind::jpeg};
    return kinds;
}

QString FolderPlan::Step::toString(Kind kind)
{
    for (const KindText &text : kindTexts) {
        if (text.kind == kind)
            return QString::fromUtf16(text.raw);
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<Kind> FolderPlan::Step::kindFromString(const QString &text)
{
    // The comparison is exact, so "Date" isn't a kind although "date" is.
    for (const KindText &known : kindTexts) {
        if (text == QStringView(known.raw))
            return known.kind;
    }
    return std::nullopt;
}

const QMap<Kind, QString> &FolderPlan::Step::defaultName()
{
    static const QMap<Kind, QString> names = [] {
        QMap<Kind, QString> made;
        for (const KindText &text : kindTexts)
            made.insert(text.kind, QString::fromUtf16(text.defaultName));
        return made;
    }();
    return names;
}

QString FolderPlan::Step::word() const
{
    return safe(name, defaultName().value(kind));
}

QString FolderPlan::Step::key() const
{
    // QUuid writes lower-case digits, and the plan's other fields are matched against this key as
    // exact text. Another case or prefix would cut stored plans off from their inside, selectsAt
    // and selectsBy entries.
    return QStringLiteral("step:") + id.toString(QUuid::WithoutBraces).toUpper();
}

bool FolderPlan::Step::isSplit() const
{
    // These are the kinds for which pathOf ends the path at a match. selectsFolders and ownFolders
    // skip them when they count folder levels, so this list and the cases in pathOf must agree.
    return kind == Kind::locked || kind == Kind::rated || kind == Kind::jpeg;
}

QJsonObject FolderPlan::Step::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("kind"), toString(kind)},
        {QStringLiteral("name"), name},
        {QStringLiteral("dateStyle"), dateStyle},
        {QStringLiteral("perStar"), perStar},
    };
}

FolderPlan::Step FolderPlan::Step::fromJson(const QJsonObject &json)
{
    // Fields the kind doesn't use are required too: a card step without "perStar" throws. The
    // range of dateStyle isn't checked here, because datePattern clamps it on use.
    Step step;
    step.id = uuidValue(json.value(QLatin1String("id")), QStringLiteral("a step's \"id\""));
    const QString kind = stringValue(json.value(QLatin1String("kind")), QStringLiteral("a step's \"kind\""));
    const std::optional<Kind> known = kindFromString(kind);
    if (!known)
        fail(QStringLiteral("a step has the unknown kind \"%1\"").arg(kind));
    step.kind = *known;
    step.name = stringValue(json.value(QLatin1String("name")), QStringLiteral("a step's \"name\""));
    step.dateStyle = intValue(json.value(QLatin1String("dateStyle")), QStringLiteral("a step's \"dateStyle\""));
    step.perStar = boolValue(json.value(QLatin1String("perStar")), QStringLiteral("a step's \"perStar\""));
    return step;
}

// A piece between separators that cleans to nothing (points, blanks) goes with its
// separator, so "../x" gives "x" rather than a name that starts with the hyphen its slash
// became. The other pieces keep their blanks: "Ceremony / Party" gives "Ceremony - Party".
QString FolderPlan::safe(const QString &text, const QString &fallback)
{
    static const QRegularExpression separators(QStringLiteral("[/:]"));
    // "A:/B" splits into "A", an empty piece and "B"; the empty one goes and the result is "A-B",
    // not "A--B".
    QStringList pieces = text.split(separators);
    // The empty fallback makes an unusable piece show up as empty; a real fallback would hide it.
    // Cleaning serves only as the test here: the pieces stay as written, and the joined text is
    // cleaned once below.
    pieces.removeIf([](const QString &piece) { return FileName::safe(piece, QString()).isEmpty(); });
    return FileName::safe(pieces.join(QLatin1Char('-')), fallback);
}

QJsonObject FolderPlan::toJson() const
{
    QJsonArray stepArray;
    for (const Step &step : steps)
        stepArray.append(step.toJson());
    QJsonObject insideObject;
    for (auto it = inside.cbegin(); it != inside.cend(); ++it)
        insideObject.insert(it.key(), jsonArray(it.value()));

    QJsonObject json;
    json.insert(QStringLiteral("steps"), stepArray);
    // The key is left out when there is no parent, which fromJson reads back as none. An empty
    // text is still a parent and gets the fallback name "Untitled" in pathOf, so the two must not
    // be merged.
    if (parent)
        json.insert(QStringLiteral("parent"), *parent);
    if (finals)
        json.insert(QStringLiteral("finals"), *finals);
    json.insert(QStringLiteral("topFolders"), jsonArray(topFolders));
    json.insert(QStringLiteral("inside"), insideObject);
    json.insert(QStringLiteral("selectsName"), selectsName);
    json.insert(QStringLiteral("selectsAt"), selectsAt);
    json.insert(QStringLiteral("selectsBy"), jsonArray(selectsBy));
    json.insert(QStringLiteral("names"), names);
    json.insert(QStringLiteral("backupTogether"), backupTogether);
    return json;
}

FolderPlan FolderPlan::fromJson(const QJsonObject &json)
{
    FolderPlan plan;
    // The struct leaves both of these empty, so they are filled before reading. An empty selectsAt
    // is neither "top" nor a step key, and selectsFolders would then put Selects below the last
    // ordinary step folder.
    plan.selectsName = QStringLiteral("Selects");
    plan.selectsAt = QStringLiteral("top");

    readPresent(json, "steps", [&](const QJsonValue &value, const QString &what) {
        if (!value.isArray())
            fail(what + QStringLiteral(" is not a list"));
        // The order of the array is kept, since it is the order in which the folders nest.
        for (const QJsonValue &step : value.toArray()) {
            if (!step.isObject())
                fail(QStringLiteral("a step is not an object"));
            plan.steps.append(Step::fromJson(step.toObject()));
        }
    });
    readPresent(json, "parent", [&](const QJsonValue &value, const QString &what) { plan.parent = stringValue(value, what); });
    readPresent(json, "finals", [&](const QJsonValue &value, const QString &what) { plan.finals = stringValue(value, what); });
    readPresent(json, "topFolders",
                [&](const QJsonValue &value, const QString &what) { plan.topFolders = stringList(value, what); });
    readPresent(json, "inside", [&](const QJsonValue &value, const QString &what) {
        if (!value.isObject())
            fail(what + QStringLiteral(" is not an object"));
        // A null list in here is refused, unlike a null field of the plan, because the values go
        // straight to stringList. Its error names "inside", not the key within it.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            plan.inside.insert(it.key(), stringList(it.value(), what));
    });
    readPresent(json, "selectsName",
                [&](const QJsonValue &value, const QString &what) { plan.selectsName = stringValue(value, what); });
    readPresent(json, "selectsAt",
                [&](const QJsonValue &value, const QString &what) { plan.selectsAt = stringValue(value, what); });
    readPresent(json, "selectsBy",
                [&](const QJsonValue &value, const QString &what) { plan.selectsBy = stringList(value, what); });
    readPresent(json, "names", [&](const QJsonValue &value, const QString &what) { plan.names = boolValue(value, what); });
    readPresent(json, "backupTogether",
                [&](const QJsonValue &value, const QString &what) { plan.backupTogether = boolValue(value, what); });
    return plan;
}
