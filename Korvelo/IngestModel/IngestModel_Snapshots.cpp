// The folder-ingest settings kept as one snapshot, and the remembered readings that go
// with them: the last copy speed and whether the backup drive is plugged in.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Support/PropertyList.h"
#include "Platform/Defaults.h"
#include "Platform/Volumes.h"



double IngestModel::speed()
{
    return Defaults::standard().doubleValue(speedKey).value_or(120.0);
}

// The drive is asked for by the folder's mount, or the drive remembered for it while it is
// unplugged; a folder no mount holds (the table can't be read) is taken as reachable, so
// the blockers never refuse on a guess.
bool IngestModel::backupDriveConnected(const QString &url)
{
    const Drive drive = Volumes::shared().drive(url);
    return drive.mounted || drive.mountPoint.isEmpty();
}
