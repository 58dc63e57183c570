#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"

#include "KorveloCore/FileFormats/AfcpTrailer.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/Imaging/ColorProfiles.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/PhotoTools/Tools_Temporary.h"

#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Tools {

namespace {

constexpr QByteArrayView iccSignature("ICC_PROFILE");
// Chunks of the profile per segment: what other writers use, below the segment's limit.
constexpr qint64 iccChunk = 65505;

quint8 byteAt(QByteArrayView bytes, qint64 at)
{
    return quint8(bytes[at]);
}

qint64 segmentLength(QByteArrayView bytes, qint64 marker)
{
    return (qint64(byteAt(bytes, marker + 2)) << 8) | byteAt(bytes, marker + 3);
}

// Where the entropy-coded data from `k` ends: the end-of-image marker's end as the answer,
// or the marker that resumes the segment walk; none when the data run out first.
struct ScanEnd
{
    qint64 at = 0;
    bool endOfImage = false;
};
std::optional<ScanEnd> scanEnd(QByteArrayView bytes, qint64 k)
{
    for (; k + 1 < bytes.size(); ++k) {
        if (byteAt(bytes, k) != 0xFF)
            continue;
        const quint8 code = byteAt(bytes, k + 1);
        if (code == 0x00 || code == 0xFF || (code >= 0xD0 && code <= 0xD7))
            continue;
        if (code == JpegSegments::EOI)
            return ScanEnd{k + 2, true};
        return ScanEnd{k, false};
    }
    return std::nullopt;
}

QByteArray profileSegments(const QByteArray &profile)
{
    const qint64 count = (profile.size() + iccChunk - 1) / iccChunk;
    QByteArray segments;
    for (qint64 sequence = 1; sequence <= count; ++sequence) {
        QByteArray payload = iccSignature.toByteArray();
        payload.append('\0').append(char(sequence)).append(char(count));
        payload.append(profile.mid((sequence - 1) * iccChunk, iccChunk));
        segments.append(JpegSegments::segment(0xE2, payload));
    }
    return segments;
}

// The one-time copy, then the checked rewrite: the picture's data must come out as it
// went in, less the `cut` bytes at its end. Both are copied from the open photo.
void rewrite(const QString &path, const PhotoRewrite::Original &original, const ByteEdits &edits, qint64 cut,
             const std::optional<QString> &backupRoot)
{
    if (backupRoot)
        XMP::backupOnce(path, original.bytes, *backupRoot, original.file.get());
    const std::optional<QByteArrayView> scan = JpegSegments::scanData(original.bytes);
    PhotoRewrite::replace(path, temporaryPrefix, original, edits, [&](const QString &, QByteArrayView written) {
        const std::optional<QByteArrayView> writtenScan = JpegSegments::scanData(written);
        return scan && writtenScan && *writtenScan == scan->chopped(cut);
    });
}

qint64 trimLocked(const QString &path, const std::optional<QString> &backupRoot)
{
    const PhotoRewrite::Original original = PhotoRewrite::open(path);
    const qint64 size = original.bytes.size();
    const std::optional<qint64> end = jpegEnd(original.bytes);
    if (!end || *end >= size)
        return 0;
    rewrite(path, original, ByteEdits(*end, size - *end, {}), size - *end, backupRoot);
    return size - *end;
}

bool embedSRGBLocked(const QString &path, const std::optional<QString> &backupRoot)
{
    const PhotoRewrite::Original original = PhotoRewrite::open(path);
    const QByteArray &bytes = original.bytes;
    if (bytes.size() < 5 || !JpegSegments::isJpeg(bytes))
        return false;
    qint64 insertion = 2;
    for (const JpegSegments::Segment &segment : JpegSegments::walk(bytes).segments) {
        if (segment.marker == 0xE2 && JpegSegments::hasSignature(bytes, segment, iccSignature))
            return false;
        if (segment.marker == JpegSegments::APP0 || segment.marker == JpegSegments::APP1)
            insertion = segment.end();
    }
    const QByteArray profile = ColorProfiles::sRGBProfile();
    if (profile.isEmpty())
        return false;
    rewrite(path, original, ByteEdits(insertion, 0, profileSegments(profile)), 0, backupRoot);
    return true;
}

// Files side by side: each waits mostly on the flushes of its safety copy and its
// replacement, and the disk serves a few such waits in about the time of one. The photo
// lock is held over each round, so no other writer comes between a file's read and its
// replacement, and let go between rounds, so other writers wait one round at most.
constexpr qsizetype sideBySide = 4;

// Where each path first appears: a file named twice must never be rewritten by two
// threads at once, and one after the other the second would find nothing left to do.
std::vector<qsizetype> firstPlaces(const QStringList &paths)
{
    std::vector<qsizetype> places;
    QSet<QString> seen;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!seen.contains(paths[i])) {
            seen.insert(paths[i]);
            places.push_back(i);
        }
    }
    return places;
}

