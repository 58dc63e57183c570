#include "KorveloCore/Metadata/EditingAids/PM6SettingsWriter.h"

#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"
#include "Platform/Defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString printKey = QStringLiteral("printSettings");
const QString slideShowKey = QStringLiteral("slideShow");
const QString primaryKey = QStringLiteral("ingestPrimary");

// The records as their owners read them when nothing usable is stored.
QJsonObject printDefaults()
{
    return {{"proofs", false},          {"columns", 4},         {"rows", 5},
            {"caption", "{filename}"}, {"header", "{folder}"}, {"footer", "Page {page}"},
            {"applyCrop", true}};
}

QJsonObject slideShowDefaults()
{
    return {{"seconds", 4.0}, {"waitForSpace", false}, {"loop", true}, {"shuffle", false},
            {"fade", true},   {"applyCrop", true},     {"text", ""}};
}

// The stored record when it has every field of `defaults` with its type, else the
// defaults: its owner reads a record missing any field as not there at all.
QJsonObject savedRecord(const Defaults &settings, const QString &key, const QJsonObject &defaults)
{
    const QJsonObject stored = QJsonDocument::fromJson(settings.dataValue(key).value_or(QByteArray())).object();
    for (auto field = defaults.begin(); field != defaults.end(); ++field)
        if (stored.value(field.key()).type() != field.value().type())
            return defaults;
    return stored;
}

// "/" is one component, "/Volumes" two, "/Volumes/Work" three.
int components(const QString &path)
{
    return 1 + int(path.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).path();
}

// Folders a desktop (or a Mac, for a path carried over) mounts drives in, and the root.
bool holdsDrives(const QString &folder)
{
    const QString user = qEnvironmentVariable("USER");
    QStringList folders = {QStringLiteral("/"), QStringLiteral("/Volumes"), QStringLiteral("/media"),
                           QStringLiteral("/mnt"), QStringLiteral("/run/media")};
    if (!user.isEmpty())
        folders << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    return folders.contains(folder);
}

} // namespace

PM6SettingsWriter::PM6SettingsWriter(Defaults &settings, bool overwrite)
    : m_settings(settings)
    , m_overwrite(overwrite)
{
}

bool PM6SettingsWriter::put(const QString &key, const std::optional<QVariant> &value)
{
    if (!value || (!m_overwrite && m_settings.contains(key)))
        return false;
    m_settings.setValue(key, *value);
    return true;
}

bool PM6SettingsWriter::put(const QString &key, const std::optional<bool> &value)
{
    return put(key, value ? std::optional<QVariant>(*value) : std::nullopt);
}

bool PM6SettingsWriter::put(const QString &key, const std::optional<QString> &value)
{
    return put(key, value ? std::optional<QVariant>(*value) : std::nullopt);
}

void PM6SettingsWriter::printTexts(const PM6Settings &source)
{
    QVariantMap fields;
    if (const std::optional<QString> header = source.text(QStringLiteral("PrintContactSheetHeader")))
        fields.insert(QStringLiteral("header"), *header);
    if (std::optional<QString> footer = source.text(QStringLiteral("PrintContactSheetFooter")))
        fields.insert(QStringLiteral("footer"), footer->replace(QStringLiteral("Page: "), QStringLiteral("Page ")));
    if (const std::optional<QString> caption = source.text(QStringLiteral("PrintContactSheetThumbTitle")))
        fields.insert(QStringLiteral("caption"), *caption);
    updateRecord(printKey, fields);
}

void PM6SettingsWriter::slideShowText(const PM6Settings &source)
{
    QVariantMap fields;
    if (const std::optional<QString> text = source.text(QStringLiteral("SlideshowRenderTextEdit")))
        fields.insert(QStringLiteral("text"), *text);
    const std::optional<QString> delay = source.text(QStringLiteral("SlideshowDelaySecondsEdit"));
    bool isNumber = false;
    const double seconds = delay ? delay->trimmed().toDouble(&isNumber) : 0;
    if (isNumber)
        fields.insert(QStringLiteral("seconds"), seconds);
    updateRecord(slideShowKey, fields);
}

void PM6SettingsWriter::updateRecord(const QString &key, const QVariantMap &fields)
{
    if (fields.isEmpty() || (!m_overwrite && m_settings.contains(key)))
        return;
    QJsonObject record = savedRecord(m_settings, key, key == printKey ? printDefaults() : slideShowDefaults());
    for (auto field = fields.begin(); field != fields.end(); ++field)
        record.insert(field.key(), QJsonValue::fromVariant(field.value()));
    m_settings.setValue(key, QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void PM6SettingsWriter::ingestDestination(const std::optional<QString> &path)
{
    if (!path || !QDir::isAbsolutePath(*path) || !m_settings.stringValue(primaryKey).value_or(QString()).isEmpty())
        return;
    QString folder = QDir::cleanPath(*path);
    while (components(folder) > 2 && !QFileInfo::exists(folder))
        folder = parentOf(folder);
    if (!QFileInfo::exists(folder) || components(folder) < 3)
        return;
    const QString destination = parentOf(parentOf(folder));
    if (!holdsDrives(destination))
        m_settings.setValue(primaryKey, destination);
}
