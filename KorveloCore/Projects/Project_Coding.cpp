/*
 * Turns a Project into the JSON bytes of its file and back. toJson() passes each field through a
 * small value helper into an OrderedObject, which builds the text. fromJson() lets Qt parse the
 * bytes, reads the required keys, then the optional ones, and gives nullopt if a value can't be
 * read, so a caller gets a whole record or none. Writing and reading name their keys separately: a
 * field added to one side must be added to the other. Keys the reader doesn't know are dropped, so
 * they are gone once the record is written again.
 */
#include "KorveloCore/Projects/Project.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

// The project file's coded form. QJsonObject sorts its keys, so the object is written
// key by key in the order of the record's fields, each value encoded by Qt.

namespace {

// The zero point of every date in the file, used for writing and reading alike: moving it would
// shift all dates already stored. It is in UTC so that a file reads the same in any time zone;
// 86400 is midnight UTC on 2 January 2001.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Integers above this lose digits in a JSON number read as a double.
constexpr double largestExactInteger = 9007199254740992.0;
// A century either side of the reference date: anything further is not a project's date.
constexpr double furthestSeconds = 100.0 * 366 * 86400;

// Builds one JSON object as text. Until finished() the text lacks its closing brace, and empty
// text means no key was added yet. Keys are not checked for duplicates.
class OrderedObject
{
public:
    void add(const char *key, const QJsonValue &value) { addEncoded(key, encoded(value)); }

    // `json` is one value already encoded, such as an array of ordered objects.
    void addEncoded(const char *key, const QByteArray &json)
    {
        // The first key opens the object and later ones are set off by a comma: adding a = 1, then
        // b = true, leaves {"a":1,"b":true without the closing brace.
        m_text += m_text.isEmpty() ? "{" : ",";
        m_text += encoded(QString::fromLatin1(key));
        m_text += ':';
        m_text += json;
    }

    QByteArray finished() const { return m_text.isEmpty() ? QByteArray("{}") : m_text + '}'; }

private:
    static QByteArray encoded(const QJsonValue &value)
    {
        // QJsonDocument holds only an array or an object at its top, so a single value is wrapped
        // in an array and the two brackets are cut off again. The compact form matters: it puts no
        // spaces or line breaks next to the brackets.
        const QByteArray inArray = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return inArray.mid(1, inArray.size() - 2);
    }

