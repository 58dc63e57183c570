/*
 * Reads zip archives from a descriptor and builds new ones in memory, turning libzip's error codes
 * into exceptions. For reading, open() gives the handle that entries() and read() work on, and
 * discard() ends it; an entry's index from entries() is what read() opens. created() stands apart:
 * it writes into a memory buffer and returns the finished bytes. The extern "C" functions at the
 * end pass straight through, exceptions included.
 */
#include "KorveloCore/Support/LibZip/LibZipArchive.h"

#include <stdexcept>
#include <unistd.h>
#include <zip.h>

namespace LibZipArchive {

namespace {

std::runtime_error failure(const QString &reason)
{
    return std::runtime_error(reason.toStdString());
}

QString zipReason(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message may belong to the error object, so it is copied before zip_error_fini(). Lower
    // case lets it stand inside a sentence.
    const QString reason = QString::fromUtf8(zip_error_strerror(&error)).toLower();
    zip_error_fini(&error);
    return reason;
}

struct ZipFile
{
    // Closes the entry on every way out of read(), including its throws. A copy would close the
    // same handle twice.
    zip_file_t *file;
    ~ZipFile()
    {
        if (file)
            zip_fclose(file);
    }
};

// The archive's bytes once libzip has closed it into its buffer source.
QByteArray closedBytes(zip_source_t *source)
{
    zip_stat_t stat;
    // The size is used only when libzip marks it valid, since it decides how much is allocated and
    // read.
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0)
        return {};
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    // A short or failed read (-1) gives no bytes at all rather than a truncated archive.
    return read == zip_int64_t(stat.size) ? bytes : QByteArray();
}

} // namespace

struct zip *open(int fd)
{
    int code = 0;
    zip_t *archive = zip_fdopen(fd, ZIP_RDONLY, &code); // owns fd from here on when it succeeds
    // When zip_fdopen() fails the descriptor still belongs to this side, so it is closed here to
    // keep open() its owner either way.
    if (!archive) {
        ::close(fd);
        throw failure(code == ZIP_ER_NOZIP ? QStringLiteral("it isn't a zip archive.")
                                           : QStringLiteral("it can't be read as a zip archive (%1).").arg(zipReason(code)));
    }
    return archive;
}

QList<ZipArchive::Entry> entries(struct zip *archive, qint64 mostEntries)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Checked before the loop, so an oversized list costs no allocation; exactly mostEntries is
    // still accepted.
    if (count > mostEntries)
        throw failure(QStringLiteral("it holds more than %1 files.").arg(mostEntries));
    QList<ZipArchive::Entry> found;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        zip_stat_init(&status);
        // A field may be read only when its bit in valid is set, even after the call itself
        // succeeded.
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &status) != 0 || !(status.valid & ZIP_STAT_NAME)
            || !(status.valid & ZIP_STAT_SIZE))
            throw failure(QStringLiteral("its list of files is damaged."));
        const QString name = QString::fromUtf8(status.name);
        // The last value is true for folders, which zip archives store as names ending in "/".
        found.append({name, qint64(index), qint64(status.size), name.endsWith(QLatin1Char('/'))});
    }
    return found;
}

QByteArray read(struct zip *archive, const ZipArchive::Entry &entry, qint64 most)
{
    const ZipFile file{zip_fopen_index(archive, zip_uint64_t(entry.index), 0)};
    if (!file.file)
        throw failure(QStringLiteral("its file “%1” can't be opened (%2).").arg(entry.name, QString::fromUtf8(zip_strerror(archive))));
    // The buffer is sized by the caller's limit, not by the size the archive declares, so a false
    // declaration can't enlarge it.
    QByteArray bytes(most, Qt::Uninitialized);
    qint64 filled = 0;
    // One zip_fread() may give less than asked, so reading goes on to the limit or the entry's
    // end. With most at 100 and an entry of 30 bytes, filled stops at 30; a longer entry is cut at
    // 100 without an error.
    while (filled < bytes.size()) {
        const zip_int64_t count = zip_fread(file.file, bytes.data() + filled, zip_uint64_t(bytes.size() - filled));
        if (count < 0)
            throw failure(QStringLiteral("its file “%1” is damaged (%2).").arg(entry.name, QString::fromUtf8(zip_file_strerror(file.file))));
        if (count == 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

void discard(struct zip *archive)
{
    zip_discard(archive); // read only: nothing to write back
}

QByteArray created(const QList<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw failure(zipReason(zip_error_code_zip(&error)));
    // The archive is closed into this source, which must outlive it to give up the bytes.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        throw failure(zipReason(zip_error_code_zip(&error)));
    }
    for (const auto &[name, bytes] : entries) {
        // The final 0 leaves the bytes with the caller: libzip only points at them and reads them
        // in zip_close(), so entries must stay unchanged until then.
        zip_source_t *data = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // Once added, the source belongs to the archive; after a failure it is still ours to free.
        // A name given twice fails here, because overwriting isn't asked for.
        if (!data || zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
            zip_discard(archive);
            zip_source_free(buffer);
            throw failure(QStringLiteral("an entry couldn't be added"));
        }
    }
    // A failed zip_close() leaves the archive open, so it must still be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw failure(QStringLiteral("it couldn't be closed"));
    }
    const QByteArray bytes = closedBytes(buffer);
    zip_source_free(buffer);
    if (bytes.isEmpty())
        throw failure(QStringLiteral("it couldn't be read back"));
    return bytes;
}

} // namespace LibZipArchive

// The module's entries for ZipArchive.
extern "C" struct zip *korveloZipOpen(int fd)
{
    return LibZipArchive::open(fd);
}

extern "C" QList<ZipArchive::Entry> korveloZipEntries(struct zip *archive, qint64 mostEntries)
{
    return LibZipArchive::entries(archive, mostEntries);
}

extern "C" QByteArray korveloZipRead(struct zip *archive, const ZipArchive::Entry &entry, qint64 most)
{
    return LibZipArchive::read(archive, entry, most);
}

extern "C" void korveloZipDiscard(struct zip *archive)
{
    LibZipArchive::discard(archive);
}

extern "C" QByteArray korveloZipCreated(const QList<std::pair<QString, QByteArray>> &entries)
{
    return LibZipArchive::created(entries);
}
