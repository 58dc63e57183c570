// The preview window's wiring on its own: a real sheet of files, grid and preview window,
// and small fakes of the neighbours it reaches, which note each call. The whole window's
// preview is tried in MainControllerPreviewTests.cpp.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/MainWindow/Seams/Loupe/CropOverlay.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/Seams/Sheet/CurrentFile.h"
#include "Korvelo/MainWindow/Seams/Window/InfoShowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeInfo.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeMenu.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupePaneZoom.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoDeleting.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoEditing.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoSharing.h"
#include "Korvelo/MainWindow/Seams/Loupe/PreviewRotation.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceFollowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFollowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/MainWindow/Seams/Sheet/StackRatings.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbArrivals.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbTrimming.h"
#include "Korvelo/MainWindow/Seams/Loupe/ZoomedPicture.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/SelectsHost.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/FakeSheetWindow.h"
#include "tests/Korvelo/MainWindow/FeatureCommands/CommandFakes.h"

#include <QFileInfo>
#include <QLabel>

namespace {

// The window and the roles made before the wiring: the sheet, its grid and the preview
// window are real, the rest note their calls.
class WiringNeighbours : public FakeSheetWindow,
                       public GridDataSource,
                       public ShownCells,
                       public ThumbTrimming,
                       public ThumbArrivals,
                       public StackRatings,
                       public StatusLine
{
public:
    // Built from the place in the sheet kept by the base class, which exists before this member
    // does, so the pace follows the same current photo as the tests.
    CullPace pace{where};

    PreviewWiring::Neighbours neighbours()
    {
        // The pace is a real object and has the eighth place. The last entry is a callback, not a
        // role, and notes its call in the same list.
        return {*this, *this, *this, *this, *this, *this, *this, pace, *this, [this] { calls << "showPreferences"; }};
    }

    // The grid asks its data source for this, and one test takes the sheet away while the grid is
    // still connected, so a missing sheet has to count as empty.
    int numberOfItems() const override { return shown ? int(shown->visible().size()) : 0; }
    // The tests read the grid's selection and never its cells, so cells stay unfilled and
    // thumbnails empty.
    void fillCell(int, PMCellView &) override {}
    QPixmap thumbnail(int) override { return {}; }
    QList<int> shownPhotosOfSelection() const override { return selection; }
    void dropThumbsOutOfView() override { calls << "dropThumbsOutOfView"; }
    void thumbReady(const QString &file) override { calls << QStringLiteral("thumbReady ") + file; }
    int insideRating(int) const override { return 0; }
    void updateStatus() override { calls << "updateStatus"; }
    void updateStatusSaying(const QString &said) override { calls << QStringLiteral("updateStatusSaying ") + said; }
};

// The roles the wiring drives, made after it: each call is noted.
class DrivenRoles : public LoupePaneZoom,
                    public LoupeZoomControl,
                    public LoupeInfo,
                    public CurrentFile,
                    public ZoomedPicture,
                    public ReferenceControl,
                    public ReferenceFollowing,
                    public CropOverlay,
                    public PreviewRotation,
                    public InfoShowing,
                    public PhotoEditing,
                    public PhotoSharing,
                    public PhotoDeleting,
                    public LoupeMenu,
                    public SheetFollowing
{
public:
    // Kept apart from the list in WiringNeighbours. A test can thus expect exactly one status
    // update there without the calls to these roles getting in between.
    QStringList calls;

    // Questions get a fixed answer and leave no note, so the wiring may ask as often as it likes
    // without upsetting a comparison of the whole list.
    double zoomAmount() const override { return 1; }
    std::optional<double> fitScale() override { return std::nullopt; }
    void presetZoom(double amount) override { calls << QStringLiteral("presetZoom %1").arg(amount); }
    void zoomToFit() override { calls << "zoomToFit"; }
    void zoomClicked(QPointF) override { calls << "zoomClicked"; }
    std::optional<QPointF> pendingZoom() const override { return std::nullopt; }
    void dropPendingZoom() override {}
    void stopWaitingForFull() override { calls << "stopWaitingForFull"; }

    void zoomStep(int step, std::optional<QPointF>) override { calls << QStringLiteral("zoomStep %1").arg(step); }
    void cycleZoomTarget(int) override {}
    void zoomToTarget() override {}
    void moveKeepingZoom() override { calls << "moveKeepingZoom"; }
    bool zoomOutOnZUp() const override { return false; }
    void setZoomOutOnZUp(bool) override {}

    void updateLoupeInfo() override { calls << "updateLoupeInfo"; }
    void refreshFaceStrip() override { calls << "refreshFaceStrip"; }
    void pickFaceCell(int cell) override { calls << QStringLiteral("pickFaceCell %1").arg(cell); }
    std::optional<QString> currentURL() const override { return std::nullopt; }
    void dropHeldFull() override { calls << "dropHeldFull"; }
    void zoomIn(QPointF, std::optional<QPointF>) override { calls << "zoomIn"; }

    void copyToReference() override {}
    void swapWithReference() override { calls << "swapWithReference"; }
    // An empty answer means that nothing speaks against the swap.
    std::optional<QString> whyNoSwap() override { return std::nullopt; }
    void toggleLockScrolling() override {}
    void referenceLayoutChanged() override { calls << "referenceLayoutChanged"; }
    void loupeImageArrived(const QString &) override { calls << "reference loupeImageArrived"; }
    void refreshCropAndClipping() override { calls << "refreshCropAndClipping"; }

    void previewRotateCW() override { calls << "previewRotateCW"; }
    void previewRotateCCW() override { calls << "previewRotateCCW"; }
    void showInfo() override { calls << "showInfo"; }
    // The note tells a missing editor from a named one: no editor and `single` false gives
    // "editPhotos preferred 0".
    void editPhotos(const std::optional<QString> &app, bool single) override
    {
        calls << QStringLiteral("editPhotos %1 %2").arg(app.value_or(QStringLiteral("preferred"))).arg(int(single));
    }
    // Reports its outcome at once, before returning, so the message can be read right after the
    // button. It leaves no note, and the photos and the cut it is given play no part.
    void sharePhotos(const std::optional<QList<int>> &, const std::optional<SocialCut> &, Tell tell) override
    {
        tell(QStringLiteral("Shared"), true, false);
    }
    void deletePhotos() override { calls << "deletePhotos"; }
    QMenu *loupeMenu() override { return nullptr; }
    void previewFollowSheet(int position) override { calls << QStringLiteral("previewFollowSheet %1").arg(position); }
};

// The Selects review, which these tests never reach.
class UnreachedSelects : public SelectsHost
{
public:
    QMainWindow *window() const override { return nullptr; }
    // Some members return references, so the objects behind them have to live as long as this one;
    // that is all the private fields are for.
    const std::shared_ptr<Library> &library() const override { return m_none; }
    GridView *grid() const override { return nullptr; }
    QWidget *preview() override { return nullptr; }
    bool keysOnPreview() const override { return false; }
    QList<int> actionPhotos() const override { return {}; }
    QList<int> opPhotos() const override { return {}; }
    QSet<QString> &sentToLiveRequests() override { return m_sent; }
    void changeFilter(const std::function<void(SheetFilter &)> &) override {}
    bool inLoupe() const override { return false; }
    void showGrid() override {}
    void goToCell(int) override {}
    void jumpInPreview(int) override {}
    std::optional<int> jumpedFrom() const override { return std::nullopt; }
    std::optional<int> returnFromJump() override { return std::nullopt; }
    void updateStatus() override {}
    int runAlert(const Alert &) override { return 0; }
    void showBanner(const QString &, bool, bool) override {}
    void showTask(const TaskRow &) override {}
    void endTask(const QString &) override {}
    void refreshBackupStatus() override {}
    void showReviewBar(bool, const QString &) override {}
    const std::optional<SheetFilter> &reviewSaved() const override { return m_saved; }
    void setReviewSaved(std::optional<SheetFilter>) override {}
    const std::optional<ReviewCheck> &reviewCheck() const override { return m_check; }
    void setReviewCheck(std::optional<ReviewCheck>) override {}

private:
    std::shared_ptr<Library> m_none;
    QSet<QString> m_sent;
    std::optional<SheetFilter> m_saved;
    std::optional<ReviewCheck> m_check;
};

class PreviewWiringTest : public LibraryTest
{
protected:
    // The three files have to exist before the sheet is opened on them. The count is asserted
    // because the tests go on to use positions 0 to 2 directly.
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (const char *stem : {"IMG_1", "IMG_2", "IMG_3"})
            raw(QString::fromLatin1(stem));
        fakes.shown = open();
        ASSERT_EQ(fakes.shown->visible().size(), 3);
        fakes.sheetGrid->setDataSource(&fakes);
    }
    void TearDown() override
    {
        // The grid holds a bare pointer to the fakes, so it is taken back before the rest of the
        // fixture is dismantled.
        fakes.sheetGrid->setDataSource(nullptr);
        LibraryTest::TearDown();
    }

