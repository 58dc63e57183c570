/*
 * Decides which folder a path may be written to, and turns what stands in the way into a refusal
 * the user can read. A run asks forRun, which takes a remembered destination from holding or, once
 * the drive remembered for the folder checks out, adopts the folder through choose. choose marks
 * the folder on disk before remember stores it, so a folder that can't be marked is not stored.
 * The methods that touch the stored dictionary take m_lock themselves, so their callers must not
 * hold it.
 */
#include "Platform/Drives/Destinations.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Drives/DestinationMark.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Drives/FileSystemId.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/Volumes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace {

Destinations::Choice refused(QString why)
{
    return {std::nullopt, std::move(why)};
}

QString cantMark(const QString &folder, int error)
{
    return QStringLiteral("Korvelo can't use %1 as a destination: it can't write the file %2 that marks the folder "
                          "as chosen (%3). Make the folder writable, or choose one Korvelo can write to.")
        .arg(folder, DestinationMark::fileName, SystemError::describe(error));
}

QString unknown(const QString &folder)
{
    return QStringLiteral("Nothing is written to %1: it was never chosen as a destination here, or the settings that "
                          "remembered it were lost. Choose it again as the destination.")
        .arg(folder);
}

QString missing(const QString &folder)
{
    return QStringLiteral("Waiting for \"%1\": %2 is not there, so its drive is not plugged in, and nothing is written "
                          "until it is.")
        .arg(folder.section(QLatin1Char('/'), -1), folder);
}

// Where the drive remembered for `place` (chosen before folders carried marks) is now;
// none when no drive is remembered for it.
std::optional<DriveLocation> rememberedDriveWhere(const QString &place)
{
    const std::optional<Drive> drive = Volumes::shared().rememberedDrive(place);
    if (!drive)
        return std::nullopt;
    return Volumes::shared().locate(*drive);
}

} // namespace

Destinations &Destinations::shared()
{
    static auto *destinations = new Destinations(Defaults::standard()); // never destroyed: runs may ask until exit
    return *destinations;
}

Destinations::Destinations(Defaults &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

// Of the drive's states only away is refused here: a drive that is another one or has lost its
// mark passes, since choosing the folder again is how the user accepts it.
Destinations::Choice Destinations::choose(const QString &folder)
{
    const QString place = Volumes::resolved(folder);
    // A folder in the place of a drive remembered for it that is not plugged in lies on the
    // disk beneath the drive's mount point: choosing it would send the drive's copies there.
    if (const std::optional<DriveLocation> away = rememberedDriveWhere(place);
        away && away->found == DriveLocation::Found::away)
        return refused(away->problem(*Volumes::shared().rememberedDrive(place)));
    // The mark and the file system's id are both taken through this one descriptor, so they belong
    // to the same folder even if something else is mounted at the path meanwhile.
    const FileDescriptor opened(::open(QFile::encodeName(place).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isOpen())
        return refused(cantMark(place, errno));
    Destination destination{place, {}, FileSystemId::ofFolder(opened.get()), Volumes::shared().mountPoint(place)};
    if (destination.mountPoint.isEmpty())
        destination.mountPoint = QStringLiteral("/");
    try {
        destination.mark = DestinationMark::mark(opened.get(), place);
    } catch (const AtomicFile::Failure &failure) {
        return refused(cantMark(place, failure.error()));
    }
    // Reached only with the mark in place. remember releases m_lock before the signal goes out, so
    // a directly connected slot can call holding without a deadlock.
    remember(destination);
    Volumes::shared().rememberDriveOf(place); // its drive's name, for the rows that show it
    emit chosen(destination);
    return {destination, {}};
}

std::optional<Destination> Destinations::holding(const QString &path) const
{
    const QString place = Volumes::resolved(path);
    std::optional<Destination> closest;
    const std::scoped_lock lock(m_lock);
    const QVariantMap stored = m_settings.dictionaryValue(settingsKey).value_or(QVariantMap());
    for (const QVariant &value : stored) {
        const std::optional<Destination> destination = Destination::fromStored(value);
        // Folders that hold the same path lie inside one another, so the longest is the closest:
        // for /mnt/a/b/c, /mnt/a/b (8 characters) wins over /mnt/a (6).
        if (destination && destination->holds(place) && (!closest || destination->folder.size() > closest->folder.size()))
            closest = destination;
    }
    return closest;
}

void Destinations::remember(const Destination &destination)
{
    // The whole dictionary is read, changed and written back under one lock; otherwise two threads
    // could each write back a copy without the other's entry. An entry for the same folder is
    // replaced, where learn keeps it.
    const std::scoped_lock lock(m_lock);
    QVariantMap stored = m_settings.dictionaryValue(settingsKey).value_or(QVariantMap());
    stored.insert(destination.folder, destination.toStored());
    m_settings.setValue(settingsKey, stored);
}

void Destinations::learn(const Destination &destination)
{
    const std::scoped_lock lock(m_lock);
    QVariantMap stored = m_settings.dictionaryValue(settingsKey).value_or(QVariantMap());
    if (stored.contains(destination.folder))
        return;
    stored.insert(destination.folder, destination.toStored());
    m_settings.setValue(settingsKey, stored);
}

Destinations::Choice Destinations::forRun(const QString &folder)
{
    const QString place = Volumes::resolved(folder);
    if (std::optional<Destination> known = holding(place))
        return {known, {}};
    // Chosen before folders carried marks: its drive's mark, where one was remembered,
    // still tells whether the folder there is the one chosen.
    const std::optional<DriveLocation> drive = rememberedDriveWhere(place);
    if (drive && !drive->isHere())
        return refused(drive->problem(*Volumes::shared().rememberedDrive(place)));
    // A drive that is here but mounted elsewhere no longer backs the old path: remembered at
    // /media/a and now at /media/b, it makes /media/a/photos count as missing even if a folder
    // exists there.
    if (!QFile::exists(place) || (drive && drive->mountPoint != Volumes::shared().rememberedDrive(place)->mountPoint))
        return refused(missing(place));
    if (!drive)
        return refused(unknown(place));
    return choose(place);
}
