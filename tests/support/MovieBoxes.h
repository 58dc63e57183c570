#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Boxes added to the movie of an MPEG-4 or QuickTime file that ffmpeg made (its movie box
// last, as ffmpeg writes it): what cameras store beside their video and ffmpeg can't write.
namespace MovieBoxes {

QByteArray bigEndian(quint64 value, int bytes);
// A box of `type` around `payload`.
QByteArray box(QByteArrayView type, const QByteArray &payload);
// A full box: version and flags, then `body`.
QByteArray fullBox(QByteArrayView type, const QByteArray &body);

// Adds a timed-metadata track whose first sample description has the four-character
// `format`, its samples spread evenly over `seconds`. A failure fails the running test.
void addMetadataTrack(const QString &path, QByteArrayView format, const QList<QByteArray> &samples, double seconds);

// Adds a user-data box of `type` under the movie box.
void addUserData(const QString &path, QByteArrayView type, const QByteArray &payload);

} // namespace MovieBoxes
