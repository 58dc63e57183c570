// The one place libzip is used.
#include "KorveloCore/Support/ZipArchive.h"

#include "KorveloCore/Support/FileName.h"
#include "Platform/AtomicFile.h"
#include "Platform/SystemError.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace {

QString zipReason(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString reason = QString::fromUtf8(zip_error_strerror(&error)).toLower();
    zip_error_fini(&error);
    return reason;
}

struct ZipFile
{
    zip_file_t *file;
    ~ZipFile()
    {
        if (file)
            zip_fclose(file);
    }
};

} // namespace

ZipArchive::ZipArchive(const QString &path)
    : ZipArchive(path, Limits())
{
}

ZipArchive::ZipArchive(const QString &path, Limits limits)
    : m_path(path)
    , m_limits(limits)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw failure(SystemError::describe(errno) + QLatin1Char('.'));
    int code = 0;
    m_archive = zip_fdopen(fd, ZIP_RDONLY, &code); // owns fd from here on when it succeeds
    if (!m_archive) {
        ::close(fd);
        throw failure(code == ZIP_ER_NOZIP ? QStringLiteral("it isn't a zip archive.")
                                           : QStringLiteral("it can't be read as a zip archive (%1).").arg(zipReason(code)));
    }

    try {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count > m_limits.entries)
            throw failure(QStringLiteral("it holds more than %1 files.").arg(m_limits.entries));
        for (zip_int64_t index = 0; index < count; ++index) {
            zip_stat_t status;
            zip_stat_init(&status);
            if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &status) != 0 || !(status.valid & ZIP_STAT_NAME)
                || !(status.valid & ZIP_STAT_SIZE))
                throw failure(QStringLiteral("its list of files is damaged."));
            const QString name = QString::fromUtf8(status.name);
            if (escapesFolder(name))
                throw failure(QStringLiteral("it holds a file named “%1” that would land outside the archive's folder.").arg(name));
            if (status.size > zip_uint64_t(m_limits.entryBytes))
                throw failure(QStringLiteral("its file “%1” is too large (%2 bytes).").arg(name).arg(status.size));
            m_entries.append({name, qint64(index), qint64(status.size), name.endsWith(QLatin1Char('/'))});
        }
    } catch (...) {
        zip_discard(m_archive);
        throw;
    }
}

ZipArchive::~ZipArchive()
{
    zip_discard(m_archive); // read only: nothing to write back
}

ZipArchive::Failure ZipArchive::failure(const QString &reason) const
{
    return Failure(QStringLiteral("“%1” can't be read: %2").arg(FileName::name(m_path), reason));
}

bool ZipArchive::escapesFolder(const QString &name)
{
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || driveLetter.match(name).hasMatch())
        return true;
    static const QRegularExpression slash(QStringLiteral("[/\\\\]"));
    const QStringList steps = name.split(slash);
    return steps.contains(QStringLiteral(".."));
}

QByteArray ZipArchive::read(const Entry &entry)
{
    if (entry.isFolder)
        return {};
    const ZipFile file{zip_fopen_index(m_archive, zip_uint64_t(entry.index), 0)};
    if (!file.file)
        throw failure(QStringLiteral("its file “%1” can't be opened (%2).").arg(entry.name, QString::fromUtf8(zip_strerror(m_archive))));

    // One byte more than the entry may hold shows an entry that inflates beyond it.
    const qint64 allowed = std::min(entry.size, m_limits.entryBytes);
    QByteArray bytes(allowed + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t count = zip_fread(file.file, bytes.data() + filled, zip_uint64_t(bytes.size() - filled));
        if (count < 0)
            throw failure(QStringLiteral("its file “%1” is damaged (%2).").arg(entry.name, QString::fromUtf8(zip_file_strerror(file.file))));
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > allowed)
        throw failure(QStringLiteral("its file “%1” unpacks to more than it declares.").arg(entry.name));
    m_bytesRead += filled;
    if (m_bytesRead > m_limits.totalBytes)
        throw failure(QStringLiteral("it unpacks to more than %1 bytes.").arg(m_limits.totalBytes));
    bytes.truncate(filled);
    return bytes;
}

namespace {

// The archive's bytes once libzip has closed it into its buffer source.
QByteArray closedBytes(zip_source_t *source)
{
    zip_stat_t stat;
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0)
        return {};
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    return read == zip_int64_t(stat.size) ? bytes : QByteArray();
}

} // namespace

void ZipArchive::create(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    const auto failed = [&](const QString &reason) {
        return Failure(FileName::name(path) + QStringLiteral(" couldn't be made: ") + reason);
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw failed(zipReason(zip_error_code_zip(&error)));
    // The archive is closed into this source, which must outlive it to give up the bytes.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        throw failed(zipReason(zip_error_code_zip(&error)));
    }
    for (const auto &[name, bytes] : entries) {
        zip_source_t *data = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!data || zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
            zip_discard(archive);
            zip_source_free(buffer);
            throw failed(QStringLiteral("an entry couldn't be added"));
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw failed(QStringLiteral("it couldn't be closed"));
    }
    const QByteArray bytes = closedBytes(buffer);
    zip_source_free(buffer);
    if (bytes.isEmpty())
        throw failed(QStringLiteral("it couldn't be read back"));
    try {
        AtomicFile::write(path, bytes);
    } catch (const AtomicFile::Failure &writing) {
        throw failed(writing.sentence());
    }
}
