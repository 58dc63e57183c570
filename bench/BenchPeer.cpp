#include "bench/BenchPeer.h"

#include "bench/BenchDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace BenchPeer {

std::optional<QByteArray> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

double coldCopySeconds(const QStringList &files, const QString &folder)
{
    for (const QString &file : files)
        BenchDisk::dropCache(file);
    const auto start = std::chrono::steady_clock::now();
    run(QStringLiteral("cp"), files + QStringList{folder});
    run(QStringLiteral("sync"), {QStringLiteral("-f"), folder});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const QString &file : QDir(folder).entryList(QDir::Files))
        QFile::remove(QDir(folder).filePath(file));
    return seconds;
}

bool replaceByHand(const QByteArray &path, const QByteArray &bytes, FolderFlush folderFlush)
{
    const QByteArray temporary = path + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temporary.constData(), path.constData()) != 0)
        return false;
    if (folderFlush == FolderFlush::skipped)
        return true;
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    const bool flushed = ::fsync(folderFd) == 0;
    return ::close(folderFd) == 0 && flushed;
}

} // namespace BenchPeer
