#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"

#include "KorveloCore/FileFormats/AfcpTrailer.h"

#include "KorveloCore/Metadata/OwnWrites.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpLog.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DurableFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Below this a piece costs more as a call of its own than written from memory.
constexpr qsizetype smallestCopy = 64 * 1024;

bool liesIn(QByteArrayView piece, QByteArrayView whole)
{
    return piece.data() >= whole.data() && piece.data() + piece.size() <= whole.data() + whole.size();
}

// Tags and comments that file managers keep in "user." attributes travel with the photo;
// other name spaces need privileges and belong to the system.
int copyUserAttributes(int from, int to)
{
    const ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize <= 0)
        return listSize < 0 && errno != ENOTSUP ? errno : 0;
    QByteArray names(listSize, '\0');
    const ssize_t listed = ::flistxattr(from, names.data(), size_t(names.size()));
    if (listed < 0)
        return errno;
    for (const QByteArray &name : names.first(listed).split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            return errno;
        QByteArray value(size, '\0');
        const ssize_t read = ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        if (read < 0)
            return errno;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(read), 0) != 0 && errno != ENOTSUP)
            return errno;
    }
    return 0;
}

int copyAttributes(const QByteArray &photo, int to)
{
    const int from = ::open(photo.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0)
        return errno;
    struct stat info;
    int error = ::fstat(from, &info) == 0 ? 0 : errno;
    // Only a privileged process may give a file away, and card file systems (FAT, exFAT)
    // refuse modes they can't store: what they keep is what the photo had anyway.
    if (!error && ::fchown(to, info.st_uid, info.st_gid) != 0 && errno != EPERM)
        error = errno;
    if (!error && ::fchmod(to, info.st_mode & 07777) != 0 && errno != EPERM)
        error = errno;
    if (!error)
        error = copyUserAttributes(from, to);
    ::close(from);
    return error;
}

} // namespace

int PhotoRewrite::copyAttributes(const QString &photo, int fd)
{
    return ::copyAttributes(encoded(photo), fd);
}

