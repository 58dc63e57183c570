// The culling keyboard on a real grid and preview window: keys typed into them reach the
// controller as the application's key monitor hands them over, and what they change is
// read back from the photos' files.
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

// Settings read by the culling keys. The fixture removes them before and after a test, and the
// table test before a row, because Defaults::standard() is shared and a value left behind would
// decide what a later key press does.
const QStringList keySettings = {"spaceTags", "singleKeyColorClass", "advanceWhen.rating", "advanceWhen.tag"};

// Hands key presses and releases to the controller the way the key monitor does, noting
// whether it used the last press.
class KeyRouter : public QObject
{
public:
    explicit KeyRouter(MainController &controller)
        : m_controller(controller)
    {
        // Installed on the application, the filter sees an event before the widget it is meant
        // for, so the controller gets the first say on a key.
        qApp->installEventFilter(this);
    }
    ~KeyRouter() override { qApp->removeEventFilter(this); }

    // Empty until a press reaches a widget. Releases leave it alone, so after a keyClick it still
    // tells how the press was answered.
    std::optional<bool> taken;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool released = event->type() == QEvent::KeyRelease;
        // Key events can also pass through objects that are not widgets, such as a QWindow.
        // Skipping those keeps the cast to QWidget below valid and leaves the controller out of
        // that stage of delivery.
        if (!watched->isWidgetType() || (!released && event->type() != QEvent::KeyPress))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (released) {
            // A release is reported to the controller but goes on to the widget in any case, so it
            // has no answer to record.
            m_controller.cullKeys().keyReleased(*key);
            return false;
        }
        // The controller is given the top-level window, not the receiver, because the key may land
        // on a child such as the text field inside the grid.
        taken = m_controller.cullKeys().handleKey(*key, static_cast<QWidget *>(watched)->window());
        // Returning true ends delivery: a key the controller used does not reach the widget, and
        // one it declined is handled there as usual.
        return *taken;
    }

private:
    MainController &m_controller;
};

class MainControllerCullKeys : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        LoupeToolsTest::SetUp();
        for (const QString &key : keySettings)
            Defaults::standard().remove(key);
        // Beeps are counted through the listener, so a test can check that a key met a limit.
        Beep::setListener([this] { ++beeps; });
        grid.resize(800, 600);
    }
    void TearDown() override
    {
        // Writes still under way have to finish before the base fixture takes down what they work
        // on. A test that never opened a sheet has no library to wait for.
        if (controller.library())
            controller.library()->waitForWrites();
        // The listener captures this fixture, so it must be gone before the fixture is destroyed.
        Beep::setListener({});
        for (const QString &key : keySettings)
            Defaults::standard().remove(key);
        LoupeToolsTest::TearDown();
    }

    // Makes the grid the active, focused window that key presses are sent to. A failed ASSERT
    // returns from this helper alone; the test body carries on with the failure recorded.
    void showGrid()
    {
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
    }
    void showPreview(int position)
    {
        // The first number is the position in the sheet, the second the frame within the stack
        // there. The loupe is set up before the preview window is fetched and shown.
        controller.previewWiring().showInLoupe(position, 0);
        PreviewWindow *preview = controller.preview();
        preview->show();
        preview->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    }
    // A photo as its file holds it once the sheet's writes ran.
    Photo onDisk(int photo)
    {
        // Reading before the writes are done could return the values from before the key press.
        controller.library()->waitForWrites();
        return Library::readCullFields(controller.library()->photos().at(photo), LibraryServices::current()).photo;
    }
    // The photo as the library holds it in memory. The index counts photos, as in onDisk, not
    // cells, and the two differ once frames are stacked or sorted.
    const Photo &inSheet(int photo) const { return controller.library()->photos().at(photo); }
    // QTest::keyPress cannot mark a press as an auto-repeat, so the event is built by hand.
    // sendEvent returns after delivery, so the router's answer is ready at once.
    void press(QWidget *widget, Qt::Key key, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(widget, &event);
    }

    // The controller belongs to the base class, so it is built before the router and destroyed
    // after it, and the router's reference stays valid throughout.
    KeyRouter router{controller};
    int beeps = 0;
};

} // namespace

