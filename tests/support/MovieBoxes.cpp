/*
 * Adds boxes to a finished movie file by taking it apart and writing it again. Both add functions
 * hand extendMovie() a callback that makes the box to append to moov. The callback receives the
 * media's file offset, because the sample table must hold it and it is known only after the movie
 * box has been found.
 */
#include "tests/support/MovieBoxes.h"

#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace MovieBoxes {

namespace {

constexpr quint32 timescale = 1000;
constexpr quint32 metadataTrackId = 100;

QByteArray identityMatrix()
{
    // Nine values in 36 bytes; 0x10000 is 1.0 in 16.16 fixed point and 0x40000000 is 1.0 in the
    // 2.30 form of the last column.
    const QByteArray gap(12, '\0');
    return bigEndian(0x10000, 4) + gap + bigEndian(0x10000, 4) + gap + bigEndian(0x40000000, 4);
}

QByteArray trackHeader(quint32 duration)
{
    // Enabled and in the movie; no picture size.
    QByteArray body = bigEndian(0, 8) + bigEndian(metadataTrackId, 4) + bigEndian(0, 4) + bigEndian(duration, 4) + bigEndian(0, 8)
                      + bigEndian(0, 8) + identityMatrix() + bigEndian(0, 8);
    QByteArray tkhd = fullBox("tkhd", body);
    // Bytes 0 to 7 are size and type, 8 is the version and 9 to 11 the flags, so this sets the
    // lowest flag bits.
    tkhd[11] = 3;
    return tkhd;
}

QByteArray sampleTables(QByteArrayView format, const QList<QByteArray> &samples, quint32 delta, quint64 offset)
{
    const QByteArray entry = bigEndian(16, 4) + format.toByteArray() + QByteArray(6, '\0') + bigEndian(1, 2);
    QByteArray sizes = bigEndian(0, 4) + bigEndian(quint64(samples.size()), 4);
    for (const QByteArray &sample : samples)
        sizes += bigEndian(quint64(sample.size()), 4);
    // All samples lie in a single chunk, so stsc has one row with their count and stco one offset.
    return box("stbl", fullBox("stsd", bigEndian(1, 4) + entry)
                           + fullBox("stts", bigEndian(1, 4) + bigEndian(quint64(samples.size()), 4) + bigEndian(delta, 4))
                           + fullBox("stsc", bigEndian(1, 4) + bigEndian(1, 4) + bigEndian(quint64(samples.size()), 4) + bigEndian(1, 4))
                           + fullBox("stsz", sizes) + fullBox("stco", bigEndian(1, 4) + bigEndian(offset, 4)));
}

// Rewrites the file with `media` in a free box before the movie box, and the boxes that
// `extra` makes (given where the media lies) at the end of the movie box.
void extendMovie(const QString &path, const QByteArray &media, const std::function<QByteArray(quint64 mediaOffset)> &extra)
{
    const QByteArray bytes = TestFiles::contents(path);
    const std::optional<QList<IsoBoxes::Box>> top = IsoBoxes::children(bytes, 0, bytes.size());
    const IsoBoxes::Box *moov = top ? IsoBoxes::find(*top, "moov") : nullptr;
    // The movie box must come last: what is inserted before it then moves no media stored ahead of
    // it, and existing chunk offsets stay right.
    if (!moov || moov->end() != bytes.size()) {
        ADD_FAILURE() << "no movie box at the end of " << path.toStdString();
        return;
    }
    const QByteArray free = box("free", media);
    // Past the free box's header: with moov at 5000 and a header of 8 bytes, the media starts at
    // 5008.
    const quint64 mediaOffset = quint64(moov->offset) + quint64(free.size() - media.size());
    const QByteArray movie = bytes.mid(moov->payload(), moov->payloadSize()) + extra(mediaOffset);
    TestFiles::put(path, bytes.left(moov->offset) + free + box("moov", movie));
}

} // namespace

QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    // Highest byte first: bigEndian(0x1234, 4) gives 00 00 12 34. Bits above the given width are
    // dropped.
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * (bytes - 1 - i)));
    return out;
}

QByteArray box(QByteArrayView type, const QByteArray &payload)
{
    return IsoBoxes::header(type, payload.size()) + payload;
}

QByteArray fullBox(QByteArrayView type, const QByteArray &body)
{
    return box(type, QByteArray(4, '\0') + body);
}

void addMetadataTrack(const QString &path, QByteArrayView format, const QList<QByteArray> &samples, double seconds)
{
    const quint32 duration = quint32(std::lround(seconds * timescale));
    // Four samples over 2 seconds get 2000 / 4 = 500 each. The inner max avoids dividing by zero
    // for an empty list, the outer keeps the step at least 1.
    const quint32 delta = std::max<quint32>(1, duration / quint32(std::max<qsizetype>(1, samples.size())));
    extendMovie(path, samples.join(), [&](quint64 mediaOffset) {
        const QByteArray mdhd = fullBox("mdhd", bigEndian(0, 8) + bigEndian(timescale, 4) + bigEndian(duration, 4) + bigEndian(0x55c4, 2)
                                                     + bigEndian(0, 2));
        const QByteArray hdlr = fullBox("hdlr", bigEndian(0, 4) + "meta" + QByteArray(13, '\0'));
        const QByteArray minf = box("minf", fullBox("nmhd", {}) + sampleTables(format, samples, delta, mediaOffset));
        return box("trak", trackHeader(duration) + box("mdia", mdhd + hdlr + minf));
    });
}

void addUserData(const QString &path, QByteArrayView type, const QByteArray &payload)
{
    // No media is needed here, so the free box is empty and the offset unused.
    extendMovie(path, {}, [&](quint64) { return box("udta", box(type, payload)); });
}

} // namespace MovieBoxes
