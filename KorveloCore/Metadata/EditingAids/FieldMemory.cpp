/*
 * Keeps the values remembered for each metadata field and reads the settings that steer typing
 * help. The memory is a single JSON object: readStored decodes it entry by entry and write builds
 * it anew from a map of lists. addSaved goes through setSaved, and setSaved and remember go
 * through change, which edits one field's lists and writes the whole map back, whereas save hands
 * its map straight to write. The object as it was read travels along from readStored to write,
 * because entries and keys that weren't understood are copied from it. No state is held between
 * calls, so each getter reads the settings again.
 */
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"

#include "KorveloCore/Metadata/EditingAids/StoredJson.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "KorveloCore/Metadata/XmpLog.h"
#include "Platform/Text/Graphemes.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>
#include <limits>

namespace FieldMemory {

namespace {

constexpr qsizetype recentLimit = 12;
constexpr qsizetype longestRemembered = 400;

// One element of another type fails the whole list: ["a", 1] gives none, [] an empty list. An
// absent key isn't an array and gives none too.
std::optional<QStringList> strings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// The stored memory as read: the entries that decode, and the stored object itself so a
// write can keep what it could not read.
struct Stored
{
    QMap<QString, Lists> decoded;
    // Holds the decoded entries as well, since they may carry further keys that write has to keep.
    QJsonObject object;
    bool damaged = false; // stored, but not a JSON object
};

Stored readStored(const Defaults &settings)
{
    const StoredJson::Stored stored = StoredJson::read(settings, memoryKey);
    Stored result;
    // object() would be empty for a document that holds an array, so this case is marked as
    // damaged instead of passing for an empty memory.
    if (stored.document && !stored.document->isObject()) {
        result.damaged = true;
        return result;
    }
    result.damaged = stored.damaged;
    if (!stored.document)
        return result;
    result.object = stored.document->object();
    for (auto entry = result.object.constBegin(); entry != result.object.constEnd(); ++entry) {
        if (const std::optional<Lists> lists = Lists::fromJson(entry.value()))
            result.decoded.insert(entry.key(), *lists);
    }
    return result;
}

// An entry that decoded but is missing from the map is dropped, which is how a field is deleted;
// one that didn't decode is copied unless the map has its key. With a and b decoded, c undecodable
// and a map of a alone, a and c are written.
void write(const Stored &stored, const QMap<QString, Lists> &map, Defaults &settings)
{
    QJsonObject object;
    for (auto entry = stored.object.constBegin(); entry != stored.object.constEnd(); ++entry) {
        if (!stored.decoded.contains(entry.key()) && !map.contains(entry.key()))
            object.insert(entry.key(), entry.value());
    }
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        // Keys of an entry that this version doesn't know stay with it.
        QJsonObject lists = stored.object.value(entry.key()).toObject();
        const QJsonObject known = entry.value().toJson();
        // Only the keys toJson() writes are replaced: {"saved": ["a"], "recent": [], "x": 1} with
        // a new saved list ["b"] keeps its "x".
        for (auto key = known.constBegin(); key != known.constEnd(); ++key)
            lists.insert(key.key(), key.value());
        object.insert(entry.key(), lists);
    }
    StoredJson::write(settings, memoryKey, QJsonDocument(object), stored.damaged);
}

// Changes one field's lists. A field whose stored entry doesn't decode is left as it is:
// its values may be what a newer version wrote.
void change(const QString &field, Defaults &settings, const std::function<void(Lists &)> &edit)
{
    const Stored stored = readStored(settings);
    // Both tests are needed: a field with no entry at all hasn't decoded either, but must pass so
    // that its first value can be stored.
    if (stored.object.contains(field) && !stored.decoded.contains(field)) {
        qCWarning(lcXmp) << "The remembered values of" << field << "can't be read and are left unchanged";
        return;
    }
    QMap<QString, Lists> map = stored.decoded;
    // The index operator creates empty lists for a new field, so the edit has something to work
    // on.
    edit(map[field]);
    write(stored, map, settings);
}

// True for true, for numbers other than zero and for the texts "true" and "yes" in any
// case or a number other than zero, the way a Boolean setting is read.
bool booleanSetting(const QVariant &value)
{
    // " YES " and "0.5" are true; "on" is false, as it is neither of the two words and converts to
    // 0. An integer held as a plain int falls to the default and is false.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text.toDouble() != 0;
    }
    default:
        return false;
    }
}

} // namespace

