#pragma once

#include "KorveloCore/FileFormats/IsoBoxes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <limits>

// The timed-metadata tracks of MP4 and QuickTime files (a 360-degree camera's motion
// samples), read box header by box header from the file, never whole. Nothing is
// reported: a missing, damaged or absurd file gives fewer samples or none. Each call opens
// its own file, so any thread may call at once.
namespace MP4Boxes {

// The boxes that follow one another from `from` within [from, to) of an open file: those
// before the first that lies about its length, or that the file ends in.
QList<IsoBoxes::Box> children(QFile &file, quint64 from, quint64 to);

// The samples, in chunk order, of the first track whose first sample description has the
// four-character `format` (exact letter case), at most `limit` of them. A sample of more
// than 64 MB is skipped; a chunk's samples stop at the first that reaches past the file's
// end and at the track's sample count, a count of fixed-size samples being no more than
// the file can hold. Callers reading a whole track pass the most samples a real recording
// could carry, so that a damaged table can't fill the memory.
QList<QByteArray> samples(const QString &path, QByteArrayView format, qsizetype limit = std::numeric_limits<qsizetype>::max());

// Whether the file holds a box along a path of container types from its top level, through
// any of the boxes of a type that occur on the way.
bool contains(const QString &path, QList<QByteArrayView> boxPath);

} // namespace MP4Boxes
