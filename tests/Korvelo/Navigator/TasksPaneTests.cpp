/*
 * Drives the sidebar's tasks pane through its public setters and reads back what the list shows:
 * which rows get a dismiss or act button, where their parts sit, and which keys reach the owner.
 * Rows go in through setTasks, setBackground or showTask, and presses come back through the
 * onDismissTask and onTaskAction callbacks with the row's key. The look, plain row or card, is a
 * global switch in Finish, so tests choose it before they write the rows. Geometry and bar values
 * are mostly checked on row views built directly, without the sidebar.
 */
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/Navigator/SidebarPane.h"
#include "Korvelo/Navigator/TaskCard.h"
#include "Korvelo/Navigator/TaskRowView.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using State = TaskRow::State;

// The navigator in a window, with the tasks pane's list at the width a test asks for.
struct TasksPane : testing::Test {
    // Owns the whole widget tree: the sidebar is created with this window as its parent, so Qt
    // deletes it along with the window.
    std::unique_ptr<QWidget> window;
    Sidebar *sidebar = nullptr;

    // Tests start with plain rows; one that needs cards switches Finish itself and writes its rows
    // afterwards.
    void SetUp() override
    {
        Finish::set(false);
        window = std::make_unique<QWidget>();
        window->resize(280, 736);
        sidebar = new Sidebar({}, nullptr, window.get());
        sidebar->resize(280, 736);
        window->show();
        // The window must really be on screen, since tests check isVisible and laid-out geometry
        // and send mouse events. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        // Finish outlives the fixture, so the look is set to cards here whatever the test chose.
        // The widgets are already gone by then.
        Finish::set(true);
    }

    // Background rows are in this list too, below the tasks, so count() and row numbers cover
    // both.
    RowList &list() { return *sidebar->tasksList(); }
    // Takes the first push button anywhere inside the row, or null if there is none. On a row with
    // an action that would be the act's button, so this is for rows without one.
    QAbstractButton *dismissOf(int row)
    {
        const auto buttons = list().rowView(row)->findChildren<QPushButton *>();
        return buttons.isEmpty() ? nullptr : buttons.first();
    }
};

// A dismiss button needs both a key and a state other than Working. The four rows vary these two
// conditions, and both looks must agree.
TEST_F(TasksPane, OnlyFinishedRowsWithAKeyCanBeDismissed)
{
    const struct {
        const char *name;
        TaskRow row;
        bool dismissable;
    } rows[] = {
        {"working-with-key", {"Copy", 0.5, true, {}, "copy", State::Working}, false},
        {"done-with-key", {"Export", 1, false, {}, "export", State::Done}, true},
        {"problem-with-key", {"Mail", 0, false, "refused", "email", State::Problem}, true},
        {"done-without-key", {"Print", 1, false, {}, {}, State::Done}, false},
    };
    for (const bool cards : {false, true}) {
        Finish::set(cards);
        QList<TaskRow> tasks;
        for (const auto &row : rows)
            tasks.append(row.row);
        sidebar->setTasks(tasks);
        // An ASSERT, because the loop below asks for rows 0 to 3 by index.
        ASSERT_EQ(list().count(), 4);
        for (int at = 0; at < 4; ++at) {
            QAbstractButton *dismiss = dismissOf(at);
            EXPECT_EQ(dismiss != nullptr, rows[at].dismissable) << rows[at].name << (cards ? " card" : " row");
            // Whether a missing button is right was judged just above; the checks below would
            // dereference null.
            if (!dismiss)
                continue;
            EXPECT_EQ(dismiss->text(), "×");
            EXPECT_EQ(dismiss->toolTip(), "Dismiss");
            // The button carries the row's key as its object name. The key is optional, but the
            // rows marked dismissable all have one.
            EXPECT_EQ(dismiss->objectName(), *rows[at].row.key);
            auto *access = QAccessible::queryAccessibleInterface(dismiss);
            EXPECT_EQ(access->role(), QAccessible::Button);
            // The visible text is the same cross on every such button, so the accessible name adds
            // the title, as in "Dismiss Export".
            EXPECT_EQ(access->text(QAccessible::Name), "Dismiss " + rows[at].row.title);
        }
    }
}

