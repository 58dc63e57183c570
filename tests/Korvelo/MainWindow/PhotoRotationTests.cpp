// Turning photos on their own: a real sheet of files, and small fakes of the neighbours the
// turns reach, which note each call. The whole window's turns are tried in
// MainControllerRotateTests.cpp.
#include "Korvelo/MainWindow/PhotoRotation.h"

#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakeLoupeStepping.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

#include <QUndoStack>

namespace {

// Every neighbour of the turns at once: the shown sheet is real, the loupe notes its calls,
// and there is no picture loader.
class FakeNeighbours : public FakeCullSheet,
                       public SheetPictures,
                       public CommandTargets,
                       public FakeLoupeStepping,
                       public LoupeRefresh
{
public:
    // The undo stack can't be copied, so the turns work on the very stack whose count and text the
    // tests read.
    PhotoRotation::Neighbours neighbours() { return {*this, *this, *this, *this, *this, undo}; }

    QList<int> targets;
    QStringList calls;
    QUndoStack undo;

    // Notes of the inherited loupe fake, such as "leaveZoom", arrive here and keep their order
    // with the "refreshLoupe" noted below.
    void note(const QString &call) override { calls << call; }

    ImagePipeline *pipeline() const override { return nullptr; }

    QList<int> opPhotos() const override { return targets; }
    // With no targets this still returns a value, an empty list, and not nullopt. The turn has to
    // stop at an empty list by itself, without leaving an undo step.
    std::optional<QList<int>> needPhotos(const QString &) override { return targets; }
    QList<Variables::Context> contexts(const QList<int> &) const override { return {}; }

    void refreshLoupe() override { calls << "refreshLoupe"; }
};

class PhotoRotationTest : public RoleSheetTest<FakeNeighbours, 2>
{
protected:
    // The orientation of photo `index` in memory.
    Orientation orientation(int index) const
    {
        // A photo with no orientation stored counts as EXIF value 1, which is upright and equals
        // Orientation(0, false).
        return Orientation::fromExif(fakes.shown->photos().at(index).orientation().value_or(1));
    }

    PhotoRotation rotation{fakes.neighbours()};
};

} // namespace

TEST_F(PhotoRotationTest, TheCommandsTurnOnlyTheTargetsEachAsOneUndoStepThatRestoresThem)
{
    // One turn right gives a quarter turn. The two turns left bring it back to upright and then
    // one quarter beyond, and the mirroring goes on top of that.
    fakes.targets = {1};
    rotation.rotateSelection(true);
    EXPECT_EQ(orientation(1), Orientation(1, false));
    EXPECT_EQ(orientation(0), Orientation(0, false)) << "not a target";
    rotation.rotateSelection(false);
    rotation.rotateSelection(false);
    EXPECT_EQ(orientation(1), Orientation(0, false).rotated(false));
    rotation.mirrorSelection(true);
    EXPECT_EQ(orientation(1), Orientation(0, false).rotated(false).mirroredHorizontally());
    // Four commands make four steps, and the mirroring is labelled "Rotate" like the turns.
    EXPECT_EQ(fakes.undo.count(), 4);
    EXPECT_EQ(fakes.undo.undoText(), "Rotate");

    // Takes back the mirroring and then the third turn. The first two cancel each other, so the
    // photo is upright again, and the redo brings back the third turn alone.
    fakes.undo.undo();
    fakes.undo.undo();
    EXPECT_EQ(orientation(1), Orientation(0, false)) << "as after the first two";
    fakes.undo.redo();
    EXPECT_EQ(orientation(1), Orientation(0, false).rotated(false));
}

TEST_F(PhotoRotationTest, WithoutASheetOrTargetsNothingTurns)
{
    rotation.rotateSelection(true);
    EXPECT_EQ(fakes.undo.count(), 0) << "no targets";
    fakes.targets = {0};
    // The local pointer keeps the sheet alive while the fake shows none. A target is set by now,
    // so the missing sheet is the only thing that can stop the turn.
    const std::shared_ptr<Library> sheet = std::exchange(fakes.shown, nullptr);
    rotation.rotateSelection(true);
    EXPECT_EQ(fakes.undo.count(), 0) << "no sheet";
    fakes.shown = sheet;
}

TEST_F(PhotoRotationTest, TheLoupeShowingATurnedPhotoLeavesItsZoomAndShowsItAgain)
{
    struct Row
    {
        const char *name;
        SheetPlace::Mode mode;
        int current;
        QStringList calls;
    };
    // Both conditions have to hold: the loupe must be open and the turned photo must be its
    // current one. The zoom is left before the picture is refreshed.
    const QList<Row> rows = {
        {"the loupe on the turned photo", SheetPlace::Mode::loupe, 1, {"leaveZoom", "refreshLoupe"}},
        {"the loupe on another photo", SheetPlace::Mode::loupe, 0, {}},
        {"the grid", SheetPlace::Mode::grid, 1, {}},
    };
    fakes.targets = {1};
    // Photo 1 turns a further quarter with each row, which doesn't matter because only the notes
    // are compared.
    for (const Row &row : rows) {
        fakes.where.setMode(row.mode);
        fakes.where.setCurrentPhoto(row.current);
        fakes.calls.clear();
        rotation.rotateSelection(true);
        EXPECT_EQ(fakes.calls, row.calls) << row.name;
    }
}
