/*
 * Saves one photo, either over itself or as a copy, and reports what became of it. The cheap
 * reasons to leave a photo alone are checked first; then the engine opens it and a scale is
 * chosen, by visibility alone or to meet a size limit. The scale goes to the in-place or the
 * copying writer, and a photo that can't meet its limit unseen may go to the resizing instead. The
 * engine handle is passed along by move, so it has one owner at a time and is closed on every way
 * out.
 */
#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/SpaceSaver/JpegTrailer.h"
#include "KorveloCore/Support/PixelBudget.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Errors/SystemError.h"
#include "spacesaver/spacesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace SpaceSaver {

namespace {

struct CloseHandle
{
    void operator()(ss_handle *handle) const { ss_close(handle); }
};
using Handle = std::unique_ptr<ss_handle, CloseHandle>;

// The engine on the photo, or the reason it refuses.
Handle open(const QString &path, QString &why)
{
    char message[200] = "";
    Handle handle(ss_open(QFile::encodeName(path).constData(), PixelBudget::mostPixels, message, sizeof message));
    if (!handle)
        why = QString::fromUtf8(message);
    return handle;
}

// What identifies a file's content: a photo changed meanwhile (its rating written into
// it, an edit elsewhere) differs in one of these.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // stat follows links, so a link and the photo it points to give the same identity. On failure
    // errno tells the reason, which process reads straight afterwards.
    static std::optional<Identity> of(const QString &path)
    {
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return std::nullopt;
        return Identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
    bool sameFile(const Identity &other) const { return device == other.device && inode == other.inode; }
    bool operator==(const Identity &other) const
    {
        return sameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// No output path, and the old size as both sizes, so a failure counts as no bytes saved.
Result failed(const QString &source, qint64 before, const QString &why)
{
    return Result{source, std::nullopt, before, before, Failed{why}};
}

// The photo unchanged: where it is, or an unchanged copy at the output.
Result keep(const QString &source, const QString &output, bool inPlace, qint64 before, Kept outcome)
{
    if (inPlace)
        return Result{source, source, before, before, outcome};
    try {
        // copyAsIs may settle on another name when the output's is taken, so the result carries
        // the path it returns.
        return Result{source, copyAsIs(source, output), before, before, outcome};
    } catch (const std::exception &error) {
        return failed(source, before, QString::fromUtf8(error.what()));
    }
}

// What the search decided: the scale and the outcome it stands for, or a result already.
struct Decision
{
    double scale = 0;
    Kept outcome = Kept::saved;
};

// Writes the photo at the scale into `temporary`, with its trailer; with a size limit,
// coarser scales until the file fits. The written size, or the reason.
std::variant<qint64, QString> writeAt(const QString &source, Handle handle, const QString &temporary, double scale,
                                      const Options &options)
{
    // Five writes at most, each from the source and not from the last attempt, so losses don't add
    // up. A scale of 20 goes to 22, 24.2, 26.62 and 29.282 before it gives up.
    const QByteArray path = QFile::encodeName(temporary);
    for (int attempt = 0;; ++attempt) {
        char message[200] = "";
        const int written = ss_write(handle.get(), path.constData(), message, sizeof message, scale);
        // The handle is closed after each write, so a further attempt has to open the source again
        // below.
        handle.reset();
        if (written != 0)
            return QString::fromUtf8(message);
        // The trailer is added before the size is taken, so its bytes count towards the limit.
        if (const QString why = JpegTrailer::carry(source, temporary); !why.isEmpty())
            return why;
        const qint64 size = fileSize(temporary);
        if (!options.maxBytes || size <= *options.maxBytes)
            return size;
        QString refused;
        if (attempt == 4 || !(handle = open(source, refused)))
            return QStringLiteral("couldn't get it under the size");
        scale *= 1.1;
    }
}

// In place: the rewrite replaces the photo only if it is still the file the engine read.
Result replaceInPlace(const QString &source, Handle handle, const Decision &decision, const Options &options,
                      qint64 before, const Identity &read)
{
    try {
        // The new picture goes into the rewrite's temporary; the photo itself isn't replaced until
        // commit, so the returns before that leave it as it was.
        PhotoRewrite rewrite(source, QStringLiteral(".spacesaver-"));
        const auto written = writeAt(source, std::move(handle), rewrite.temporary(), decision.scale, options);
        if (const QString *why = std::get_if<QString>(&written))
            return failed(source, before, *why);
        const qint64 size = std::get<qint64>(written);
        // Without a limit a gain under 5% isn't worth a rewrite: of 1,000,000 bytes, a result of
        // 960,000 is dropped and one of 940,000 kept. With a limit the test is skipped, because
        // the photo was over it and even a small gain brings it under.
        if (!options.maxBytes && double(size) > 0.95 * double(before))
            return Result{source, source, before, before, Kept::alreadySmall};
        rewrite.finish();
        // Taken only after the slow writing, and held over both the check and the commit, so that
        // code sharing this lock can't change the photo between them.
        const std::lock_guard lock(XMP::fileLock());
        // A photo that has vanished gives no identity, which also differs from the one read.
        if (Identity::of(source) != read)
            return failed(source, before, QStringLiteral("changed while saving; left as it was"));
        rewrite.commit();
        return Result{source, source, before, size, decision.outcome};
    } catch (const std::exception &error) {
        return failed(source, before, QString::fromUtf8(error.what()));
    }
}

// Writes beside the output and leaves the naming to place. Until that succeeds the temporary
// belongs to this function, which removes it on each failing way out.
Result writeCopy(const QString &source, const QString &output, Handle handle, const Decision &decision,
                 const Options &options, qint64 before)
{
    const QString folder = QFileInfo(output).absolutePath();
    if (const int error = DurableFolders::make(folder))
        return failed(source, before, SystemError::describe(error));
    const QString temporary = temporaryIn(folder);
    const auto written = writeAt(source, std::move(handle), temporary, decision.scale, options);
    if (const QString *why = std::get_if<QString>(&written)) {
        QFile::remove(temporary);
        return failed(source, before, *why);
    }
    const qint64 size = std::get<qint64>(written);
    if (!options.maxBytes && double(size) > 0.95 * double(before)) {
        QFile::remove(temporary);
        // The output still gets a file: the original's bytes, since the rewrite gained too little.
        return keep(source, output, false, before, Kept::alreadySmall);
    }
    try {
        return Result{source, place(temporary, source, output), before, size, decision.outcome};
    } catch (const std::exception &error) {
        QFile::remove(temporary);
        return failed(source, before, QString::fromUtf8(error.what()));
    }
}

} // namespace

Result process(const QString &source, const QString &output, const Options &options)
{
    // Both paths are made absolute and cleaned so that two spellings of one path compare equal.
    // Links aren't resolved here; the identity check below catches those.
    const QString photo = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString destination = QDir::cleanPath(QFileInfo(output).absoluteFilePath());
    const bool inPlace = photo == destination;
    // Taken before the engine opens the photo, so a change made while it reads or searches shows
    // up before the commit. Keep other calls out from between this and the use of errno below.
    const std::optional<Identity> read = Identity::of(photo);
    // A photo gone before its turn has no size to be within a limit.
    if (!read)
        return failed(photo, 0, SystemError::describe(errno));
    const qint64 before = qint64(read->size);
    if (!inPlace) {
        // A different path can still lead to the same file, through a link for example. An output
        // that doesn't exist yet has no identity and passes.
        if (const std::optional<Identity> there = Identity::of(destination); there && there->sameFile(*read))
            return failed(photo, before, QStringLiteral("the copy would replace the original"));
    }
    if (options.maxBytes && before <= *options.maxBytes)
        return keep(photo, destination, inPlace, before, Kept::alreadySmall);
    // Signed credentials are bound to the file's content, so recompressing would invalidate them.
    // Such a photo stays over the limit if one is set; a signed photo within the limit has already
    // returned as small enough.
    if (Provenance::hasCredentials(photo))
        return keep(photo, destination, inPlace, before, Kept::signedPhoto);

    QString why;
    Handle handle = open(photo, why);
    if (!handle)
        return failed(photo, before, why);
    Decision decision;
    if (!options.maxBytes) {
        // A photo the engine reports as already saved skips the search and ends like one for which
        // no scale is found, so repeated runs don't wear it down.
        const std::optional<double> scale = ss_already_saved(handle.get()) ? std::nullopt : autoScale(handle.get(), target, options.allowance);
        if (!scale)
            return keep(photo, destination, inPlace, before, Kept::alreadySmall);
        decision.scale = *scale;
    } else {
        // The estimate may exceed the limit by 5%: for 1,000,000 bytes, a scale giving 1,050,000
        // is accepted, and writeAt then coarsens it until the real file fits.
        const std::optional<double> scale = scaleForSize(photo, *options.maxBytes, 1.05);
        const bool visible = scale && ss_score(handle.get(), *scale) < visibleBelow;
        if (!scale || (visible && options.tooBig != TooBig::fitAnyway)) {
            // Reached when no scale gets near the limit, or when one does but the loss would show
            // and the options don't accept that. With fitAnyway, only the first case comes here.
            // The handle is closed first because shrink opens the photo for itself and decodes it
            // in full.
            handle.reset();
            if (options.tooBig == TooBig::leave)
                return keep(photo, destination, inPlace, before, Kept::leftTooBig);
            return shrink(photo, destination, *options.maxBytes, before);
        }
        decision = {*scale, visible ? Kept::fitAnyway : Kept::saved};
    }
    if (inPlace)
        return replaceInPlace(photo, std::move(handle), decision, options, before, *read);
    return writeCopy(photo, destination, std::move(handle), decision, options, before);
}

} // namespace SpaceSaver
