// Scanning one folder: its listing and the pairing of its entries into photos.
//
// A card folder holds thousands of files, so each name is lower-cased once, into one text
// that all entries' records view, the pairing refers to entries by index, and the tables'
// keys are views into the entries' own names. The names are not sorted before pairing:
// where two entries compete for one key, the later in plain name order wins, whatever
// order the file system lists them in; only the photos are sorted, once, into the file
// manager's order. The photos' dates are read on helper threads meanwhile.
#include "KorveloCore/Photos/PhotoScanner.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/TextKey.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "KorveloCore/Photos/FolderListing.h"
#include "KorveloCore/Media360/Insta360.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Media360/Video.h"
#include "Platform/Text/TextOrder.h"

#include <QFuture>
#include <QHash>
#include <QMap>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace PhotoScanner {

namespace {

// What an entry is by its extension, told once per entry with one table look-up.
enum class Kind { raw, jpeg, otherImage, video, recording, companion, sidecar };

// The kinds by lower-cased extension. Each entry of a folder is looked up once, between
// system calls that push a hash table's scattered nodes and key texts out of the cache
// (some 100 ns a look-up amid a scan); an extension of up to four characters, as every
// known one is, is one number instead, found in a short sorted array that stays cached.
class KindTable
{
public:
    KindTable()
    {
        const std::pair<const QSet<QString> &, Kind> sets[] = {
            {FileKinds::rawExtensions(), Kind::raw},           {FileKinds::jpegExtensions(), Kind::jpeg},
            {FileKinds::otherImageExtensions(), Kind::otherImage}, {Video::extensions(), Kind::video},
            {PanoRig::extensions(), Kind::recording},   {PanoRig::companionExtensions(), Kind::companion},
        };
        // A later set's kind wins: an "insv" clip is a 360-degree recording.
        QHash<QString, Kind> kinds;
        for (const auto &[extensions, kind] : sets) {
            for (const QString &extension : extensions)
                kinds.insert(extension, kind);
        }
        kinds.insert(QStringLiteral("xmp"), Kind::sidecar);
        for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind) {
            if (const std::optional<quint64> number = numberOf(kind.key()))
                m_short.emplace_back(*number, kind.value());
            else
                m_long.insert(kind.key(), kind.value());
        }
        std::sort(m_short.begin(), m_short.end());
    }

    std::optional<Kind> kindOf(QStringView lowerExtension) const
    {
        if (const std::optional<quint64> number = numberOf(lowerExtension)) {
            const auto found = std::lower_bound(m_short.cbegin(), m_short.cend(), *number,
                                                [](const auto &entry, quint64 wanted) { return entry.first < wanted; });
            return found != m_short.cend() && found->first == *number ? std::optional(found->second) : std::nullopt;
        }
        const auto found = m_long.constFind(lowerExtension.toString());
        return found != m_long.constEnd() ? std::optional(*found) : std::nullopt;
    }

private:
    // The characters side by side; a name holds no U+0000, so the zeros after a shorter
    // extension tell it from a longer one.
    static std::optional<quint64> numberOf(QStringView extension)
    {
        constexpr qsizetype charactersPerNumber = sizeof(quint64) / sizeof(char16_t);
        if (extension.size() > charactersPerNumber)
            return std::nullopt;
        quint64 number = 0;
        for (qsizetype at = 0; at < extension.size(); ++at)
            number |= quint64(extension[at].unicode()) << (16 * at);
        return number;
    }

    std::vector<std::pair<quint64, Kind>> m_short; // sorted
    QHash<QString, Kind> m_long;
};

const KindTable &kindsByExtension()
{
    static const KindTable table;
    return table;
}

// The threads that read the dates of scans' photos while the scans pair and sort them: two
// threads, taking blocks of dates in the order they were handed over; each block fills
// slots of its own, so blocks may end in any order. One thread alone was the slower half
// of a scan where a file's details cost a few microseconds (a virtual machine, a card),
// and the path look-ups of one folder run side by side in the kernel. A scan that comes to
// need its dates reads itself the blocks no thread has taken yet, so scans never queue
// behind one another. The threads stay between scans, which come in bursts (a folder, then
// the next), so that none waits for a thread to start.
class DateReadingThreads : public QThreadPool
{
public:
    DateReadingThreads()
    {
        setMaxThreadCount(2);
        setExpiryTimeout(-1);
    }
};