    QByteArray m_text;
};

QJsonValue dateValue(const QDateTime &date)
{
    // Seconds with milliseconds as the fraction, negative before the reference date: 1500 ms after
    // it is written as 1.5.
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QJsonValue uuidValue(const QUuid &id)
{
    // Without braces the text has the 36 characters that readUuid() insists on.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonArray textArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

// Returns text, not a QJsonObject, which would sort the keys; the result therefore goes in through
// addEncoded().
QByteArray shootJson(const Project::Shoot &shoot)
{
    OrderedObject object;
    object.add("id", uuidValue(shoot.id));
    object.add("date", dateValue(shoot.date));
    object.add("clients", shoot.clients);
    object.add("kind", shoot.kind);
    object.add("second", shoot.second);
    if (shoot.days)
        object.add("days", *shoot.days);
    return object.finished();
}

// Reading: each helper answers nullopt for a value of the wrong type.

std::optional<QString> readText(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> readFlag(const QJsonValue &value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<qint64> readInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Accepts 3.0 but not 3.5. The size must be checked before the cast below, because converting
    // a double too large for qint64 is undefined.
    if (number != std::floor(number) || std::fabs(number) > largestExactInteger)
        return std::nullopt;
    return qint64(number);
}

std::optional<QDateTime> readDate(const QJsonValue &value)
{
    if (!value.isDouble() || std::fabs(value.toDouble()) > furthestSeconds)
        return std::nullopt;
    // Rounds because a decimal fraction is rarely exact in a double: 1.005 * 1000 comes out just
    // under 1005, and cutting it off would lose a millisecond.
    return referenceDate().addMSecs(std::llround(value.toDouble() * 1000.0));
}

std::optional<QUuid> readUuid(const QJsonValue &value)
{
    const QString text = value.toString();
    if (!value.isString() || text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // fromString() answers a null id for text it can't parse, so a null id is accepted only when
    // the text really spells one.
    if (id.isNull() && text != QUuid().toString(QUuid::WithoutBraces))
        return std::nullopt;
    return id;
}

QJsonArray destinationArray(const QList<Destination> &destinations)
{
    QJsonArray array;
    for (const Destination &destination : destinations)
        array.append(QJsonObject::fromVariantMap(destination.toStored()));
    return array;
}

std::optional<QList<Destination>> readDestinations(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Destination> destinations;
    for (const QJsonValue &each : value.toArray()) {
        // An item that is not an object arrives here as an empty map, so fromStored() decides
        // about it.
        const std::optional<Destination> destination = Destination::fromStored(each.toObject().toVariantMap());
        if (!destination)
            return std::nullopt;
        destinations.append(*destination);
    }
    return destinations;
}

// All texts or none: one item of another type refuses the list. An empty array gives an empty
// list, which stays distinct from an absent key.
std::optional<QStringList> readTexts(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

std::optional<FolderPlan> readPlan(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    // A plan reports bad content by throwing; it is turned into nullopt here so that
    // readOptional() can treat it like the other values.
    try {
        return FolderPlan::fromJson(value.toObject());
    } catch (const FolderPlan::ReadError &) {
        return std::nullopt;
    }
}

std::optional<Project::Shoot> readShoot(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QUuid> id = readUuid(object.value(QLatin1String("id")));
    const std::optional<QDateTime> date = readDate(object.value(QLatin1String("date")));
    const std::optional<QString> clients = readText(object.value(QLatin1String("clients")));
    const std::optional<QString> kind = readText(object.value(QLatin1String("kind")));
    const std::optional<QString> second = readText(object.value(QLatin1String("second")));
    if (!value.isObject() || !id || !date || !clients || !kind || !second)
        return std::nullopt;
    // Filled by position, so this order must match the fields of Shoot. The last three are all
    // texts: swapping them would still compile.
    Project::Shoot shoot{*id, *date, *clients, *kind, *second};
    const QJsonValue days = object.value(QLatin1String("days"));
    if (days.isUndefined() || days.isNull())
        return shoot;
    // A "days" that is present but not a whole number refuses the shoot instead of reading as
    // absent.
    shoot.days = readInteger(days);
    return shoot.days ? std::optional<Project::Shoot>(shoot) : std::nullopt;
}

std::optional<QList<Project::Shoot>> readShoots(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Project::Shoot> shoots;
    for (const QJsonValue item : value.toArray()) {
        const std::optional<Project::Shoot> shoot = readShoot(item);
        if (!shoot)
            return std::nullopt;
        shoots.append(*shoot);
    }
    return shoots;
}

// An optional key: missing and null read as absent; any other value must read.
template<typename T, typename Reader>
bool readOptional(const QJsonObject &object, const char *key, std::optional<T> &field, Reader read)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    // On failure the field is left empty, as if absent; only the false result tells the two apart.
    field = read(value);
    return field.has_value();
}

} // namespace

// readShoot() doesn't check a shoot's kind against these names, so a file with another text still
// loads.
const QStringList &Project::Shoot::kinds()
{
    static const QStringList names{QStringLiteral("Wedding"), QStringLiteral("Engagement"), QStringLiteral("Other")};
    return names;
}

// Required fields are written even when false or empty, since fromJson() refuses a file without
// them. Optional ones are written only when set.
QByteArray Project::toJson() const
{
    OrderedObject object;
    object.add("name", name);
    object.add("firstDay", dateValue(firstDay));
    object.add("days", days);
    object.add("dayFolders", dayFolders);
    if (backupPath)
        object.add("backupPath", *backupPath);
    if (destinations)
        object.add("destinations", destinationArray(*destinations));
    object.add("ingested", ingested);
    object.add("culled", culled);
    object.add("delivered", delivered);
    if (photographerFirst)
        object.add("photographerFirst", *photographerFirst);
    if (deliveryCollections)
        object.add("deliveryCollections", textArray(*deliveryCollections));
    if (rawsAndFinals)
        object.add("rawsAndFinals", *rawsAndFinals);
    if (video)
        object.add("video", *video);
    if (sortingFolders)
        object.add("sortingFolders", textArray(*sortingFolders));
    if (wedding)
        object.add("wedding", *wedding);
    if (shoots) {
        // The text starts with one character, so a comma goes in only from the second shoot on. A
        // list that is set but empty becomes [] and reads back as empty, not absent.
        QByteArray array = "[";
        for (const Shoot &shoot : *shoots)
            array += (array.size() > 1 ? "," : "") + shootJson(shoot);
        object.addEncoded("shoots", array + ']');
    }
    if (copyTo)
        object.add("copyTo", *copyTo);
    if (locations)
        object.add("locations", textArray(*locations));
    if (lightroomCatalog)
        object.add("lightroomCatalog", *lightroomCatalog);
    if (folderPlan)
        object.add("folderPlan", folderPlan->toJson());
    return object.finished();
}

std::optional<Project> Project::fromJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Refuses damaged or cut-off text, and valid JSON whose top level is an array.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto value = [&](const char *key) { return object.value(QLatin1String(key)); };

    const std::optional<QString> name = readText(value("name"));
    const std::optional<QDateTime> firstDay = readDate(value("firstDay"));
    const std::optional<qint64> days = readInteger(value("days"));
    const std::optional<bool> dayFolders = readFlag(value("dayFolders"));
    const std::optional<bool> ingested = readFlag(value("ingested"));
    const std::optional<bool> culled = readFlag(value("culled"));
    const std::optional<bool> delivered = readFlag(value("delivered"));
    if (!name || !firstDay || !days || !dayFolders || !ingested || !culled || !delivered)
        return std::nullopt;

    Project project;
    project.name = *name;
    project.firstDay = *firstDay;
    project.days = *days;
    project.dayFolders = *dayFolders;
    project.ingested = *ingested;
    project.culled = *culled;
    project.delivered = *delivered;
    // Stops at the first optional key that can't be read, and the partly filled project is then
    // discarded. With "video": null the project loads without that field; with "video": "yes" the
    // whole file is refused.
    const bool optionalsRead = readOptional(object, "backupPath", project.backupPath, readText)
        && readOptional(object, "photographerFirst", project.photographerFirst, readFlag)
        && readOptional(object, "deliveryCollections", project.deliveryCollections, readTexts)
        && readOptional(object, "rawsAndFinals", project.rawsAndFinals, readFlag)
        && readOptional(object, "video", project.video, readFlag)
        && readOptional(object, "sortingFolders", project.sortingFolders, readTexts)
        && readOptional(object, "wedding", project.wedding, readFlag)
        && readOptional(object, "shoots", project.shoots, readShoots)
        && readOptional(object, "copyTo", project.copyTo, readText)
        && readOptional(object, "locations", project.locations, readTexts)
        && readOptional(object, "lightroomCatalog", project.lightroomCatalog, readText)
        && readOptional(object, "folderPlan", project.folderPlan, readPlan)
        && readOptional(object, "destinations", project.destinations, readDestinations);
    return optionalsRead ? std::optional<Project>(project) : std::nullopt;
}