    // The file of the photo at visible position `position`.
    QString urlAt(int position) const { return fakes.shown->photos().at(fakes.shown->visible().at(position)).url(); }
    // The file name without its folder, as the messages in the preview window show it.
    QString nameAt(int position) const { return QFileInfo(urlAt(position)).fileName(); }

    // The key of a stored setting, which outlives a single test; whoever writes it has to remove
    // it again.
    static inline const QString wrapAround = QStringLiteral("wrapAround");

    // The wiring's preview window with its controls wired.
    void wirePreviewControls()
    {
        // The result is dropped on purpose: the call is there so that the window is in place
        // before wireLoupe() puts the handlers on its controls.
        fakes.preview();
        wiring.wireLoupe();
    }

    // Members are built in this order and destroyed in reverse. The wiring refers to all the
    // others, so it has to stay last.
    WiringNeighbours fakes;
    DrivenRoles driven;
    UnreachedSelects selects;
    CommandFakes commands;
    // The same object fills the first fifteen places of the second group, once for each role it
    // implements. The command neighbours come through a function, so they are fetched when asked
    // for and not while the wiring is being built.
    PreviewWiring wiring{fakes.neighbours(),
                         {driven, driven, driven, driven, driven, driven, driven, driven, driven, driven, driven, driven,
                          driven, driven, driven, selects, [this] { return commands.neighbours(); }}};
};

