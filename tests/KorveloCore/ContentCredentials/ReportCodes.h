#pragma once

#include "KorveloCore/ContentCredentials/Provenance.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// The status codes of one outcome ("success", "informational", "failure") of the active
// manifest's results, as the report's JSON lists them.
inline QStringList codes(const Provenance::Report &report, const char *outcome)
{
    const QJsonObject store = QJsonDocument::fromJson(report.json.toUtf8()).object();
    QStringList found;
    for (const QJsonValue &status :
         store[QLatin1String("validation_results")][QLatin1String("activeManifest")][QLatin1String(outcome)].toArray())
        found.append(status[QLatin1String("code")].toString());
    return found;
}
