#include "KorveloCore/Media360/MP4Boxes.h"

#include "KorveloCore/Support/ByteReader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace MP4Boxes {

namespace {

// Far beyond the tables and samples of any real recording (an hour of 30 frames a second
// lists 108,000 sizes; a motion sample holds a few kilobytes): a damaged table is read only
// this far, and a longer sample is skipped, so that no file can exhaust memory.
constexpr qint64 longestRead = qint64(64) << 20;

QByteArray readAt(QFile &file, qint64 offset, qint64 length)
{
    if (offset < 0 || length <= 0 || !file.seek(offset))
        return {};
    return file.read(length);
}

std::optional<QByteArray> payload(QFile &file, const IsoBoxes::Box *box)
{
    if (!box)
        return std::nullopt;
    QByteArray bytes = readAt(file, box->payload(), std::min(box->payloadSize(), longestRead));
    return bytes.isNull() && box->payloadSize() > 0 ? std::nullopt : std::optional<QByteArray>(bytes);
}

// The first child of each type in turn along a path of containers.
const IsoBoxes::Box *descend(QFile &file, const IsoBoxes::Box &from, std::initializer_list<QByteArrayView> path,
                             QList<IsoBoxes::Box> &holder)
{
    const IsoBoxes::Box *at = &from;
    for (QByteArrayView type : path) {
        holder = children(file, quint64(at->payload()), quint64(at->end()));
        at = IsoBoxes::find(holder, type);
        if (!at)
            return nullptr;
    }
    return at;
}

quint32 be32(QByteArrayView bytes, qint64 offset)
{
    return quint32(ByteReader::be32(bytes, offset).value_or(0));
}

// The number of whole entries of `width` bytes from `start` that a table's count claims
// and its payload holds.
qint64 entries(QByteArrayView table, qint64 countAt, qint64 start, qint64 width)
{
    return std::clamp<qint64>((table.size() - start) / width, 0, be32(table, countAt));
}

struct Track
{
    QByteArray sizes;   // stsz
    QByteArray chunks;  // stsc
    QList<quint64> offsets;
};

QList<quint64> chunkOffsets(QFile &file, const QList<IsoBoxes::Box> &table)
{
    QList<quint64> offsets;
    if (const std::optional<QByteArray> stco = payload(file, IsoBoxes::find(table, "stco"))) {
        for (qint64 c = 0, n = entries(*stco, 4, 8, 4); c < n; ++c)
            offsets.append(be32(*stco, 8 + 4 * c));
    } else if (const std::optional<QByteArray> co64 = payload(file, IsoBoxes::find(table, "co64"))) {
        for (qint64 c = 0, n = entries(*co64, 4, 8, 8); c < n; ++c)
            offsets.append(ByteReader::be64(*co64, 8 + 8 * c).value_or(0));
    }
    return offsets;
}

std::optional<Track> findTrack(QFile &file, QByteArrayView format)
{
    const QList<IsoBoxes::Box> top = children(file, 0, quint64(file.size()));
    const IsoBoxes::Box *moov = IsoBoxes::find(top, "moov");
    if (!moov)
        return std::nullopt;
    for (const IsoBoxes::Box &trak : children(file, quint64(moov->payload()), quint64(moov->end()))) {
        if (trak.type != "trak")
            continue;
        QList<IsoBoxes::Box> holder;
        const IsoBoxes::Box *stbl = descend(file, trak, {"mdia", "minf", "stbl"}, holder);
        if (!stbl)
            continue;
        const QList<IsoBoxes::Box> table = children(file, quint64(stbl->payload()), quint64(stbl->end()));
        const std::optional<QByteArray> stsd = payload(file, IsoBoxes::find(table, "stsd"));
        if (!stsd || stsd->size() < 16 || QByteArrayView(*stsd).sliced(12, 4) != format)
            continue;
        std::optional<QByteArray> stsz = payload(file, IsoBoxes::find(table, "stsz"));
        std::optional<QByteArray> stsc = payload(file, IsoBoxes::find(table, "stsc"));
        if (!stsz || !stsc)
            continue;
        return Track{std::move(*stsz), std::move(*stsc), chunkOffsets(file, table)};
    }
    return std::nullopt;
}

// How many samples each chunk (numbered from 1) holds: the last sample-to-chunk entry
// whose first chunk is at most the chunk's number; 1 when none is.
class SamplesPerChunk
{
public:
    explicit SamplesPerChunk(QByteArrayView table)
    {
        for (qint64 e = 0, n = entries(table, 4, 8, 12); e < n; ++e)
            m_entries.push_back({be32(table, 8 + 12 * e), e, be32(table, 12 + 12 * e)});
        // Chunks come in ascending order, and an entry that qualifies for one chunk
        // qualifies for every later one: sweeping the entries by first chunk, the latest
        // entry seen so far answers.
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.firstChunk < b.firstChunk; });
    }

    // For chunks asked in ascending order.
    quint64 next(quint64 chunk)
    {
        for (; m_next < m_entries.size() && m_entries[m_next].firstChunk <= chunk; ++m_next) {
            if (!m_best || m_entries[m_next].order > m_best->order)
                m_best = m_entries[m_next];
        }
        return m_best ? m_best->samples : 1;
    }

