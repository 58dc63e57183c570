// Which photos a command acts on, and the Select menu's changes of the grid selection.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Platform/Defaults.h"

namespace {

const QString transferredKey = QStringLiteral("transferredPaths");

QSet<QString> transferredPaths()
{
    const QStringList paths = Defaults::standard().stringListValue(transferredKey).value_or(QStringList());
    return QSet<QString>(paths.cbegin(), paths.cend());
}

} // namespace

QList<int> MainController::opPhotos() const
{
    if (previewKey()) {
        const std::optional<int> current = currentPhotoIndex();
        return current ? QList<int>{*current} : QList<int>{};
    }
    // actionPhotos() lists a photo once however the cells hold it.
    return actionPhotos();
}

QList<int> MainController::actionPhotos() const
{
    if (!m_library || !m_grid)
        return {};
    const PhotoGroups &groups = m_library->groups();
    const bool stacks = isStacked();
    QList<int> photos;
    QSet<int> seen;
    const auto add = [&](int photo) {
        if (!seen.contains(photo)) {
            seen.insert(photo);
            photos.append(photo);
        }
    };
    for (int cell : m_grid->selectedItems()) {
        if (cell < 0 || cell >= groups.size())
            continue;
        if (stacks) {
            add(groups.first(cell));
            continue;
        }
        for (int photo : groups.at(cell))
            add(photo);
    }
    return photos;
}

QList<int> MainController::selectedPhotos() const
{
    QList<int> photos;
    if (!m_library || !m_grid)
        return photos;
    const PhotoGroups &groups = m_library->groups();
    for (int cell : m_grid->selectedItems())
        if (cell >= 0 && cell < groups.size())
            for (int photo : groups.at(cell))
                photos.append(photo);
    return photos;
}

bool MainController::isStacked() const
{
    return m_library && m_library->isStacked() && (!m_library->filter().narrows() || m_library->stackWhileFiltering());
}

std::optional<Project> MainController::projectHere() const
{
    if (!m_library || m_library->folders().isEmpty())
        return std::nullopt;
    std::optional<Project> project = Project::containing(m_library->folders().first());
    if (!project)
        return std::nullopt;
    const QStringList known = Defaults::standard().stringListValue(QStringLiteral("projects")).value_or(QStringList());
    if (!known.contains(project->folder))
        return std::nullopt;
    return project;
}

void MainController::selectCells(const QSet<int> &cells)
{
    m_grid->setSelection(cells);
    updateStatus();
}

void MainController::selectAll()
{
    if (previewKey() || !m_library)
        return;
    QSet<int> cells;
    const qsizetype count = m_library->groups().size();
    cells.reserve(count);
    for (int cell = 0; cell < count; ++cell)
        cells.insert(cell);
    selectCells(cells);
}

void MainController::selectOthers()
{
    if (previewKey() || !m_library)
        return;
    if (m_mode == Mode::loupe)
        showGrid();
    QSet<int> cells;
    const qsizetype count = m_library->groups().size();
    for (int cell = 0; cell < count; ++cell)
        if (!m_grid->isSelected(cell))
            cells.insert(cell);
    selectCells(cells);
}

void MainController::selectWhere(const std::function<bool(const Photo &)> &test)
{
    if (previewKey() || !m_library)
        return;
    if (m_mode == Mode::loupe)
        showGrid();
    QSet<int> cells;
    const PhotoGroups &groups = m_library->groups();
    for (int cell = 0; cell < groups.size(); ++cell)
        if (test(m_library->photos().at(groups.first(cell))))
            cells.insert(cell);
    m_grid->setSelection(cells);
    if (cells.isEmpty())
        Beep::sound();
    updateStatus();
}

void MainController::selectTagged()
{
    if (!m_library)
        return;
    if (m_mode == Mode::loupe)
        showGrid();
    QSet<int> cells;
    const PhotoGroups &groups = m_library->groups();
    for (int cell = 0; cell < groups.size(); ++cell)
        if (m_library->photos().at(groups.first(cell)).isTagged())
            cells.insert(cell);
    selectCells(cells);
}

void MainController::selectTransferred()
{
    if (!m_library)
        return;
    const QSet<QString> transferred = transferredPaths();
    QSet<int> cells;
    const PhotoGroups &groups = m_library->groups();
    for (int cell = 0; cell < groups.size(); ++cell)
        for (int photo : groups.at(cell))
            if (transferred.contains(m_library->photos().at(photo).url())) {
                cells.insert(cell);
                break;
            }
    selectCells(cells);
}

void MainController::clearTransferred()
{
    if (!m_library)
        return;
    QList<int> photos = opPhotos();
    if (photos.isEmpty())
        for (int photo = 0; photo < m_library->photos().size(); ++photo)
            photos.append(photo);
    QSet<QString> transferred = transferredPaths();
    for (int photo : photos)
        transferred.remove(m_library->photos().at(photo).url());
    Defaults::standard().setValue(transferredKey, QStringList(transferred.cbegin(), transferred.cend()));
    m_grid->reloadItems(m_grid->visibleItems());
}

std::function<bool(const Photo &)> MainController::ratingTest(int tag)
{
    constexpr int anyRating = 6;
    if (tag == anyRating)
        return [](const Photo &photo) { return photo.rating() >= 1; };
    return [tag](const Photo &photo) { return photo.rating() == tag; };
}

std::function<bool(const Photo &)> MainController::classTest(int tag)
{
    constexpr int anyClass = 9;
    if (tag == anyClass)
        return [](const Photo &photo) { return photo.colorClass() >= 1; };
    return [tag](const Photo &photo) { return photo.colorClass() == tag; };
}

bool MainController::isRotated(const Photo &photo)
{
    return photo.orientation() && *photo.orientation() != 1;
}

bool MainController::isCropped(const Photo &photo)
{
    return photo.crop().has_value();
}
