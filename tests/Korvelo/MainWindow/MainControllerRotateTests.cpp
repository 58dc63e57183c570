/*
 * Tests turning and mirroring photos on a contact sheet, and undoing it. A turn is checked in the
 * library's memory and in the sidecar, which is read only after the pending writes have finished.
 * In the expected orientations the first argument counts clockwise quarter turns and the second
 * says whether the picture is mirrored. Set-up selects the first of two photos, which leaves the
 * second to show that unselected photos stay as they are.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/MainWindow/PhotoRotation.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include <QFile>
#include <QUndoStack>

namespace {

class MainControllerRotate : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The undo stack is static, so commands left by an earlier test would spoil the counts.
        MainController::undo().clear();
        controller.setGrid(&grid);
        raw(QStringLiteral("IMG_0101"));
        raw(QStringLiteral("IMG_0102"));
        show(open());
        grid.setSelection({0});
    }

    // The grid is reloaded after the library is set, so that its cells match the new photos before
    // anything is selected. The undo test calls this again to replace the sheet.
    void show(std::shared_ptr<Library> library)
    {
        controller.setLibrary(std::move(library));
        grid.reloadData();
    }

    // The shown orientation of the photo in cell `item`, in memory.
    Orientation orientation(int item) const
    {
        // A cell number is not a photo index: visible() maps one to the other. A photo without an
        // orientation counts as 1, the upright EXIF value.
        const Library &library = *controller.library();
        return Orientation::fromExif(library.photos().at(library.visible().at(item)).orientation().value_or(1));
    }

    // The orientation written into the sidecar of the photo in cell `item`.
    std::optional<qint64> written(int item) const
    {
        Library &library = *controller.library();
        library.waitForWrites();
        QFile sidecar(library.photos().at(library.visible().at(item)).sidecar());
        if (!sidecar.open(QIODevice::ReadOnly))
            return std::nullopt;
        return OrientationFiles::read(QString::fromUtf8(sidecar.readAll()));
    }

    // Members are destroyed in reverse order, so the grid outlives the controller that was given
    // its address.
    GridView grid;
    MainController controller;
};

} // namespace

TEST_F(MainControllerRotate, FourClockwiseTurnsBringThePhotoBackAndEachIsInTheSidecar)
{
    // The fourth turn is compared with a count of 4, which must equal a count of 0: quarter turns
    // wrap at four.
    for (int turn = 1; turn <= 4; ++turn) {
        controller.photoRotation().rotateSelection(true);
        EXPECT_EQ(orientation(0), Orientation(turn, false)) << turn;
        EXPECT_EQ(written(0), Orientation(turn, false).exif()) << turn;
    }
    EXPECT_EQ(orientation(0), Orientation(0, false));
    EXPECT_EQ(orientation(1), Orientation(0, false)) << "not selected";
    // Repeated turns are not merged; each is an undo step of its own.
    EXPECT_EQ(MainController::undo().count(), 4);
    EXPECT_EQ(MainController::undo().undoText(), "Rotate");
}

TEST_F(MainControllerRotate, OneUndoAfterTwoRotationsUndoesOnlyTheSecondAndRedoTurnsAgain)
{
    controller.photoRotation().rotateSelection(true);
    controller.photoRotation().rotateSelection(true);
    MainController::undo().undo();
    EXPECT_EQ(orientation(0), Orientation(1, false));
    EXPECT_EQ(written(0), Orientation(1, false).exif());
    MainController::undo().redo();
    EXPECT_EQ(orientation(0), Orientation(2, false));
    EXPECT_EQ(written(0), Orientation(2, false).exif());
}

TEST_F(MainControllerRotate, UndoAfterTheSheetChangedDoesNothing)
{
    // One turn anticlockwise from 0 is the same as three clockwise.
    controller.photoRotation().rotateSelection(false);
    const std::shared_ptr<Library> first = controller.library();
    // The sidecar must be on disk before the folder is read again, or the new sheet could load the
    // photo unturned.
    first->waitForWrites();
    show(open());
    // The command is still on the stack but belongs to the first library. Neither that library nor
    // the one now showing may change.
    MainController::undo().undo();
    EXPECT_EQ(orientation(0), Orientation(3, false)) << "read back from the sidecar";
    EXPECT_EQ(Orientation::fromExif(first->photos().at(first->visible().at(0)).orientation().value_or(1)),
              Orientation(3, false));
}

// Mirroring reverses the turn already made: one clockwise quarter becomes 4 - 1 = 3, with the
// mirror flag set.
TEST_F(MainControllerRotate, MirroringAQuarterTurnGivesAMirroredThreeQuarters)
{
    controller.photoRotation().rotateSelection(true);
    controller.photoRotation().mirrorSelection(true);
    EXPECT_EQ(orientation(0), Orientation(3, true));
}

TEST_F(MainControllerRotate, NothingSelectedTurnsNothing)
{
    grid.setSelection({});
    controller.photoRotation().rotateSelection(true);
    EXPECT_EQ(orientation(0), Orientation(0, false));
    EXPECT_EQ(MainController::undo().count(), 0);
}

TEST_F(MainControllerRotate, CellButtonsTurnTheSelectionWhenTheyAreInIt)
{
    grid.setSelection({0, 1});
    grid.cell(1).onRotate(false);
    EXPECT_EQ(orientation(0), Orientation(3, false));
    EXPECT_EQ(orientation(1), Orientation(3, false));
    // Cell 1 is now outside the selection, so its button turns it alone: 3 + 1 wraps to 0, and
    // cell 0 stays at 3.
    grid.setSelection({0});
    grid.cell(1).onRotate(true);
    EXPECT_EQ(orientation(0), Orientation(3, false));
    EXPECT_EQ(orientation(1), Orientation(0, false));
}
