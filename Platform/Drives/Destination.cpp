/*
 * Derives a chosen folder's name and its place on its drive from the stored paths, and converts
 * the whole to and from a map for storage. Reading back checks the type and form of the required
 * values, so a damaged one gives none, not a half-filled destination.
 */
#include "Platform/Drives/Destination.h"

#include "Platform/Drives/MountTable.h"

#include <QVariantMap>

namespace {

const QString folderKey = QStringLiteral("folder");
const QString markKey = QStringLiteral("mark");
const QString fileSystemKey = QStringLiteral("fileSystem");
const QString mountPointKey = QStringLiteral("mountPoint");

std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    // A missing key gives an invalid QVariant, which is no QString either, so it ends as none just
    // like a number.
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> absolutePath(const QVariantMap &map, const QString &key)
{
    std::optional<QString> path = text(map, key);
    if (path && !path->startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

} // namespace

QString Destination::name() const
{
    const QString last = folder.section(QLatin1Char('/'), -1);
    // The root "/" has no last part and is named by its whole path.
    return last.isEmpty() ? folder : last;
}

QString Destination::placeOnDrive() const
{
    if (!MountTable::holds(mountPoint, folder) || folder == mountPoint)
        return {};
    // With "/media/card" (11 characters) and "/media/card/Job", 12 are cut and "Job" is left; "/"
    // is itself the slash, so 1 is enough.
    return folder.sliced(mountPoint == QLatin1String("/") ? 1 : mountPoint.size() + 1);
}

bool Destination::holds(const QString &path) const
{
    return MountTable::holds(folder, path);
}

QVariantMap Destination::toStored() const
{
    QVariantMap stored{{folderKey, folder}, {markKey, mark}, {mountPointKey, mountPoint}};
    if (fileSystem)
        stored.insert(fileSystemKey, *fileSystem);
    return stored;
}

std::optional<Destination> Destination::fromStored(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    const std::optional<QString> folder = absolutePath(map, folderKey);
    const std::optional<QString> mark = text(map, markKey);
    const std::optional<QString> mountPoint = absolutePath(map, mountPointKey);
    if (!folder || !mark || !mountPoint)
        return std::nullopt;
    // A missing file system id stays none and doesn't reject the map.
    return Destination{*folder, *mark, text(map, fileSystemKey), *mountPoint};
}
