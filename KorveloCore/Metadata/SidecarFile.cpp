/*
 * Reads a whole file into memory through POSIX calls and reports failure as an errno value in the
 * result. The size limit is applied twice, to the size reported on opening and to the bytes that
 * really arrive.
 */
#include "KorveloCore/Metadata/SidecarFile.h"

#include "KorveloCore/Metadata/XmpLog.h"
#include "Platform/Files/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SidecarFile {

namespace {

void logRefusal(const QString &source)
{
    qCWarning(lcXmp) << "Not read: larger than" << (largest >> 20) << "MB, which no XMP packet is:" << source;
}

} // namespace

Contents read(const QString &path)
{
    Contents contents;
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0) {
        contents.error = errno;
        return contents;
    }
    // Opening a folder for reading succeeds, so it is turned away here.
    if (S_ISDIR(info.st_mode)) {
        contents.error = EISDIR;
        return contents;
    }
    contents.readOnly = (info.st_mode & S_IWUSR) == 0;
    if (info.st_size > largest) {
        logRefusal(path);
        return Contents{EFBIG, contents.readOnly, {}};
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        // A signal interrupted the call before any data came; the read is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Bytes read before the failure stay in the result, so callers must check the error
            // first.
            contents.error = errno;
            return contents;
        }
        if (got == 0)
            return contents;
        // Counted as it is read: the size the file had when opened may have grown since.
        if (contents.bytes.size() + got > largest) {
            logRefusal(path);
            // A fresh result drops the part already read.
            return Contents{EFBIG, contents.readOnly, {}};
        }
        contents.bytes.append(buffer, got);
    }
}

} // namespace SidecarFile
