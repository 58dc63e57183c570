/*
 * Works out which marks a copied photo's sidecar needs, patches them in, reads the file back, then
 * dates the copy and queues the sidecar's backup. mark() drives these steps in order: write()
 * hands transform() to the sidecar patcher, checkProblem() judges the text now on disk, dateCopy()
 * sets the file's time before telling the ledger, and backUp() comes last. A failed write or check
 * doesn't stop the later steps; its text is held and returned at the end.
 */
#include "KorveloCore/Ingest/SidecarMarks.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/Backup/BackupJob.h"
#include "KorveloCore/Ingest/Backup/BackupJournal.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Backup/IngestLogging.h"
#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString noFrame = QStringLiteral("000000");

bool isJpegLike(const QString &extension)
{
    static const QSet<QString> jpegLike{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                                        QStringLiteral("hif")};
    return jpegLike.contains(extension);
}

// The sidecar's text, or empty when it can't be read as UTF-8: a check then fails.
QString readBack(const QString &sidecar)
{
    const SidecarFile::Contents contents = SidecarFile::read(sidecar);
    if (contents.error)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(contents.bytes);
    // The decoder knows of bad bytes only once the conversion above has run.
    return decoder.hasError() ? QString() : text;
}

// Gives the first mark that is missing. Stars count as landed whatever their number: a sidecar
// that already had 2 passes when the camera says 5, because transform() keeps the 2.
std::optional<QString> checkProblem(const QString &sidecar, int stars, bool lock)
{
    const QString text = readBack(sidecar);
    const XMP::Fields fields = XMP::read(text, ColorClasses::current());
    if (stars >= 1 && fields.rating == 0)
        return QStringLiteral("sidecar has no stars");
    if (lock && !XMP::isLocked(text))
        return QStringLiteral("sidecar doesn't say it was locked");
    if (lock && !fields.tagged)
        return QStringLiteral("sidecar doesn't tag the locked photo");
    return std::nullopt;
}

} // namespace

SidecarMarks::SidecarMarks(Run run)
    : m_run(std::move(run))
{
}

QString SidecarMarks::rawBase(const QString &cardFile)
{
    const QFileInfo info(QDir::cleanPath(cardFile));
    // completeBaseName() cuts at the last point only: "/DCIM/IMG.1.JPG" and "/DCIM/IMG.1.raw" both
    // give "/dcim/img.1".
    return (info.path() + QLatin1Char('/') + info.completeBaseName()).toLower();
}

std::optional<QString> SidecarMarks::mark(const PlannedCopy &copy, const QStringList &copies)
{
    if (copies.isEmpty())
        return std::nullopt;
    const QString extension = QFileInfo(copy.name).suffix().toLower();
    const bool raw = FileKinds::rawExtensions().contains(extension);
    const bool photo = raw || isJpegLike(extension);
    const QString &primary = copies.first();
    // Fixes are looked up by the path on the card, not the copy's, and only for photos.
    const std::optional<QDateTime> fix = photo && m_run.clockFixes.contains(copy.source.url)
        ? std::optional<QDateTime>(m_run.clockFixes.value(copy.source.url))
        : std::nullopt;
    // This passes the copy's date as it stands before dateCopy() changes it.
    const int stars = raw ? CameraRating::cached(primary, QFileInfo(primary).lastModified()) : 0;
    // The JPEG of a RAW and JPEG pair leaves the lock to its RAW.
    const bool lock = copy.source.locked && (raw || (isJpegLike(extension) && !m_run.rawBases.contains(rawBase(copy.source.url))));
    if (!fix && stars < 1 && !lock)
        return std::nullopt;

    std::optional<QString> problem = write(primary, fix, stars, lock);
    // A fix on its own is not checked, and a write error keeps its own text.
    if (!problem && (stars >= 1 || lock))
        problem = checkProblem(Photo(primary).sidecar(), stars, lock);
    if (fix)
        dateCopy(copy, primary, *fix);
    // This follows the write because the job records the sidecar's size as it is now.
    backUp(primary);
    if (!problem)
        return std::nullopt;
    return QFileInfo(primary).fileName() + QStringLiteral(": ") + *problem;
}

QString SidecarMarks::transform(const QString &text, const std::optional<QDateTime> &fix, int stars, bool lock)
{
    const ColorClasses &classes = ColorClasses::current();
    QString result = fix ? Tools::patchCaptureDate(text, *fix) : text;
    XMP::Fields fields = XMP::read(result, classes);
    // A rating outside 1 to 5 is never written.
    if (stars >= 1 && stars <= 5 && fields.rating == 0) {
        fields.rating = stars;
        result = XMP::patch(result, fields, noFrame, classes);
    }
    if (lock) {
        result = XMP::withLocked(result);
        // Read again after the lock mark, so that the tag's patch starts from fields that include
        // stars filled in above.
        fields = XMP::read(result, classes);
        if (!fields.tagged) {
            fields.tagged = true;
            result = XMP::patch(result, fields, noFrame, classes);
        }
    }
    return result;
}

// Turns only XMP::WriteError into a problem text; another exception passes through to mark()'s
// caller.
std::optional<QString> SidecarMarks::write(const QString &primary, const std::optional<QDateTime> &fix, int stars,
                                           bool lock) const
{
    try {
        Tools::patchSidecar(Photo(primary), std::nullopt,
                            [&](const QString &text) { return transform(text, fix, stars, lock); });
    } catch (const XMP::WriteError &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

void SidecarMarks::dateCopy(const PlannedCopy &copy, const QString &primary, const QDateTime &fix) const
{
    const qint64 ms = fix.toMSecsSinceEpoch();
    // Splits milliseconds into seconds and nanoseconds: 1500 ms becomes 1 s and 500,000,000 ns.
    const timespec time{time_t(ms / 1000), long(ms % 1000) * 1'000'000};
    // The first entry is the access time, the second the modification time.
    const timespec times[2] = {time, time};
    // A date that can't be set leaves the copy as the card had it, which the ledger knows.
    if (::utimensat(AT_FDCWD, QFile::encodeName(primary).constData(), times, 0) != 0)
        return;
    if (m_run.ledger)
        m_run.ledger->redate(copy.source, primary, fix);
}

void SidecarMarks::backUp(const QString &primary)
{
    if (!m_run.backup || !m_run.queue)
        return;
    const QString sidecar = Photo(primary).sidecar();
    const QFileInfo info(sidecar);
    const QString root = QDir::cleanPath(m_run.primary);
    const QString path = QDir::cleanPath(sidecar);
    // The added slash keeps a root "/photos" from matching "/photos2/a".
    if (!info.isFile() || !path.startsWith(root + QLatin1Char('/')))
        return;
    // The part below the root keeps its leading slash: with root "/p" and backup "/b", "/p/day/s"
    // goes to "/b/day/s".
    const BackupJob job(sidecar, QDir::cleanPath(*m_run.backup) + path.mid(root.size()), std::nullopt, std::nullopt,
                        info.size());
    try {
        m_run.queue->add({job});
    } catch (const BackupJournal::Failure &failure) {
        // Still queued and copied now; only a quit before the copy would lose it.
        const std::scoped_lock lock(m_lock);
        // Later failures are neither kept nor logged.
        if (m_journalFailure)
            return;
        m_journalFailure = QString::fromUtf8(failure.what());
        qCWarning(lcIngest) << "A sidecar's backup could not be journalled:" << *m_journalFailure;
    }
}

std::optional<QString> SidecarMarks::journalFailure() const
{
    // Copy threads may be setting the text meanwhile, so it is copied out under the lock.
    const std::scoped_lock lock(m_lock);
    return m_journalFailure;
}