PhotoRewrite::PhotoRewrite(const QString &photo, const QString &prefix)
    : m_photo(photo)
{
    ensureWritable(photo);
    const QFileInfo info(photo);
    m_temporary = info.absolutePath() + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QLatin1Char('-') + info.fileName();
    m_file = FileDescriptor(
        ::open(encoded(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_file.isOpen())
        throw XMP::WriteError::fileFailed(m_photo, errno);
}

PhotoRewrite::~PhotoRewrite()
{
    m_file.close();
    if (!m_committed)
        ::unlink(encoded(m_temporary).constData());
}

void PhotoRewrite::fail(int error)
{
    throw XMP::WriteError::fileFailed(m_photo, error);
}

void PhotoRewrite::write(QByteArrayView bytes)
{
    Q_ASSERT(m_file.isOpen());
    if (const int error = m_file.writeAll(bytes.data(), bytes.size()))
        fail(error);
}

void PhotoRewrite::writeKept(const QList<QByteArrayView> &pieces, QByteArrayView original, int originalFile)
{
    for (const QByteArrayView piece : pieces) {
        if (originalFile < 0 || piece.size() < smallestCopy || !liesIn(piece, original)) {
            write(piece);
            continue;
        }
        if (const int error = m_file.writeCopy(piece.data(), piece.size(), originalFile, piece.data() - original.data()))
            fail(error);
    }
}

void PhotoRewrite::finish()
{
    if (const int error = copyAttributes(encoded(m_photo), m_file.get()))
        fail(error);
    if (const int error = AtomicFile::syncData(m_file.get()))
        fail(error);
    if (const int error = m_file.close())
        fail(error);
}

QString PhotoRewrite::keepFirstVersion(const FirstVersion &first)
{
    const QString target = XMP::backupPath(m_photo, first.root);
    if (QFileInfo::exists(target))
        return {};
    if (const int error = DurableFolders::make(QFileInfo(target).absolutePath()))
        throw XMP::WriteError::backupFailed(m_photo, error);
    const int error = AtomicFile::link(first.photo->file.get(), target);
    if (error == 0)
        return target;
    if (error != EEXIST)
        XMP::backupOnce(m_photo, first.photo->bytes, first.root, first.photo->file.get());
    return {};
}

void PhotoRewrite::commit(const std::optional<FirstVersion> &first)
{
    Q_ASSERT(!m_file.isOpen());
    const QString linked = first ? keepFirstVersion(*first) : QString();
    // Noted before the rename, so its change event already finds the note.
    OwnWrites::note(m_photo);
    if (::rename(encoded(m_temporary).constData(), encoded(m_photo).constData()) != 0) {
        const int error = errno;
        // The backup would be a second name of the photo that stays, which the next
        // program to write into the photo would change too.
        if (!linked.isEmpty())
            ::unlink(encoded(linked).constData());
        fail(error);
    }
    m_committed = true;
    if (const int error = AtomicFile::syncFolder(QFileInfo(m_photo).absolutePath()))
        fail(error);
}

void PhotoRewrite::replace(const QString &photo, const QString &prefix, QByteArrayView original, const ByteEdits &edits,
                           const Check &check)
{
    replace(photo, prefix, original, -1, edits, check, std::nullopt);
}

void PhotoRewrite::replace(const QString &photo, const QString &prefix, const Original &original, const ByteEdits &edits,
                           const Check &check)
{
    replace(photo, prefix, original.bytes, original.file.get(), edits, check, std::nullopt);
}

void PhotoRewrite::replace(const QString &photo, const QString &prefix, QByteArrayView original, const ByteEdits &edits,
                           const Check &check, const FirstVersion &first)
{
    replace(photo, prefix, original, -1, edits, check, first);
}

void PhotoRewrite::replace(const QString &photo, const QString &prefix, QByteArrayView original, int originalFile,
                           const ByteEdits &edits, const Check &check, const std::optional<FirstVersion> &first)
{
    PhotoRewrite rewrite(photo, prefix);
    // Whatever the format, a trailer's offsets count from the start of the file.
    ByteEdits followed = edits;
    const bool trailer = AfcpTrailer::follow(original, followed);
    const QList<QByteArrayView> pieces = followed.pieces(original);
    rewrite.writeKept(pieces, original, originalFile);
    rewrite.finish();
    // Read back through the file, not trusted from memory: a short write or a failing
    // disk must never be swapped in over the photo. Mapped rather than copied: the
    // temporary is our own hidden file, and a copy of a large photo costs fresh memory.
    QFile temporary(rewrite.temporary());
    if (!temporary.open(QIODevice::ReadOnly))
        throw XMP::WriteError::fileFailed(photo, EIO);
    const uchar *mapped = temporary.size() > 0 ? temporary.map(0, temporary.size()) : nullptr;
    if (temporary.size() > 0 && !mapped)
        throw XMP::WriteError::fileFailed(photo, EIO);
    const QByteArrayView written(reinterpret_cast<const char *>(mapped), temporary.size());
    qint64 at = 0;
    bool exact = written.size() == followed.newSize(original.size());
    for (qsizetype i = 0; exact && i < pieces.size(); ++i) {
        exact = QByteArrayView(written).sliced(at, pieces[i].size()) == pieces[i];
        at += pieces[i].size();
    }
    if (!exact || (trailer && !AfcpTrailer::sameEntries(original, written)) || !check(rewrite.temporary(), written)) {
        qCWarning(lcXmp) << "Refused a rewrite that did not check out:" << photo;
        throw XMP::WriteError::wouldBreakFile(photo);
    }
    rewrite.commit(first);
}

void PhotoRewrite::ensureWritable(const QString &photo)
{
    const QByteArray name = encoded(photo);
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        throw XMP::WriteError::fileFailed(photo, errno);
    struct statvfs volume;
    if (::statvfs(name.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY))
        throw XMP::WriteError::readOnly(photo, EROFS);
    if ((info.st_mode & S_IWUSR) == 0)
        throw XMP::WriteError::readOnly(photo);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int flags = 0;
    const bool known = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    if (known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)))
        throw XMP::WriteError::readOnly(photo, EPERM);
}

QByteArray PhotoRewrite::readAll(const QString &path)
{
    return read(path, QByteArray());
}

QByteArray PhotoRewrite::readPhoto(const QString &path)
{
    return openPhoto(path).bytes;
}

PhotoRewrite::Original PhotoRewrite::openPhoto(const QString &path)
{
    Original original;
    original.file = openToRead(path);
    // Rewrites are serialised by XMP::fileLock(), so one buffer serves them all: touching
    // fresh memory for every photo of a burst of edits costs more than the rest of the
    // rewrite. Only photos of common sizes are kept; the buffer never holds more.
    constexpr qint64 kept = 48 * 1024 * 1024;
    static QByteArray buffer;
    QByteArray reused = std::exchange(buffer, QByteArray());
    original.bytes = readOpen(path, original.file.get(), std::move(reused));
    if (original.bytes.capacity() <= kept)
        buffer = original.bytes; // shared until the caller lets go of its copy
    return original;
}

PhotoRewrite::Original PhotoRewrite::open(const QString &path)
{
    Original original;
    original.file = openToRead(path);
    original.bytes = readOpen(path, original.file.get(), QByteArray());
    return original;
}

FileDescriptor PhotoRewrite::openToRead(const QString &path)
{
    FileDescriptor file(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        throw XMP::WriteError::fileFailed(path, errno);
    return file;
}

QByteArray PhotoRewrite::read(const QString &path, QByteArray bytes)
{
    return readOpen(path, openToRead(path).get(), std::move(bytes));
}

QByteArray PhotoRewrite::readOpen(const QString &path, int fd, QByteArray bytes)
{
    struct stat info;
    const int statError = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (statError || !S_ISREG(info.st_mode))
        throw XMP::WriteError::fileFailed(path, statError ? statError : S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    bytes.resize(info.st_size);
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) // shrank while being read
            throw XMP::WriteError::fileFailed(path, got < 0 ? errno : EIO);
        total += got;
    }
    return bytes;
}
