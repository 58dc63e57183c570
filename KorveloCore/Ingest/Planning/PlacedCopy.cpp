#include "KorveloCore/Ingest/Planning/PlacedCopy.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/VerifiedCopy/Sha256.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/XXH64.h"
#include "Platform/Files/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace PlacedCopy {

namespace {

// FAT keeps modification times to two seconds, rounded down, exFAT to 10 ms.
constexpr std::int64_t fatToleranceNs = 2'000'000'000;
constexpr std::int64_t fineToleranceNs = 10'000'000;
constexpr std::int64_t nsPerMs = 1'000'000;

std::int64_t placedCopyNs(const timespec &time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The card file's two digests in one pass; only the SHA-256 is compared, the XXH64 feeds
// the media hash lists as a copy would.
void digestCard(const SourceFile &file, Targets &targets)
{
    // By the name's bytes: a card name that is no valid text does not survive decoding.
    const FileDescriptor descriptor(::open(file.pathBytes().constData(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.isOpen())
        throw VerifiedCopy::Failure::cantRead(file.url, errno);
    QFile card;
    if (!card.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw VerifiedCopy::Failure::cantRead(file.url, EIO);
    Sha256 sha256;
    XXH64 xxh64;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = card.read(chunk.data(), chunk.size());
        if (got < 0)
            throw VerifiedCopy::Failure::cantRead(file.url, EIO);
        if (got == 0)
            break;
        sha256.update(chunk.constData(), std::size_t(got));
        xxh64.update(chunk.constData(), std::size_t(got));
    }
    targets.digest = sha256.finishHex();
    targets.xxh64 = xxh64.finalize();
}

// At most `most` bytes of a file from its start; all of it when `most` is negative.
std::optional<QByteArray> readStart(const QByteArray &path, qint64 most = -1)
{
    const FileDescriptor descriptor(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    QFile file;
    if (!descriptor.isOpen() || !file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    QByteArray bytes = most < 0 ? file.readAll() : file.read(most);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The compressed picture: from the first scan to the end of the image. Bytes after it (a
// trailer some programs append with their metadata) are no part of the picture.
std::optional<QByteArrayView> pictureData(QByteArrayView jpeg)
{
    const std::optional<QByteArrayView> scans = JpegSegments::scanData(jpeg);
    if (!scans)
        return std::nullopt;
    const qsizetype end = scans->indexOf(QByteArrayView("\xFF\xD9", 2));
    return end < 0 ? *scans : scans->first(end + 2);
}

bool samePictureData(const QByteArray &copy, const QByteArray &card)
{
    const std::optional<QByteArrayView> copied = pictureData(copy);
    const std::optional<QByteArrayView> original = pictureData(card);
    return copied && original && *copied == *original;
}

// Without a serial, two bodies of one model shooting the same second can't be told apart.
bool sameCapture(const QString &path, const SourceFile &file)
{
    const std::optional<CardScanner::CaptureFacts> copied = CardScanner::readExif(path);
    const std::optional<CardScanner::CaptureFacts> original = CardScanner::readExif(file.url);
    return copied && original && !original->serial.isEmpty() && copied->date == original->date
        && copied->camera == original->camera && copied->serial == original->serial;
}

} // namespace

QString stamp(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return QStringLiteral("%1 %2.%3").arg(info.st_size).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec);
}

bool samePicture(const QString &path, const SourceFile &file)
{
    if (stamp(path).isEmpty())
        return false;
    const std::optional<QByteArray> head = readStart(QFile::encodeName(path), 2);
    if (!head)
        return false;
    if (!JpegSegments::isJpeg(*head))
        return sameCapture(path, file);
    const std::optional<QByteArray> copy = readStart(QFile::encodeName(path));
    const std::optional<QByteArray> card = readStart(file.pathBytes());
    return copy && card && samePictureData(*copy, *card);
}

bool looksLike(const QString &path, const SourceFile &file, Clock clock)
{
    return looksLike(path, file.size, file.modified, clock);
}

bool looksLike(const QString &path, std::int64_t size, const QDateTime &modified, Clock clock)
{
    // lstat: a link to a file of this size and time is no copy of it; its bytes are
    // wherever the link points, for as long as it points there.
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (info.st_size != size)
        return false;
    const std::int64_t copyNs = placedCopyNs(info.st_mtim);
    const std::int64_t sourceNs = (modified.isValid() ? modified.toMSecsSinceEpoch() : 0) * nsPerMs;
    return std::llabs(copyNs - sourceNs) < (clock == Clock::fat ? fatToleranceNs : fineToleranceNs);
}

bool unchangedSince(const QString &path, const QDateTime &recorded)
{
    struct stat info;
    if (!recorded.isValid() || ::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::int64_t changedNs = placedCopyNs(info.st_ctim);
    // The clock is read to the millisecond for the record: anything in that millisecond
    // happened before it.
    const std::int64_t recordedNs = recorded.toMSecsSinceEpoch() * nsPerMs + (nsPerMs - 1);
    // A copy is given its card file's time after it is written, so its own change time is
    // later; where the two are equal the medium keeps no change time (exFAT reports the
    // modification time for it) and it proves nothing.
    return changedNs > placedCopyNs(info.st_mtim) && changedNs <= recordedNs;
}

Targets sort(const SourceFile &file, const QStringList &targets)
{
    Targets sorted;
    for (const QString &target : targets) {
        if (!looksLike(target, file, Clock::fine)) {
            sorted.missing.append(target);
            continue;
        }
        if (!sorted.digest)
            digestCard(file, sorted);
        if (VerifiedCopy::hashFromDisk(target) == *sorted.digest)
            sorted.placed.append(target);
        else
            sorted.missing.append(target);
    }
    return sorted;
}

} // namespace PlacedCopy