// The callback replaces the rows while the click on one of them is still being handled, so the
// pane must not rely on the old row once it has called out.
TEST_F(TasksPane, DismissingReportsTheKeyAndTheOwnerMayRewriteTheRowsAtOnce)
{
    sidebar->setTasks({{"Mail", 1, false, {}, "email", State::Done}, {"Copy", 0.2, true, {}, "copy", State::Working}});
    QStringList dismissed;
    sidebar->onDismissTask = [&](const QString &key) {
        dismissed.append(key);
        sidebar->setTasks({{"Copy", 0.3, true, {}, "copy", State::Working}});
    };
    dismissOf(0)->click();
    // Checked with no wait: the key has to arrive before click() returns, and exactly once.
    EXPECT_EQ(dismissed, QStringList({"email"}));
    EXPECT_EQ(list().count(), 1);
}

// Of the three rows only Export qualifies: Mail has a key but is a Problem, and Print is done but
// has no key. The callback empties the list midway, so clearing must not depend on the rows still
// being there.
TEST_F(TasksPane, ClearDoneDismissesOnceForTheDoneRowWithAKey)
{
    sidebar->setTasks({{"Export", 1, false, {}, "export", State::Done},
                       {"Mail", 0, false, {}, "email", State::Problem},
                       {"Print", 1, false, {}, {}, State::Done}});
    QStringList dismissed;
    sidebar->onDismissTask = [&](const QString &key) {
        dismissed.append(key);
        sidebar->setTasks({}); // the owner writes the rows again from inside the call
    };
    sidebar->pane("Tasks")->extraButton()->click();
    EXPECT_EQ(dismissed, QStringList({"export"}));
}

// A row's act is a real button, found by its words; it hands back the row's key, however it
// is pressed, even when the owner writes the rows anew from inside; such a row is settled
// by its act, so it offers no dismiss button.
TEST_F(TasksPane, ARowsActIsAButtonThatHandsBackItsKeyInsteadOfADismissButton)
{
    const QString chooseAgain = QStringLiteral("Choose Again\u2026");
    // A Problem row with a key would normally get a dismiss button; here its action takes that
    // place.
    const TaskRow waiting{"Waiting for \"Backup\"", 0, false, {}, "choose-again:/media/Backup", State::Problem, chooseAgain};
    // Has an action but no key, so it must show no button at all.
    const TaskRow keyless{"Upload", 0.4, true, {}, {}, State::Working, "Cancel"};
    for (const bool cards : {false, true}) {
        Finish::set(cards);
        sidebar->setBackground({waiting, keyless});
        ASSERT_EQ(list().count(), 2);
        const auto buttons = list().rowView(0)->findChildren<QPushButton *>();
        // Exactly one button proves both that the act is there and that no dismiss button stands
        // beside it.
        ASSERT_EQ(buttons.size(), 1) << (cards ? "card" : "row");
        QPushButton *act = buttons.first();
        EXPECT_EQ(act->text(), chooseAgain);
        EXPECT_TRUE(act->isVisible());
        EXPECT_TRUE(list().rowView(0)->rect().contains(act->geometry())) << (cards ? "card" : "row");
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(act);
        EXPECT_EQ(access->role(), QAccessible::Button);
        EXPECT_EQ(access->text(QAccessible::Name), chooseAgain);
        // Several rows may offer the same words, so the description names the row the button
        // belongs to.
        EXPECT_EQ(access->text(QAccessible::Description), waiting.title);
        EXPECT_TRUE(list().rowView(1)->findChildren<QPushButton *>().isEmpty()) << "no key, nothing to hand back";

        QStringList acted;
        QStringList dismissed;
        sidebar->onDismissTask = [&](const QString &key) { dismissed.append(key); };
        // The handlers capture lists that live for one pass of the loop, so they are set anew for
        // each look.
        sidebar->onTaskAction = [&](const QString &key) {
            acted.append(key);
            sidebar->setBackground({});
        };
        act->click();
        // Unlike a dismissal, the act is given time to report: the test polls until the key
        // arrives instead of expecting it when click() returns.
        ASSERT_TRUE(Wait::until([&] { return acted.size() == 1; }));
        EXPECT_EQ(list().count(), 0);

        // The handler emptied the rows, so the row is written again and its new button looked up;
        // the earlier pointer belongs to a row that was removed.
        sidebar->setBackground({waiting});
        // Presses the button through the accessibility interface, as assistive software does, and
        // must end in the same callback.
        QAccessible::queryAccessibleInterface(list().rowView(0)->findChild<QPushButton *>())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(Wait::until([&] { return acted.size() == 2; }));
        EXPECT_EQ(acted, QStringList({*waiting.key, *waiting.key}));
        EXPECT_TRUE(dismissed.isEmpty());
    }
}

