/*
 * Hands made-up folder trees directly to the view, without a model or cards, and reads back its
 * labels, buttons, rows and pixels. Everything goes in through setContent: the project gives the
 * title and the backup side, the tree gives the rows, the count gives the caption, and the
 * callbacks decide whether the view can be changed. Without callbacks, as during a run, it shows
 * the same content but offers neither buttons nor boxes. The expected texts contain grouped
 * thousands, so the fixture sets a US English locale.
 */
#include "Korvelo/IngestWindow/WhereTheyGo/WhereTheyGoView.h"

#include "Korvelo/IngestWindow/Drives/DriveCard.h"
#include "Korvelo/IngestWindow/WhereTheyGo/FolderRowDelegate.h"

#include <QPushButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using RowState = FolderTree::Row::State;

class WhereTheyGo : public testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_project.name = "Summit";
        m_project.folder = QDir(m_root.path()).filePath("Summit");
        QDir().mkpath(m_project.folder);
    }

    // The default locale is shared by the whole process. It goes back to the C locale, whatever
    // was set before.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The name is the last part of the path and the depth is the number of guides, so {true,
    // false} makes a row two levels down. The hidden count and the flags for left out, own box and
    // last sibling are set by the caller where needed.
    static FolderTree::Row row(const QString &path, RowState state, int photos = 0, QList<bool> guides = {})
    {
        FolderTree::Row made;
        made.path = path;
        made.name = path.section('/', -1);
        made.depth = int(guides.size());
        made.state = state;
        made.photos = photos;
        made.guides = guides;
        return made;
    }

    // In order: a box was ticked, change the copy folder, change the backup. They do nothing;
    // having them is what makes the view offer its controls.
    static WhereTheyGoView::Callbacks allCallbacks()
    {
        return {[](const QString &, bool) {}, [] {}, [] {}};
    }

    QTemporaryDir m_root;
    Project m_project;
};

} // namespace

TEST_F(WhereTheyGo, theBackupSideFollowsTheProjectAndTheCallbacks)
{
    struct Case
    {
        const char *name;
        bool backup;
        bool callbacks;
        bool cardShown, noBackupShown, buttonShown;
        QString buttonText;
    };
    // The backup path picks the card or the note and the button's text, while the callbacks decide
    // whether buttons and boxes are there. In the running case the button is hidden yet keeps its
    // "Change…" text.
    const QList<Case> cases = {
        {"no backup", false, true, false, true, true, "Choose Backup…"},
        {"backup", true, true, true, false, true, "Change…"},
        {"running", true, false, true, false, false, "Change…"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so a backup path set for one does not reach the next.
        Project project = m_project;
        if (c.backup)
            project.backupPath = m_root.filePath("Backup");
        WhereTheyGoView view;
        view.setContent(project, {"Summit", {row("Day 1", RowState::created, 3)}}, 3,
                        c.callbacks ? allCallbacks() : WhereTheyGoView::Callbacks{});
        view.show();
        EXPECT_EQ(view.backupCard()->isVisible(), c.cardShown);
        EXPECT_EQ(view.noBackup()->isVisible(), c.noBackupShown);
        EXPECT_EQ(view.backupChange()->isVisible(), c.buttonShown);
        EXPECT_EQ(view.copyChange()->isVisible(), c.buttonShown);
        EXPECT_EQ(view.backupChange()->text(), c.buttonText);
        // A row without a box returns an invalid value for the check state, not an unchecked one.
        EXPECT_EQ(view.rows().index(0).data(Qt::CheckStateRole).isValid(), c.callbacks);
        EXPECT_EQ(view.rows().index(0).data(FolderTreeListModel::BadgeRole).toString(), "new")
            << "badges are drawn with or without boxes";
        EXPECT_EQ(view.copyCard()->folder(), project.copyFolder());
        // Without a backup the path holds no value and must not be dereferenced.
        if (c.backup) {
            EXPECT_EQ(view.backupCard()->folder(), *project.backupPath);
        }
    }
}

TEST_F(WhereTheyGo, theButtonsCallTheirCallbacks)
{
    int copyTo = 0;
    int backup = 0;
    WhereTheyGoView view;
    // The tick callback is left empty, as the two buttons do not need it. One click on the first
    // and two on the second would show up callbacks that were swapped.
    view.setContent(m_project, {"Summit", {}}, 0, {{}, [&] { ++copyTo; }, [&] { ++backup; }});
    view.copyChange()->click();
    view.backupChange()->click();
    view.backupChange()->click();
    EXPECT_EQ(copyTo, 1);
    EXPECT_EQ(backup, 2);
}

TEST_F(WhereTheyGo, theHeaderAndAnEmptyTreeSayWhatIsComing)
{
    struct Case
    {
        const char *name;
        int rows;
        int newPhotos;
        QString caption, empty;
    };
    // The count tells the two empty trees apart: 0 new photos means there is nothing to copy,
    // while 5 without a row means the plan is still being made.
    const QList<Case> cases = {
        {"nothing", 0, 0, "", "Nothing new to copy."},
        {"first plan on its way", 0, 5, "5 new files", "Working out the folders…"},
        {"one", 1, 1, "1 new file", ""},
        {"grouped", 1, 1234, "1,234 new files", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FolderTree tree{"Summit", {}};
        if (c.rows)
            tree.rows.append(row("Day 1", RowState::created, c.newPhotos));
        WhereTheyGoView view;
        view.setContent(m_project, tree, c.newPhotos, allCallbacks());
        view.show();
        EXPECT_EQ(view.newFiles()->text(), c.caption);
        EXPECT_EQ(view.emptyNote()->isVisible(), c.rows == 0);
        EXPECT_EQ(view.list()->isVisible(), c.rows != 0);
        if (c.rows == 0) {
            EXPECT_EQ(view.emptyNote()->text(), c.empty);
        }
    }
}

TEST_F(WhereTheyGo, theTitleNamesTheProjectFolderWhenTheFilesHaveAFolderOfTheirOwn)
{
    Project project = m_project;
    EXPECT_EQ(WhereTheyGoView::titleText(project, "Summit"), "Summit");
    project.rawsAndFinals = true;
    EXPECT_EQ(WhereTheyGoView::titleText(project, "RAW"), "Summit › RAW");
    // Once there is a plan it decides the title, although rawsAndFinals is still true: without a
    // parent folder in the plan the project's name stands alone.
    project.folderPlan = FolderPlan{};
    EXPECT_EQ(WhereTheyGoView::titleText(project, "Summit"), "Summit") << "a plan without a parent folder";
    project.folderPlan->parent = "RAW";
    EXPECT_EQ(WhereTheyGoView::titleText(project, "RAW"), "Summit › RAW");
}

TEST_F(WhereTheyGo, rowTextsFollowTheirState)
{
    FolderTree::Row more = row("/…", RowState::more);
    FolderTree::Row many = row("Day 1/…", RowState::more, 0, {true});
    many.hidden = 1234;
    more.hidden = 1;
    FolderTree::Row leftOut = row("Day 1/01", RowState::addingTo, 1500, {true});
    // Left out with a box of its own, this row can be ticked again. The row under it is left out
    // without one, so its box is drawn but cannot be clicked.
    leftOut.leftOut = true;
    leftOut.ownBox = true;
    leftOut.lastSibling = true;
    FolderTree::Row under = row("Day 1/01/Ann", RowState::created, 1, {true, false});
    under.leftOut = true;
    under.lastSibling = true;
    const FolderTree tree{"Summit", {more, row("Archive", RowState::existing), row("Day 1", RowState::created, 1501), many,
                                     leftOut, under}};
    WhereTheyGoView view;
    view.setContent(m_project, tree, 1501, allCallbacks());
    struct Expected
    {
        QString text, guides;
        bool box, tickable;
    };
    // Each guide of a row draws "│" for true and a blank for false, and then comes "└─" for a last
    // sibling or "├─" otherwise. Ann has {true, false} and is last, giving "│     └─": the line of
    // Day 1's level goes on, but that of 01 ended, as 01 was the last of its siblings.
    const QList<Expected> expected = {
        {"1 more folder", "├─", false, false},
        {"Archive", "├─", false, false},
        {"Day 1, new, 1,501 photos", "├─", true, true},
        {"1234 more folders", "│  ├─", false, false},
        {"01, 1,500 left on the card", "│  └─", true, true},
        {"Ann, 1 left on the card", "│     └─", true, false},
    };
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const QModelIndex index = view.rows().index(i);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), expected[i].text);
        EXPECT_EQ(index.data(FolderTreeListModel::GuidesRole).toString(), expected[i].guides);
        EXPECT_EQ(index.data(Qt::CheckStateRole).isValid(), expected[i].box);
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsUserCheckable), expected[i].tickable);
    }
}

