#include "KorveloCore/Projects/CameraOwners.h"

#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QMap>

#include <algorithm>

namespace CameraOwners {

namespace {

// Sorted by serial: an owner's unlabelled cameras are lettered in serial order.
using Table = QMap<QString, QString>;

// The entries whose value is text. One damaged entry must not make the whole dictionary
// read as empty: the next change writes back what was read, and every other camera's
// owner would be forgotten.
Table read(const QString &key)
{
    Table table;
    const QVariantMap stored = Defaults::standard().dictionaryValue(key).value_or(QVariantMap());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

void write(const QString &key, const Table &table)
{
    QVariantMap stored;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        stored.insert(it.key(), it.value());
    Defaults::standard().setValue(key, stored);
}

QString lettered(const QString &letterOrNumber)
{
    return QStringLiteral("Camera ") + letterOrNumber;
}

QStringList serialsOf(const QString &owner, const Table &owners)
{
    QStringList serials;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (it.value() == owner)
            serials.append(it.key());
    }
    return serials;
}

// The label a camera of `owner` gets when none is stored: its place among the owner's
// unlabelled cameras, counted over the letters the owner's labelled cameras leave free.
QString oldLabel(const QString &serial, const QString &owner, const Table &owners, const Table &labels)
{
    QSet<QString> taken;
    QStringList unlabelled;
    for (const QString &other : serialsOf(owner, owners)) {
        if (labels.contains(other))
            taken.insert(labels.value(other));
        else
            unlabelled.append(other);
    }
    QStringList free;
    for (const QString &letter : letters()) {
        if (!taken.contains(lettered(letter)))
            free.append(lettered(letter));
    }
    const qsizetype position = std::max<qsizetype>(unlabelled.indexOf(serial), 0);
    return position < free.size() ? free.at(position) : lettered(QString::number(position + 1));
}

// The first letter none of the owner's other cameras shows.
QString freshLabel(const QString &serial, const QString &owner, const Table &owners, const Table &labels)
{
    QSet<QString> taken;
    for (const QString &other : serialsOf(owner, owners)) {
        if (other != serial && labels.contains(other))
            taken.insert(labels.value(other));
    }
    for (const QString &letter : letters()) {
        if (!taken.contains(lettered(letter)))
            return lettered(letter);
    }
    return lettered(QString::number(taken.size() + 1));
}

// Stores the labels the owner's unlabelled cameras show now, so a camera joining the owner
// does not move them along the alphabet.
void freezeLabels(const QString &owner, const QString &joining, const Table &owners)
{
    Table labels = read(labelsKey);
    bool froze = false;
    for (const QString &other : serialsOf(owner, owners)) {
        if (other == joining || other.isEmpty() || labels.contains(other))
            continue;
        labels.insert(other, oldLabel(other, owner, owners, labels));
        froze = true;
    }
    if (froze)
        write(labelsKey, labels);
}

void relabel(const QString &serial, const std::optional<QString> &owner, const Table &owners)
{
    Table labels = read(labelsKey);
    if (owner)
        labels.insert(serial, freshLabel(serial, *owner, owners, labels));
    else
        labels.remove(serial);
    write(labelsKey, labels);
}

std::optional<QString> valueOf(const Table &table, const QString &key)
{
    const auto found = table.constFind(key);
    return found == table.cend() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace

const QStringList &letters()
{
    static const QStringList all = [] {
        QStringList result;
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            result.append(QString(QLatin1Char(letter)));
        return result;
    }();
    return all;
}

std::optional<QString> name(const QString &serial)
{
    if (serial.isEmpty())
        return std::nullopt;
    return valueOf(read(ownersKey), serial);
}

std::optional<QString> mostCommonOwner()
{
    QMap<QString, int> cameras;
    for (const QString &owner : read(ownersKey))
        ++cameras[owner];
    std::optional<QString> most;
    for (auto it = cameras.cbegin(); it != cameras.cend(); ++it)
        if (!most || it.value() > cameras.value(*most))
            most = it.key();
    return most;
}

QString label(const QString &serial)
{
    Table labels = read(labelsKey);
    if (const std::optional<QString> stored = valueOf(labels, serial))
        return *stored;
    const std::optional<QString> owner = name(serial);
    if (!owner)
        return lettered(letters().first());
    const QString result = oldLabel(serial, *owner, read(ownersKey), labels);
    // Fixed from now on, so the label stays when the owner's other cameras are labelled.
    labels.insert(serial, result);
    write(labelsKey, labels);
    return result;
}

void set(const QString &serial, const QString &owner)
{
    if (serial.isEmpty())
        return;
    Table owners = read(ownersKey);
    const QString newName = UnicodeText::trimSpaces(owner);
    const std::optional<QString> oldName = valueOf(owners, serial);
    if (!newName.isEmpty()) {
        if (oldName != newName)
            freezeLabels(newName, serial, owners);
        owners.insert(serial, newName);
    } else {
        owners.remove(serial);
    }
    write(ownersKey, owners);
    const std::optional<QString> nowOwner = valueOf(owners, serial);
    if (nowOwner != oldName)
        relabel(serial, nowOwner, owners);
    Notifications::center().post(changed);
}

void setLabel(const QString &serial, const std::optional<QString> &label)
{
    if (serial.isEmpty())
        return;
    Table labels = read(labelsKey);
    if (label)
        labels.insert(serial, *label);
    else
        labels.remove(serial);
    write(labelsKey, labels);
    Notifications::center().post(changed);
}

void noteModel(const QString &serial, const QString &model)
{
    if (serial.isEmpty() || model.isEmpty())
        return;
    Table models = read(modelsKey);
    if (valueOf(models, serial) == model)
        return;
    models.insert(serial, model);
    write(modelsKey, models);
}

QString shortModel(const QString &model)
{
    // Longer words of one maker first, so "NIKON CORPORATION" is not cut to "CORPORATION".
    static const QStringList makers = {
        QStringLiteral("NIKON CORPORATION"), QStringLiteral("NIKON"), QStringLiteral("Canon EOS"),
        QStringLiteral("Canon"), QStringLiteral("SONY"), QStringLiteral("FUJIFILM"),
        QStringLiteral("Panasonic"), QStringLiteral("OLYMPUS"), QStringLiteral("OM Digital Solutions"),
        QStringLiteral("LEICA"), QStringLiteral("Leica"),
    };
    QString result = model;
    for (const QString &maker : makers) {
        if (result.startsWith(maker + u' ')) {
            result.remove(0, maker.size() + 1);
            break;
        }
    }
    result.replace(QStringLiteral("_3"), QStringLiteral("III")).replace(QStringLiteral("_2"), QStringLiteral("II"));
    result.remove(u' ');
    return result.isEmpty() ? model : result;
}

} // namespace CameraOwners
