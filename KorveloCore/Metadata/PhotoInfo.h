#pragma once

#include "KorveloCore/Photos/Exposure.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// The capture facts of one photo or video file: when and with what it was taken, its
// pixel size, the file's size and date, and further facts keyed by the template variable
// that shows them. A plain value, built on demand and never written back; any thread.
struct PhotoInfo
{
    // The original time as local wall-clock time, in UTC: the Exif sub-IFD's, else IFD0's,
    // XMP's exif:DateTimeOriginal, photoshop:DateCreated, the IPTC block's date and time.
    std::optional<QDateTime> captureDate;
    std::optional<QString> subsecond; // as stored, e.g. "45" for 0.45 s
    QString make;  // Exif's, else XMP's tiff:Make
    QString model; // Exif's, else XMP's tiff:Model
    QString serial;
    QString lens;
    QString firmware;
    std::optional<double> focalLength;
    Exposure exposure; // shutter, aperture and ISO only
    qint64 width = 0;
    qint64 height = 0;
    qint64 fileSize = 0;
    std::optional<QDateTime> modified;
    QMap<QString, QString> extra; // only keys with a value

    // The capture date plus the sub-seconds ("45" adds 0.45 s, "045" 0.045 s).
    std::optional<QDateTime> preciseCapture() const;

    // Never fails: what can't be read stays at its default. Blocks while it reads. Videos
    // and 360-degree recordings never have image properties read: they get the clip's
    // facts (creation date, size as shown, make and model, "duration"), a RICOH or Insta360
    // maker and model, and "projection" for 360-degree footage.
    static PhotoInfo read(const QString &path);
};
