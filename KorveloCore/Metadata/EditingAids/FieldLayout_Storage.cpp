// The stored form of field layouts: {"items": [{"id", "title"?, "column", "visible",
// "rows"?}, ...]} as JSON data under "fieldLayout.info" and "fieldLayout.template".
#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"

#include "KorveloCore/Metadata/EditingAids/StoredJson.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

const QString FieldLayout::changed = QStringLiteral("KorveloFieldLayoutChanged");
const QString FieldLayout::changedKindKey = QStringLiteral("kind");

namespace {

const QString itemsKey = QStringLiteral("items");

// Accepts whole numbers within the range of int: 3 and 3.0 pass, 3.5 and "3" don't. The range is
// tested before the cast because converting a double that doesn't fit an int is undefined.
std::optional<int> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

// An optional key: absent or null is none; a value of another type fails the item.
template<typename T>
bool readOptional(const QJsonObject &object, const QString &key, std::optional<T> &out,
                  std::optional<T> (*convert)(const QJsonValue &))
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    // A failed conversion leaves out empty and returns false, which the caller must tell apart
    // from an absent key, where the result is true.
    out = convert(value);
    return out.has_value();
}

std::optional<QString> string(const QJsonValue &value)
{
    // toString() would turn a value of another type into an empty string, so the type is tested
    // first.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The stored items that decode, and the ones that don't, kept to be written back.
struct StoredItems
{
    QList<FieldLayout::Item> decoded;
    QJsonArray undecodable;
    bool damaged = false; // stored, but not a layout at all
};

StoredItems readStored(const Defaults &settings, FieldLayout::Kind kind)
{
    const StoredJson::Stored stored = StoredJson::read(settings, FieldLayout::settingsKey(kind));
    StoredItems result;
    if (!stored.document) {
        result.damaged = stored.damaged;
        return result;
    }
    // object() is empty when the document holds an array, so a top-level array has no items key
    // either and counts as damaged.
    const QJsonValue items = stored.document->object().value(itemsKey);
    if (!items.isArray()) {
        result.damaged = true;
        return result;
    }
    // One bad element doesn't spoil the others: it is set aside as it stands, and both lists keep
    // the stored order.
    for (const QJsonValue &element : items.toArray()) {
        if (const std::optional<FieldLayout::Item> item = FieldLayout::Item::fromJson(element))
            result.decoded.append(*item);
        else
            result.undecodable.append(element);
    }
    return result;
}

} // namespace

QJsonObject FieldLayout::Item::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("column"), column}, {QStringLiteral("visible"), visible}};
    // Unset title and rows are left out rather than written as null; readOptional reads the
    // missing keys back as unset.
    if (title)
        object.insert(QStringLiteral("title"), *title);
    if (rows)
        object.insert(QStringLiteral("rows"), *rows);
    return object;
}

std::optional<FieldLayout::Item> FieldLayout::Item::fromJson(const QJsonValue &value)
{
    // toObject() gives an empty object for any other type, so the lookups can run before the check
    // that rejects such a value.
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const std::optional<int> column = integer(object.value(QStringLiteral("column")));
    const QJsonValue visible = object.value(QStringLiteral("visible"));
    if (!value.isObject() || !id.isString() || !column || !visible.isBool())
        return std::nullopt;
    Item item(id.toString(), std::nullopt, *column, visible.toBool());
    // A present but wrong optional value rejects the whole item: "rows": 2.5 makes it undecodable,
    // while a missing or null rows leaves it unset.
    if (!readOptional(object, QStringLiteral("title"), item.title, &string)
        || !readOptional(object, QStringLiteral("rows"), item.rows, &integer))
        return std::nullopt;
    return item;
}

QJsonObject FieldLayout::toJson() const
{
    QJsonArray array;
    for (const Item &item : items)
        array.append(item.toJson());
    return QJsonObject{{itemsKey, array}};
}

// Falls back to the standard layout when the key is unset, the value is damaged or none of its
// items decode. With five items of which two don't decode, the other three are used and completed.
// A stored empty list is a layout of its own and goes through completed() as well.
FieldLayout FieldLayout::current(Kind kind, const Defaults &settings)
{
    const StoredItems stored = readStored(settings, kind);
    const bool nothingUsable = stored.decoded.isEmpty() && !stored.undecodable.isEmpty();
    // An unset key and a stored empty list both read as no items at all; contains() tells them
    // apart.
    if (stored.damaged || nothingUsable || !settings.contains(settingsKey(kind)))
        return standard();
    return FieldLayout(stored.decoded).completed();
}

FieldLayout FieldLayout::current(Kind kind)
{
    return current(kind, Defaults::standard());
}

// Without a layout the key is removed, after which current() gives the standard layout. Observers
// are told in both cases.
void FieldLayout::store(const std::optional<FieldLayout> &layout, Kind kind, Defaults &settings)
{
    const QString key = settingsKey(kind);
    if (layout) {
        // The old value is read again before it is overwritten, so that its undecodable items can
        // be carried over. They move to the end: with [A, x, B] stored, x undecodable, storing the
        // layout [B, A] writes [B, A, x].
        const StoredItems stored = readStored(settings, kind);
        QJsonObject object = layout->toJson();
        QJsonArray items = object.value(itemsKey).toArray();
        for (const QJsonValue &kept : stored.undecodable)
            items.append(kept);
        object.insert(itemsKey, items);
        // A damaged value contributes no items, as readStored returns before collecting any; the
        // flag hands that state on to the write.
        StoredJson::write(settings, key, QJsonDocument(object), stored.damaged);
    } else {
        settings.remove(key);
    }
    // Posted after the settings have changed, so an observer that calls current() for the kind
    // named in the message gets the new layout.
    Notifications::center().post(changed, nullptr, {{changedKindKey, toString(kind)}});
}

void FieldLayout::store(const std::optional<FieldLayout> &layout, Kind kind)
{
    store(layout, kind, Defaults::standard());
}