QThreadPool &dateReadingThreads()
{
    static DateReadingThreads pool;
    return pool;
}

bool isPhotoKind(Kind kind)
{
    return kind != Kind::companion && kind != Kind::sidecar;
}

// One listed file that can take part in a photo.
struct Entry
{
    QString name;
    QStringView lowerName; // lower-casing may change the length (İ), so the stems' lengths are kept apart
    qsizetype stemLength;
    qsizetype lowerStemLength;
    Kind kind;
    bool isExamined; // its details were read to tell whether it is a file
    std::optional<QDateTime> modified; // when examined

    QStringView stem() const { return QStringView(name).left(stemLength); }
    QStringView lowerStem() const { return QStringView(lowerName).left(lowerStemLength); }
    QStringView extension() const { return QStringView(lowerName).mid(lowerStemLength + 1); } // lower-cased
};

// The folder's visible entries in no particular order. A network share is listed until
// two listings agree, and the kinds of its entries are left unknown.
QList<FolderListing::Item> listedItems(const QString &folder)
{
    QList<FolderListing::Item> items = FolderListing::read(folder).value_or(QList<FolderListing::Item>());
    if (FolderListing::isOnLocalVolume(folder))
        return items;
    const auto readNames = [&folder]() -> std::optional<QStringList> {
        const std::optional<QList<FolderListing::Item>> again = FolderListing::read(folder);
        return again ? std::optional<QStringList>(FolderListing::names(*again)) : std::nullopt;
    };
    QList<FolderListing::Item> settled;
    for (const QString &name : FolderListing::settle(FolderListing::names(items), readNames))
        settled.append(FolderListing::Item{name});
    return settled;
}

// The entries that can make or join a photo, in listing order, and the one text that
// holds their lower-cased names one after another.
struct Entries
{
    QString lowerNames;
    std::vector<Entry> list;
};

// Those entries: regular files (links followed) with a known extension. Folders, dangling
// links and files that vanished since the listing are passed over. A regular file the
// listing vouches for is not examined here: the pairing reads the date of the files that
// make photos, which spares a system call for every sidecar and companion JPEG.
Entries photoEntries(const FolderListing::DetailReader &reader, const QList<FolderListing::Item> &items)
{
    Entries entries;
    if (!reader.canExamine()) // none of its files could be opened either
        return entries;
    entries.list.reserve(size_t(items.size()));
    std::vector<qsizetype> lowerEnds;
    lowerEnds.reserve(size_t(items.size()));
    const KindTable &kinds = kindsByExtension();
    for (const FolderListing::Item &item : items) {
        const QString &name = item.name;
        const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
        if (point <= 0) // no extension; a leading point starts none
            continue;
        // Lower-casing adds no point and takes none away, so the last point of the lower
        // name still divides the lower stem from the lower extension.
        const qsizetype lowerStart = entries.lowerNames.size();
        UnicodeText::appendLower(entries.lowerNames, name);
        const QStringView lowerName = QStringView(entries.lowerNames).mid(lowerStart);
        const qsizetype lowerPoint = lowerName.lastIndexOf(QLatin1Char('.'));
        const std::optional<Kind> kind = kinds.kindOf(lowerName.mid(lowerPoint + 1));
        if (!kind) {
            entries.lowerNames.truncate(lowerStart);
            continue;
        }
        const bool isExamined = !item.isFile; // a link, or of unknown kind
        const FolderListing::Details details = isExamined ? reader.details(name) : FolderListing::Details{true, {}};
        if (!details.isFile) {
            entries.lowerNames.truncate(lowerStart);
            continue;
        }
        entries.list.push_back(Entry{name, {}, point, lowerPoint, *kind, isExamined, details.modified});
        lowerEnds.push_back(entries.lowerNames.size());
    }
    // The text has stopped growing, so views into it stay put.
    qsizetype start = 0;
    for (size_t i = 0; i < entries.list.size(); ++i) {
        entries.list[i].lowerName = QStringView(entries.lowerNames).sliced(start, lowerEnds[i] - start);
        start = lowerEnds[i];
    }
    return entries;
}

