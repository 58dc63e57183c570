// Which photos a command acts on, and the Select menu's changes of the grid selection.
#include "Korvelo/MainWindow/SheetTargets.h"

#include "Korvelo/MainWindow/NothingFound.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Window/MessageWindows.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Platform/Settings/Defaults.h"

namespace {

// Turns the grid's selected cells into photo indices for commands, and tests on photos back into
// selected cells. opPhotos() serves operations: it gives the current photo while previewKey()
// holds, else what actionPhotos() reads from the selection. The Select commands go the other way:
// they gather a set of cells, hand it to the grid and have the status line updated. Cells number
// the library's groups while photos index its photos(), so a cell number holds only until the next
// regroup. Transferred marks live in the settings as paths, apart from the library.
const QString transferredKey = QStringLiteral("transferredPaths");

QSet<QString> transferredPaths()
{
    const QStringList paths = Defaults::standard().stringListValue(transferredKey).value_or(QStringList());
    return QSet<QString>(paths.cbegin(), paths.cend());
}

} // namespace

SheetTargets::SheetTargets(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

QList<int> SheetTargets::opPhotos() const
{
    if (m_neighbours.keys.previewKey()) {
        const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
        // Without a current photo the list is empty; it doesn't fall back to the grid's selection,
        // which isn't what the user is looking at.
        return current ? QList<int>{*current} : QList<int>{};
    }
    // actionPhotos() lists a photo once however the cells hold it.
    return actionPhotos();
}

QList<int> SheetTargets::actionPhotos() const
{
    if (!m_neighbours.sheet.library() || !m_neighbours.sheet.grid())
        return {};
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    const bool stacks = isStacked();
    QList<int> photos;
    QSet<int> seen;
    const auto add = [&](int photo) {
        if (!seen.contains(photo)) {
            seen.insert(photo);
            photos.append(photo);
        }
    };
    for (int cell : m_neighbours.sheet.grid()->selectedItems()) {
        // The grid holds its selection by cell number, apart from the groups, so a number the
        // present groups don't reach is passed over.
        if (cell < 0 || cell >= groups.size())
            continue;
        // With the groups {4, 5} and {6} both selected, stacks give 4 and 6, and without stacks
        // the result is 4, 5 and 6.
        if (stacks) {
            add(groups.first(cell));
            continue;
        }
        for (int photo : groups.at(cell))
            add(photo);
    }
    return photos;
}

// Unlike actionPhotos(), this keeps the hidden members of stacks and doesn't drop repeats. The
// toolbar relies on the hidden members to find a selection again after the groups have changed.
QList<int> SheetTargets::selectedPhotos() const
{
    QList<int> photos;
    if (!m_neighbours.sheet.library() || !m_neighbours.sheet.grid())
        return photos;
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    for (int cell : m_neighbours.sheet.grid()->selectedItems())
        if (cell >= 0 && cell < groups.size())
            for (int photo : groups.at(cell))
                photos.append(photo);
    return photos;
}

bool SheetTargets::isStacked() const
{
    const Library *library = m_neighbours.sheet.library().get();
    // This can differ from the library's own isStacked(): a stacked library with a narrowing
    // filter and stackWhileFiltering() off answers false here, and its cells then stand for all
    // their members.
    return library && library->isStacked() && (!library->filter().narrows() || library->stackWhileFiltering());
}

std::optional<Project> SheetTargets::projectHere() const
{
    if (!m_neighbours.sheet.library() || m_neighbours.sheet.library()->folders().isEmpty())
        return std::nullopt;
    // Only the first folder decides, also for a sheet made of several folders.
    std::optional<Project> project = Project::containing(m_neighbours.sheet.library()->folders().first());
    if (!project)
        return std::nullopt;
    const QStringList known = Defaults::standard().stringListValue(QStringLiteral("projects")).value_or(QStringList());
    if (!known.contains(project->folder))
        return std::nullopt;
    return project;
}

void SheetTargets::selectCells(const QSet<int> &cells)
{
    m_neighbours.sheet.grid()->setSelection(cells);
    m_neighbours.status->updateStatus();
}

void SheetTargets::selectAll()
{
    if (m_neighbours.keys.previewKey() || !m_neighbours.sheet.library())
        return;
    QSet<int> cells;
    const qsizetype count = m_neighbours.sheet.library()->groups().size();
    cells.reserve(count);
    for (int cell = 0; cell < count; ++cell)
        cells.insert(cell);
    selectCells(cells);
}

void SheetTargets::selectOthers()
{
    if (m_neighbours.keys.previewKey() || !m_neighbours.sheet.library())
        return;
    if (m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe)
        m_neighbours.sheet.showGrid();
    QSet<int> cells;
    const qsizetype count = m_neighbours.sheet.library()->groups().size();
    // The cells come from the groups rather than from the grid's selection: of four cells with 1
    // selected, the result is 0, 2 and 3. With all selected it is empty, which clears the
    // selection.
    for (int cell = 0; cell < count; ++cell)
        if (!m_neighbours.sheet.grid()->isSelected(cell))
            cells.insert(cell);
    selectCells(cells);
}

void SheetTargets::selectWhere(const std::function<bool(const Photo &)> &test, const QString &none)
{
    if (m_neighbours.keys.previewKey() || !m_neighbours.sheet.library())
        return;
    if (m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe)
        m_neighbours.sheet.showGrid();
    selectFound(cellsShowing(test), none);
}

void SheetTargets::selectFound(const QSet<int> &cells, const QString &none)
{
    // The selection is replaced even when nothing was found, so a search without a match leaves
    // the grid with no cell selected.
    m_neighbours.sheet.grid()->setSelection(cells);
    if (!cells.isEmpty()) {
        m_neighbours.status->updateStatus();
        return;
    }
    Beep::sound();
    m_neighbours.status->updateStatusSaying(none);
}

void SheetTargets::selectTagged()
{
    // previewKey() isn't asked here, unlike in selectWhere(), so the command also works from the
    // loupe.
    if (!m_neighbours.sheet.library())
        return;
    if (m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe)
        m_neighbours.sheet.showGrid();
    selectFound(cellsShowing([](const Photo &photo) { return photo.isTagged(); }), QStringLiteral("No photos are tagged"));
}

void SheetTargets::selectTransferred()
{
    if (!m_neighbours.sheet.library())
        return;
    const QSet<QString> transferred = transferredPaths();
    QSet<int> cells;
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    // Every member of a group is tested, not just the shown photo as in cellsShowing(), so a stack
    // is selected when the marked photo is hidden in it. One match settles the cell.
    for (int cell = 0; cell < groups.size(); ++cell)
        for (int photo : groups.at(cell))
            if (transferred.contains(m_neighbours.sheet.library()->photos().at(photo).url())) {
                cells.insert(cell);
                break;
            }
    selectFound(cells, QStringLiteral("No photos are marked transferred"));
}

// Marks are later compared with Photo::url() as plain strings, so `path` must be spelled the same
// way to be found again.
void SheetTargets::markTransferred(const QString &path)
{
    QSet<QString> transferred = transferredPaths();
    if (!transferred.contains(path)) {
        transferred.insert(path);
        Defaults::standard().setValue(transferredKey, QStringList(transferred.cbegin(), transferred.cend()));
    }
}

void SheetTargets::clearTransferred()
{
    if (!m_neighbours.sheet.library())
        return;
    QList<int> photos = opPhotos();
    // opPhotos() lists only the shown photo of each selected stack, so hidden members keep their
    // marks; with an empty list, this loop takes in every photo of the library, hidden ones too.
    if (photos.isEmpty())
        for (int photo = 0; photo < m_neighbours.sheet.library()->photos().size(); ++photo)
            photos.append(photo);
    QSet<QString> transferred = transferredPaths();
    qsizetype cleared = 0;
    // remove() tells whether the path was listed, so the count covers marks really taken away:
    // three photos of which one was marked give 1.
    for (int photo : photos)
        cleared += transferred.remove(m_neighbours.sheet.library()->photos().at(photo).url()) ? 1 : 0;
    // The mark shows only on a cell's badge, which an unmarked sheet lacks already.
    if (cleared == 0) {
        m_neighbours.status->updateStatusSaying(QStringLiteral("Nothing was marked transferred"));
        return;
    }
    Defaults::standard().setValue(transferredKey, QStringList(transferred.cbegin(), transferred.cend()));
    // Only badges change and the groups stay as they are, so redrawing the cells in view is enough
    // and the selection is kept.
    m_neighbours.sheet.grid()->reloadItems(m_neighbours.sheet.grid()->visibleItems());
    m_neighbours.status->updateStatusSaying(QStringLiteral("Transferred mark cleared from ") + SheetStatus::photoCount(cleared));
}

std::function<bool(const Photo &)> SheetTargets::ratingTest(int tag)
{
    // noneRated() has the same constant, and both must change together or the message stops
    // matching the test. A photo rated 3 passes tag 6 and tag 3, and an unrated one passes tag 0.
    constexpr int anyRating = 6;
    if (tag == anyRating)
        return [](const Photo &photo) { return photo.rating() >= 1; };
    return [tag](const Photo &photo) { return photo.rating() == tag; };
}

std::function<bool(const Photo &)> SheetTargets::classTest(int tag)
{
    constexpr int anyClass = 9;
    if (tag == anyClass)
        return [](const Photo &photo) { return photo.colorClass() >= 1; };
    return [tag](const Photo &photo) { return photo.colorClass() == tag; };
}

QString SheetTargets::noneRated(int tag)
{
    constexpr int anyRating = 6;
    if (tag == anyRating)
        return QStringLiteral("No photos are rated");
    return NothingFound::rated(tag);
}

QString SheetTargets::noneInClass(int tag)
{
    constexpr int anyClass = 9;
    return tag == anyClass ? QStringLiteral("No photos have a color class") : NothingFound::inClass(tag);
}

bool SheetTargets::isRotated(const Photo &photo)
{
    // Orientation 1 is upright in EXIF, and a photo without a value counts as not rotated.
    // Mirrored orientations such as 2 pass as well as turned ones such as 6.
    return photo.orientation() && *photo.orientation() != 1;
}

bool SheetTargets::isCropped(const Photo &photo)
{
    return photo.crop().has_value();
}

// A returned list is never empty, so callers need to check only for nullopt. `verb` completes the
// sentence in the alert, as "rename" does in "Select the photos to rename first."
std::optional<QList<int>> SheetTargets::needPhotos(const QString &verb)
{
    if (m_neighbours.sheet.library()) {
        const QList<int> photos = opPhotos();
        if (!photos.isEmpty())
            return photos;
    }
    Alert alert{QStringLiteral("No photos selected"), QStringLiteral("Select the photos to ") + verb + QStringLiteral(" first."),
                {QStringLiteral("OK")}};
    // A runner that has been set takes the alert in place of the modal window. A self-test run
    // without one shows nothing, since a modal alert would wait for somebody to dismiss it.
    if (m_neighbours.messages.alertRunner())
        m_neighbours.messages.alertRunner()(alert);
    else if (!m_neighbours.windows.selfTestRun())
        alert.runModal();
    return std::nullopt;
}

// Needs a shown library, which the callers check first. Only the first member of each group is
// tested, so a hidden member that passes doesn't select its stack.
QSet<int> SheetTargets::cellsShowing(const std::function<bool(const Photo &)> &test) const
{
    QSet<int> cells;
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    for (int cell = 0; cell < groups.size(); ++cell)
        if (test(m_neighbours.sheet.library()->photos().at(groups.first(cell))))
            cells.insert(cell);
    return cells;
}