// The act's button sits at the right end of the row, and the text stops before it.
TEST_F(TasksPane, TheActSitsAtTheRightEndAndTheTitleStopsBeforeIt)
{
    // The detail line makes the row taller, so the button's place is checked at both heights.
    for (const std::optional<QString> &detail : {std::optional<QString>(), std::optional<QString>("3 photos")}) {
        const TaskRow row{"Waiting for the backup folder", 0, false, detail, "k", State::Problem, "Choose Again\u2026"};
        TaskRowView view(row);
        auto *button = new QPushButton(*row.action);
        view.setAction(button);
        view.resize(280, TaskRowView::heightFor(row));
        view.show(); // a hidden widget gets its resize when shown
        // QRect::right() is left plus width minus one, so 275 means the button ends at x = 276,
        // four pixels short of the row's edge.
        EXPECT_EQ(button->geometry().right(), 280 - 5) << detail.value_or("plain").toStdString();
        EXPECT_EQ(button->width(), button->sizeHint().width());
        EXPECT_TRUE(view.rect().contains(button->geometry()));
        EXPECT_LT(view.titleLabel()->geometry().right(), button->geometry().left());
        if (view.detailLabel()) {
            EXPECT_LT(view.detailLabel()->geometry().right(), button->geometry().left());
        }
    }
    TaskCard card({"Waiting for the backup folder", 0, false, {}, "k", State::Problem, "Choose Again\u2026"});
    auto *button = new QPushButton("Choose Again\u2026");
    card.setAction(button);
    card.resize(280, 52);
    card.show();
    EXPECT_EQ(card.action(), button);
    // Ten pixels are left at the right, and the button is centred in height: 17 above, 18 for
    // itself and 17 below make 52.
    EXPECT_EQ(button->geometry(), QRect(280 - 10 - button->sizeHint().width(), 17, button->sizeHint().width(), 18));
}