// Runs a table of keys against one selected photo and reads the file after each press. Rows build
// on each other, so moving or dropping one changes what the following rows should expect.
TEST_F(MainControllerCullKeys, DigitsSignsAndLettersOnASelectedCell)
{
    // Each number is the size of a stack: here four photos standing alone, while {3, 1} would be a
    // stack of three followed by a single photo.
    showSheet({1, 1, 1, 1});
    showGrid();
    // A cell in the middle is chosen so that a change spilling over to either neighbour would
    // show.
    grid.setSelection({1});
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QVariant>> settings;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
        int rating;
        int colorClass;
        bool tagged;
    };
    const bool classes = true;
    // The last three values are the state after the press, not the change it made. The 3 from the
    // first row stays until the final 0 clears it, while the tag goes on with t, off with Shift+T,
    // on with the period, off with minus, on with = and off with Space.
    const QList<Row> rows = {
        {"3 rates", {}, Qt::Key_3, {}, true, 3, 0, false},
        {"6 is no rating", {}, Qt::Key_6, {}, false, 3, 0, false},
        {"Ctrl+5 belongs to the menus", {}, Qt::Key_5, Qt::ControlModifier, false, 3, 0, false},
        {"Alt+5 belongs to the menus", {}, Qt::Key_5, Qt::AltModifier, false, 3, 0, false},
        {"Meta+5 belongs to the menus", {}, Qt::Key_5, Qt::MetaModifier, false, 3, 0, false},
        {"t tags", {}, Qt::Key_T, {}, true, 3, 0, true},
        {"Shift+T toggles like t", {}, Qt::Key_T, Qt::ShiftModifier, true, 3, 0, false},
        {". toggles", {}, Qt::Key_Period, {}, true, 3, 0, true},
        {"- untags", {}, Qt::Key_Minus, {}, true, 3, 0, false},
        {"= tags", {}, Qt::Key_Equal, {}, true, 3, 0, true},
        {"Space with spaceTags toggles", {{"spaceTags", true}}, Qt::Key_Space, {}, true, 3, 0, false},
        {"Shift+Space with spaceTags is not used", {{"spaceTags", true}}, Qt::Key_Space, Qt::ShiftModifier, false, 3, 0, false},
        {"6 sets class 6 with singleKeyColorClass", {{"singleKeyColorClass", classes}}, Qt::Key_6, {}, true, 3, 6, false},
        {"9 is no class", {{"singleKeyColorClass", classes}}, Qt::Key_9, {}, false, 3, 6, false},
        {"0 clears the class, never the rating", {{"singleKeyColorClass", classes}}, Qt::Key_0, {}, true, 3, 0, false},
        {"0 clears the rating", {}, Qt::Key_0, {}, true, 0, 0, false},
    };
    for (const Row &row : rows) {
        // Settings from the previous row go first; otherwise singleKeyColorClass would still be on
        // in the last row and 0 would clear the class instead of the rating.
        for (const QString &key : keySettings)
            Defaults::standard().remove(key);
        for (const auto &[key, value] : row.settings)
            Defaults::standard().setValue(key, value);
        // An empty value equals neither true nor false, so a press that never reached the router
        // fails the row instead of repeating the last answer.
        router.taken.reset();
        QTest::keyClick(&grid, row.key, row.modifiers);
        EXPECT_EQ(router.taken, row.taken) << row.name;
        const Photo photo = onDisk(1);
        EXPECT_EQ(photo.rating(), row.rating) << row.name;
        EXPECT_EQ(photo.colorClass(), row.colorClass) << row.name;
        EXPECT_EQ(photo.isTagged(), row.tagged) << row.name;
    }
    EXPECT_EQ(onDisk(0).rating(), 0) << "only the selected cell changes";
    EXPECT_EQ(onDisk(2).rating(), 0);
}

TEST_F(MainControllerCullKeys, KeysThatFindNothingToChangeOrATextFieldPassOn)
{
    showSheet({1, 1});
    showGrid();
    QTest::keyClick(&grid, Qt::Key_3);
    // Comparing with false also proves that the press reached the controller, since an unset
    // answer would not match.
    EXPECT_EQ(router.taken, false) << "nothing selected";

    grid.setSelection({0});
    // The field is a child of the grid, so the controller is handed the same window as for a key
    // typed into the grid itself, and still has to leave the digit to the field.
    auto *field = new QLineEdit(&grid);
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_3);
    EXPECT_EQ(router.taken, false);
    EXPECT_EQ(field->text(), "3") << "typing reaches the field";
    EXPECT_EQ(inSheet(0).rating(), 0);
    delete field;
}

