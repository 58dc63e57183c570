// Find and replace over the shown sheet: the panel's query is read once on the main
// thread, the photos' values (and, when asked, their words) are read and matched in the
// background on copies, and the result comes back to the main thread to select, narrow
// the sheet or queue the writes.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/FindModel.h"
#include "KorveloCore/Metadata/IPTC.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>

namespace {

using WordsReader = std::function<std::optional<QStringList>(const Photo &photo)>;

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

void readWords(QList<Candidate> &candidates, const WordsReader &reader)
{
    QtConcurrent::blockingMap(candidates, [&reader](Candidate &candidate) {
        if (!candidate.photo.isVideo())
            candidate.words = reader(candidate.photo);
    });
}

IPTC::Changes asChanges(const QMap<QString, std::optional<QString>> &replaced)
{
    IPTC::Changes changes;
    for (auto field = replaced.cbegin(); field != replaced.cend(); ++field)
        changes.insert(field.key(), field.value() ? std::optional<IPTC::Value>(*field.value()) : std::nullopt);
    return changes;
}

FindOutcome search(QList<Candidate> candidates, const FindQuery &query, const QString &replacement, bool replace,
                   const WordsReader &reader)
{
    if (reader)
        readWords(candidates, reader);
    FindOutcome outcome;
    for (const Candidate &candidate : std::as_const(candidates)) {
        const IPTC::Values values = IPTC::read(candidate.photo);
        if (replace) {
            const QMap<QString, std::optional<QString>> replaced = query.replacing(values, replacement);
            if (!replaced.isEmpty())
                outcome.changes.insert(candidate.index, asChanges(replaced));
            continue;
        }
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

void MainController::runFind(FindModel &model, bool replace)
{
    if (!m_library)
        return;
    const std::shared_ptr<Library> library = m_library;
    QList<Candidate> candidates;
    for (const int index : candidateIndexes(*library, model.selectedOnly(), actionPhotos()))
        candidates.append(Candidate{.index = index, .photo = library->photos().at(index)});
    const FindQuery query = model.query();
    const QString replacement = model.replacement();
    const bool onlyMatches = model.switchToSelected();
    library->waitForWrites();
    model.setBusy(true);
    model.setResult(FindModel::searching(candidates.size()));

    const WordsReader reader = needsWords(query, replace) ? photoWords : nullptr;
    const QPointer<MainController> self(this);
    const QPointer<FindModel> panel(&model);
    const std::weak_ptr<Library> sheet = library;
    QThreadPool::globalInstance()->start([=] {
        const FindOutcome outcome = search(candidates, query, replacement, replace, reader);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                // A closed panel or a sheet no longer shown has nobody to show the result to;
                // the panel at least stops looking busy.
                if (panel)
                    panel->setBusy(false);
                const std::shared_ptr<Library> shown = sheet.lock();
                if (!self || !shown || self->m_library != shown)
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

void MainController::showMatches(const QList<int> &matches, bool onlyMatches)
{
    const QSet<int> matching(matches.cbegin(), matches.cend());
    if (onlyMatches)
        changeFilter([&](SheetFilter &filter) {
            filter.view = SheetFilter::View::selected;
            filter.selected = matching;
        });
    QSet<int> cells;
    const QList<QList<int>> members = m_library->members();
    for (int cell = 0; cell < members.size(); ++cell)
        if (std::any_of(members[cell].cbegin(), members[cell].cend(), [&](int index) { return matching.contains(index); }))
            cells.insert(cell);
    selectCells(cells);
    if (!cells.isEmpty())
        m_grid->centreOnItem(*std::min_element(cells.cbegin(), cells.cend()));
}
