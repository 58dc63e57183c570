/*
 * Puts a drive's state into words: the name comes from the expected drive, the path from this
 * location.
 */
#include "Platform/Drives/DriveLocation.h"

#include "Platform/Drives/DriveIdentity.h"

QString DriveLocation::problem(const Drive &expected) const
{
    const QString waiting = QStringLiteral("Waiting for drive %1: ").arg(expected.name());
    // Without a default case, compilers can warn when a new Found value has no message. here
    // breaks out to the empty text below.
    switch (found) {
    case Found::here:
        break;
    case Found::away:
        return waiting + QStringLiteral("it is not plugged in, and nothing is written to %1 until it is.").arg(mountPoint);
    case Found::another:
        return waiting + QStringLiteral("the drive at %1 is another drive, and nothing is written to it.").arg(mountPoint);
    case Found::unmarked:
        return waiting
            + QStringLiteral("the drive at %1 no longer has the file %2 that marked it as the drive chosen. If it is that "
                             "drive, choose the folder on it again as the destination.")
                  .arg(mountPoint, DriveIdentity::fileName);
    }
    return {};
}
