#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The independent tools that judge a rewritten photo file: ExifTool's validation,
// Exiv2's reading, jpegtran's lossless copy of a JPEG's scans, and the image libraries'
// own decoding programs. A tool that does not run, or gives no verdict, is a test failure,
// never an empty answer that passes for "nothing wrong".
namespace OutsideChecks {

// What ExifTool says of one file: its validation lines ("OK", or the count and each
// warning) and the tags asked for, by group and name ("XMP-dc:Subject").
struct Report
{
    QStringList warnings;
    QMap<QString, QString> values;
};
// One run of the tool for many files (it is slow to start), in the order given. A file
// without a "Validate" line is a failure.
QList<Report> exiftool(const QStringList &paths, const QStringList &tags);

QStringList warnings(const QString &path);
// Whether `exiv2 -pa` reads the file without an error.
bool exiv2Reads(const QString &path);
// What Exiv2 reads of a file's XMP: each key ("Xmp.xmp.Rating") with its value as
// `exiv2 -px` prints it, and the lines it wrote on its error output (a packet it could
// not parse shows there, and its properties are missing).
struct Exiv2Xmp
{
    QStringList errors;
    QMap<QString, QString> values;
};
Exiv2Xmp exiv2Xmp(const QString &path);
// A JPEG's compressed image data as jpegtran copies it without any marker segment.
QByteArray jpegScan(const QString &path);
// The picture of a JPEG, TIFF or HEIF file as djpeg, tiff2rgba or heif-convert decode it
// (never our own decoders); any other file is a failure.
QImage pixels(const QString &path);
// One tag as ExifTool reads it ("XMP-photoshop:Headline"); empty when absent.
QString exiftool(const QString &path, const QString &tag);

} // namespace OutsideChecks
