#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Stored settings records for tables of cases: one record and its variants.
namespace JsonRecords {

inline QByteArray compact(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// `record` with `key` set to `value`, or without `key` when `value` is undefined.
inline QJsonObject with(QJsonObject record, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        record.remove(key);
    else
        record.insert(key, value);
    return record;
}

} // namespace JsonRecords
