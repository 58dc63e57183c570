#include "KorveloCore/ContentCredentials/C2PA.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace C2PA {

Settings Settings::fromJson(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (!document.isObject())
        throw Error(QStringLiteral("Settings: not a JSON object: ") + error.errorString());
    const QJsonObject verify = document[QLatin1String("verify")].toObject();
    const QJsonObject trust = document[QLatin1String("trust")].toObject();
    Settings settings;
    settings.verifyAfterReading = verify.value(QLatin1String("verify_after_reading")).toBool(true);
    settings.verifyTrust = verify.value(QLatin1String("verify_trust")).toBool(true);
    settings.trustAnchors = trust.value(QLatin1String("trust_anchors")).toString().toUtf8();
    settings.allowedList = trust.value(QLatin1String("allowed_list")).toString().toUtf8();
    settings.usages = trust.value(QLatin1String("trust_config")).toString().toUtf8();
    return settings;
}

} // namespace C2PA
