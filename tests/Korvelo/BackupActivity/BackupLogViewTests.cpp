/*
 * Checks the backup log window: the wording of its counts, which project it picks, the order of
 * its rows and how it closes. The tests append entries through BackupLog first and then build the
 * view, which reads the log of the picked folder. Rows are compared by accessible name, so the
 * same checks cover what a screen reader is given. Picking another project in the combo box must
 * replace the rows.
 */
#include "Korvelo/BackupActivity/BackupLogView.h"

#include "Korvelo/Common/Windows/Sheet.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

Project project(const QString &name)
{
    Project result;
    result.name = name;
    // The trailing slash is deliberate test data: logs are written under the path without it, and
    // the view has to find them all the same.
    result.folder = QStringLiteral("/Volumes/Work/") + name + u'/';
    return result;
}

BackupLog::Entry afternoonEntry(const QString &what, qint64 count, qint64 failed = 0, const QString &kind = QStringLiteral("photos"))
{
    // Built from local time and stored as UTC, so a row shows 14:05 whatever time zone the test
    // runs in.
    return {QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::LocalTime).toUTC(), failed == 0, what, count, failed, kind};
}

// The rows of the list, top to bottom, by their accessible names.
QStringList rowNames(const BackupLogView &window)
{
    QStringList names;
    const QWidget *list = window.findChild<QScrollArea *>()->widget();
    // Direct children only, or the labels inside a row would count as rows. They come in the order
    // they were added, which therefore has to be the display order.
    for (const QWidget *row : list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        names << (row->accessibleName().isEmpty() ? qobject_cast<const QLabel *>(row)->text() : row->accessibleName());
    return names;
}

TEST(BackupLogView, CountsSayWhatWasCopiedAndWhatFailed)
{
    struct Case
    {
        const char *name;
        BackupLog::Entry entry;
        QString text;
    };
    // One takes the singular and zero the plural; failures are mentioned only when there are some.
    // The lightroom kind counts files, and an unknown kind such as videos is worded as photos.
    const QList<Case> cases = {
        {"one-photo", afternoonEntry(QStringLiteral("W"), 1), QStringLiteral("1 photo")},
        {"no-photos", afternoonEntry(QStringLiteral("W"), 0), QStringLiteral("0 photos")},
        {"changes-with-failure", afternoonEntry(QStringLiteral("W"), 2, 1, QStringLiteral("changes")), QStringLiteral("2 changes, 1 failed")},
        {"lightroom-file", afternoonEntry(QStringLiteral("W"), 1, 0, QStringLiteral("lightroom")), QStringLiteral("1 file")},
        {"unknown-kind", afternoonEntry(QStringLiteral("W"), 3, 0, QStringLiteral("videos")), QStringLiteral("3 photos")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackupLogView::countsText(c.entry), c.text);
    }
}

TEST(BackupLogView, ShowsThePickedProjectsLogNewestFirst)
{
    const Project gala = project(QStringLiteral("Gala"));
    const Project party = project(QStringLiteral("Party"));
    // Both entries carry the same time, so "newest first" here rests on their position in the log:
    // the one appended last is shown first.
    BackupLog::append(QStringLiteral("/Volumes/Work/Gala"), afternoonEntry(QStringLiteral("Older"), 40));
    BackupLog::append(QStringLiteral("/Volumes/Work/Gala"), afternoonEntry(QStringLiteral("Newer"), 2, 1, QStringLiteral("changes")));

    // Its size and modality are its sheet's (MainControllerProjects checks them).
    BackupLogView window({gala, party}, party);
    EXPECT_EQ(window.picked(), QStringLiteral("/Volumes/Work/Party"));
    EXPECT_EQ(rowNames(window), QStringList{QStringLiteral("Nothing backed up for this project yet.")});

    auto *picker = window.findChild<QComboBox *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Project"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Party"));
    picker->setFocus();
    // Moves from Party up to Gala, which also shows that the rows follow the keyboard without
    // opening the list.
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(window.picked(), QStringLiteral("/Volumes/Work/Gala"));
    // Two spaces separate day and time, and the text is the first part of each row's name.
    const QString when = BackupLog::dayText(afternoonEntry({}, 0).at) + QStringLiteral("  14:05");
    EXPECT_EQ(rowNames(window), (QStringList{when + QStringLiteral(", Failed, Newer, 2 changes, 1 failed"),
                                             when + QStringLiteral(", Backed up, Older, 40 photos")}));
    // Each row's day and time shows whole, not cut to "14:0".
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->text() == when)
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(when));
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        // Widgets that belong to another top-level window, such as a combo box's popup, are left
        // out.
        if (control->window() == &window && control->focusPolicy() != Qt::NoFocus) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        }
    }
}

TEST(BackupLogView, OneProjectHasNoPickerAndNoneShowsTheOtherLog)
{
    // With no project asked for, the view falls back to the first one given.
    BackupLogView single({project(QStringLiteral("Gala"))}, std::nullopt);
    EXPECT_EQ(single.findChild<QComboBox *>(), nullptr);
    EXPECT_EQ(single.picked(), QStringLiteral("/Volumes/Work/Gala"));

    // An empty folder path selects the log for copies that belong to no project.
    BackupLog::append(QString(), afternoonEntry(QStringLiteral("Loose"), 1));
    BackupLogView none({}, std::nullopt);
    EXPECT_EQ(none.picked(), QString());
    EXPECT_EQ(rowNames(none).size(), 1);
    EXPECT_TRUE(rowNames(none)[0].endsWith(QStringLiteral("Loose, 1 photo")));
}

TEST(BackupLogView, CloseAnswersReturn)
{
    QWidget parent;
    int closed = 0;
    BackupLogView *view = nullptr;
    QDialog *sheet = Sheet::present(&parent, QStringLiteral("Backup Log"), QSize(560, 420), false, [&](Sheet::Close close) {
        // The builder's close argument is captured by value because the button calls it after the
        // builder has returned, while the counter lives in the test and is taken by reference.
        view = new BackupLogView({}, std::nullopt, [&closed, close] {
            ++closed;
            close();
        });
        return view;
    });
    // The key goes to the sheet, not to the button, so this tests that Return reaches the Close
    // action.
    QTest::keyClick(sheet, Qt::Key_Return);
    // Exactly one call: closing must not run the handler a second time.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(view->findChild<QPushButton *>()->accessibleName(), QStringLiteral("Close"));
}

} // namespace
