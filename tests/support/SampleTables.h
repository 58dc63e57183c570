#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

// The sample tables of a track, written box by box, for movies whose tables are damaged or
// absurd in ways no encoder writes: what the readers of a motion track must survive.
namespace SampleTables {

// A sample description of one entry in the four-character `format`.
QByteArray stsd(QByteArrayView format);
// Sample sizes: all `fixed` bytes, or when `fixed` is 0, one entry of `sizes` each.
QByteArray stsz(quint32 fixed, quint32 count, const QList<quint32> &sizes = {});
// Runs of chunks: (first chunk, samples per chunk).
QByteArray stsc(const QList<std::pair<quint32, quint32>> &entries);
// Chunk offsets in a "stco" or "co64" box.
QByteArray offsets(QByteArrayView type, const QList<quint64> &chunks);
// A track holding only `tables` under its media information.
QByteArray trak(const QByteArray &tables);

// A sparse file of `size` bytes whose one chunk, at the file's start, claims 2^32 - 1
// samples of 16 bytes in the four-character `format`: the track of a recording whose
// tables were damaged. A failure fails the running test.
void writeDamagedMotionTrack(const QString &path, QByteArrayView format, qint64 size);

} // namespace SampleTables