QList<JpegRepair> repairAll(const QStringList &paths, const std::function<bool(const QString &)> &repairLocked)
{
    QList<JpegRepair> repairs(paths.size());
    const std::vector<qsizetype> places = firstPlaces(paths);
    QThreadPool workers;
    workers.setMaxThreadCount(int(sideBySide));
    for (auto first = places.cbegin(); first != places.cend();) {
        const auto last = first + std::min<std::ptrdiff_t>(sideBySide, places.cend() - first);
        std::vector<qsizetype> round(first, last);
        first = last;
        std::lock_guard lock(XMP::fileLock());
        QtConcurrent::blockingMap(&workers, round, [&](qsizetype file) {
            try {
                repairs[file].changed = repairLocked(paths[file]);
            } catch (...) {
                repairs[file].failure = std::current_exception();
            }
        });
    }
    return repairs;
}

// The further pictures of the MP index, each replaced in `edits` by what `rewrite` makes
// of it, and where every listed picture then lies (the primary first, `primarySize`
// long); none, with `edits` as they were, unless every further picture lies whole in the
// trailer, apart from the others.
std::optional<QList<MultiPicture::Image>> rewrittenPictures(QByteArrayView original, qint64 originalEnd, qint64 primarySize,
                                                            const PictureRewrite &rewrite, ByteEdits &edits)
{
    const std::optional<QList<MultiPicture::Image>> listed = MultiPicture::pictures(original);
    if (!listed || listed->size() < 2)
        return std::nullopt;
    QList<qsizetype> byPlace;
    for (qsizetype i = 1; i < listed->size(); ++i)
        byPlace.append(i);
    std::sort(byPlace.begin(), byPlace.end(), [&](qsizetype a, qsizetype b) { return listed->at(a).offset < listed->at(b).offset; });
    ByteEdits rewritten = edits;
    QList<MultiPicture::Image> moved = *listed;
    moved.first().size = primarySize;
    qint64 shift = primarySize - originalEnd;
    qint64 free = originalEnd;
    for (const qsizetype i : byPlace) {
        const MultiPicture::Image &picture = listed->at(i);
        if (picture.offset < free || picture.size <= 0 || picture.offset + picture.size > original.size())
            return std::nullopt;
        free = picture.offset + picture.size;
        const std::optional<QByteArray> replaced = rewrite(original.sliced(picture.offset, picture.size));
        moved[i].offset = picture.offset + shift;
        if (!replaced)
            continue;
        moved[i].size = replaced->size();
        shift += replaced->size() - picture.size;
        if (!rewritten.replace(picture.offset, picture.size, *replaced))
            return std::nullopt;
    }
    edits = std::move(rewritten);
    return moved;
}

} // namespace

std::optional<qint64> jpegEnd(QByteArrayView bytes)
{
    if (bytes.size() < 5 || !JpegSegments::isJpeg(bytes))
        return std::nullopt;
    qint64 i = 2;
    while (bytes.size() - i >= 4 && byteAt(bytes, i) == 0xFF) {
        const quint8 marker = byteAt(bytes, i + 1);
        if (marker == JpegSegments::EOI)
            return i + 2;
        const qint64 next = i + 2 + segmentLength(bytes, i);
        if (marker != JpegSegments::SOS) {
            i = next;
            continue;
        }
        const std::optional<ScanEnd> end = scanEnd(bytes, next);
        if (!end)
            return std::nullopt;
        if (end->endOfImage)
            return end->at;
        i = end->at;
    }
    return std::nullopt;
}

std::optional<QByteArray> withTrailer(QByteArrayView original, const QByteArray &primary, const PictureRewrite &rewrite)
{
    const std::optional<qint64> originalEnd = jpegEnd(original);
    if (!originalEnd)
        return std::nullopt;
    // The primary replaced in front of the trailer, so that the AFCP offsets follow it.
    ByteEdits edits(0, *originalEnd, primary);
    const std::optional<QList<MultiPicture::Image>> moved =
        rewrite ? rewrittenPictures(original, *originalEnd, primary.size(), rewrite, edits) : std::nullopt;
    if (AfcpTrailer::find(original) && !AfcpTrailer::follow(original, edits))
        return std::nullopt;
    QByteArray whole = edits.applied(original);
    if (moved)
        return MultiPicture::relocate(whole, *moved) ? std::optional(whole) : std::nullopt;
    if (MultiPicture::repoint(whole, primary.size(), original, *originalEnd) == MultiPicture::Repoint::unreadable)
        return std::nullopt;
    return whole;
}

qint64 trimJPEG(const QString &path, const std::optional<QString> &backupRoot)
{
    std::lock_guard lock(XMP::fileLock());
    return trimLocked(path, backupRoot);
}

bool embedSRGB(const QString &path, const std::optional<QString> &backupRoot)
{
    std::lock_guard lock(XMP::fileLock());
    return embedSRGBLocked(path, backupRoot);
}

QList<JpegRepair> trimJPEGs(const QStringList &paths, const std::optional<QString> &backupRoot)
{
    return repairAll(paths, [&](const QString &path) { return trimLocked(path, backupRoot) > 0; });
}

QList<JpegRepair> embedSRGBs(const QStringList &paths, const std::optional<QString> &backupRoot)
{
    return repairAll(paths, [&](const QString &path) { return embedSRGBLocked(path, backupRoot); });
}

} // namespace Tools
