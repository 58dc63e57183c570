/*
 * Checks that the toolbar's controls mirror the state handed to its show call: the filter, the
 * sort method, the reverse, stack and person flags, and the name of a custom sort. Each test
 * builds a toolbar, shows one or more states and reads the controls back, some of them through the
 * accessibility interface. Custom sorts are held outside the toolbar and shared by all tests, so
 * the fixture clears them after each one. The last test deals with layout alone and compares
 * geometry at several widths.
 */
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/SheetChrome/ClassFilterControl.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SheetToolbarTest : public ::testing::Test
{
protected:
    // Runs after a failed test too, so no custom sort can turn up in the menu of the next one.
    void TearDown() override { CustomSort::setAll({}); }

    static QStringList items(const QComboBox *box)
    {
        QStringList titles;
        for (int i = 0; i < box->count(); ++i)
            titles << box->itemText(i);
        return titles;
    }

    // Only the name matters to the menu; the same sort pattern serves for all of them.
    static CustomSort named(const QString &name)
    {
        CustomSort sort;
        sort.name = name;
        sort.primary = QStringLiteral("{filename}");
        return sort;
    }

    static QString accessibleValue(QWidget *widget)
    {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value);
    }
};

} // namespace

TEST_F(SheetToolbarTest, APersonSheetOffersFaceSizeAndTheMenuEndsWithEditCustomSorts)
{
    // The sort in the middle has no name and must be left out of the menu.
    CustomSort::setAll({named(QStringLiteral("By Camera")), named(QString()), named(QStringLiteral("By Lens"))});
    SheetToolbar toolbar;
    const QStringList everyday = {QStringLiteral("Capture Time"), QStringLiteral("Modification Time"),
                                  QStringLiteral("Filename"),     QStringLiteral("Color Class"),
                                  QStringLiteral("Rating"),       QStringLiteral("Arrangement"),
                                  QStringLiteral("Random")};
    // A new toolbar lists only the built-in methods, although custom sorts are already set; they
    // and the edit entry appear with the first state shown.
    EXPECT_EQ(items(toolbar.sortPopup()), everyday);

    const QStringList tail = {QStringLiteral("By Camera"), QStringLiteral("By Lens"), QStringLiteral("Edit Custom Sorts…")};
    toolbar.show(SheetFilter(), SortMethod::faceSize, false, false, true, std::nullopt);
    QStringList people = everyday;
    // Index 5 puts Face Size between Rating and Arrangement.
    people.insert(5, QStringLiteral("Face Size"));
    EXPECT_EQ(items(toolbar.sortPopup()), people + tail);
    EXPECT_EQ(toolbar.sortPopup()->currentText(), QStringLiteral("Face Size"));

    // The third argument sets the reverse box. The fifth is now false, which takes Face Size out
    // again.
    toolbar.show(SheetFilter(), SortMethod::custom, true, false, false, QStringLiteral("By Lens"));
    EXPECT_EQ(items(toolbar.sortPopup()), everyday + tail);
    EXPECT_EQ(toolbar.sortPopup()->currentText(), QStringLiteral("By Lens"));
    EXPECT_TRUE(toolbar.reverse()->isChecked());

    // A custom method without a name matches no entry, and the menu shows no choice instead of a
    // wrong one.
    toolbar.show(SheetFilter(), SortMethod::custom, false, false, false, std::nullopt);
    EXPECT_EQ(toolbar.sortPopup()->currentIndex(), -1);
}

TEST_F(SheetToolbarTest, ShowingTheSameStateTwiceLeavesTheSortMenuAlone)
{
    SheetToolbar toolbar;
    toolbar.show(SheetFilter(), SortMethod::rating, false, true, true, std::nullopt);
    int changes = 0;
    QAbstractItemModel *model = toolbar.sortPopup()->model();
    // Entries may be added, removed or replaced all at once; listening to all three signals
    // catches a rebuild done in any of these ways.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++changes; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++changes; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++changes; });
    toolbar.show(SheetFilter(), SortMethod::rating, false, true, true, std::nullopt);
    EXPECT_EQ(changes, 0);
    // Dropping the person flag takes Face Size away. This also proves that the counter sees
    // changes, without which the zero above would mean little.
    toolbar.show(SheetFilter(), SortMethod::rating, false, true, false, std::nullopt);
    EXPECT_GT(changes, 0);
}