// The background is set first yet listed last, so the order does not depend on which setter ran
// first.
TEST_F(TasksPane, BackgroundRowsFollowTheTasksAndADoubleClickOpensTheTasks)
{
    sidebar->setBackground({{"Backup drive", 0, false, {}, {}, State::Working}});
    sidebar->setTasks({{"Copy", 0.2, true, {}, {}, State::Working}});
    ASSERT_EQ(list().count(), 2);
    EXPECT_EQ(list().rowView(0)->accessibleName(), "Copy");
    EXPECT_EQ(list().rowView(1)->accessibleName(), "Backup drive");

    // Each setter replaces its own group of rows, so both are needed to empty the list.
    sidebar->setTasks({});
    sidebar->setBackground({});
    EXPECT_EQ(list().count(), 0);
    QStringList called;
    // With no onOpenTask set, a double click falls back to the log. Once it is set, the second
    // click goes there alone, hence one "log" and one "task".
    sidebar->onShowLog = [&] { called.append("log"); };
    QTest::mouseDClick(list().widget(), Qt::LeftButton, {}, QPoint(20, 20));
    sidebar->onOpenTask = [&] { called.append("task"); };
    QTest::mouseDClick(list().widget(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(called, QStringList({"log", "task"}));
}

// Frames of the plain rows as the widget has them: y counted from the top.
TEST_F(TasksPane, PlainRowGeometryKeepsAMinimumWidthOfTwoHundred)
{
    // Parts keep six pixels between them. With detail, bar and dismiss at width 280, the dismiss
    // button starts at 260, so the title ends at 6 + 248 = 254; the bar spans 160 to 254 and the
    // detail ends at 6 + 148 = 154.
    const struct {
        const char *name;
        TaskRow row;
        // Below 200 the row is laid out as if it were 200 wide: at 120 the bar still ends at 100 +
        // 94 = 194, past the visible edge, and the title keeps 88.
        int listWidth;
        int height;
        // An empty rectangle means the row must not have that part.
        QRect title, detail, bar, dismiss;
    } rows[] = {
        {"title-only", {"Copy", 0, false, {}, {}, State::Working}, 280, 20, {6, 4, 268, 14}, {}, {}, {}},
        {"bar", {"Copy", 0.25, true, {}, {}, State::Working}, 280, 20, {6, 4, 168, 14}, {}, {180, 5, 94, 12}, {}},
        {"detail", {"Copy", 0, false, "3 of 9", {}, State::Working}, 280, 34, {6, 3, 268, 14}, {6, 19, 268, 13}, {}, {}},
        {"detail-bar-dismiss", {"Copy", 1, true, "done", "k", State::Done}, 280, 34,
         {6, 3, 248, 14}, {6, 19, 148, 13}, {160, 19, 94, 12}, {260, 8, 16, 18}},
        {"narrow", {"Copy", 0.5, true, {}, {}, State::Working}, 120, 20, {6, 4, 88, 14}, {}, {100, 5, 94, 12}, {}},
    };
    for (const auto &row : rows) {
        TaskRowView view(row.row);
        if (row.row.key) {
            auto *button = new QPushButton("×");
            // The button becomes a child of the view, which is how findChildren finds it below and
            // why the view deletes it.
            view.setDismiss(button);
        }
        view.resize(row.listWidth, TaskRowView::heightFor(row.row));
        view.show(); // a hidden widget gets its resize when shown
        EXPECT_EQ(view.height(), row.height) << row.name;
        EXPECT_EQ(view.titleLabel()->geometry(), row.title) << row.name;
        EXPECT_EQ(view.detailLabel() ? view.detailLabel()->geometry() : QRect(), row.detail) << row.name;
        EXPECT_EQ(view.bar() ? view.bar()->geometry() : QRect(), row.bar) << row.name;
        const auto buttons = view.findChildren<QPushButton *>();
        EXPECT_EQ(buttons.isEmpty() ? QRect() : buttons.first()->geometry(), row.dismiss) << row.name;
    }
}

// Finite fractions are clamped and shown as percent, so 1.7 gives 100 and -1 gives 0. Infinity
// gives 0, not 100, because it counts as no usable number, like NaN.
TEST_F(TasksPane, ThePlainBarShowsTheFractionAndNothingForOneThatIsNotANumber)
{
    const struct {
        double fraction;
        int value;
    } rows[] = {{0.25, 25}, {-1, 0}, {1.7, 100}, {std::nan(""), 0}, {INFINITY, 0}};
    for (const auto &row : rows) {
        TaskRowView view({"Copy", row.fraction, true, {}, {}, State::Working});
        EXPECT_EQ(view.bar()->value(), row.value) << row.fraction;
    }
}

TEST_F(TasksPane, CardsAreFiftyTwoPointsWhateverTheyHold)
{
    Finish::set(true);
    // One card has a bar and a detail, the other a dismiss button, and both must come out equally
    // high.
    sidebar->setTasks({{"Copy", 0.2, true, "3 of 9", {}, State::Working}, {"Export", 1, false, {}, "e", State::Done}});
    ASSERT_EQ(list().count(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(list().rowRect(row).height(), 52);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(list().rowView(row))->role(), QAccessible::ListItem);
        ASSERT_TRUE(qobject_cast<TaskCard *>(list().rowView(row)));
    }
    EXPECT_EQ(list().rowView(0)->toolTip(), "Copy");
}

} // namespace

// Runs under way at the same time each keep a row of their own: a run writes its row again
// in its place and takes away only its own, whatever others write meanwhile.
TEST_F(TasksPane, EachRunWritesAndEndsOnlyItsOwnRow)
{
    const QString upload = TaskRow::runKey(QStringLiteral("upload"));
    const QString exporting = TaskRow::runKey(QStringLiteral("export"));
    // The same name asked for twice gives two keys, so two uploads at once would not overwrite
    // each other's row.
    EXPECT_NE(TaskRow::runKey(QStringLiteral("upload")), upload) << "every run a key of its own";
    sidebar->showTask({"Uploading", 0.1, true, {}, upload, State::Working});
    sidebar->showTask({"Exporting", 0, true, {}, exporting, State::Working});
    // Repeats the first key, so it updates row 0 from 0.1 to 0.5 instead of adding a third row.
    sidebar->showTask({"Uploading", 0.5, true, {}, upload, State::Working});
    ASSERT_EQ(sidebar->tasks().size(), 2);
    EXPECT_EQ(sidebar->tasks().at(0).fraction, 0.5) << "written again in its place";
    EXPECT_EQ(list().count(), 2);
    sidebar->endTask(exporting);
    // A key that no row has must change nothing: the upload row is still there afterwards.
    sidebar->endTask(QStringLiteral("no run's"));
    ASSERT_EQ(sidebar->tasks().size(), 1);
    EXPECT_EQ(sidebar->tasks().first().key, upload);
    sidebar->endTask(upload);
    EXPECT_TRUE(sidebar->tasks().isEmpty());
}
