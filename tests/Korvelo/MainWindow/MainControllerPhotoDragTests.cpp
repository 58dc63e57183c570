#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/PhotoDrag.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

// Photos dragged out of a sheet of real JPEGs, some of them stacked, and dropped back into
// it; the drag data is the one the grid hands the system.
class MainControllerPhotoDrag : public LoupeToolsTest
{
protected:
    std::unique_ptr<QMimeData> drag(const QList<int> &cells)
    {
        return std::unique_ptr<QMimeData>(controller.dragData(cells));
    }
    QStringList shown() const { return shownNames(*controller.library()); }
    QList<int> selected() const { return grid.selectedItems(); }
};

TEST_F(MainControllerPhotoDrag, TheDragCarriesEachCellsShownPhotoOnceItsQueuedWritesAreOnDisk)
{
    showSheet({2, 1, 1});
    controller.library()->update({3}, [](Photo &photo) { photo.setRating(4); });

    ASSERT_TRUE(controller.canDragItems({0, 2}));
    const std::unique_ptr<QMimeData> data = drag({0, 2});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(url(0)), QUrl::fromLocalFile(url(3))}))
        << "a stack gives the photo on show only";
    EXPECT_EQ(PhotoDrag::type(), "org.korvelo.Korvelo.photo-paths");
    EXPECT_EQ(PhotoDrag::paths(data.get()), (QStringList{url(0), url(3)}));
    EXPECT_EQ(Library::readCullFields(controller.library()->photos().at(3), LibraryServices::current()).photo.rating(), 4)
        << "a receiver copying the file gets the rating just given";

    grid.setLoupeCursor(true);
    EXPECT_FALSE(controller.canDragItems({0})) << "the magnifier presses, it does not drag";
}

// Only the program's own type names photos, and only the shown sheet's: plain files from a
// file manager, or paths of a sheet no longer shown, carry none.
TEST_F(MainControllerPhotoDrag, ADragNamingNoPhotoOfTheSheetCarriesNone)
{
    showSheet({1, 1});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(url(0))});
    QMimeData strangers;
    strangers.setData(PhotoDrag::type(), (folder() + "/elsewhere/IMG_000.JPG\n/IMG_001.JPG").toUtf8());
    for (const QMimeData *data : {&files, &strangers}) {
        EXPECT_TRUE(controller.folderChanges().photosInDrag(PhotoDrag::paths(data)).isEmpty());
        EXPECT_FALSE(controller.canDrop(data));
    }
}

TEST_F(MainControllerPhotoDrag, ADraggedStackMovesWholeBeforeTheTargetCellAndStaysSelected)
{
    showSheet({1, 2, 1, 1});
    const std::unique_ptr<QMimeData> data = drag({1});
    EXPECT_FALSE(controller.canDrop(data.get())) << "sorted by time: the order is not the user's";
    EXPECT_FALSE(controller.acceptDrop(data.get(), 0));

    controller.sheetToolbarCommands().setSort(SortMethod::arrangement, false);
    ASSERT_TRUE(controller.canDrop(data.get()));
    ASSERT_TRUE(controller.acceptDrop(data.get(), 4));
    EXPECT_EQ(controller.library()->currentOrder(),
              (QStringList{url(0), url(3), url(4), url(1), url(2)}));
    EXPECT_EQ(shown(), (QStringList{"IMG_000.JPG", "IMG_003.JPG", "IMG_004.JPG", "IMG_001.JPG"}));
    EXPECT_EQ(selected(), QList<int>{3});

    // Dropped onto a cell it moves before it.
    const std::unique_ptr<QMimeData> last = drag({2});
    ASSERT_TRUE(controller.acceptDrop(last.get(), 0));
    EXPECT_EQ(shown(), (QStringList{"IMG_004.JPG", "IMG_000.JPG", "IMG_003.JPG", "IMG_001.JPG"}));
    EXPECT_EQ(selected(), QList<int>{0});
}

// A drag that did not start in this grid (here: no drag of the grid's at all) is left to
// the grid's parent, even when it names the sheet's photos.
TEST_F(MainControllerPhotoDrag, TheGridTakesBackOnlyItsOwnDrags)
{
    showSheet({1, 1});
    controller.sheetToolbarCommands().setSort(SortMethod::arrangement, false);
    grid.resize(800, 600);
    grid.show();
    const std::unique_ptr<QMimeData> data = drag({1});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(shown(), (QStringList{"IMG_000.JPG", "IMG_001.JPG"}));
}

} // namespace
