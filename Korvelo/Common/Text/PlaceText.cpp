#include "Korvelo/Common/Text/PlaceText.h"

#include "KorveloCore/Ingest/Cards/VolumeNames.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>

QString placeText(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const QString drive = VolumeNames::shared().name(path);
    // A drive is known by where it is mounted, not by the path's text, so its top
    // folder is the one its mount point resolves to.
    if (path == QLatin1String("/") || Volumes::shared().drive(path).mountPoint == Volumes::resolved(path))
        return drive;
    return drive + QStringLiteral(" \u203A ") + QFileInfo(path).fileName();
}
