#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/Navigator/SidebarPane.h"
#include "Korvelo/Navigator/TaskCard.h"
#include "Korvelo/Navigator/TaskRowView.h"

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
    std::unique_ptr<QWidget> window;
    Sidebar *sidebar = nullptr;

    void SetUp() override
    {
        Finish::set(false);
        window = std::make_unique<QWidget>();
        window->resize(280, 736);
        sidebar = new Sidebar({}, nullptr, window.get());
        sidebar->resize(280, 736);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        Finish::set(true);
    }

    RowList &list() { return *sidebar->tasksList(); }
    QAbstractButton *dismissOf(int row)
    {
        const auto buttons = list().rowView(row)->findChildren<QPushButton *>();
        return buttons.isEmpty() ? nullptr : buttons.first();
    }
};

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
        ASSERT_EQ(list().count(), 4);
        for (int at = 0; at < 4; ++at) {
            QAbstractButton *dismiss = dismissOf(at);
            EXPECT_EQ(dismiss != nullptr, rows[at].dismissable) << rows[at].name << (cards ? " card" : " row");
            if (!dismiss)
                continue;
            EXPECT_EQ(dismiss->text(), "×");
            EXPECT_EQ(dismiss->toolTip(), "Dismiss");
            EXPECT_EQ(dismiss->objectName(), *rows[at].row.key);
            auto *access = QAccessible::queryAccessibleInterface(dismiss);
            EXPECT_EQ(access->role(), QAccessible::Button);
            EXPECT_EQ(access->text(QAccessible::Name), "Dismiss " + rows[at].row.title);
        }
    }
}

TEST_F(TasksPane, DismissingReportsTheKeyAndTheOwnerMayRewriteTheRowsAtOnce)
{
    sidebar->setTasks({{"Mail", 1, false, {}, "email", State::Done}, {"Copy", 0.2, true, {}, "copy", State::Working}});
    QStringList dismissed;
    sidebar->onDismissTask = [&](const QString &key) {
        dismissed.append(key);
        sidebar->setTasks({{"Copy", 0.3, true, {}, "copy", State::Working}});
    };
    dismissOf(0)->click();
    EXPECT_EQ(dismissed, QStringList({"email"}));
    EXPECT_EQ(list().count(), 1);
}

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

TEST_F(TasksPane, BackgroundRowsFollowTheTasksAndADoubleClickOpensTheTasks)
{
    sidebar->setBackground({{"Backup drive", 0, false, {}, {}, State::Working}});
    sidebar->setTasks({{"Copy", 0.2, true, {}, {}, State::Working}});
    ASSERT_EQ(list().count(), 2);
    EXPECT_EQ(list().rowView(0)->accessibleName(), "Copy");
    EXPECT_EQ(list().rowView(1)->accessibleName(), "Backup drive");

    sidebar->setTasks({});
    sidebar->setBackground({});
    EXPECT_EQ(list().count(), 0);
    QStringList called;
    sidebar->onShowLog = [&] { called.append("log"); };
    QTest::mouseDClick(list().widget(), Qt::LeftButton, {}, QPoint(20, 20));
    sidebar->onOpenTask = [&] { called.append("task"); };
    QTest::mouseDClick(list().widget(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(called, QStringList({"log", "task"}));
}

// Frames of the plain rows as the widget has them: y counted from the top.
TEST_F(TasksPane, PlainRowGeometryKeepsAMinimumWidthOfTwoHundred)
{
    const struct {
        const char *name;
        TaskRow row;
        int listWidth;
        int height;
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