// Select and Deselect change the grid's selection, refresh the status line and say in the
// preview window what they did, or that there was nothing to do.
TEST_F(PreviewWiringTest, SelectAndDeselectChangeTheSelectionAndSaySo)
{
    struct Case
    {
        QSet<int> before;
        bool select;
        QList<int> after;
        QString said;
    };
    // The current photo is at position 1 throughout. Selecting it replaces an empty selection with
    // {1} but leaves {0, 1} as it is; deselecting it from {1, 2} leaves {2}, and from {2} changes
    // nothing. The count in the message is the one after the step.
    const QList<Case> cases = {
        {{}, true, {1}, QStringLiteral("selected · 1 selected")},
        {{0, 1}, true, {0, 1}, QStringLiteral("is selected already · 2 selected")},
        {{1, 2}, false, {2}, QStringLiteral("deselected · 1 selected")},
        {{2}, false, {2}, QStringLiteral("isn't selected · 1 selected")},
    };
    fakes.where.keepAt(1, 0);
    for (const Case &c : cases) {
        // The starting selection is set before the notes are cleared, so that anything it sets off
        // isn't counted against the command.
        fakes.sheetGrid->setSelection(c.before);
        fakes.calls.clear();
        if (c.select)
            wiring.previewSelect();
        else
            wiring.previewDeselect();
        EXPECT_EQ(fakes.sheetGrid->selectedItems(), c.after) << c.said.toStdString();
        // The status line is refreshed exactly once, even when the selection was already as asked.
        EXPECT_EQ(fakes.calls, QStringList{"updateStatus"}) << c.said.toStdString();
        EXPECT_EQ(fakes.preview()->flashView()->text(), nameAt(1) + QLatin1Char(' ') + c.said);
        // The film strip is rebuilt along: every photo of the sheet, the current one marked.
        EXPECT_EQ(wiring.stripPositions(), (QList<int>{0, 1, 2}));
    }
}

// The loupe pictures kept around the current photo: it first, then its neighbours on
// both sides, each once and none past the sheet's ends.
TEST_F(PreviewWiringTest, TheRingHoldsTheCurrentPhotoAndItsNeighbours)
{
    // Nearest photos come first, and of two equally near the next one goes before the previous: 1,
    // 2, 0. From position 2 the order is 2, 1, 0; wrapping round would have put 0 ahead of 1.
    const QList<std::pair<int, QList<int>>> cases = {
        {0, {0, 1, 2}},
        {1, {1, 2, 0}},
        {2, {2, 1, 0}},
    };
    for (const auto &[position, positions] : cases) {
        fakes.where.keepAt(position, 0);
        QList<QString> expected;
        // The ring is made of files and not positions, so the expected positions are translated
        // through the visible photos.
        for (const int at : positions)
            expected.append(urlAt(at));
        EXPECT_EQ(wiring.ring(), expected) << position;
    }
}

