#include "Korvelo/Navigator/SheetWatch.h"
#include "Korvelo/Navigator/FolderJournal.h"
#include "KorveloCore/Support/RowBands.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace {

using Listing = SheetWatch::Listing;
using ListedFile = SheetWatch::ListedFile;

// The name as text, or empty when it is not valid UTF-8 (no path could name it again).
// Most camera names are plain ASCII, which needs no round trip.
QString textOfName(const std::string &raw)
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
    const QString text = textOfName(name);
    return text.isEmpty() ? QString() : folder + u'/' + text;
}

using FolderStamp = SheetWatch::FolderStamp;

// File systems that change a folder's time to the nanosecond whenever an entry comes, goes
// or is renamed. FAT and exFAT are left out (two-second times, and cameras that add files
// without touching the folder's), and so are network shares (cached attributes).
constexpr long long exactFolderTimes[] = {
    EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC,
};

// How much older than the listing a folder's change must be for its stamp to vouch for
// its names: far beyond the clock tick the kernel stamps changes with.
constexpr qint64 settledNs = 2'000'000'000;

qint64 nanosecondsOf(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

qint64 now()
{
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return nanosecondsOf(time);
}

bool keepsExactFolderTimes(int descriptor)
{
    struct statfs volume;
    if (::fstatfs(descriptor, &volume) != 0)
        return false;
    const long long type = static_cast<long long>(volume.f_type) & 0xffffffffLL;
    return std::find(std::begin(exactFolderTimes), std::end(exactFolderTimes), type) != std::end(exactFolderTimes);
}

std::optional<FolderStamp> stampOf(int descriptor)
{
    struct stat info;
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return FolderStamp{nanosecondsOf(info.st_ctim), quint64(info.st_ino)};
}

SheetWatch::FileState fileStateOf(const struct stat &info)
{
    return SheetWatch::FileState{info.st_size, nanosecondsOf(info.st_mtim), quint64(info.st_ino)};
}

// Below this many names a folder is examined on the calling thread: handing out the work
// would cost more than it saves.
constexpr size_t namesWorthSharing = 512;

// Examines each of `names` in `folder` (a missing one stays empty). A fresh listing, or a
// restart from a mark whose journal can't vouch for a folder, examines every photo of the
// sheet; one fstatat is a few microseconds, so tens of thousands of them are shared among
// the cores.
std::vector<std::optional<struct stat>> examineEach(int folder, const std::vector<const char *> &names)
{
    std::vector<std::optional<struct stat>> found(names.size());
    const auto examine = [&](int index) {
        struct stat info;
        if (::fstatat(folder, names[size_t(index)], &info, AT_SYMLINK_NOFOLLOW) == 0)
            found[size_t(index)] = info;
    };
    if (names.size() < namesWorthSharing) {
        for (size_t index = 0; index < names.size(); ++index)
            examine(int(index));
    } else {
        RowBands::forEachRow(int(names.size()), examine);
    }
    return found;
}

// Lists with the POSIX calls rather than QDirIterator: a mark of tens of thousands of files
// is taken on the main thread as a tab is shown, and one fstatat per photo relative to the
// open folder is the least that costs. With an earlier mark, a folder whose stamp it
// vouches for is not read at all.
class Lister
{
public:
    Lister(bool recursive, const SheetWatch::Mark *earlier)
        : m_recursive(recursive)
        , m_earlier(earlier && earlier->recursive == recursive ? earlier : nullptr)
        , m_journal(m_earlier ? m_earlier->journal.get() : nullptr)
    {
        m_mark.recursive = recursive;
        if (m_journal)
            m_journal->catchUp();
        if (!m_earlier || !recursive)
            return;
        for (auto it = m_earlier->folders.cbegin(); it != m_earlier->folders.cend(); ++it)
            m_inner[it.key().section(u'/', 0, -2)].append(it.key());
    }

    void list(const QString &folder)
    {
        DIR *handle = ::opendir(QFile::encodeName(folder).constData());
        if (!handle)
            return;
        const int descriptor = ::dirfd(handle);
        // Taken before the names are read, so a change made meanwhile leaves a later stamp.
        const std::optional<FolderStamp> stamp = stampOf(descriptor);
        const bool vouched = m_earlier && stamp && m_earlier->stamps.value(folder) == *stamp;
        if (vouched)
            examineAgain(folder, descriptor);
        else if (!patch(folder, descriptor))
            read(folder, handle);
        if (stamp && (vouched || (stamp->changed < m_started - settledNs && keepsExactFolderTimes(descriptor))))
            m_mark.stamps.insert(folder, *stamp);
        ::closedir(handle); // only now: the stamp's test asks the file system through it
    }

    SheetWatch::Mark take() { return std::move(m_mark); }

private:
    void read(const QString &folder, DIR *handle)
    {
        std::vector<std::string> entries;
        while (const dirent *entry = ::readdir(handle)) {
            const char *raw = entry->d_name;
            const bool mayBeFolder = m_recursive && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
                                     && raw[0] != '.' && raw[0] != '~';
            if (mayBeFolder || SheetWatch::isOfInterestName(raw))
                entries.emplace_back(raw);
        }
        std::vector<const char *> names;
        names.reserve(entries.size());
        for (const std::string &entry : entries)
            names.push_back(entry.c_str());
        const std::vector<std::optional<struct stat>> found = examineEach(::dirfd(handle), names);
        Listing files;
        for (size_t index = 0; index < entries.size(); ++index) {
            if (!found[index])
                continue; // gone since the folder was read
            if (S_ISDIR(found[index]->st_mode)) {
                const QString inner = pathOf(folder, entries[index]);
                if (m_recursive && !inner.isEmpty())
                    list(inner);
            } else if (S_ISREG(found[index]->st_mode) && SheetWatch::isOfInterestName(names[index])) {
                files.push_back({std::move(entries[index]), fileStateOf(*found[index])});
            }
        }
        std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
        m_mark.folders.insert(folder, std::move(files));
    }

    // The folder's names are those of the earlier listing (with its inner folders), so
    // only the files themselves are examined again: those the journal heard of when it
    // heard all of the folder, else every one.
    void examineAgain(const QString &folder, int descriptor)
    {
        static const Listing none;
        const auto listed = m_earlier->folders.constFind(folder);
        Listing files = listed == m_earlier->folders.cend() ? none : *listed;
        const std::vector<size_t> examined = toExamineIn(folder, files);
        std::vector<const char *> names;
        names.reserve(examined.size());
        for (const size_t index : examined)
            names.push_back(files[index].name.c_str());
        const std::vector<std::optional<struct stat>> found = examineEach(descriptor, names);
        std::vector<size_t> gone;
        for (size_t at = 0; at < examined.size(); ++at) {
            if (found[at] && S_ISREG(found[at]->st_mode))
                files[examined[at]].state = fileStateOf(*found[at]);
            else
                gone.push_back(examined[at]);
        }
        // While the folder's names stay as they were, a file gone from it is rare: each is
        // taken out on its own, from the last.
        for (auto index = gone.crbegin(); index != gone.crend(); ++index)
            files.erase(files.begin() + ptrdiff_t(*index));
        m_mark.folders.insert(folder, std::move(files));
        for (const QString &inner : m_inner.value(folder))
            list(inner);
    }

    // A folder whose names changed, every change of which the journal heard: the earlier
    // listing with the touched names examined and put in, updated or taken out, rather
    // than the whole folder read again. False, with nothing done, when the journal can't
    // vouch for the folder or a touched name is a folder (new, renamed or moved in),
    // which asks for a listing.
    bool patch(const QString &folder, int descriptor)
    {
        if (!m_earlier || !m_journal || !m_journal->heardAllOf(folder))
            return false;
        const auto listed = m_earlier->folders.constFind(folder);
        if (listed == m_earlier->folders.cend())
            return false;
        const std::set<std::string> &touched = m_journal->touchedIn(folder);
        std::vector<const char *> names;
        names.reserve(touched.size());
        for (const std::string &name : touched)
            names.push_back(name.c_str());
        const std::vector<std::optional<struct stat>> found = examineEach(descriptor, names);
        if (std::any_of(found.cbegin(), found.cend(), [](const auto &entry) { return entry && S_ISDIR(entry->st_mode); }))
            return false;
        Listing files = *listed;
        auto state = found.cbegin();
        for (const std::string &name : touched) {
            const std::optional<struct stat> &entry = *state++;
            const auto place = std::lower_bound(files.begin(), files.end(), name,
                                                [](const ListedFile &file, const std::string &wanted) { return file.name < wanted; });
            const bool listedBefore = place != files.end() && place->name == name;
            const bool listedNow = entry && S_ISREG(entry->st_mode) && SheetWatch::isOfInterestName(name.c_str());
            if (listedNow && listedBefore)
                place->state = fileStateOf(*entry);
            else if (listedNow)
                files.insert(place, {name, fileStateOf(*entry)});
            else if (listedBefore)
                files.erase(place);
        }
        m_mark.folders.insert(folder, std::move(files));
        for (const QString &inner : m_inner.value(folder))
            list(inner);
        return true;
    }

    // The indices in `files` (ordered by name) of those to examine again, in order.
    std::vector<size_t> toExamineIn(const QString &folder, const Listing &files) const
    {
        std::vector<size_t> indices;
        if (!m_journal || !m_journal->heardAllOf(folder)) {
            indices.resize(files.size());
            std::iota(indices.begin(), indices.end(), size_t(0));
            return indices;
        }
        for (const std::string &touched : m_journal->touchedIn(folder)) {
            const auto found = std::lower_bound(files.cbegin(), files.cend(), touched,
                                                [](const ListedFile &file, const std::string &name) { return file.name < name; });
            if (found != files.cend() && found->name == touched)
                indices.push_back(size_t(found - files.cbegin()));
        }
        return indices;
    }

    const qint64 m_started = now();
    const bool m_recursive;
    const SheetWatch::Mark *m_earlier;
    FolderJournal *m_journal; // the earlier mark's, if any
    QHash<QString, QStringList> m_inner; // the earlier mark's folders, by the folder holding them
    SheetWatch::Mark m_mark;
};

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
    Lister lister(recursive, nullptr);
    for (const QString &folder : folders)
        lister.list(folder);
    return lister.take();
}

SheetWatch::Mark SheetWatch::Mark::after(const Mark &earlier, const QStringList &folders, bool recursive)
{
    Lister lister(recursive, &earlier);
    for (const QString &folder : folders)
        lister.list(folder);
    return lister.take();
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
