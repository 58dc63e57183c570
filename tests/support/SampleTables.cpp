/*
 * Builds movie boxes as byte strings from the inside out: each table function writes big-endian
 * fields and wraps them in a full box, and trak nests the joined tables at the depth where a
 * reader looks for them. The sample count and the sizes given to stsz are not compared, so a table
 * can claim more than it lists.
 */
#include "tests/support/SampleTables.h"

#include "tests/support/MovieBoxes.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace SampleTables {

using MovieBoxes::bigEndian;
using MovieBoxes::box;
using MovieBoxes::fullBox;

QByteArray stsd(QByteArrayView format)
{
    return fullBox("stsd", bigEndian(1, 4) + bigEndian(16, 4) + format.toByteArray() + QByteArray(4, '\0'));
}

QByteArray stsz(quint32 fixed, quint32 count, const QList<quint32> &sizes)
{
    QByteArray body = bigEndian(fixed, 4) + bigEndian(count, 4);
    for (quint32 size : sizes)
        body += bigEndian(size, 4);
    return fullBox("stsz", body);
}

QByteArray stsc(const QList<std::pair<quint32, quint32>> &entries)
{
    QByteArray body = bigEndian(quint64(entries.size()), 4);
    for (const auto &[first, samples] : entries)
        body += bigEndian(first, 4) + bigEndian(samples, 4) + bigEndian(1, 4);
    return fullBox("stsc", body);
}

QByteArray offsets(QByteArrayView type, const QList<quint64> &chunks)
{
    const int width = type == "co64" ? 8 : 4;
    QByteArray body = bigEndian(quint64(chunks.size()), 4);
    for (quint64 chunk : chunks)
        body += bigEndian(chunk, width);
    return fullBox(type, body);
}

QByteArray trak(const QByteArray &tables)
{
    return box("trak", box("mdia", box("minf", box("stbl", tables))));
}

void writeDamagedMotionTrack(const QString &path, QByteArrayView format, qint64 size)
{
    // A fixed size of 16 needs no size list, so these few bytes claim 16 * 4294967295 bytes of
    // samples, about 64 GiB.
    TestFiles::put(path, box("moov", trak(stsd(format) + stsz(16, 0xFFFFFFFF) + stsc({{1, 0xFFFFFFFF}}) + offsets("stco", {0}))));
    QFile file(path);
    ASSERT_TRUE(file.resize(size)) << path.toStdString();
}

} // namespace SampleTables
