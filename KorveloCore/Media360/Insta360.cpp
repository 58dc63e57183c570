/*
 * Tells what a camera file holds, from its name and from the records in the trailer at its end.
 * The name functions split the stem at underscores and open nothing. The others start from
 * records, which checks the 72-byte tail, walks the records backwards and lets the index record
 * correct the table; read or readInPieces then fetches a payload by the range found there. Each of
 * these opens the file anew, so a range holds only while the file is unchanged. The one state that
 * changes between calls is the cache of isFlatLRV, guarded by its mutex.
 */
#include "KorveloCore/Media360/Insta360.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/FileFormats/Protobuf.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>

#include <limits>
#include <mutex>

namespace Insta360 {

namespace {

constexpr qint64 tailSize = 72;
constexpr qint64 headerSize = 6;
constexpr qint64 indexEntrySize = 10;
constexpr char signature[] = "8db42d694ccc418790edff439fe026bf";

// Record 1 describes the recording (model, lens calibration...).
constexpr quint8 descriptionRecord = 1;
constexpr quint8 indexRecord = 0;

QStringList nameParts(const QString &path)
{
    return FileName::stem(path).split(QLatin1Char('_'), Qt::SkipEmptyParts);
}

// The caller makes sure that four bytes lie at `at`; nothing is checked here. Each byte is widened
// before its shift, as a byte of 128 or more shifted by 24 would overflow a signed int.
quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

std::optional<QByteArray> readAt(QFile &file, qint64 offset, qint64 size)
{
    if (!file.seek(offset))
        return std::nullopt;
    QByteArray bytes = file.read(size);
    // At the end of the file a read gives no bytes and no error, which counts as success, so
    // callers that need an exact size compare it themselves.
    if (bytes.isNull() && size > 0 && file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Walks the records backwards from the tail: each record is its payload followed by a
// 6-byte header, so every header tells where the record before it ends.
void walkRecords(QFile &file, qint64 blockStart, QMap<quint8, RecordRange> &table)
{
    qint64 position = file.size() - tailSize;
    while (blockStart + headerSize <= position) {
        const std::optional<QByteArray> header = readAt(file, position - headerSize, headerSize);
        if (!header || header->size() != headerSize)
            return;
        const quint8 id = quint8(header->at(1));
        const qint64 payload = littleEndian32(*header, 2);
        const qint64 payloadStart = position - headerSize - payload;
        // With position 1000 and a payload of 100, the header lies at 994 and the payload at 894,
        // which is where the record before it ends. An empty payload stops the walk, as does one
        // that would begin before the block.
        if (payload == 0 || payloadStart < blockStart)
            return;
        if (!table.contains(id)) // the record nearer the end of the file wins
            table.insert(id, RecordRange{quint64(payloadStart), payload});
        position = payloadStart;
    }
}

// Record 0, when present, lists records by their offset from the block's start; its
// entries override what the walk found.
void applyIndex(QFile &file, qint64 blockStart, QMap<quint8, RecordRange> &table)
{
    const RecordRange index = table.value(indexRecord);
    const std::optional<QByteArray> bytes = readAt(file, qint64(index.offset), index.size);
    if (!bytes || bytes->size() <= 9)
        return;
    // The bound keeps the last entry whole: 25 bytes hold entries at 0 and 10, and the last 5
    // bytes stay unread.
    for (qsizetype at = 0; at < bytes->size() - 9; at += indexEntrySize) {
        const quint8 id = quint8(bytes->at(at));
        const qint64 size = littleEndian32(*bytes, at + 2);
        const qint64 start = blockStart + littleEndian32(*bytes, at + 6);
        // An entry is taken only if it names a record other than the index, isn't empty and ends
        // within the file. Of two entries with the same id the later one stays.
        if (id != 0 && size != 0 && start + size <= file.size())
            table.insert(id, RecordRange{quint64(start), size});
    }
}

std::optional<QList<Protobuf::Field>> description(const QString &path)
{
    const QMap<quint8, RecordRange> table = records(path);
    if (!table.contains(descriptionRecord))
        return std::nullopt;
    const std::optional<QByteArray> bytes = read(path, table.value(descriptionRecord));
    if (!bytes)
        return std::nullopt;
    return Protobuf::fields(*bytes);
}

bool readIsFlat(const QString &path)
{
    const std::optional<QList<Protobuf::Field>> fields = description(path);
    if (!fields)
        return false;
    // The lens calibration text; a flat preview's begins with the projection code 1.
    std::optional<QString> calibration = Protobuf::firstText(*fields, 54);
    // Field 53 is read only when field 54 is absent, whatever the text of 54 looks like.
    if (!calibration)
        calibration = Protobuf::firstText(*fields, 53);
    return calibration && calibration->startsWith(QLatin1String("1_"));
}

// The flat-preview answers of this process, keyed by path. Never emptied: a preview that
// changes in place keeps its first answer.
struct FlatCache
{
    std::mutex lock;
    QHash<QString, bool> answers;
};

FlatCache &flatCache()
{
    static FlatCache cache;
    return cache;
}

} // namespace

const QSet<QString> &extensions()
{
    static const QSet<QString> set = {QStringLiteral("insv"), QStringLiteral("lrv")};
    return set;
}

std::optional<QString> recordingKey(const QString &path)
{
    QStringList parts = nameParts(path);
    if (!parts.isEmpty() && parts.first() == QLatin1String("PRO"))
        parts.removeFirst();
    // VID_20240512_101500_00_007 has five parts and gives 20240512_101500_007: the two-character
    // part is left out of the key, so that both lenses share it. Only the lengths of the parts are
    // checked, not that they are digits.
    const bool shapeFits = parts.size() == 4 || (parts.size() == 5 && parts.at(3).size() == 2);
    if (!shapeFits || (parts.first() != QLatin1String("VID") && parts.first() != QLatin1String("LRV"))
        || parts.at(1).size() != 8 || parts.at(2).size() != 6)
        return std::nullopt;
    return parts.at(1) + QLatin1Char('_') + parts.at(2) + QLatin1Char('_') + parts.last();
}

std::optional<int> lensIndex(const QString &path)
{
    const QStringList parts = nameParts(path);
    if (parts.size() != 5 || parts.first() != QLatin1String("VID") || FileName::lowerExtension(path) != QLatin1String("insv"))
        return std::nullopt;
    if (parts.at(3) == QLatin1String("00"))
        return 0;
    if (parts.at(3) == QLatin1String("10"))
        return 1;
    return std::nullopt;
}

std::optional<QString> recordsFile(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (lensIndex(path) == 0)
            return path;
    }
    for (const QString &path : paths) {
        if (FileName::lowerExtension(path) == QLatin1String("lrv"))
            return path;
    }
    return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first());
}

bool isFlatLRV(const QString &path)
{
    if (FileName::lowerExtension(path) != QLatin1String("lrv"))
        return false;
    const QStringList parts = nameParts(path);
    if (parts.size() == 5 && parts.first() == QLatin1String("LRV") && parts.at(3).size() == 2)
        return false;

    FlatCache &cache = flatCache();
    {
        std::scoped_lock lock(cache.lock);
        const auto hit = cache.answers.constFind(path);
        if (hit != cache.answers.constEnd())
            return *hit;
    }
    // Read without the lock, so one slow file never holds up other threads' look-ups.
    const bool flat = readIsFlat(path);
    // Two threads may both have read the same file by now; the later insert replaces the earlier
    // answer. A file that can't be read is remembered as not flat.
    std::scoped_lock lock(cache.lock);
    cache.answers.insert(path, flat);
    return flat;
}

std::optional<QString> model(const QString &path)
{
    const std::optional<QList<Protobuf::Field>> fields = description(path);
    return fields ? Protobuf::firstText(*fields, 2) : std::nullopt;
}

QMap<quint8, RecordRange> records(const QString &path)
{
    QMap<quint8, RecordRange> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= tailSize)
        return table;
    const std::optional<QByteArray> tail = readAt(file, file.size() - tailSize, tailSize);
    // The signature fills the last 32 bytes of the tail, from 40 to 71.
    if (!tail || tail->size() != tailSize || tail->mid(40) != QByteArray(signature))
        return table;
    const qint64 trailerLength = littleEndian32(*tail, 32);
    // The length counts the tail too: a file of 1,000,000 bytes with a trailer of 200,000 has its
    // block start at 800,000, and the walk begins 72 bytes before the end, at 999,928.
    const qint64 blockStart = file.size() - trailerLength;
    if (trailerLength > file.size() || blockStart == 0)
        return table;
    walkRecords(file, blockStart, table);
    if (table.contains(indexRecord))
        applyIndex(file, blockStart, table);
    return table;
}

