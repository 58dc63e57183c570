/*
 * Converts a drive to the dictionary kept for it and back. toStored leaves absent ids out, and
 * fromStored reads each text through storedText, so a damaged optional entry costs only itself
 * while a bad mount point rejects the whole drive.
 */
#include "Platform/Drives/Drive.h"

#include <QVariantMap>

namespace {

const QString driveMountPointKey = QStringLiteral("mountPoint");
const QString uuidKey = QStringLiteral("uuid");
const QString labelKey = QStringLiteral("label");
const QString identityKey = QStringLiteral("identity");

std::optional<QString> storedText(const QVariantMap &map, const QString &key)
{
    // The type is checked first because toString would turn a stored number such as 7 into the
    // text "7". An empty text counts as absent.
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

QString Drive::name() const
{
    return label.value_or(mountPoint.section(QLatin1Char('/'), -1));
}

QVariantMap Drive::toStored() const
{
    QVariantMap stored{{driveMountPointKey, mountPoint}};
    if (uuid)
        stored.insert(uuidKey, *uuid);
    if (label)
        stored.insert(labelKey, *label);
    if (identity)
        stored.insert(identityKey, *identity);
    return stored;
}

std::optional<Drive> Drive::fromStored(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    const std::optional<QString> mountPoint = storedText(map, driveMountPointKey);
    if (!mountPoint || !mountPoint->startsWith(QLatin1Char('/')))
        return std::nullopt;
    return Drive{*mountPoint, false, storedText(map, uuidKey), storedText(map, labelKey), storedText(map, identityKey)};
}
