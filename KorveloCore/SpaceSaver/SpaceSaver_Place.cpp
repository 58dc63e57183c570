/*
 * Brings a finished JPEG under its final name in one step, so that a half-written file doesn't
 * appear there. A temporary is first written in the output's own folder, then given the source's
 * attributes, flushed and renamed without replacing an existing file. An unchanged copy takes the
 * same path. Failures are thrown as exceptions, and whoever made the temporary removes it when
 * placing fails.
 */
#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Photos/FileOps.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Errors/Error.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Errors/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace SpaceSaver {

namespace {

[[noreturn]] void fail(int error)
{
    throw Korvelo::Error(SystemError::describe(error));
}

void makeFolder(const QString &folder)
{
    if (const int error = DurableFolders::make(folder))
        fail(error);
}

// The source's permissions and tags on the finished file, and its bytes on the medium
// before it takes its name. A file system that keeps no modes or tags (a card's) loses
// nothing the placing needs.
void finish(const QString &temporary, const QString &source)
{
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    PhotoRewrite::copyAttributes(source, fd);
    // The error is saved before close, which may overwrite errno.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error)
        fail(error);
}

// A rename is an entry in the folder, so the folder needs its own flush to keep the new name
// through a power cut. Failure is ignored: the file already has its name by then.
void flushFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary takes the output's name, or the first free name beside it.
QString takeName(const QString &temporary, const QString &output)
{
    const QFileInfo wanted(output);
    const QString folder = wanted.absolutePath(), suffix = u'.' + wanted.suffix();
    QString target = output;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int error = ExclusiveRename::rename(temporary, target);
        if (error == 0) {
            flushFolder(folder);
            return target;
        }
        if (error != EEXIST)
            fail(error);
        // The name found free can be taken by another process before the rename, hence the loop.
        // For "IMG.1.jpg" the stem is "IMG.1" and the suffix ".jpg", so only the stem varies.
        target = folder + u'/' + FileOps::freeStem(wanted.completeBaseName(), {suffix}, folder, {}) + suffix;
    }
    fail(EEXIST);
}

} // namespace

QString temporaryIn(const QString &folder)
{
    // A rename works only within one file system, so the temporary sits in the output's folder.
    // The UUID keeps files written at the same time apart.
    return folder + QStringLiteral("/.spacesaver-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
}

QString place(const QString &temporary, const QString &source, const QString &output)
{
    if (!QFileInfo::exists(source))
        fail(ENOENT);
    finish(temporary, source);
    return takeName(temporary, output);
}

QString copyAsIs(const QString &source, const QString &output)
{
    const QString folder = QFileInfo(output).absolutePath();
    makeFolder(folder);
    const QString temporary = temporaryIn(folder);
    if (!QFile::copy(source, temporary)) {
        // A copy that failed may have left part of the file behind.
        QFile::remove(temporary);
        fail(QFileInfo::exists(source) ? EIO : ENOENT);
    }
    try {
        return place(temporary, source, output);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

} // namespace SpaceSaver