// The preview window's toolbar buttons reach the roles that answer them; Share tells its
// outcome in the preview window itself.
TEST_F(PreviewWiringTest, TheToolbarButtonsReachTheirRoles)
{
    using Tool = PreviewToolbar::Action;
    // Each of these buttons must lead to one call and no other. Edit passes neither an editor nor
    // the wish for a single photo, hence "preferred 0".
    const QList<std::pair<Tool, QString>> cases = {
        {Tool::RotateCW, QStringLiteral("previewRotateCW")}, {Tool::RotateCCW, QStringLiteral("previewRotateCCW")},
        {Tool::Swap, QStringLiteral("swapWithReference")},   {Tool::Info, QStringLiteral("showInfo")},
        {Tool::Edit, QStringLiteral("editPhotos preferred 0")}, {Tool::Delete, QStringLiteral("deletePhotos")},
    };
    // The buttons are set off by calling the toolbar's handler directly, which the wiring has to
    // have installed first.
    wirePreviewControls();
    for (const auto &[tool, call] : cases) {
        // Clears what the wiring itself or the button before may have noted.
        driven.calls.clear();
        fakes.preview()->toolbar()->onAction(tool);
        EXPECT_EQ(driven.calls, QStringList{call}) << call.toStdString();
    }
    // Tried outside the table because the sharing role notes nothing; what shows that it was
    // reached is its message in the window.
    fakes.preview()->toolbar()->onAction(Tool::Share);
    EXPECT_EQ(fakes.preview()->flashView()->text(), QStringLiteral("Shared"));
}

// The film strip's arrows move along the strip, past its ends only with "wrapAround".
TEST_F(PreviewWiringTest, TheStripsArrowsFollowTheSheetWrappingWhenAsked)
{
    struct Case
    {
        int from;
        int delta;
        bool wrap;
        QStringList calls;
    };
    // With positions 0 to 2, a step from 2 to 3 is past the end: nothing is called without
    // wrapping, and with it the step lands on 0. In the same way 0 - 1 becomes 2.
    const QList<Case> cases = {
        {1, 1, false, {"previewFollowSheet 2"}},
        {1, -1, false, {"previewFollowSheet 0"}},
        {2, 1, false, {}},
        {2, 1, true, {"previewFollowSheet 0"}},
        {0, -1, true, {"previewFollowSheet 2"}},
    };
    wirePreviewControls();
    // The steps go along the strip, so it has to be filled before the first of them.
    wiring.rebuildStrip();
    for (const Case &c : cases) {
        // Written after the wiring was built and wired, so the steps only come out right if the
        // setting is read anew at each one.
        Defaults::standard().setValue(wrapAround, c.wrap);
        fakes.where.keepAt(c.from, 0);
        driven.calls.clear();
        wiring.stepInPreview(c.delta);
        EXPECT_EQ(driven.calls, c.calls) << c.from << " " << c.delta << " " << c.wrap;
    }
    // Puts the setting back to unset for the tests that follow. A failed expectation above doesn't
    // end the test, so this line is still reached.
    Defaults::standard().remove(wrapAround);
}

// Without a sheet the wiring leaves the selection and the strip alone.
TEST_F(PreviewWiringTest, WithoutASheetNothingChanges)
{
    // The selection is made while the sheet is still there, because the grid has no items to
    // select once it is gone.
    fakes.sheetGrid->setSelection({0});
    fakes.shown.reset();
    // Neither call may touch the sheet's pointer without checking it, as it is null now. The empty
    // list of notes further down shows that not even the status line is refreshed.
    wiring.previewSelect();
    wiring.rebuildStrip();
    EXPECT_EQ(fakes.sheetGrid->selectedItems(), QList<int>{0});
    EXPECT_TRUE(fakes.calls.isEmpty());
    // Both lists come out empty when there is no sheet, so callers need no separate check before
    // going through them.
    EXPECT_TRUE(wiring.stripPositions().isEmpty());
    EXPECT_TRUE(wiring.ring().isEmpty());
}

} // namespace