// ---- Lists --------------------------------------------------------------------------------------

QJsonObject Lists::toJson() const
{
    return QJsonObject{{QStringLiteral("saved"), QJsonArray::fromStringList(saved)},
                       {QStringLiteral("recent"), QJsonArray::fromStringList(recent)}};
}

// A value that isn't an object turns into an empty one and fails for want of both keys.
std::optional<Lists> Lists::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QStringList> savedValues = strings(object.value(QStringLiteral("saved")));
    const std::optional<QStringList> recentValues = strings(object.value(QStringLiteral("recent")));
    if (!savedValues || !recentValues)
        return std::nullopt;
    return Lists{*savedValues, *recentValues};
}

// ---- Settings -----------------------------------------------------------------------------------

bool suggestOn(const Defaults &settings)
{
    return settings.boolValue(suggestKey).value_or(true);
}

bool listOn(const Defaults &settings)
{
    return settings.boolValue(listsKey).value_or(true);
}

int minLetters(const Defaults &settings)
{
    const std::optional<qint64> stored = settings.integerValue(lettersKey);
    if (!stored)
        return 2;
    // Clamped as a 64-bit number before narrowing, so 5000000000 becomes the largest int instead
    // of being cut to its low bits; 0 and -3 become 1.
    return int(std::clamp<qint64>(*stored, 1, std::numeric_limits<int>::max()));
}

bool useCodes(const Defaults &settings)
{
    return settings.boolValue(codesKey).value_or(true);
}

std::optional<QString> listFile(const Defaults &settings)
{
    return settings.stringValue(listFileKey);
}

bool listStyle(const Defaults &settings)
{
    return booleanSetting(settings.value(listStyleKey));
}

double textSize(const Defaults &settings)
{
    // The default applies before the limits: unset gives 12, a stored 9 gives 11 and a stored 30
    // gives 24.
    return std::clamp(settings.doubleValue(textSizeKey).value_or(12.0), 11.0, 24.0);
}

// ---- Remembered values ----------------------------------------------------------------------------

QMap<QString, Lists> load(const Defaults &settings)
{
    return readStored(settings).decoded;
}

// A field that is missing from the map loses its decoded entry, so pass what load() returned with
// the changes made, not the changed fields alone.
void save(const QMap<QString, Lists> &map, Defaults &settings)
{
    write(readStored(settings), map, settings);
}

// Empty for a field without an entry and also for one whose entry doesn't decode; the two can't be
// told apart here.
QStringList saved(const QString &field, const Defaults &settings)
{
    return load(settings).value(field).saved;
}

QStringList recent(const QString &field, const Defaults &settings)
{
    return load(settings).value(field).recent;
}

// Replaces the saved list and leaves the recent one alone. An empty list clears the saved values,
// but the field's entry stays.
void setSaved(const QString &field, const QStringList &values, Defaults &settings)
{
    QStringList kept;
    for (const QString &value : values) {
        const QString trimmed = UnicodeText::trimSpaces(value);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    change(field, settings, [&](Lists &lists) { lists.saved = kept; });
}

void addSaved(const QString &field, const QString &value, Defaults &settings)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return;
    QStringList values = saved(field, settings);
    // The comparison is exact, so "Paris" and "paris" can both be saved. A field whose entry
    // doesn't decode looks empty here and is refused later, in change.
    if (values.contains(trimmed))
        return;
    values.append(trimmed);
    setSaved(field, values, settings);
}

void remember(const QString &field, const QString &value, Defaults &settings)
{
    const QString trimmed = value.trimmed();
    // Counted in graphemes, so an accented letter made of two code points is one character.
    if (trimmed.isEmpty() || Graphemes::count(trimmed) > longestRemembered)
        return;
    change(field, settings, [&](Lists &lists) {
        // Removing the value before putting it in front moves it instead of doubling it: [b, a]
        // becomes [a, b] when a is entered again. With 12 values held, a new one pushes out the
        // oldest, a known one pushes out none.
        lists.recent.removeAll(trimmed);
        lists.recent.prepend(trimmed);
        lists.recent = lists.recent.mid(0, recentLimit);
    });
}

} // namespace FieldMemory
