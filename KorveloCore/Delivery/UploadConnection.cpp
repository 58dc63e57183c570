/*
 * Turns upload connections into JSON and back, and keeps the list of them in the program's
 * settings. One table pairs each kind with its text, which serves both as the label and as the
 * stored value. Reading is all or nothing: one record that doesn't decode makes the whole list
 * read as empty. For that reason setSaved() decodes the stored value once more before it writes
 * over it.
 */
#include "KorveloCore/Delivery/UploadConnection.h"

#include "KorveloCore/Metadata/EditingAids/StoredJson.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString settingsKey = QStringLiteral("uploadConnections");

// Changing a text here makes records saved with the old one unreadable, since kindFromString()
// compares the whole text exactly.
struct KindText
{
    UploadConnection::Kind kind;
    const char *text;
};

// In the order the dialog lists them.
constexpr KindText kindTexts[] = {
    {UploadConnection::Kind::ftp, "FTP"},
    {UploadConnection::Kind::ftps, "FTPS (FTP over TLS)"},
    {UploadConnection::Kind::sftp, "SFTP"},
};

// One bad record gives none for the whole list, so a caller can tell it from an array that is
// empty, which gives an empty list.
std::optional<QList<UploadConnection>> decoded(const QJsonArray &array)
{
    QList<UploadConnection> connections;
    for (const QJsonValue &value : array) {
        std::optional<UploadConnection> connection = value.isObject() ? UploadConnection::fromJson(value.toObject()) : std::nullopt;
        if (!connection)
            return std::nullopt;
        connections.append(*connection);
    }
    return connections;
}

} // namespace

int UploadConnection::defaultPort() const
{
    return kind == Kind::sftp ? 22 : 21;
}

QString UploadConnection::toString(Kind kind)
{
    const auto *found = std::find_if(std::begin(kindTexts), std::end(kindTexts), [kind](const KindText &entry) { return entry.kind == kind; });
    // The result is used without a check against the end, so every Kind needs its row in
    // kindTexts.
    return QString::fromUtf8(found->text);
}

std::optional<UploadConnection::Kind> UploadConnection::kindFromString(const QString &text)
{
    for (const KindText &entry : kindTexts) {
        if (text == QLatin1String(entry.text))
            return entry.kind;
    }
    return std::nullopt;
}

QList<UploadConnection::Kind> UploadConnection::allKinds()
{
    QList<Kind> kinds;
    for (const KindText &entry : kindTexts)
        kinds.append(entry.kind);
    return kinds;
}

QJsonObject UploadConnection::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), toString(kind)},
        {QStringLiteral("host"), host},
        {QStringLiteral("user"), user},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("passive"), passive},
    };
    // An unset port stays out of the record, so it reads back as unset and not as the default of
    // the day.
    if (port)
        object.insert(QStringLiteral("port"), *port);
    return object;
}

std::optional<UploadConnection> UploadConnection::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    const QJsonValue host = object.value(QStringLiteral("host"));
    const QJsonValue port = object.value(QStringLiteral("port"));
    const QJsonValue user = object.value(QStringLiteral("user"));
    const QJsonValue folder = object.value(QStringLiteral("folder"));
    const QJsonValue passive = object.value(QStringLiteral("passive"));
    if (!id.isString() || !name.isString() || !kind.isString() || !host.isString() || !user.isString()
        || !folder.isString() || !passive.isBool())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const std::optional<Kind> knownKind = kindFromString(kind.toString());
    // The port may be missing or null, which leaves it unset, but one that is there must be a
    // whole number. For 22.5 toInt() gives its fallback of 0, the two differ and the record is
    // refused; 22 passes. The range isn't checked here.
    const bool portReads = port.isUndefined() || port.isNull() || (port.isDouble() && port.toDouble() == port.toInt());
    if (uuid.isNull() || !knownKind || !portReads)
        return std::nullopt;
    UploadConnection connection;
    // Replaces the random id a new connection starts with; the keyring item is found by the stored
    // one.
    connection.id = uuid;
    connection.name = name.toString();
    connection.kind = *knownKind;
    connection.host = host.toString();
    if (port.isDouble())
        connection.port = port.toInt();
    connection.user = user.toString();
    connection.folder = folder.toString();
    connection.passive = passive.toBool();
    return connection;
}

QList<UploadConnection> UploadConnection::saved()
{
    const std::optional<QJsonArray> stored = StoredJson::array(Defaults::standard(), settingsKey);
    // No stored array and an array with a bad record both end as an empty list, so the caller
    // can't tell them apart.
    return stored ? decoded(*stored).value_or(QList<UploadConnection>()) : QList<UploadConnection>();
}

void UploadConnection::setSaved(const QList<UploadConnection> &connections)
{
    Defaults &settings = Defaults::standard();
    // A list that read as empty because one record did not decode still holds every other
    // connection the user saved: it goes aside before the dialog's list replaces it.
    if (settings.contains(settingsKey)) {
        // This is the same decoding as in saved(), so the two agree on what is unreadable. A
        // stored empty array decodes and is simply replaced.
        const std::optional<QJsonArray> stored = StoredJson::array(settings, settingsKey);
        if (!stored || !decoded(*stored))
            settings.keepAside(settingsKey);
    }
    QJsonArray array;
    for (const UploadConnection &connection : connections)
        array.append(connection.toJson());
    settings.setValue(settingsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}
