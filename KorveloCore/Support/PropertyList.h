#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// Binary property lists (format version 1.0), the form a settings snapshot is kept in.
// The values are those the settings store keeps: bool, qint64, double, QString,
// QByteArray, QDateTime, QVariantList and QVariantMap, nested.
namespace PropertyList {

// Nullopt when a value has a type a property list can't hold.
std::optional<QByteArray> encodeBinary(const QVariantMap &dictionary);
// Nullopt unless `bytes` is a binary property list whose top is a dictionary; a value
// of a kind the settings store can't keep (a UID) makes the whole list unreadable.
std::optional<QVariantMap> decodeBinary(const QByteArray &bytes);

} // namespace PropertyList