// The name keeps its end when the row is too narrow: that is where card and batch
// folders differ. Two names that differ only far from their end then look the same.
TEST_F(WhereTheyGo, aLongNameIsCutAtItsStartAndTheCountStaysWhole)
{
    // Draws one row with the given name and returns its picture. The fixed view size gives every
    // name the same room, so two pictures differ only by what is drawn in the row.
    const auto rendered = [&](const QString &name) {
        WhereTheyGoView view;
        view.resize(420, 400);
        view.setContent(m_project, {"Summit", {row(name, RowState::created, 12345)}}, 12345, allCallbacks());
        view.show();
        QWidget *viewport = view.list()->viewport();
        QImage picture(viewport->width(), view.list()->visualRect(view.rows().index(0)).height(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before drawing to keep leftovers out
        // of the comparison.
        picture.fill(Qt::white);
        viewport->render(&picture);
        return picture;
    };
    // The tail alone is wider than the row has room for.
    const QString tail = QString(40, 'w');
    // The names differ in their first 20 letters, so equal pictures mean that this part was cut
    // away. The ENDMORE name differs in its last letters instead and must look different, which
    // rules out a row that draws no name at all.
    const QImage xs = rendered(QString(20, 'x') + tail + "ENDMARK");
    EXPECT_EQ(xs, rendered(QString(20, 'y') + tail + "ENDMARK"));
    EXPECT_NE(xs, rendered(QString(20, 'x') + tail + "ENDMORE")) << "the end shows";
    // The top right pixel serves as the background colour; any other colour within the last 30
    // columns counts as part of the number.
    bool inked = false;
    for (int y = 0; y < xs.height(); ++y)
        for (int x = xs.width() - 30; x < xs.width(); ++x)
            inked |= xs.pixel(x, y) != xs.pixel(xs.width() - 1, 0);
    EXPECT_TRUE(inked) << "the count at the right edge is on screen";
}

TEST_F(WhereTheyGo, everyControlHasAnAccessibleName)
{
    WhereTheyGoView view;
    view.setContent(m_project, {"Summit", {row("Day 1", RowState::created, 3)}}, 3, allCallbacks());
    QStringList names;
    for (const QWidget *widget : view.findChildren<QWidget *>())
        if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QListView *>(widget))
            names.append(widget->accessibleName());
    // The list and the two buttons. A further button or list in the view means raising this
    // number.
    EXPECT_EQ(names.size(), 3);
    EXPECT_FALSE(names.contains(QString()));
    // removeDuplicates() alters the list and returns how many entries it took out, so it comes
    // after the other checks.
    EXPECT_EQ(names.removeDuplicates(), 0) << "the two Change… buttons are told apart";
}
