// libzip works inside the zip module (LazyModule), which a launch never loads: it brings
// OpenSSL with it.
#include "KorveloCore/Support/ZipArchive.h"

#include "KorveloCore/Support/FileName.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Process/LazyModule.h"
#include "Platform/Errors/SystemError.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The name is a plain string, so the compiler can't check `Function` against the module's own
// signature; the two must be kept alike by hand.
template<typename Function> Function *entry(const char *name)
{
    return LazyModule::function<Function>("korvelo-zip", name);
}

// Filled by position in module(): a new member needs its look-up at the same place there and its
// own test in `complete`.
struct ZipModuleEntries
{
    struct zip *(*open)(int fd);
    QList<ZipArchive::Entry> (*entries)(struct zip *archive, qint64 mostEntries);
    QByteArray (*read)(struct zip *archive, const ZipArchive::Entry &entry, qint64 most);
    void (*discard)(struct zip *archive);
    QByteArray (*created)(const QList<std::pair<QString, QByteArray>> &entries);
};

// Looked up once; null when the module or one of its entries is missing.
const ZipModuleEntries *module()
{
    static const ZipModuleEntries found{
        entry<struct zip *(int)>("korveloZipOpen"),
        entry<QList<ZipArchive::Entry>(struct zip *, qint64)>("korveloZipEntries"),
        entry<QByteArray(struct zip *, const ZipArchive::Entry &, qint64)>("korveloZipRead"),
        entry<void(struct zip *)>("korveloZipDiscard"),
        entry<QByteArray(const QList<std::pair<QString, QByteArray>> &)>("korveloZipCreated"),
    };
    const bool complete = found.open && found.entries && found.read && found.discard && found.created;
    return complete ? &found : nullptr;
}

const QString missingModule = QStringLiteral("a part of the program that reads zip archives is missing.");

} // namespace

ZipArchive::ZipArchive(const QString &path)
    : ZipArchive(path, Limits())
{
}

// Checks every name and declared size before the object exists, so a caller never holds an archive
// with a refused entry. The destructor doesn't run when a constructor throws, so once the archive
// is open both catch clauses discard it themselves.
ZipArchive::ZipArchive(const QString &path, Limits limits)
    : m_path(path)
    , m_limits(limits)
{
    const ZipModuleEntries *zip = module();
    if (!zip)
        throw failure(missingModule);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // errno is read straight away, before another call can change it.
    if (fd < 0)
        throw failure(SystemError::describe(errno) + QLatin1Char('.'));
    try {
        m_archive = zip->open(fd);
    } catch (const std::runtime_error &reason) {
        throw failure(QString::fromStdString(reason.what()));
    }

    try {
        m_entries = zip->entries(m_archive, m_limits.entries);
        for (const Entry &each : std::as_const(m_entries)) {
            if (escapesFolder(each.name))
                throw failure(QStringLiteral("it holds a file named “%1” that would land outside the archive's folder.").arg(each.name));
            // This tests only what the archive declares; read() tests what an entry really unpacks
            // to.
            if (each.size > m_limits.entryBytes)
                throw failure(QStringLiteral("its file “%1” is too large (%2 bytes).").arg(each.name).arg(each.size));
        }
    } catch (const std::runtime_error &reason) {
        zip->discard(m_archive);
        throw failure(QString::fromStdString(reason.what()));
    } catch (...) {
        // Errors of other types pass on unchanged after the same clean-up.
        zip->discard(m_archive);
        throw;
    }
}

ZipArchive::~ZipArchive()
{
    // Needs no null test: an object exists only if its constructor found the module, and module()
    // gives the same answer each time.
    module()->discard(m_archive);
}

ZipArchive::Failure ZipArchive::failure(const QString &reason) const
{
    return Failure(QStringLiteral("“%1” can't be read: %2").arg(FileName::name(m_path), reason));
}

// Splits at both slashes and compares whole steps: "a/../b" and "a\..\b" are refused, although
// they would end up inside the folder, while "a..b" passes. A drive letter counts even without a
// slash after it, as in "C:x".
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
    // One byte more than the entry may hold shows an entry that inflates beyond it.
    const qint64 allowed = std::min(entry.size, m_limits.entryBytes);
    QByteArray bytes;
    try {
        // For an entry declared as 100 bytes, within the limit, up to 101 are asked for: 101
        // coming back proves it is larger than declared, while 100 or fewer are accepted.
        bytes = module()->read(m_archive, entry, allowed + 1);
    } catch (const std::runtime_error &reason) {
        throw failure(QString::fromStdString(reason.what()));
    }
    const qint64 filled = bytes.size();
    if (filled > allowed)
        throw failure(QStringLiteral("its file “%1” unpacks to more than it declares.").arg(entry.name));
    // The total runs over the object's whole life, so reading an entry twice counts it twice. It
    // isn't taken back on failure: once over the limit, later reads of files fail as well.
    m_bytesRead += filled;
    if (m_bytesRead > m_limits.totalBytes)
        throw failure(QStringLiteral("it unpacks to more than %1 bytes.").arg(m_limits.totalBytes));
    return bytes;
}

void ZipArchive::create(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    // A static function has no m_path, so the failure sentence is built here from `path`.
    const auto failed = [&](const QString &reason) {
        return Failure(FileName::name(path) + QStringLiteral(" couldn't be made: ") + reason);
    };
    const ZipModuleEntries *zip = module();
    if (!zip)
        throw failed(missingModule);
    // The archive is complete in memory before `path` is touched, so a failure while packing
    // leaves a file already there as it was.
    QByteArray bytes;
    try {
        bytes = zip->created(entries);
    } catch (const std::runtime_error &reason) {
        throw failed(QString::fromStdString(reason.what()));
    }
    try {
        AtomicFile::write(path, bytes);
    } catch (const AtomicFile::Failure &writing) {
        // Rewrapped so that a failed write reaches the caller as the same Failure type as a failed
        // packing.
        throw failed(writing.sentence());
    }
}