std::optional<QByteArray> read(const QString &path, RecordRange range)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || range.offset > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return readAt(file, qint64(range.offset), range.size);
}

// `pieceSize` must be above 0, or nothing would be read and `left` would never shrink. The buffer
// is reused from piece to piece, so `take` must copy what it wants to keep.
bool readInPieces(const QString &path, RecordRange range, qint64 pieceSize, const std::function<void(QByteArrayView)> &take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || range.offset > quint64(std::numeric_limits<qint64>::max())
        || !file.seek(qint64(range.offset)))
        return false;
    // The whole record is asked for at once: the kernel reads it in the background while the
    // first pieces are worked on, instead of one read-ahead window at a time.
    ::posix_fadvise(file.handle(), off_t(range.offset), off_t(range.size), POSIX_FADV_WILLNEED);
    QByteArray piece(pieceSize, Qt::Uninitialized);
    for (qint64 left = range.size; left > 0;) {
        const qint64 wanted = std::min(left, pieceSize);
        qint64 filled = 0;
        // A read may return fewer bytes than asked for, so the piece is filled up first. Every
        // piece but the last is therefore full, and a caller whose sample size divides `pieceSize`
        // gets no sample split between two pieces.
        while (filled < wanted) {
            const qint64 got = file.read(piece.data() + filled, wanted - filled);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            filled += got;
        }
        if (filled > 0)
            take(QByteArrayView(piece.constData(), filled));
        if (filled < wanted) // the file ends sooner
            return true;
        left -= filled;
    }
    return true;
}

} // namespace Insta360
