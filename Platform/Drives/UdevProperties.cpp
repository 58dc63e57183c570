/*
 * Finds the device behind a mount point and collects what udev and sysfs say about it. ofMount
 * takes the device number from stat, uses it to name both the udev record and the sysfs folder,
 * and passes the record's bytes to parse. A missing udev record ends the lookup before the
 * removable flag is read.
 */
#include "Platform/Drives/UdevProperties.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A partition carries no "removable" flag of its own; its disk, one folder up, does.
bool isRemovable(const QString &deviceFolder)
{
    // The first flag that can be read decides. The sysfs path is a link, so ".." leads out of the
    // partition's real folder into its disk's.
    for (const QString &flag : {deviceFolder + QStringLiteral("/removable"), deviceFolder + QStringLiteral("/../removable")})
        if (const auto text = fileBytes(flag))
            return text->trimmed() == "1";
    return false;
}

} // namespace

QHash<QString, QString> UdevProperties::parse(const QByteArray &database)
{
    QHash<QString, QString> properties;
    for (const QByteArray &line : database.split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        // The first "=" splits the line, so a value may contain more. In "E:ID_VENDOR=SanDisk" it
        // is at 11, and the key is the 9 characters from 2; at 2 the key would be empty.
        const qsizetype equals = line.indexOf('=');
        if (equals <= 2)
            continue;
        properties.insert(QString::fromUtf8(line.mid(2, equals - 2)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return properties;
}

std::optional<UdevProperties::Device> UdevProperties::ofMount(const QString &mountPoint)
{
    struct stat info {};
    if (::stat(QFile::encodeName(mountPoint).constData(), &info) != 0)
        return std::nullopt;
    const QString number = QStringLiteral("%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev));
    const auto database = fileBytes(QStringLiteral("/run/udev/data/b") + number);
    if (!database)
        return std::nullopt;
    return Device{parse(*database), isRemovable(QStringLiteral("/sys/dev/block/") + number)};
}
