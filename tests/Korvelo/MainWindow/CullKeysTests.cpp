// The culling keys on their own: a real sheet of files, and small fakes of the neighbours
// the keys drive, which note each call. The whole window's keys are tried in
// MainControllerCullKeysTests.cpp.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/MainWindow/Seams/Loupe/ClippingControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/CropControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/CullPositions.h"
#include "Korvelo/MainWindow/Seams/Sheet/DropSelectionHolder.h"
#include "Korvelo/MainWindow/Seams/Window/InfoShowing.h"
#include "Korvelo/MainWindow/Seams/Window/LaterAlerts.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoEditing.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakeLoupeStepping.h"

#include <QKeyEvent>

#include <memory>

namespace {

// Every neighbour of the keys at once: the shown sheet is real, the rest note their calls.
class FakeNeighbours : public FakeCullSheet,
                       public ShownCells,
                       public FakeLoupeStepping,
                       public LoupeZoomControl,
                       public CropControl,
                       public ReferenceControl,
                       public ClippingControl,
                       public InfoShowing,
                       public PhotoEditing,
                       public LaterAlerts,
                       public DropSelectionHolder,
                       public CullPositions,
                       public StatusLine
{
public:
    // One object fills all thirteen places, each converting it to the base it asks for. Calls to
    // different neighbours therefore land in one list, in the order they were made.
    CullKeys::Neighbours neighbours()
    {
        return {*this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    // Indexes into the sheet's photos(), set by the test; shownPhotosOfSelection() hands them out
    // unchanged.
    QList<int> selection;
    // Grows until a test clears it, so a comparison covers everything noted since the last
    // clear().
    QStringList calls;

    // This one override answers the pure note() of both FakeCullSheet and FakeLoupeStepping, which
    // puts their calls into the same list as the rest.
    void note(const QString &call) override { calls << call; }

    // Counts the visible photos, not all photos, and is 0 while no sheet is set.
    int numberOfItems() const override { return shown ? int(shown->visible().size()) : 0; }
    QList<int> shownPhotosOfSelection() const override { return selection; }

    // Only the step is noted; the point handed over with it is dropped.
    void zoomStep(int step, std::optional<QPointF>) override { calls << QStringLiteral("zoomStep %1").arg(step); }
    void cycleZoomTarget(int step) override { calls << QStringLiteral("cycleZoomTarget %1").arg(step); }
    void zoomToTarget() override { calls << "zoomToTarget"; }
    void moveKeepingZoom() override { calls << "moveKeepingZoom"; }
    bool zoomOutOnZUp() const override { return m_zoomOutOnZUp; }
    // Kept for zoomOutOnZUp() to return, but not noted: a change of this flag does not show up in
    // `calls`.
    void setZoomOutOnZUp(bool on) override { m_zoomOutOnZUp = on; }

    // Answers false without a note, so the expected lists cannot show whether the crop was asked
    // about a key.
    bool cropKey(int, const QString &) override { return false; }
    void turnCropTool(bool on) override { calls << QStringLiteral("turnCropTool %1").arg(int(on)); }
    void toggleCropPreview() override { calls << "toggleCropPreview"; }
    void fitCropToShape() override { calls << "fitCropToShape"; }

    void copyToReference() override { calls << "copyToReference"; }
    void swapWithReference() override { calls << "swapWithReference"; }
    std::optional<QString> whyNoSwap() override { return std::nullopt; }
    void toggleLockScrolling() override { calls << "toggleLockScrolling"; }

    int clippingSegment() const override { return m_segment; }
    // The segment is remembered as well as noted, so a later clippingSegment() gives the new one.
    // From the initial 0, the B key is expected to set 1.
    void setClippingSegment(int segment) override
    {
        m_segment = segment;
        calls << QStringLiteral("setClippingSegment %1").arg(segment);
    }
    void refreshClipping() override { calls << "refreshClipping"; }

    void showInfo() override { calls << "showInfo"; }
    void editPhotos(const std::optional<QString> &app, bool single) override
    {
        // Without an app the word is "preferred", and the flag reads 0 or 1: a single edit in the
        // preferred app gives "editPhotos preferred 1".
        calls << QStringLiteral("editPhotos %1 %2").arg(app.value_or(QStringLiteral("preferred"))).arg(int(single));
    }
    // The callback is dropped, so no answer to the alert ever comes back to the keys.
    void alertLater(Alert alert, std::function<void(int)>) override { calls << "alert " + alert.message; }
    void forgetDropSelection() override { calls << "forgetDropSelection"; }
    void noteCullPosition(int position) override { calls << QStringLiteral("noteCullPosition %1").arg(position); }
    void updateStatus() override { calls << "updateStatus"; }
    void updateStatusSaying(const QString &said) override { calls << QStringLiteral("updateStatusSaying ") + said; }

private:
    bool m_zoomOutOnZUp = false;
    int m_segment = 0;
};

// Each test gets a fresh sheet of three files, the fakes and the keys wired to them. A test sets
// the selection or the loupe's place, types a key, then checks both the noted calls and the photos
// themselves.
class CullKeysTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (const char *stem : {"IMG_1", "IMG_2", "IMG_3"})
            raw(QString::fromLatin1(stem));
        // Opened only once the three files are written, as the indexes 0 to 2 used by the tests
        // rely on finding all of them.
        fakes.shown = open();
        ASSERT_EQ(fakes.shown->visible().size(), 3);
        // The setting lives outside the fixture, so a value left by another run would make the
        // loupe step on. It is removed here and again in TearDown().
        Defaults::standard().remove(advanceOnRating);
    }
    void TearDown() override
    {
        // Ratings and tags may still be being written to disk; they are waited for before the base
        // class tears down. GoogleTest runs TearDown() after a failed SetUp() too, hence the check
        // for a sheet.
        if (fakes.shown)
            fakes.shown->waitForWrites();
        Defaults::standard().remove(advanceOnRating);
        LibraryTest::TearDown();
    }

    // The loupe on visible position `position`, its photo the current one.
    void showLoupeAt(int position)
    {
        // The place is set directly rather than through showLoupe(), so this adds nothing to
        // `calls`. A position counts visible photos while the current photo is an index into
        // photos(); visible() translates one to the other.
        fakes.where.setMode(SheetPlace::Mode::loupe);
        fakes.where.keepAt(position, 0);
        fakes.where.setCurrentPhoto(fakes.shown->visible().at(position));
    }

    // Types `text` (or `key` alone) with `modifiers` into no window, as the key monitor hands
    // over a key while no window is active; true when the keys used it.
    bool type(int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return keys.handleKey(QKeyEvent(QEvent::KeyPress, key, modifiers, text), nullptr);
    }

    // In the order of photos(), the same indexes that `selection` uses.
    QList<qint64> ratings() const
    {
        QList<qint64> found;
        for (const Photo &photo : fakes.shown->photos())
            found.append(photo.rating());
        return found;
    }

    static inline const QString advanceOnRating = QStringLiteral("advanceWhen.rating");
    // Must stay declared before `keys`: members are built in this order, and the initialiser of
    // `keys` calls neighbours() on it.
    FakeNeighbours fakes;
    CullKeys keys{fakes.neighbours()};
};

} // namespace

