#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/RecentAnswers.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "KorveloCore/Metadata/XmpLog.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Files/DurableFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace XMP {

namespace {

// What was found at a sidecar's path.
struct Existing
{
    bool exists = false;
    int error = 0;         // errno of a failed read
    bool readOnly = false; // no write permission for its owner: the user locked it
    std::optional<QString> text; // none when the bytes are not UTF-8
    QByteArray bytes;            // as stored, for the safety copy

    bool operator==(const Existing &) const = default;
};

Existing readExisting(const QString &path)
{
    const SidecarFile::Contents contents = SidecarFile::read(path);
    Existing existing;
    existing.exists = contents.error != ENOENT;
    existing.error = existing.exists ? contents.error : 0;
    existing.readOnly = contents.readOnly;
    if (existing.error || !existing.exists)
        return existing;
    existing.bytes = contents.bytes;
    // Strict: a sidecar in another encoding must not be "repaired" by replacement
    // characters and written back. A leading byte-order mark is kept as a character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(contents.bytes);
    if (!utf8.hasError())
        existing.text = withCleanWrapper(text);
    return existing;
}

// The stars a RAW file's camera gave it, 1 to 5, else 0.
int cameraStars(const QString &photo)
{
    if (!FileKinds::rawExtensions().contains(QFileInfo(photo).suffix().toLower()))
        return 0;
    // Cached: an ingest has just read the same copy's stars before it writes the sidecar.
    const int stars = CameraRating::cached(photo, QFileInfo(photo).lastModified());
    return stars >= 1 && stars <= 5 ? stars : 0;
}

// The sidecar-keeping files that other programs write XMP into: editors export PNG and
// WebP with their packet inside, and DNG converters keep theirs in the file. The packets
// of camera RAW formats hold only what the camera wrote; its stars come from cameraStars().
bool carriesOwnPacket(const QString &photo)
{
    static const QSet<QString> extensions{QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("dng")};
    return extensions.contains(QFileInfo(photo).suffix().toLower());
}

// What a new sidecar of `photo` holds before anything is written into it. A packet
// without a description would take none of the edit's properties.
QString startingPacket(const std::optional<QString> &photo)
{
    const std::optional<QString> own = photo ? ownPacket(*photo) : std::nullopt;
    return (own ? withDescription(*own) : std::nullopt).value_or(emptyPacket());
}

// The sidecar's new text after `edit`, or none when the edit changes nothing; the safety
// copy of the old text under `backupRoot` is made first. Throws WriteError for a sidecar
// that can't be read, isn't XMP we may edit, is locked, would not parse after the edit, or
// whose safety copy can't be made.
std::optional<QString> editedText(const QString &sidecar, const Existing &existing,
                                  const std::optional<QString> &backupRoot, const SidecarEdit &edit)
{
    if (existing.exists && existing.error)
        throw WriteError::fileFailed(sidecar, existing.error);
    // A packet that already fails the check (truncated, another encoding, a DTD) is not
    // edited: the result could only be as broken, or would silently not carry the change.
    if (existing.exists && (!existing.text || !isWellFormed(*existing.text)))
        throw WriteError::notXMP(sidecar);
    const std::optional<QString> old = existing.exists ? existing.text : std::nullopt;
    const std::optional<QString> plain = old ? plainForm(*old) : std::nullopt;
    if (old && (!plain || !isEditable(*plain)))
        throw WriteError::unsafeLayout(sidecar);
    // A packet without a description gets one, so the edit's properties can land in it.
    const std::optional<QString> base = plain ? withDescription(*plain) : std::nullopt;
    if (old && !base)
        throw WriteError::notXMP(sidecar);
    QString edited = edit(base);
    if (old && (edited == *old || edited == *base))
        return std::nullopt;
    if (!isWellFormed(edited)) {
        qCWarning(lcXmp) << "Refused an edit that would not parse:" << sidecar;
        throw WriteError::wouldBreakFile(sidecar);
    }
    // Renaming over it would succeed in a writable folder; the user's lock must hold.
    if (existing.readOnly)
        throw WriteError::readOnly(sidecar);
    if (old && backupRoot)
        backupOnce(sidecar, existing.bytes, *backupRoot);
    return edited;
}

// The whole rewrite with the caller holding fileLock() throughout.
void replaceLocked(const QString &sidecar, const Existing &existing, const std::optional<QString> &backupRoot,
                   const SidecarEdit &edit)
{
    const std::optional<QString> edited = editedText(sidecar, existing, backupRoot, edit);
    if (!edited)
        return;
    try {
        AtomicFile::write(sidecar, edited->toUtf8());
    } catch (const AtomicFile::Failure &failure) {
        throw WriteError::fileFailed(sidecar, failure.error());
    }
}

// The fields that a packet reads back once `wanted` is patched into it and lands: those of
// the empty packet so patched. The frame number goes into Prefs after the three fields,
// where reading never looks. Kept for as many sets of fields as culling ever writes with
// one set of classes, for each costs a patch and a read, and culling writes the same few
// over and over.
Fields fieldsAsWritten(const Fields &wanted, const ColorClasses &classes)
{
    thread_local RecentAnswers<std::pair<Fields, ColorClasses>, Fields, 128> written;
    return written.of({wanted, classes}, [](const std::pair<Fields, ColorClasses> &asked) {
        return read(patch(emptyPacket(), asked.first, QString(), asked.second), asked.second);
    });
}

} // namespace

bool captionSignedOriginals()
{
    return Defaults::standard().boolValue(QStringLiteral("captionSignedOriginals")).value_or(false);
}

