#include "KorveloCore/Ingest/IngestLedger.h"

#include "KorveloCore/Support/AppPaths.h"
#include "KorveloCore/Ingest/IngestLedgerFormat.h"
#include "KorveloCore/Ingest/IngestLogging.h"
#include "Platform/AtomicFile.h"
#include "Platform/DurableFolders.h"
#include "Platform/FileDescriptor.h"
#include "Platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// FAT keeps modification times to two seconds, rounded down; other file systems keep the
// time the verified copy set exactly.
constexpr std::int64_t timeToleranceNs = 2'000'000'000;

QString folderPrefix(const QString &folder)
{
    QString prefix = QDir::cleanPath(folder);
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return prefix;
}

bool isInside(const QString &path, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (path.startsWith(prefix))
            return true;
    }
    return false;
}

// The copy at `path` is still the copy of `file`: same size and the modification time
// the verified copy gave it. A different photo of the same size (uncompressed RAW files
// all have one) put there later does not count.
bool isCopyOf(const QString &path, const SourceFile &file)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (info.st_size != file.size)
        return false;
    const std::int64_t copyNs = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    const std::int64_t sourceNs = (file.modified.isValid() ? file.modified.toMSecsSinceEpoch() : 0) * 1'000'000;
    return std::llabs(copyNs - sourceNs) < timeToleranceNs;
}

// Read and write, so the last byte can be checked; O_APPEND puts every write at the end.
int openForAppend(const QByteArray &path, bool &created)
{
    created = false;
    const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    created = true;
    return ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// A line cut short by a crash or a full disk would swallow the next one; start afresh.
bool endsMidLine(int fd)
{
    struct stat info;
    char last = '\n';
    return ::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1
        && last != '\n';
}

} // namespace

IngestLedger::IngestLedger(QString url)
    : m_url(std::move(url))
{
    QFile file(m_url);
    if (file.open(QIODevice::ReadOnly))
        m_copies = IngestLedgerFormat::parse(file.readAll());
}

QString IngestLedger::defaultURL()
{
    static const QString url = AppPaths::support() + QStringLiteral("/Ingest ledger.txt");
    return url;
}

void IngestLedger::record(const SourceFile &file, const QString &hash, const QString &target)
{
    const QString key = file.ledgerKey();
    const QByteArray line = IngestLedgerFormat::line(key, hash, target, QDateTime::currentDateTimeUtc());
    const std::scoped_lock lock(m_lock);
    m_copies[key].append(target);
    append(line);
}

// Expects m_lock held, so one object's appends are written one after the other.
void IngestLedger::append(const QByteArray &line) const
{
    const QString folder = QFileInfo(m_url).absolutePath();
    DurableFolders::make(folder);
    const QByteArray path = QFile::encodeName(m_url);
    bool created = false;
    FileDescriptor file(openForAppend(path, created));
    if (!file.isOpen()) {
        qCWarning(lcIngest) << "Couldn't open the ingest ledger" << m_url << ":" << SystemError::describe(errno);
        return;
    }
    // One write call, so lines appended by two ledger objects never interleave.
    const QByteArray bytes = endsMidLine(file.get()) ? '\n' + line : line;
    int error = file.writeAll(bytes.constData(), bytes.size());
    if (!error)
        error = AtomicFile::syncData(file.get());
    if (const int closeError = file.close(); !error)
        error = closeError;
    if (!error && created)
        error = AtomicFile::syncFolder(folder);
    if (error)
        qCWarning(lcIngest) << "Couldn't write the ingest ledger" << m_url << ":" << SystemError::describe(error);
}

QStringList IngestLedger::pathsOf(const QString &key) const
{
    const std::scoped_lock lock(m_lock);
    return m_copies.value(key);
}

std::optional<QString> IngestLedger::copy(const SourceFile &file, const std::optional<QStringList> &within) const
{
    const QStringList paths = pathsOf(file.ledgerKey());
    QStringList prefixes;
    if (within) {
        for (const QString &folder : *within)
            prefixes.append(folderPrefix(folder));
    }
    for (const QString &path : paths) {
        if (path.isEmpty() || (within && !isInside(path, prefixes)))
            continue;
        if (isCopyOf(path, file))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> IngestLedger::everCopied(const SourceFile &file) const
{
    for (const QString &path : pathsOf(file.ledgerKey())) {
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

bool IngestLedger::copiedButMissing(const SourceFile &file) const
{
    bool recorded = false;
    {
        const std::scoped_lock lock(m_lock);
        recorded = m_copies.contains(file.ledgerKey());
    }
    return recorded && !copy(file).has_value();
}