// In the loupe each key reaches the one neighbour that answers for it, and nothing else.
TEST_F(CullKeysTest, LoupeKeysDriveTheirNeighbours)
{
    struct Case
    {
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        // The complete list expected, in order.
        QStringList calls;
    };
    // The moves are worked out for the middle of three photos: Home goes from position 1 to 0,
    // hence "step -1", and End from 1 to 2, hence "step 1". Starting the cases at another position
    // would change these rows.
    const QList<Case> cases = {
        {Qt::Key_Equal, "=", Qt::ControlModifier, {"zoomStep 1"}},
        {Qt::Key_Minus, "-", Qt::ControlModifier, {"zoomStep -1"}},
        {Qt::Key_Right, {}, Qt::NoModifier, {"step 1"}},
        {Qt::Key_Left, {}, Qt::NoModifier, {"step -1"}},
        {Qt::Key_Home, {}, Qt::NoModifier, {"step -1"}},
        {Qt::Key_End, {}, Qt::NoModifier, {"step 1"}},
        {Qt::Key_Down, {}, Qt::NoModifier, {"step 1"}},
        {Qt::Key_Escape, {}, Qt::NoModifier, {"showGrid"}},
        {Qt::Key_W, "w", Qt::NoModifier, {"previewSelect"}},
        {Qt::Key_D, "d", Qt::NoModifier, {"previewDeselect"}},
        {Qt::Key_O, "o", Qt::NoModifier, {QStringLiteral("layout %1").arg(int(PreviewLayout::Single))}},
        {Qt::Key_V, "v", Qt::NoModifier, {QStringLiteral("layout %1").arg(int(PreviewLayout::Portraits))}},
        {Qt::Key_H, "h", Qt::NoModifier, {QStringLiteral("layout %1").arg(int(PreviewLayout::Landscapes))}},
        {Qt::Key_G, "g", Qt::NoModifier, {"copyToReference"}},
        {Qt::Key_L, "l", Qt::NoModifier, {"toggleLockScrolling"}},
        {Qt::Key_C, "c", Qt::NoModifier, {"turnCropTool 1"}},
        {Qt::Key_P, "p", Qt::NoModifier, {"toggleCropPreview"}},
        {Qt::Key_B, "b", Qt::NoModifier, {"setClippingSegment 1", "refreshClipping"}},
        {Qt::Key_I, "i", Qt::NoModifier, {"showInfo"}},
        {Qt::Key_E, "e", Qt::NoModifier, {"editPhotos preferred 1"}},
        {Qt::Key_Z, "z", Qt::NoModifier, {"zoomToTarget"}},
    };
    for (const Case &tried : cases) {
        // Puts each case back at position 1 with an empty list. Other state, such as the clipping
        // segment, carries over from case to case.
        showLoupeAt(1);
        fakes.calls.clear();
        EXPECT_TRUE(type(tried.key, tried.text, tried.modifiers)) << tried.text.toStdString() << " " << tried.key;
        // Compares whole lists, so an extra call to any noting neighbour fails the case as well as
        // a missing one.
        EXPECT_EQ(fakes.calls, tried.calls) << tried.text.toStdString() << " " << tried.key;
    }
}