Fields readFile(const QString &path, const ColorClasses &classes)
{
    const Existing existing = readExisting(path);
    return existing.text ? read(*existing.text, classes) : Fields();
}

std::optional<QString> ownPacket(const QString &photo)
{
    if (!carriesOwnPacket(photo))
        return std::nullopt;
    const std::optional<QString> packet = ImageSource(photo).embeddedXMP();
    if (!packet || packet->toUtf8().size() > SidecarFile::largest || !isWellFormed(*packet))
        return std::nullopt;
    return packet;
}

std::optional<QString> sidecarText(const QString &sidecar, const QString &photo)
{
    const Existing existing = readExisting(sidecar);
    return existing.exists ? existing.text : ownPacket(photo);
}

QString newSidecar(const std::optional<QString> &photo)
{
    const int stars = photo ? cameraStars(*photo) : 0;
    return withCameraRating(startingPacket(photo), stars, ColorClasses::current());
}

void backupOnce(const QString &path, const QString &contents, const QString &root)
{
    backupOnce(path, contents.toUtf8(), root);
}

void backupOnce(const QString &path, const QByteArray &contents, const QString &root, int readFrom)
{
    const QString target = backupPath(path, root);
    if (QFileInfo::exists(target))
        return;
    if (const int error = DurableFolders::make(QFileInfo(target).absolutePath()))
        throw WriteError::backupFailed(path, error);
    try {
        AtomicFile::createCopy(target, contents, readFrom);
    } catch (const AtomicFile::Failure &failure) {
        // A copy made meanwhile by another writer is the older one and stays.
        if (failure.error() != EEXIST)
            throw WriteError::backupFailed(path, failure.error());
    }
}

QString backupPath(const QString &path, const QString &root)
{
    return QDir::cleanPath(root + QLatin1Char('/') + QFileInfo(path).absoluteFilePath());
}

void rewriteSidecar(const QString &sidecar, const std::optional<QString> &backupRoot, const SidecarEdit &edit)
{
    std::unique_lock lock(fileLock());
    const Existing existing = readExisting(sidecar);
    const std::optional<QString> edited = editedText(sidecar, existing, backupRoot, edit);
    if (!edited)
        return;
    // The flush takes the longest, and every sidecar write of the process (an ingest's
    // copy threads, the culling keys) waits on the lock: it is held again only to put the
    // flushed text in place, and only if the sidecar is still what the edit was made of.
    lock.unlock();
    std::optional<AtomicFile::Staged> staged;
    try {
        staged.emplace(sidecar, edited->toUtf8());
    } catch (const AtomicFile::Failure &failure) {
        throw WriteError::fileFailed(sidecar, failure.error());
    }
    lock.lock();
    if (const Existing now = readExisting(sidecar); now != existing) {
        // Written meanwhile: the edit is made again on the new text, all under the lock.
        staged.reset();
        replaceLocked(sidecar, now, backupRoot, edit);
        return;
    }
    try {
        staged->putInPlace();
        lock.unlock();
        staged->flushFolder();
    } catch (const AtomicFile::Failure &failure) {
        throw WriteError::fileFailed(sidecar, failure.error());
    }
}

namespace {

// The write of the fields `edit` gives, a new sidecar's missing rating taken from
// `seededRating`.
void writeFields(const FieldsEdit &edit, int seededRating, const QString &sidecar, const QString &frameNumber,
                 const ColorClasses &classes, const std::optional<QString> &backupRoot,
                 const std::optional<QString> &photo)
{
    rewriteSidecar(sidecar, backupRoot, [&](const std::optional<QString> &old) {
        const QString base = old ? *old : startingPacket(photo);
        Fields wanted = edit(base);
        if (!old && wanted.rating == 0)
            wanted.rating = seededRating;
        const QString edited = patch(base, wanted, frameNumber, classes);
        if (old != edited && !isWellFormed(edited)) {
            qCWarning(lcXmp) << "Refused an edit that would not parse:" << sidecar;
            throw WriteError::wouldBreakFile(sidecar);
        }
        // A packet without a description to hold the fields would otherwise keep its old
        // fields while the write looked done.
        if (read(edited, classes) != fieldsAsWritten(wanted, classes)) {
            qCWarning(lcXmp) << "Refused an edit that would not carry the change:" << sidecar;
            throw WriteError::notXMP(sidecar);
        }
        return edited;
    });
}

} // namespace

void write(const Fields &fields, const QString &sidecar, const QString &frameNumber, const ColorClasses &classes,
           const std::optional<QString> &backupRoot, const std::optional<RatingSeed> &seed,
           const std::optional<QString> &photo)
{
    // Read before the lock: the camera's file may take a while, and only a sidecar that
    // turns out not to exist uses it.
    const int seededRating = seed && fields.rating == 0 ? cameraStars(seed->photo) : 0;
    writeFields([&](const QString &) { return fields; }, seededRating, sidecar, frameNumber, classes, backupRoot, photo);
}

void write(const FieldsEdit &edit, const QString &sidecar, const QString &frameNumber, const ColorClasses &classes,
           const std::optional<QString> &backupRoot, const std::optional<RatingSeed> &seed,
           const std::optional<QString> &photo)
{
    // Before the lock, as above: the fields, and so whether they lack a rating, are known
    // only under it.
    const int seededRating = seed ? cameraStars(seed->photo) : 0;
    writeFields(edit, seededRating, sidecar, frameNumber, classes, backupRoot, photo);
}

} // namespace XMP