int primaryRank(QStringView extension)
{
    if (extension == QLatin1String("insv") || extension == QLatin1String("360") || extension == QLatin1String("osv"))
        return 0;
    return extension == QLatin1String("lrv") ? 1 : 2;
}

bool isLensZeroVideo(const Entry &entry)
{
    return Insta360::lensIndex(entry.name) == 0;
}

// The modification dates of the photos a scan makes, in the order it makes them. They are
// handed to the date-reading threads in blocks while the pairing goes on, so that the file
// system's answers overlap the pairing and the sorting; the scan reads the last, partial
// block itself, and any block no thread has taken yet.
class DateReading
{
public:
    DateReading(const FolderListing::DetailReader &reader, const std::vector<Entry> &entries)
        : m_reader(reader)
        , m_entries(entries)
        , m_dates(entries.size()) // each entry makes one photo at most; never reallocated under a reader
    {
        m_pending.reserve(blockSize);
    }

    ~DateReading() { waitForBlocks(); }

    DateReading(const DateReading &) = delete;
    DateReading &operator=(const DateReading &) = delete;

    // The photo made next comes from entry `index`.
    void add(qsizetype index)
    {
        m_pending.push_back(index);
        if (qsizetype(m_pending.size()) == blockSize)
            startBlock();
    }

    // Each photo's date, by the order the photos were made in.
    const std::vector<std::optional<QDateTime>> &dates()
    {
        read(m_added, m_pending);
        m_added += qsizetype(m_pending.size());
        m_pending.clear();
        waitForBlocks();
        return m_dates;
    }

private:
    // Small enough that the first block leaves early in the pairing and both threads have
    // a share of a card folder's photos; large enough that handing one over costs little
    // beside its system calls.
    static constexpr qsizetype blockSize = 128;

    void startBlock()
    {
        m_blocks.append(QtConcurrent::run(&dateReadingThreads(),
                                          [this, first = m_added, indices = std::move(m_pending)] { read(first, indices); }));
        m_added += blockSize;
        m_pending = {};
        m_pending.reserve(blockSize);
    }

    void read(qsizetype first, const std::vector<qsizetype> &indices)
    {
        for (size_t i = 0; i < indices.size(); ++i) {
            const Entry &entry = m_entries[size_t(indices[i])];
            m_dates[size_t(first) + i] = entry.isExamined ? entry.modified : m_reader.details(entry.name).modified;
        }
    }

    // Last first: a block no thread has taken yet is read here rather than waited for, and
    // the threads take the blocks in the order they were handed over.
    void waitForBlocks()
    {
        for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block)
            block->waitForFinished();
        m_blocks.clear();
    }

    const FolderListing::DetailReader &m_reader;
    const std::vector<Entry> &m_entries;
    std::vector<std::optional<QDateTime>> m_dates;
    std::vector<qsizetype> m_pending; // added, not yet handed to a thread
    qsizetype m_added = 0;            // photos handed to a thread or read
    QList<QFuture<void>> m_blocks;
};