// A digit rates the targets: the selected cells' photos on the sheet, the loupe's photo in
// the loupe, which steps on afterwards only when asked to.
TEST_F(CullKeysTest, ADigitRatesTheTargetsAndTheLoupeStepsOnWhenAsked)
{
    // The place is not in loupe mode yet, so the selection decides: photos 0 and 2 get the 3, and
    // photo 1 stays at 0.
    fakes.selection = {0, 2};
    EXPECT_TRUE(type(Qt::Key_3, "3"));
    EXPECT_EQ(ratings(), (QList<qint64>{3, 0, 3}));
    EXPECT_TRUE(fakes.calls.isEmpty()) << fakes.calls.join(", ").toStdString();

    showLoupeAt(1);
    // Copied before the key is typed, so the checks below stay on this photo whatever happens to
    // the place.
    const int shownPhoto = *fakes.where.currentPhoto();
    EXPECT_TRUE(type(Qt::Key_4, "4"));
    EXPECT_EQ(fakes.shown->photos().at(shownPhoto).rating(), 4);
    EXPECT_FALSE(fakes.calls.contains("step 1"));

    Defaults::standard().setValue(advanceOnRating, true);
    // The fake step is only noted and does not move the place, so this key rates the same photo
    // again, from 4 to 5.
    EXPECT_TRUE(type(Qt::Key_5, "5"));
    EXPECT_EQ(fakes.shown->photos().at(shownPhoto).rating(), 5);
    // The list has not been cleared since the test began, so this also shows that the first two
    // digits noted nothing.
    EXPECT_EQ(fakes.calls, QStringList{"step 1"});
}

// T tags the targets, and untags them once every one is tagged.
TEST_F(CullKeysTest, TTagsTheTargetsUnlessAllAreTagged)
{
    const auto tagged = [this] {
        QList<bool> found;
        for (const Photo &photo : fakes.shown->photos())
            found.append(photo.isTagged());
        return found;
    };
    fakes.selection = {1};
    EXPECT_TRUE(type(Qt::Key_T, "t"));
    // A mixed selection, as photo 1 is tagged and photo 0 is not: T must tag photo 0 and leave
    // photo 1 tagged. The next T finds both tagged and clears both.
    fakes.selection = {0, 1};
    EXPECT_TRUE(type(Qt::Key_T, "t"));
    EXPECT_EQ(tagged(), (QList<bool>{true, true, false}));
    EXPECT_TRUE(type(Qt::Key_T, "t"));
    EXPECT_EQ(tagged(), (QList<bool>{false, false, false}));
}

// The current position follows the highest newly selected cell; in the loupe the loupe goes
// there too. Every change of selection lets a drop's selection go and refreshes the status.
TEST_F(CullKeysTest, TheCurrentPositionFollowsTheSelection)
{
    keys.didSelectItems({0, 2});
    EXPECT_EQ(fakes.where.position(), 2);
    // Outside the loupe neither the strip nor the zoom is touched.
    EXPECT_EQ(fakes.calls, (QStringList{"forgetDropSelection", "noteCullPosition 2", "updateStatus"}));

    // Starts at 0 so that the move to the selected cell 1 can be seen.
    showLoupeAt(0);
    fakes.calls.clear();
    keys.didSelectItems({1});
    EXPECT_EQ(fakes.where.position(), 1);
    EXPECT_EQ(fakes.where.currentPhoto(), fakes.shown->visible().at(1));
    // The order counts: the strip is rebuilt before the loupe moves, and the status comes last,
    // once the new position is noted.
    EXPECT_EQ(fakes.calls, (QStringList{"forgetDropSelection", "rebuildStrip", "moveKeepingZoom", "noteCullPosition 1",
                                        "updateStatus"}));

    fakes.calls.clear();
    keys.didDeselectItems({1});
    // Letting a cell go notes no new position.
    EXPECT_EQ(fakes.calls, (QStringList{"forgetDropSelection", "updateStatus"}));
}