private:
    struct Entry
    {
        quint64 firstChunk;
        qint64 order;
        quint64 samples;
    };
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    std::optional<Entry> m_best;
};

// The sizes of a track's samples: one fixed size, or a size listed for each.
class SampleSizes
{
public:
    SampleSizes(QByteArray table, quint64 fileSize)
        : m_table(std::move(table))
        , m_fixed(be32(m_table, 4))
    {
        // Samples never share bytes, so a file holds no more samples of a fixed size than
        // fit in it: a count of billions in a small file is a damaged table.
        m_count = m_fixed ? std::min<quint64>(be32(m_table, 8), fileSize / m_fixed) : quint64(entries(m_table, 8, 12, 4));
    }

    quint64 count() const { return m_count; }
    quint64 at(quint64 index) const { return m_fixed ? m_fixed : be32(m_table, 12 + 4 * qint64(index)); }

private:
    QByteArray m_table; // stsz
    quint64 m_fixed;
    quint64 m_count;
};

struct Chunk
{
    quint64 offset;
    quint64 firstSample;
    quint64 samples;
};

// The bytes of a chunk, read a megabyte at a time: a motion track's samples are often a few
// bytes each, and a read per sample would cost far more than the bytes.
class ChunkWindow
{
public:
    ChunkWindow(QFile &file, quint64 fileSize)
        : m_file(file)
        , m_fileSize(fileSize)
    {
    }

    // The `size` bytes at `offset`, which the caller has checked lie within the file; null
    // when they can't be read.
    QByteArray at(quint64 offset, quint64 size)
    {
        if (offset < m_start || offset + size > m_start + quint64(m_bytes.size())) {
            constexpr quint64 windowSize = 1 << 20;
            m_start = offset;
            m_bytes = readAt(m_file, qint64(offset), qint64(std::min(std::max(size, windowSize), m_fileSize - offset)));
            if (quint64(m_bytes.size()) < size)
                return {};
        }
        return m_bytes.mid(qsizetype(offset - m_start), qsizetype(size));
    }

private:
    QFile &m_file;
    quint64 m_fileSize;
    quint64 m_start = 0;
    QByteArray m_bytes;
};

// Appends the chunk's samples, up to `limit` found in all. Its samples lie back to back, so
// the first that reaches past the file's end ends the chunk: every later one would too.
void readChunk(QFile &file, quint64 fileSize, const Chunk &chunk, const SampleSizes &sizes, qsizetype limit,
               QList<QByteArray> &found)
{
    ChunkWindow window(file, fileSize);
    quint64 offset = chunk.offset;
    for (quint64 s = 0; s < chunk.samples && found.size() < limit; ++s) {
        const quint64 size = sizes.at(chunk.firstSample + s);
        if (offset > fileSize || size > fileSize - offset)
            return;
        if (size == 0)
            found.append(QByteArray());
        else if (size <= quint64(longestRead)) {
            QByteArray bytes = window.at(offset, size);
            if (!bytes.isNull())
                found.append(std::move(bytes));
        }
        offset += size;
    }
}

bool containsBelow(QFile &file, quint64 from, quint64 to, QList<QByteArrayView> boxPath)
{
    const QByteArrayView type = boxPath.takeFirst();
    for (const IsoBoxes::Box &box : children(file, from, to)) {
        if (box.type == type && (boxPath.isEmpty() || containsBelow(file, quint64(box.payload()), quint64(box.end()), boxPath)))
            return true;
    }
    return false;
}

} // namespace

QList<IsoBoxes::Box> children(QFile &file, quint64 from, quint64 to)
{
    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    if (from > to || to > largest)
        return {};
    return IsoBoxes::walk([&](qint64 offset, qint64 length) { return readAt(file, offset, length); }, qint64(from), qint64(to)).boxes;
}

bool contains(const QString &path, QList<QByteArrayView> boxPath)
{
    QFile file(path);
    return !boxPath.isEmpty() && file.open(QIODevice::ReadOnly) && containsBelow(file, 0, quint64(file.size()), boxPath);
}

QList<QByteArray> samples(const QString &path, QByteArrayView format, qsizetype limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<Track> track = findTrack(file, format);
    if (!track)
        return {};
    const quint64 fileSize = quint64(file.size());
    const SampleSizes sizes(track->sizes, fileSize);
    SamplesPerChunk perChunk(track->chunks);
    QList<QByteArray> found;
    quint64 index = 0;
    for (qsizetype c = 0; c < track->offsets.size() && found.size() < limit && index < sizes.count(); ++c) {
        const quint64 inChunk = std::min(perChunk.next(quint64(c) + 1), sizes.count() - index);
        readChunk(file, fileSize, {track->offsets[c], index, inChunk}, sizes, limit, found);
        // Past the whole chunk even when it was cut short, so that the next chunk's
        // samples keep their listed sizes.
        index += inChunk;
    }
    return found;
}

} // namespace MP4Boxes