TEST_F(SheetToolbarTest, ExactlyOneLockButtonLightsWhileTheLockFilterIsSet)
{
    struct Case
    {
        const char *name;
        // Three states: true for locked photos, false for unlocked ones, and empty for no lock
        // filter.
        std::optional<bool> locked;
        bool lockedOn, unlockedOn;
    };
    const Case cases[] = {
        {"locked only", true, true, false},
        {"not locked only", false, false, true},
        {"either", std::nullopt, false, false},
    };
    // One toolbar runs through all cases, so a button lit by one case has to go out again in the
    // next.
    SheetToolbar toolbar;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetFilter filter;
        filter.locked = c.locked;
        toolbar.show(filter, SortMethod::captureTime, false, false, false, std::nullopt);
        // The first pair spells out its type and the second is read as the same one.
        for (auto [button, on] : {std::pair{toolbar.lockedOnly(), c.lockedOn}, {toolbar.unlockedOnly(), c.unlockedOn}}) {
            EXPECT_EQ(button->isOn(), on);
            EXPECT_EQ(accessibleValue(button), on ? QStringLiteral("on") : QStringLiteral("off"));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->state().checked, on);
            EXPECT_EQ(button->autoRaise(), on); // bordered only while off
        }
    }
    EXPECT_EQ(toolbar.lockedOnly()->accessibleName(), QStringLiteral("Locked"));
    EXPECT_EQ(toolbar.lockedOnly()->toolTip(), QStringLiteral("Only photos locked in the camera"));
    // Only the start is compared; the text after the comma is left open.
    EXPECT_TRUE(toolbar.showEdits()->toolTip().startsWith(QStringLiteral("Preview Lightroom edits (Ctrl+Alt+E), ")));
}

TEST_F(SheetToolbarTest, ShowMirrorsTheFilterStacksAndSwitches)
{
    SheetToolbar toolbar;
    // The state before anything is shown. The stack control starts on segment 1, so the 0 expected
    // further down can only come from the call.
    EXPECT_EQ(toolbar.cursorMode()->selectedSegment(), 0);
    EXPECT_EQ(toolbar.stackMode()->selectedSegment(), 1);
    EXPECT_EQ(toolbar.sizeSlider()->value(), 210);
    EXPECT_EQ(items(toolbar.viewPopup()), (QStringList{QStringLiteral("All"), QStringLiteral("Selected"),
                                                       QStringLiteral("Tagged"), QStringLiteral("Untagged")}));

    SheetFilter filter;
    filter.view = SheetFilter::View::tagged;
    // Switching the star filter off disables its control, but the chosen stars stay visible in it.
    // The class switch is not touched here and is on by default.
    filter.starsOn = false;
    filter.stars = {4, 5};
    filter.classes = {0, 2};
    toolbar.show(filter, SortMethod::filename, false, true, false, std::nullopt);
    EXPECT_EQ(toolbar.viewPopup()->currentText(), QStringLiteral("Tagged"));
    // The fourth argument, true here, selects the first segment.
    EXPECT_EQ(toolbar.stackMode()->selectedSegment(), 0);
    EXPECT_FALSE(toolbar.starsOn()->isChecked());
    EXPECT_FALSE(toolbar.stars()->isEnabled());
    EXPECT_EQ(toolbar.stars()->visible(), (QSet<int>{4, 5}));
    EXPECT_TRUE(toolbar.classesOn()->isChecked());
    EXPECT_TRUE(toolbar.classes()->isEnabled());
    EXPECT_EQ(toolbar.classes()->visible(), (QSet<int>{0, 2}));
}

// On a wide bar the right-hand group keeps to the right edge; on a bar too narrow for both
// groups it follows the left-hand one rather than lying over it.
TEST_F(SheetToolbarTest, TheRightGroupKeepsToTheRightEdgeButNeverOverlapsTheLeft)
{
    SheetToolbar toolbar;
    toolbar.resize(1400, 34);
    toolbar.show(); // a hidden widget hears of its size only when shown
    EXPECT_EQ(toolbar.cursorMode()->geometry().topLeft(), QPoint(8, 6));
    EXPECT_EQ(toolbar.lockedOnly()->geometry(), QRect(997, 6, 28, 22));
    EXPECT_EQ(toolbar.stars()->geometry(), QRect(1087, 7, 124, 20));
    // The last control ends at 1251 + 139 = 1390, 10 points short of the edge. Its middle lies at
    // 7 + 10 = 17, half the bar's height, as do those of the stars and the lock button.
    EXPECT_EQ(toolbar.classes()->geometry(), QRect(1251, 7, 139, 20));
    // The controls, not the backdrop painted under them all.
    QList<QWidget *> controls = toolbar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    controls.removeIf([](const QWidget *child) { return child->accessibleName().isEmpty(); });
    // A fixed count keeps the loop below from passing on an empty or shortened list.
    ASSERT_EQ(controls.size(), 14);
    for (int width : {1400, 1000, 700}) {
        toolbar.resize(width, 34);
        // Every control is held against every other one; a control is let off only against itself,
        // where the rectangles are bound to intersect.
        for (const QWidget *one : controls) {
            for (const QWidget *other : controls)
                EXPECT_TRUE(one == other || !one->geometry().intersects(other->geometry()))
                    << width << ": " << qPrintable(one->accessibleName()) << " over "
                    << qPrintable(other->accessibleName());
        }
    }
}
