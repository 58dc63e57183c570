#include "KorveloCore/Photos/FolderListing.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/UnicodeText.h"

#include <QFile>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace FolderListing {

namespace {

// File systems whose listings come over a network. FUSE is counted too: the desktop
// mounts SMB and other shares through it, and a spare listing costs little.
constexpr long long remoteFileSystems[] = {
    NFS_SUPER_MAGIC,
    SMB_SUPER_MAGIC,
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE
    AFS_SUPER_MAGIC,
    CODA_SUPER_MAGIC,
    V9FS_MAGIC,
    0x00c36400, // Ceph
};

constexpr int maxRelistings = 3;

bool hasControlCharacter(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool isPrintableASCII(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// The name as text, or none when it can't be shown and written back byte for byte.
std::optional<QString> usableName(const char *raw)
{
    const QByteArrayView bytes(raw);
    if (bytes.startsWith('.'))
        return std::nullopt;
    // Nearly every name a camera writes is printable ASCII, which decodes to itself and
    // needs no round trip to prove it.
    if (isPrintableASCII(bytes))
        return QString::fromLatin1(bytes);
    QString name = QFile::decodeName(bytes.toByteArray());
    if (QFile::encodeName(name) != bytes || hasControlCharacter(name))
        return std::nullopt;
    return name;
}

// The name's bytes as the file system spells them, NUL-terminated. An ASCII name, as nearly
// every name is, is copied into place rather than encoded into a new array.
QVarLengthArray<char, NAME_MAX + 1> encodedName(const QString &name)
{
    QVarLengthArray<char, NAME_MAX + 1> bytes;
    if (UnicodeText::isAscii(name)) {
        bytes.resize(name.size() + 1);
        std::transform(name.cbegin(), name.cend(), bytes.begin(), [](QChar c) { return char(c.unicode()); });
        bytes.back() = '\0';
    } else {
        const QByteArray encoded = QFile::encodeName(name);
        bytes.append(encoded.constData(), encoded.size() + 1);
    }
    return bytes;
}

} // namespace

std::optional<QList<Item>> read(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    QList<Item> items;
    while (const dirent *entry = ::readdir(dir)) {
        std::optional<QString> name = usableName(entry->d_name);
        if (!name)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) { // some file systems leave the kind to a stat
            struct stat info;
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            isFolder = S_ISDIR(info.st_mode);
            isFile = S_ISREG(info.st_mode);
        }
        items.append(Item{std::move(*name), isFolder, isFile});
    }
    ::closedir(dir);
    return items;
}

QStringList names(const QList<Item> &items)
{
    QStringList result;
    result.reserve(items.size());
    for (const Item &item : items)
        result.append(item.name);
    return result;
}

bool isOnLocalVolume(const QString &folder)
{
    struct statfs info;
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return true;
    const long long type = static_cast<long long>(info.f_type) & 0xffffffffLL;
    return std::find(std::begin(remoteFileSystems), std::end(remoteFileSystems), type) == std::end(remoteFileSystems);
}

QStringList settle(const QStringList &first, const std::function<std::optional<QStringList>()> &again)
{
    QSet<QString> seen(first.cbegin(), first.cend());
    qsizetype previousCount = first.size();
    for (int i = 0; i < maxRelistings; ++i) {
        const QStringList listing = again().value_or(QStringList());
        seen.unite(QSet<QString>(listing.cbegin(), listing.cend()));
        const bool agrees = listing.size() == previousCount && listing.size() == seen.size();
        previousCount = listing.size();
        if (agrees)
            break;
    }
    QStringList names(seen.cbegin(), seen.cend());
    std::sort(names.begin(), names.end(), FileName::plainLess);
    return names;
}

DetailReader::DetailReader(const QString &folder)
    : m_folder(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

DetailReader::~DetailReader()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

bool DetailReader::canExamine() const
{
    return m_folder >= 0 && ::faccessat(m_folder, ".", X_OK, AT_EACCESS) == 0;
}

Details DetailReader::details(const QString &name) const
{
    struct statx info;
    if (m_folder < 0
        || ::statx(m_folder, encodedName(name).constData(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MTIME, &info) != 0)
        return {};
    Details result;
    result.isFile = S_ISREG(info.stx_mode);
    if (info.stx_mask & STATX_MTIME) {
        const qint64 milliseconds = qint64(info.stx_mtime.tv_sec) * 1000 + info.stx_mtime.tv_nsec / 1000000;
        result.modified = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    }
    return result;
}

} // namespace FolderListing
