#include "KorveloCore/Ingest/PlacedCopy.h"

#include "KorveloCore/VerifiedCopy/Sha256.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/XXH64.h"
#include "Platform/FileDescriptor.h"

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

} // namespace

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
    const std::int64_t copyNs = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    const std::int64_t sourceNs = (modified.isValid() ? modified.toMSecsSinceEpoch() : 0) * 1'000'000;
    return std::llabs(copyNs - sourceNs) < (clock == Clock::fat ? fatToleranceNs : fineToleranceNs);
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