TEST_F(MainControllerCullKeys, SpaceOpensTheLoupeAtTheLowestSelectedCellAndZSwitchesTheLoupeCursor)
{
    showSheet({1, 1, 1, 1});
    showGrid();
    grid.setSelection({3});
    // Cell 3 was selected earlier and stays selected, so opening at 1 shows that the lowest cell
    // counts and not the one chosen first.
    grid.setSelection({1, 3});
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(controller.place().mode(), MainController::Mode::loupe);
    EXPECT_EQ(controller.place().position(), 1);

    // Z has another meaning in the loupe, where it zooms, so the test returns to the grid first.
    controller.showGrid();
    QTest::keyClick(&grid, Qt::Key_Z);
    EXPECT_TRUE(grid.loupeCursor());
    // Z is a toggle here, and Shift makes no difference to it.
    QTest::keyClick(&grid, Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_FALSE(grid.loupeCursor());
}

TEST_F(MainControllerCullKeys, ARatingInTheLoupeStepsOnWhenAsked)
{
    showSheet({1, 1, 1});
    // Set after SetUp has cleared the key settings; without it the loupe is not asked to step on.
    Defaults::standard().setValue("advanceWhen.rating", true);
    showPreview(0);
    QTest::keyClick(controller.preview(), Qt::Key_2);
    EXPECT_EQ(router.taken, true);
    // The rating belongs to the photo shown when the key went down. The step to position 1 comes
    // after it, and photo 1 stays unrated.
    EXPECT_EQ(onDisk(0).rating(), 2);
    EXPECT_EQ(controller.place().position(), 1);
    EXPECT_EQ(controller.place().currentPhoto(), 1);
    EXPECT_EQ(onDisk(1).rating(), 0);
}

TEST_F(MainControllerCullKeys, UpAndDownWalkAStacksFramesOnlyInAStackedSheet)
{
    // Photos 0, 1 and 2 form the stack at position 0, and photo 3 stands alone at position 1. Two
    // presses of Down therefore end at member 2, which is photo 2, with the position still 0.
    showSheet({3, 1});
    showPreview(0);
    PreviewWindow *preview = controller.preview();
    QTest::keyClick(preview, Qt::Key_Down);
    QTest::keyClick(preview, Qt::Key_Down);
    EXPECT_EQ(controller.place().member(), 2);
    EXPECT_EQ(controller.place().currentPhoto(), 2);
    EXPECT_EQ(controller.place().cycling(), 1);
    QTest::keyClick(preview, Qt::Key_Down);
    EXPECT_EQ(beeps, 1) << "past the last frame";
    EXPECT_EQ(controller.place().member(), 2);
    QTest::keyClick(preview, Qt::Key_Up);
    EXPECT_EQ(controller.place().currentPhoto(), 1);
    // Frames stay in the set after the user leaves them: frame 0 was shown at the start, 1 and 2
    // were reached with Down.
    EXPECT_EQ(controller.place().seenInStack(), (QSet<int>{0, 1, 2}));
    EXPECT_EQ(controller.place().position(), 0);

    // Unstacked, the sheet has four cells. Photo 1 moves from member 1 of position 0 to position
    // 1, and from here Up and Down change the position instead of the member.
    controller.sheetToolbarCommands().setStacked(false, false);
    EXPECT_EQ(controller.place().currentPhoto(), 1) << "the photo stays the current one";
    EXPECT_EQ(controller.place().position(), 1);
    QTest::keyClick(preview, Qt::Key_Down);
    EXPECT_EQ(controller.place().position(), 2);
    EXPECT_EQ(controller.place().currentPhoto(), 2);
    QTest::keyClick(preview, Qt::Key_Up);
    EXPECT_EQ(controller.place().position(), 1);
}

TEST_F(MainControllerCullKeys, ZZoomsInAndATapOnTheZoomedPictureZoomsOutOnItsRelease)
{
    showSheet({1, 1}, {1600, 1200});
    showPreview(0);
    PreviewWindow *preview = controller.preview();
    LoupeView *pane = preview->pane();

    QTest::keyPress(preview, Qt::Key_Z);
    // The zoom need not be in place when the key press returns, so the test waits for it before
    // checking repeats and releases.
    ASSERT_TRUE(Wait::until([&] { return pane->zoomed(); }));
    // A held key sends repeats before its release. Taken as fresh presses, they would count as a
    // tap on an already zoomed picture.
    press(preview, Qt::Key_Z, true);
    EXPECT_EQ(router.taken, true) << "repeats are swallowed";
    EXPECT_TRUE(pane->zoomed()) << "and change nothing";
    QTest::keyRelease(preview, Qt::Key_Z);
    EXPECT_TRUE(pane->zoomed()) << "the release after zooming in keeps the zoom";

    // This press finds the picture zoomed, so it merely sets zoomOutOnZUp. The release acts on
    // that flag and clears it, which leaves time for an arrow key in between.
    QTest::keyPress(preview, Qt::Key_Z);
    EXPECT_TRUE(controller.loupeTools().zoomOutOnZUp());
    EXPECT_TRUE(pane->zoomed()) << "the press on a zoomed picture waits for the release";
    QTest::keyRelease(preview, Qt::Key_Z);
    EXPECT_FALSE(pane->zoomed());
    EXPECT_FALSE(controller.loupeTools().zoomOutOnZUp());
}

TEST_F(MainControllerCullKeys, RightWhileZIsHeldWalksTheZoomTargetsAndTheZoomStays)
{
    showSheet({1, 1}, {1600, 1200});
    showPreview(0);
    PreviewWindow *preview = controller.preview();
    LoupeView *pane = preview->pane();
    // A whole click leaves the picture zoomed, because the release of the press that zoomed in
    // does not zoom out.
    QTest::keyClick(preview, Qt::Key_Z);
    ASSERT_TRUE(Wait::until([&] { return pane->zoomed(); }));

    QTest::keyPress(preview, Qt::Key_Z);
    EXPECT_TRUE(controller.cullKeys().zHeld());
    QTest::keyClick(preview, Qt::Key_Right);
    EXPECT_EQ(controller.place().position(), 0) << "the arrow walks the targets, not the photos";
    ASSERT_TRUE(controller.loupeTools().zoomCycle());
    // The second Z press had asked for a zoom out on release. Walking the targets withdraws that,
    // so letting go of Z keeps the zoom.
    EXPECT_FALSE(controller.loupeTools().zoomOutOnZUp());
    QTest::keyRelease(preview, Qt::Key_Z);
    EXPECT_TRUE(pane->zoomed());
    EXPECT_FALSE(controller.cullKeys().zHeld());

    QTest::keyClick(preview, Qt::Key_Right);
    EXPECT_EQ(controller.place().position(), 1) << "without Z the arrow steps";
}

TEST_F(MainControllerCullKeys, EscapeLeavesBareFullScreenFirstThenTheLoupe)
{
    showSheet({1, 1});
    showPreview(0);
    PreviewWindow *preview = controller.preview();
    // Shift+F enters the bare view. The first Escape leaves just that, with the loupe still open,
    // and the second returns to the grid.
    QTest::keyClick(preview, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_TRUE(preview->isBare());
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_FALSE(preview->isBare());
    EXPECT_EQ(controller.place().mode(), MainController::Mode::loupe);
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_EQ(controller.place().mode(), MainController::Mode::grid);
}

// W and D in the loupe, as the toolbar's Select and Deselect, put the shown photo in the
// selection and take it out, leaving the others chosen.
TEST_F(MainControllerCullKeys, WAndDInTheLoupeSelectAndDeselectTheShownPhoto)
{
    showSheet({1, 1, 1});
    showPreview(2);
    // Selected after the loupe opened on photo 2, so the selection holds a different photo from
    // the one shown when W is pressed.
    controller.grid()->setSelection({0});
    PreviewWindow *preview = controller.preview();
    QTest::keyClick(preview, Qt::Key_W);
    EXPECT_EQ(controller.grid()->selectedItems(), (QList<int>{0, 2}));
    QTest::keyClick(preview, Qt::Key_D);
    EXPECT_EQ(controller.grid()->selectedItems(), QList<int>{0});
}
