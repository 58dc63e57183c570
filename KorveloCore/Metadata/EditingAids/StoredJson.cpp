#include "KorveloCore/Metadata/EditingAids/StoredJson.h"

#include "Platform/Defaults.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcStoredJson, "korvelo.settings")
}

namespace StoredJson {

Stored read(const Defaults &settings, const QString &key)
{
    if (!settings.contains(key))
        return {};
    const std::optional<QByteArray> data = settings.dataValue(key);
    if (!data)
        return {std::nullopt, true};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, true};
    return {document, false};
}

void write(Defaults &settings, const QString &key, const QJsonDocument &document, bool keepAside)
{
    if (keepAside && settings.contains(key)) {
        const QString aside = key + QStringLiteral(".damaged-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
        settings.setValue(aside, settings.value(key));
        qCWarning(lcStoredJson) << "The setting" << key << "could not be read; it is kept as" << aside;
    }
    settings.setValue(key, document.toJson(QJsonDocument::Compact));
}

} // namespace StoredJson
