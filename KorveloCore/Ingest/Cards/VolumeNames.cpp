#include "KorveloCore/Ingest/Cards/VolumeNames.h"

#include "Platform/Drives/Volumes.h"

#include <QDir>

namespace {

// Long enough to spare a redraw the mount table, short enough that a drive renamed or
// plugged in shows its new name while the user still looks.
constexpr qint64 keptMilliseconds = 5000;

} // namespace

VolumeNames &VolumeNames::shared()
{
    static VolumeNames names;
    return names;
}

VolumeNames::VolumeNames(Reader read, Clock now)
    : m_read(std::move(read))
    , m_now(std::move(now))
{
}

QString VolumeNames::name(const QString &path)
{
    const QString key = QDir::cleanPath(path);
    {
        std::scoped_lock lock(m_mutex);
        const auto found = m_names.constFind(key);
        if (found != m_names.cend() && found->at.msecsTo(m_now()) < keptMilliseconds)
            return found->name;
    }
    const QString name = m_read(key);
    std::scoped_lock lock(m_mutex);
    m_names.insert(key, Entry{name, m_now()});
    return name;
}

QString VolumeNames::readVolumeName(const QString &path)
{
    const Drive drive = Volumes::shared().drive(path);
    if (drive.mountPoint.isEmpty())
        return QStringLiteral("?");
    const QString name = drive.mountPoint == QLatin1String("/") && !drive.label ? systemDisk : drive.name();
    return drive.mounted ? name : name + QStringLiteral(" (not plugged in)");
}
