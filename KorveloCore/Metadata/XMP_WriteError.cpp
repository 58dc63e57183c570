/*
 * Builds the errors that report why a file was left unchanged. Each factory pairs a reason and the
 * path with a finished sentence for the user, which goes to the base class, while the constructor
 * keeps the rest. Failures that come from a system call carry its errno; refusals decided by
 * looking at the content carry 0. A caller that has only an errno starts at fileFailed, which
 * hands over to the more specific factories.
 */
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "Platform/Errors/SystemError.h"

#include <QFileInfo>

#include <cerrno>

namespace XMP {

namespace {

// The ending brings its own leading space and full stop: "/a/b.xmp" with " untouched: x." gives
// "Left b.xmp untouched: x."
QString left(const QString &path, const QString &ending)
{
    return QStringLiteral("Left ") + QFileInfo(path).fileName() + ending;
}

} // namespace

WriteError::WriteError(Reason reason, const QString &path, const QString &sentence, int error)
    : Korvelo::Error(sentence)
    , m_reason(reason)
    , m_path(path)
    , m_error(error)
{
}

WriteError WriteError::wouldBreakFile(const QString &path)
{
    return WriteError(Reason::WouldBreakFile, path, left(path, QStringLiteral(" untouched: the edit would have made it unreadable.")), 0);
}

WriteError WriteError::cannotEdit(const QString &path)
{
    return WriteError(Reason::CannotEdit, path, left(path, QStringLiteral(" untouched: the change can't be made safely in the way this file is stored.")), 0);
}

WriteError WriteError::signedFile(const QString &path)
{
    return WriteError(Reason::Signed, path,
                      left(path, QStringLiteral(" untouched: it carries Content Credentials (its camera's proof that it's genuine), "
                                                "which any change to the file would break. Make a copy to change that, caption it "
                                                "as you export, or allow it in Settings \u203A IPTC/XMP.")),
                      0);
}

WriteError WriteError::notXMP(const QString &path)
{
    return WriteError(Reason::NotXMP, path, left(path, QStringLiteral(" untouched: it isn't readable XMP.")), 0);
}

WriteError WriteError::readOnly(const QString &path, int error)
{
    const QString ending = error == EROFS ? QStringLiteral(" untouched: its disk is read-only.") : QStringLiteral(" untouched: it is locked or read-only.");
    return WriteError(Reason::ReadOnly, path, left(path, ending), error);
}

WriteError WriteError::tooLarge(const QString &path)
{
    // Shares its reason with notXMP and unsafeLayout, so only EFBIG tells it apart. The shift
    // turns bytes into whole MB, rounding down. The number is filled in before the file name is
    // added, so a "%1" in the name stays as it is.
    return WriteError(Reason::NotXMP, path,
                      left(path, QStringLiteral(" untouched: at more than %1 MB it is far larger than any XMP.")
                                     .arg(SidecarFile::largest >> 20)),
                      EFBIG);
}

WriteError WriteError::unsafeLayout(const QString &path)
{
    return WriteError(Reason::NotXMP, path, left(path, QStringLiteral(" untouched: its XMP is laid out in a way this program can't change safely.")), 0);
}

WriteError WriteError::fileFailed(const QString &path, int error)
{
    // The code is passed on because readOnly words EROFS, a read-only disk, differently from the
    // other two.
    if (error == EROFS || error == EPERM || error == EACCES)
        return readOnly(path, error);
    if (error == EFBIG)
        return tooLarge(path);
    return WriteError(Reason::FileFailed, path, left(path, QStringLiteral(" untouched: ") + SystemError::describe(error) + QLatin1Char('.')), error);
}

WriteError WriteError::backupFailed(const QString &path, int error)
{
    return WriteError(Reason::BackupFailed, path,
                      left(path, QStringLiteral(" untouched: its safety copy couldn't be made (") + SystemError::describe(error) + QStringLiteral(").")),
                      error);
}

} // namespace XMP
