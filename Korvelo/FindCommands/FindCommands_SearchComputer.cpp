// "Search this computer": the navigator's search field and "Find Folders and Photos on
// this computer..." search the desktop's index; a chosen hit opens as a contact sheet.
#include "Korvelo/FindCommands/FindCommands.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownGrid.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MetadataWindows/Find/SpotlightResultsView.h"
#include "Korvelo/MetadataWindows/Find/SpotlightSearch.h"
#include "Platform/Desktop/TrackerSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

#include <algorithm>

namespace {

// A folder opens as a sheet of its own; a file, or a package such as "Album.photoslibrary",
// opens its holding folder.
bool opensAsSheet(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.suffix().isEmpty();
}

} // namespace

void FindCommands::searchMyMac(const QString &text)
{
    if (!m_spotlight) {
        if (!desktopSearch)
            desktopSearch = std::make_unique<TrackerSearch>();
        m_spotlight = std::make_unique<SpotlightSearch>(*desktopSearch);
    }
    QPointer<FindCommands> self(this);
    m_spotlight->onOpen = [self](const QString &path) {
        if (!self)
            return;
        if (!opensAsSheet(path)) {
            self->openShowing(path);
            return;
        }
        self->m_neighbours.window.window()->raise();
        self->m_neighbours.window.window()->activateWindow();
        self->m_neighbours.loading.open({path}, false, true, false, false);
    };
    m_spotlight->run(text);
    SpotlightSearch &search = *m_spotlight;
    m_neighbours.panels.showPanel(QStringLiteral("spotlight"), QStringLiteral("Search this computer"), QSize(520, 560),
                                  [&search](std::function<void()>) { return new SpotlightResultsView(search); });
}

void FindCommands::openShowing(const QString &path)
{
    m_neighbours.window.window()->raise();
    m_neighbours.window.window()->activateWindow();
    const QString folder = QFileInfo(path).path();
    m_neighbours.loading.open({folder}, false, true, false, false);
    // A folder that could not be opened leaves another sheet shown: it is not searched.
    const std::shared_ptr<Library> &library = m_neighbours.sheet.library();
    if (!library || library->key() != Library::key({folder}))
        return;
    const QString wanted = QDir::cleanPath(path);
    const QList<Photo> &photos = library->photos();
    auto isFile = [&](const Photo &photo) { return QDir::cleanPath(photo.url()) == wanted; };
    auto isCompanion = [&](const Photo &photo) {
        return photo.companionJPEG() && QDir::cleanPath(*photo.companionJPEG()) == wanted;
    };
    auto found = std::find_if(photos.cbegin(), photos.cend(), isFile);
    if (found == photos.cend())
        found = std::find_if(photos.cbegin(), photos.cend(), isCompanion);
    if (found == photos.cend())
        return;
    const int photo = int(found - photos.cbegin());
    const QList<QList<int>> members = library->members();
    const auto cell = std::find_if(members.cbegin(), members.cend(), [&](const QList<int> &group) { return group.contains(photo); });
    if (cell == members.cend())
        return;
    const int position = int(cell - members.cbegin());
    m_neighbours.grid.grid()->centreOnItem(position);
    m_neighbours.cells.selectCells({position});
}
