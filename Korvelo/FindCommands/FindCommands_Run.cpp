// Find and replace over the shown sheet: the panel's query is read once on the main
// thread, the photos' values (and, when asked, their words) are read and matched in the
// background on copies, and the result comes back to the main thread to select, narrow
// the sheet or queue the writes.
#include "Korvelo/FindCommands/FindCommands.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownGrid.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "KorveloCore/Analysis/FolderWords.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Projects/Project.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <map>
#include <numeric>

namespace {

// Where a run gets the words in photos: text recognition for photos outside projects
// (none: not installed), the people scan's words for project photos, and the folder
// caches under `root` that spare a second run the reading.
struct WordSources
{
    std::function<std::optional<QStringList>(const QString &path)> read;
    std::function<std::optional<QStringList>(const Project &project, const QString &path)> project;
    QString root;
};

// Posts a progress line to the panel; any thread.
using Progress = std::function<void(const QString &line)>;

// One photo a run looks at: its index, a copy taken on the main thread, and its words
// (none: in a project not read for words yet).
struct Candidate
{
    int index;
    Photo photo;
    std::optional<QStringList> words = QStringList();
};

// What the background half of a run found.
struct FindOutcome
{
    QList<int> matches;                // find: photo indices, ascending
    QMap<int, IPTC::Changes> changes;  // replace: per photo index
    qsizetype unread = 0;              // find: photos of projects without words yet
};

// A person's sheet looks only at that person's photos; "Selected photos only" at the
// action photos; otherwise every photo, hidden ones included.
QList<int> candidateIndexes(const Library &library, bool selectedOnly, QList<int> actionPhotos)
{
    QList<int> indexes;
    if (selectedOnly) {
        indexes = std::move(actionPhotos);
    } else if (library.person() && !library.personPhotos().isEmpty()) {
        indexes = QList<int>(library.personPhotos().cbegin(), library.personPhotos().cend());
    } else {
        indexes.resize(library.photos().size());
        std::iota(indexes.begin(), indexes.end(), 0);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Words are read for finds that look in them; a replace never touches them.
bool needsWords(const FindQuery &query, bool replace)
{
    return !replace && (query.fields.isEmpty() || query.fields.contains(FindQuery::wordsInPhotos));
}

// A photo outside any project whose folder's cache lacks its words.
struct Unread
{
    Candidate *candidate;
    FolderWords *cache;
};

// Reads the photos no cache knows, all at once, reporting every 25th, and caches what it
// finds: a photo read without text is cached too, so it is not read again.
void readUnread(QList<Unread> &unread, const WordSources &sources, const Progress &progress)
{
    progress(FindModel::readingWords(unread.size()));
    QMutex lock;
    qsizetype done = 0;
    QtConcurrent::blockingMap(unread, [&](Unread &photo) {
        const QString path = photo.candidate->photo.url();
        const std::optional<QStringList> words = sources.read(path);
        if (words)
            photo.cache->set(path, *words);
        const QMutexLocker locked(&lock);
        photo.candidate->words = words.value_or(QStringList());
        if (++done % 25 == 0)
            progress(FindModel::readingProgress(done, unread.size()));
    });
}

// Fills in each photo's words: a project photo's from its people scan, any other's from
// its folder's cache, reading only the photos the caches lack.
void gatherWords(QList<Candidate> &candidates, const WordSources &sources, const Progress &progress)
{
    std::map<QString, std::unique_ptr<FolderWords>> caches;
    // A sheet holds thousands of photos of a few folders: each folder's project is looked
    // up once.
    QHash<QString, std::optional<Project>> projects;
    QList<Unread> unread;
    for (Candidate &candidate : candidates) {
        if (candidate.photo.isVideo())
            continue;
        const QString path = candidate.photo.url();
        const QString folder = QFileInfo(path).path();
        auto known = projects.constFind(folder);
        if (known == projects.cend())
            known = projects.insert(folder, Project::containing(folder));
        if (const std::optional<Project> &project = *known) {
            candidate.words = sources.project ? sources.project(*project, path) : std::nullopt;
            continue;
        }
        std::unique_ptr<FolderWords> &cache = caches[folder];
        if (!cache)
            cache = std::make_unique<FolderWords>(folder, sources.root);
        if (std::optional<QStringList> cached = cache->words(path))
            candidate.words = std::move(*cached);
        else if (sources.read)
            unread.append({&candidate, cache.get()});
    }
    if (unread.isEmpty())
        return;
    readUnread(unread, sources, progress);
    QSet<FolderWords *> changed;
    for (const Unread &photo : unread)
        changed.insert(photo.cache);
    for (FolderWords *cache : changed)
        cache->save();
}

// A list field's items with every match replaced in each item on its own, so items are
// never split or joined by the replace; none when no single item holds a match (the match
// spans items, and the joined text takes the replacement instead).
std::optional<std::optional<IPTC::Value>> replacedItems(const FindQuery &query, const QString &field,
                                                        const QStringList &items, const QString &replacement)
{
    QStringList kept;
    bool changed = false;
    for (const QString &item : items) {
        const QMap<QString, std::optional<QString>> replaced = query.replacing({{field, item}}, replacement);
        if (replaced.isEmpty()) {
            kept.append(item);
            continue;
        }
        changed = true;
        if (const std::optional<QString> now = replaced.value(field))
            kept.append(*now);
    }
    if (!changed)
        return std::nullopt;
    return kept.isEmpty() ? std::nullopt : std::optional<IPTC::Value>(IPTC::Value::fromItems(kept));
}

// What a replace writes into one photo: each changed field, a list field item by item.
IPTC::Changes replacedChanges(const FindQuery &query, const QString &packet, const QString &replacement)
{
    const IPTC::Items items = IPTC::readItems(packet);
    const QMap<QString, std::optional<QString>> replaced = query.replacing(IPTC::read(packet), replacement);
    IPTC::Changes changes;
    for (auto field = replaced.cbegin(); field != replaced.cend(); ++field) {
        const auto listed = items.constFind(field.key());
        if (listed != items.cend())
            if (std::optional<std::optional<IPTC::Value>> itemwise = replacedItems(query, field.key(), *listed, replacement)) {
                changes.insert(field.key(), *itemwise);
                continue;
            }
        changes.insert(field.key(), field.value() ? std::optional<IPTC::Value>(*field.value()) : std::nullopt);
    }
    return changes;
}

FindOutcome search(QList<Candidate> candidates, const FindQuery &query, const QString &replacement, bool replace,
                   const std::optional<WordSources> &sources, const Progress &progress)
{
    if (sources)
        gatherWords(candidates, *sources, progress);
    FindOutcome outcome;
    for (const Candidate &candidate : std::as_const(candidates)) {
        const QString packet = IPTC::packet(candidate.photo).value_or(QString());
        if (replace) {
            const IPTC::Changes changes = replacedChanges(query, packet, replacement);
            if (!changes.isEmpty())
                outcome.changes.insert(candidate.index, changes);
            continue;
        }
        const IPTC::Values values = IPTC::read(packet);
        if (!candidate.words)
            ++outcome.unread;
        const QString filename = QFileInfo(candidate.photo.url()).fileName();
        if (query.matches(filename, values, candidate.words.value_or(QStringList())))
            outcome.matches.append(candidate.index);
    }
    return outcome;
}

void writeReplacements(Library &library, const QMap<int, IPTC::Changes> &changes, const QPointer<FindModel> &model)
{
    if (changes.isEmpty()) {
        if (model)
            model->setResult(FindModel::nothingToReplace());
        return;
    }
    const qsizetype count = changes.size();
    if (model)
        model->setResult(FindModel::replacing(count));
    library.writeMetadata(
        changes.keys(), [changes](int index) { return changes.value(index); },
        [model, count](const QStringList &failures) {
            if (!model)
                return;
            model->setResult(failures.isEmpty() ? FindModel::replaced(count)
                                                : FindModel::notSaved(failures.size(), failures.first()));
        });
}

} // namespace

void FindCommands::runFind(FindModel &model, bool replace)
{
    if (!m_neighbours.sheet.library())
        return;
    const std::shared_ptr<Library> library = m_neighbours.sheet.library();
    QList<Candidate> candidates;
    for (const int index : candidateIndexes(*library, model.selectedOnly(), m_neighbours.cells.actionPhotos()))
        candidates.append(Candidate{.index = index, .photo = library->photos().at(index)});
    const FindQuery query = model.query();
    const QString replacement = model.replacement();
    const bool onlyMatches = model.switchToSelected();
    library->waitForWrites();
    model.setBusy(true);
    model.setResult(FindModel::searching(candidates.size()));

    std::optional<WordSources> sources;
    if (needsWords(query, replace))
        sources = WordSources{.read = readPhotoWords, .project = projectWords, .root = FolderWords::root()};
    const QPointer<FindCommands> self(this);
    const QPointer<FindModel> panel(&model);
    const std::weak_ptr<Library> sheet = library;
    const Progress progress = [panel](const QString &line) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [panel, line] {
                if (panel)
                    panel->setResult(line);
            },
            Qt::QueuedConnection);
    };
    QThreadPool::globalInstance()->start([=] {
        const FindOutcome outcome = search(candidates, query, replacement, replace, sources, progress);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                // A closed panel or a sheet no longer shown has nobody to show the result to;
                // the panel at least stops looking busy.
                if (panel)
                    panel->setBusy(false);
                const std::shared_ptr<Library> shown = sheet.lock();
                if (!self || !shown || self->m_neighbours.sheet.library() != shown)
                    return;
                if (replace) {
                    writeReplacements(*shown, outcome.changes, panel);
                    return;
                }
                if (panel)
                    panel->setResult(FindModel::found(outcome.matches.size(), outcome.unread));
                if (outcome.matches.isEmpty())
                    Beep::sound();
                else
                    self->showMatches(outcome.matches, onlyMatches);
            },
            Qt::QueuedConnection);
    });
}

void FindCommands::showMatches(const QList<int> &matches, bool onlyMatches)
{
    const QSet<int> matching(matches.cbegin(), matches.cend());
    if (onlyMatches)
        m_neighbours.filtering.changeFilter([&](SheetFilter &filter) {
            filter.view = SheetFilter::View::selected;
            filter.selected = matching;
        });
    QSet<int> cells;
    const QList<QList<int>> members = m_neighbours.sheet.library()->members();
    for (int cell = 0; cell < members.size(); ++cell)
        if (std::any_of(members[cell].cbegin(), members[cell].cend(), [&](int index) { return matching.contains(index); }))
            cells.insert(cell);
    m_neighbours.cells.selectCells(cells);
    if (!cells.isEmpty())
        m_neighbours.grid.grid()->centreOnItem(*std::min_element(cells.cbegin(), cells.cend()));
}
