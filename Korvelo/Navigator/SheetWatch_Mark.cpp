#include "Korvelo/Navigator/SheetWatch.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Listing = SheetWatch::Listing;
using ListedFile = SheetWatch::ListedFile;

// The name as text, or empty when it is not valid UTF-8 (no path could name it again).
// Most camera names are plain ASCII, which needs no round trip.
QString nameOf(const std::string &raw)
{
    const QByteArray bytes = QByteArray::fromRawData(raw.data(), qsizetype(raw.size()));
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    const QString name = QFile::decodeName(bytes);
    return QFile::encodeName(name) == bytes ? name : QString();
}

// The path of a listed file, or empty when its name can't be text.
QString pathOf(const QString &folder, const std::string &name)
{
    const QString text = nameOf(name);
    return text.isEmpty() ? QString() : folder + u'/' + text;
}

// Lists with the POSIX calls rather than QDirIterator: a mark of tens of thousands of files
// is taken on the main thread as a tab is shown, and one fstatat per photo relative to the
// open folder is the least that costs.
void list(const QString &folder, bool recursive, QHash<QString, Listing> &folders)
{
    DIR *handle = ::opendir(QFile::encodeName(folder).constData());
    if (!handle)
        return;
    Listing files;
    const int descriptor = ::dirfd(handle);
    while (const dirent *entry = ::readdir(handle)) {
        const char *raw = entry->d_name;
        const bool mayBeFolder = recursive && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
                                 && raw[0] != '.' && raw[0] != '~';
        if (!mayBeFolder && !SheetWatch::isOfInterestName(raw))
            continue;
        struct stat info;
        if (::fstatat(descriptor, raw, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since the folder was read
        if (S_ISDIR(info.st_mode)) {
            const QString inner = pathOf(folder, raw);
            if (recursive && !inner.isEmpty())
                list(inner, true, folders);
        } else if (S_ISREG(info.st_mode) && SheetWatch::isOfInterestName(raw)) {
            files.push_back({raw, {info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                                quint64(info.st_ino)}});
        }
    }
    ::closedir(handle);
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    folders.insert(folder, std::move(files));
}

void addPath(const QString &folder, const std::string &name, QSet<QString> &paths)
{
    const QString path = pathOf(folder, name);
    if (!path.isEmpty())
        paths.insert(path);
}

// The files that are in only one of two listings of `folder`, or differ between them.
void addChanged(const QString &folder, const Listing &before, const Listing &after, QSet<QString> &changed)
{
    auto old = before.cbegin(), now = after.cbegin();
    while (old != before.cend() || now != after.cend()) {
        if (now == after.cend() || (old != before.cend() && old->name < now->name)) {
            addPath(folder, old++->name, changed); // gone
        } else if (old == before.cend() || now->name < old->name) {
            addPath(folder, now++->name, changed); // added
        } else {
            if (old->state != now->state)
                addPath(folder, now->name, changed);
            ++old;
            ++now;
        }
    }
}

} // namespace

SheetWatch::Mark SheetWatch::Mark::of(const QStringList &folders, bool recursive)
{
    Mark mark;
    for (const QString &folder : folders)
        list(folder, recursive, mark.folders);
    return mark;
}

QSet<QString> SheetWatch::Mark::differences(const Mark &later) const
{
    static const Listing none;
    QSet<QString> changed;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const auto now = later.folders.constFind(it.key());
        addChanged(it.key(), *it, now == later.folders.cend() ? none : *now, changed);
    }
    for (auto it = later.folders.cbegin(); it != later.folders.cend(); ++it) {
        if (!folders.contains(it.key()))
            addChanged(it.key(), none, *it, changed);
    }
    return changed;
}

QSet<QString> SheetWatch::Mark::paths() const
{
    QSet<QString> all;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        for (const ListedFile &file : *it)
            addPath(it.key(), file.name, all);
    return all;
}