class Pairing
{
public:
    Pairing(const QString &folder, const FolderListing::DetailReader &reader, const std::vector<Entry> &entries)
        : m_prefix(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
        , m_entries(entries)
        , m_dates(reader, entries)
    {
        m_made.reserve(qsizetype(entries.size()));
        m_madeFrom.reserve(entries.size());
        m_photos.reserve(qsizetype(entries.size()));
        m_jpegs.reserve(qsizetype(entries.size()));
        m_lowerStems.reserve(qsizetype(entries.size()));
        m_stemOf.reserve(entries.size());
    }

    QList<Photo> photos()
    {
        gatherLowerStems();
        sortEntries();
        fileRecordings();
        takeLowResolutionCopies();
        fileOthers();
        pairJPEGs();
        return inFileManagerOrder();
    }

private:
    // What the entries sharing a lower stem hold: the .xmp file that serves them as sidecar
    // (none below 0) and how many of them are photo files.
    struct LowerStem
    {
        qsizetype sidecar = -1;
        int photoFiles = 0;
    };

    // A table's value that starts out empty (below 0), so that one look-up both finds and
    // claims a key.
    struct Slot
    {
        qsizetype index = -1;
    };

    QString pathOf(qsizetype index) const { return m_prefix + m_entries[size_t(index)].name; }
    const Entry &entry(qsizetype index) const { return m_entries[size_t(index)]; }

    bool isLater(qsizetype index, qsizetype than) const { return FileName::plainLess(entry(than).name, entry(index).name); }
    // Of two entries filed under one key, the later in plain name order wins. `holder` is
    // the entry holding the key, none below 0.
    bool takesOver(qsizetype index, qsizetype holder) const { return holder < 0 || isLater(index, holder); }

    // The photo of entry `index`, as an index into m_made.
    qsizetype make(qsizetype index, std::optional<QString> sidecar = std::nullopt)
    {
        m_made.append(Photo(pathOf(index), std::move(sidecar)));
        m_madeFrom.push_back(index);
        m_dates.add(index);
        return m_made.size() - 1;
    }

    // The photo filed under `key` (a view into an entry's name) replaces an earlier one.
    void file(QStringView key, qsizetype index, std::optional<QString> sidecar = std::nullopt)
    {
        m_photos.insert(key, Slot{make(index, std::move(sidecar))});
    }

    QStringList sortedPaths(std::vector<qsizetype> indices) const
    {
        std::stable_sort(indices.begin(), indices.end(),
                         [this](qsizetype a, qsizetype b) { return FileName::plainLess(entry(a).name, entry(b).name); });
        QStringList paths;
        for (qsizetype index : indices)
            paths.append(pathOf(index));
        return paths;
    }

    const LowerStem &lowerStemOf(qsizetype index) const { return m_stems[size_t(m_stemOf[size_t(index)])]; }

    std::optional<QString> existingSidecar(qsizetype index) const
    {
        const qsizetype sidecar = lowerStemOf(index).sidecar;
        return sidecar < 0 ? std::nullopt : std::optional<QString>(pathOf(sidecar));
    }

    void gatherLowerStems()
    {
        for (qsizetype i = 0; i < qsizetype(m_entries.size()); ++i) {
            const Entry &each = entry(i);
            Slot &slot = m_lowerStems[each.lowerStem()];
            if (slot.index < 0) {
                slot.index = qsizetype(m_stems.size());
                m_stems.emplace_back();
            }
            m_stemOf.push_back(slot.index);
            LowerStem &stem = m_stems[size_t(slot.index)];
            if (each.kind == Kind::sidecar && takesOver(i, stem.sidecar))
                stem.sidecar = i;
            else if (isPhotoKind(each.kind))
                ++stem.photoFiles;
        }
    }

    void sortEntries()
    {
        for (qsizetype i = 0; i < qsizetype(m_entries.size()); ++i) {
            const Entry &each = entry(i);
            if (each.kind == Kind::raw) {
                // Only RAW photos are filed yet, so the key's holder is a RAW entry.
                Slot &photo = m_photos[each.stem()];
                if (takesOver(i, photo.index < 0 ? -1 : m_madeFrom[size_t(photo.index)]))
                    photo.index = make(i, existingSidecar(i));
            } else if (each.kind == Kind::jpeg) {
                Slot &jpeg = m_jpegs[each.stem()];
                if (takesOver(i, jpeg.index))
                    jpeg.index = i;
            } else if ((each.kind == Kind::recording && PanoRig::is360File(pathOf(i))) || each.kind == Kind::companion) {
                m_recordings[PanoRig::recordingKey(each.name)].push_back(i);
            } else if (isPhotoKind(each.kind)) { // other images, videos, flat previews
                m_others.push_back(i);
            }
        }
    }

    // The primary file of a recording: the lens-0 video named by the camera (the first in
    // plain name order), or else the lowest rank, the lower name breaking ties.
    std::optional<qsizetype> primaryOf(const std::vector<qsizetype> &recording) const
    {
        std::optional<qsizetype> best;
        for (qsizetype index : recording) {
            if (isLensZeroVideo(entry(index)) && (!best || isLater(*best, index)))
                best = index;
        }
        if (best)
            return best;
        for (qsizetype index : recording) {
            const Entry &each = entry(index);
            if (each.kind != Kind::recording)
                continue;
            const int rank = primaryRank(each.extension());
            const int bestRank = best ? primaryRank(entry(*best).extension()) : 3;
            if (rank < bestRank || (rank == bestRank && FileName::plainLess(each.name, entry(*best).name)))
                best = index;
        }
        return best;
    }

    void fileRecordings()
    {
        for (const std::vector<qsizetype> &recording : std::as_const(m_recordings)) {
            const std::optional<qsizetype> primary = primaryOf(recording);
            if (!primary) // companions alone, such as a lone .thm
                continue;
            std::vector<qsizetype> extras;
            std::copy_if(recording.begin(), recording.end(), std::back_inserter(extras),
                         [&](qsizetype index) { return index != *primary; });
            file(entry(*primary).name, *primary);
            m_made.back().setExtraFiles(sortedPaths(extras));
        }
    }

    // An .lrv copy of a video in the folder travels with that video instead of showing
    // as a photo of its own.
    void takeLowResolutionCopies()
    {
        QSet<QString> videoKeys;
        for (qsizetype index : m_others) {
            if (entry(index).extension() != QLatin1String("lrv")) {
                if (const std::optional<QString> key = Insta360::recordingKey(entry(index).name))
                    videoKeys.insert(*key);
            }
        }
        if (videoKeys.isEmpty())
            return;
        std::vector<qsizetype> kept;
        for (qsizetype index : m_others) {
            const std::optional<QString> key = entry(index).extension() == QLatin1String("lrv")
                                                   ? Insta360::recordingKey(entry(index).name)
                                                   : std::nullopt;
            if (key && videoKeys.contains(*key))
                m_lowResolution[*key].push_back(index);
            else
                kept.push_back(index);
        }
        m_others = std::move(kept);
    }

    void fileOthers()
    {
        for (qsizetype index : m_others) {
            const Entry &each = entry(index);
            // A video sharing its stem with another photo gets a sidecar of its own name
            // (clip.MP4.xmp), so the two never write into one file.
            std::optional<QString> sidecar = lowerStemOf(index).photoFiles >= 2
                                                 ? std::optional<QString>(pathOf(index) + QLatin1String(".xmp"))
                                                 : existingSidecar(index);
            file(each.name, index, std::move(sidecar));
            if (m_lowResolution.isEmpty())
                continue;
            if (const std::optional<QString> key = Insta360::recordingKey(each.name)) {
                const auto extras = m_lowResolution.constFind(*key);
                if (extras != m_lowResolution.constEnd())
                    m_made.back().setExtraFiles(sortedPaths(*extras));
            }
        }
    }

    void pairJPEGs()
    {
        for (auto jpeg = m_jpegs.cbegin(); jpeg != m_jpegs.cend(); ++jpeg) {
            const auto photo = m_photos.constFind(jpeg.key());
            if (photo != m_photos.constEnd())
                m_made[photo->index].setCompanionJPEG(pathOf(jpeg->index));
            else
                file(jpeg.key().text, jpeg->index);
        }
    }

    // The filed photos, dated and sorted in place: a folder's photos are many and large,
    // and a second array of them would cost as much as the pairing itself.
    QList<Photo> inFileManagerOrder()
    {
        QList<Photo> photos = std::move(m_made);
        const std::vector<qsizetype> kept = keepFiled(photos);
        const QList<qsizetype> order = TextOrder::permutation(namesOf(kept));
        const std::vector<std::optional<QDateTime>> &dates = m_dates.dates();
        for (qsizetype photo = 0; photo < photos.size(); ++photo)
            photos[photo].setFileDate(dates[size_t(kept[size_t(photo)])]);
        applyPermutation(photos, order);
        return photos;
    }

    // The names of those photos as text that refers to the entries' own characters: the
    // date-reading threads read those characters too, and copies that shared them would
    // write their reference counts into the lines it reads.
    QStringList namesOf(const std::vector<qsizetype> &made) const
    {
        QStringList names;
        names.reserve(qsizetype(made.size()));
        for (qsizetype each : made) {
            const QString &name = entry(m_madeFrom[size_t(each)]).name;
            names.append(QString::fromRawData(name.constData(), name.size()));
        }
        return names;
    }

    // Drops the photos that a later one replaced under their key (rare: A.CR3 beside
    // A.NEF), keeping the others' order; where each kept one was in m_made.
    std::vector<qsizetype> keepFiled(QList<Photo> &photos) const
    {
        std::vector<bool> filed(size_t(photos.size()), false);
        for (const Slot &made : std::as_const(m_photos))
            filed[size_t(made.index)] = true;
        std::vector<qsizetype> kept;
        kept.reserve(m_photos.size());
        for (qsizetype made = 0; made < photos.size(); ++made) {
            if (!filed[size_t(made)])
                continue;
            if (qsizetype(kept.size()) != made)
                photos[qsizetype(kept.size())] = std::move(photos[made]);
            kept.push_back(made);
        }
        photos.erase(photos.begin() + qsizetype(kept.size()), photos.end());
        return kept;
    }

    // Puts items[order[i]] at position i by following the permutation's cycles.
    static void applyPermutation(QList<Photo> &items, QList<qsizetype> order)
    {
        for (qsizetype start = 0; start < order.size(); ++start) {
            qsizetype current = start;
            while (order[current] != start) {
                const qsizetype next = order[current];
                std::swap(items[current], items[next]);
                order[current] = current;
                current = next;
            }
            order[current] = current;
        }
    }

    const QString m_prefix;
    const std::vector<Entry> &m_entries;
    QList<Photo> m_made;                          // every photo made, replaced ones included
    std::vector<qsizetype> m_madeFrom;            // the entry each was made from
    DateReading m_dates;                          // of each photo made
    QHash<TextKey, Slot> m_photos;            // photo key → index into m_made
    QHash<TextKey, Slot> m_jpegs;             // stem → JPEG-family entry
    QHash<TextKey, Slot> m_lowerStems;        // lower stem → index into m_stems
    std::vector<LowerStem> m_stems;
    std::vector<qsizetype> m_stemOf;              // each entry's index into m_stems
    std::vector<qsizetype> m_others;              // other images, videos, flat previews
    QMap<QString, std::vector<qsizetype>> m_recordings;      // recording key → its entries
    QHash<QString, std::vector<qsizetype>> m_lowResolution;  // recording key → .lrv copies
};

} // namespace

QStringList listing(const QString &folder)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList paths = FolderListing::names(listedItems(folder));
    // Local file systems such as ext4 list in no fixed order.
    std::sort(paths.begin(), paths.end(), FileName::plainLess);
    for (QString &name : paths)
        name.prepend(prefix);
    return paths;
}

QList<Photo> scan(const QString &folder)
{
    const FolderListing::DetailReader reader(folder);
    const Entries entries = photoEntries(reader, listedItems(folder));
    return Pairing(folder, reader, entries.list).photos();
}

std::optional<Photo> photoOf(const QString &file)
{
    const QString folder = FileName::folder(file);
    const QString lowerStem = FileName::stem(file).toLower();
    QList<FolderListing::Item> items = listedItems(folder);
    items.removeIf([&lowerStem](const FolderListing::Item &item) { return FileName::stem(item.name).toLower() != lowerStem; });
    const FolderListing::DetailReader reader(folder);
    const Entries entries = photoEntries(reader, items);
    for (Photo &photo : Pairing(folder, reader, entries.list).photos()) {
        if (photo.url() == file)
            return std::move(photo);
    }
    return std::nullopt;
}

} // namespace PhotoScanner
