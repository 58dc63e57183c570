/*
 * Drives the people window as a user would and checks its texts, which controls are enabled, and
 * what a click opens. Each test prepares the project folder, makes a scanner, and calls show() to
 * put a PeopleView with its own PeopleModel on top of it. The scanner works in the background, so
 * what the window says is checked only after waiting for the scan or for the tiles. Controls are
 * found by accessible name, which ties these tests to what a screen reader is told.
 */
#include "Korvelo/PeopleWindow/PeopleView.h"

#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/PeopleWindow/PeopleModel.h"
#include "Korvelo/PeopleWindow/PeopleTiles.h"
#include "Korvelo/PeopleWindow/PersonTileDelegate.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/Photo.h"
#include "tests/support/PeopleFaces.h"
#include "tests/support/ScreenReaderToggle.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The labels' texts as far as they would be seen if the view is. isVisibleTo() also leaves out a
// label whose parent inside the view is hidden, so messages on a page not shown don't count.
QStringList shownTexts(QWidget *view)
{
    QStringList texts;
    for (QLabel *label : view->findChildren<QLabel *>())
        if (label->isVisibleTo(view) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// Finds a control by type and accessible name, and gives nullptr when there is none. The type has
// to fit too: a scope's segment is a QToolButton, the export a QPushButton.
template <typename Control>
Control *control(QWidget *view, const QString &name)
{
    for (Control *each : view->findChildren<Control *>())
        if (each->accessibleName() == name)
            return each;
    return nullptr;
}

class PeopleViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test's body from running at all.
        if (!FaceDetector::available())
            GTEST_SKIP() << "the face detection model is not installed (scripts/install-deps.sh)";
        project.name = QStringLiteral("Smith Wedding");
        project.folder = folder.path();
    }

    // Builds a window for the fixture's project and keeps it in view. A second call destroys the
    // window before, so a pointer returned earlier must not be used after it.
    PeopleView *show(PeopleScanner &scanner, const std::optional<QString> &opened = std::nullopt, bool recursive = true)
    {
        view = std::make_unique<PeopleView>(new PeopleModel(project, opened, recursive, scanner));
        view->resize(980, 700);
        view->show();
        return view.get();
    }

    QTemporaryDir folder;
    Project project;
    std::unique_ptr<PeopleView> view;
};

} // namespace

// Nobody found: while faces are still being found the window says so, and after.
TEST_F(PeopleViewTest, SaysWhyNoOneIsShown)
{
    // Starts empty, so the grouping stops at acquire() and the scanner counts as running until the
    // test releases it. That holds the "still finding" state still for as long as it is looked at.
    // It is declared before the scanner because the grouping function refers to it.
    QSemaphore mayGroup;
    PeopleScanner scanner([&mayGroup](const QList<PhotoFaces> &photos, const PeopleEdits &edits) {
        mayGroup.acquire();
        return PeopleGrouper::group(photos, edits);
    });
    PeopleView *shown = show(scanner);
    // The text stands in two labels at once while the scan runs.
    EXPECT_EQ(shownTexts(shown).count(QStringLiteral("Finding faces\u2026")), 2);
    // Lets exactly one grouping through; another would stop at acquire() again.
    mayGroup.release();
    ASSERT_TRUE(Wait::until([&] { return !scanner.isRunning(PeopleScanner::folderKey(project)); }));
    const QStringList texts = shownTexts(shown);
    EXPECT_TRUE(texts.contains(QStringLiteral("No faces found in this project yet."))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Faces: all found \u2713")));
    EXPECT_TRUE(texts.contains(QStringLiteral("0 people in 2 or more photos \u00B7 0 seen once")));
    EXPECT_FALSE(std::any_of(texts.cbegin(), texts.cend(),
                             [](const QString &text) { return text.startsWith(QStringLiteral("Still finding")); }));
    // With nobody seen once there is nothing to show, and with nobody named nothing to export.
    // Importing needs no people here and stays possible.
    EXPECT_FALSE(control<QCheckBox>(shown, QStringLiteral("Show them"))->isEnabled());
    EXPECT_FALSE(control<QPushButton>(shown, QStringLiteral("Export People\u2026"))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(shown, QStringLiteral("Import People\u2026"))->isEnabled());
}

// A click on a head opens the person's photos of the scope: with subfolders unless the
// window shows one folder alone.
// A screen reader checks a scope's segment without a click: the window shows that scope all
// the same.
TEST_F(PeopleViewTest, AScopeCheckedByAScreenReaderIsTheOneShown)
{
    project.dayFolders = true;
    project.days = 2;
    PeopleScanner scanner;
    PeopleView *shown = show(scanner);
    QList<PeopleModel::Scope> scopes = shown->model().scopes();
    ASSERT_EQ(scopes.size(), 3) << "the whole event and its two days";
    // The window opens on the whole event, so checking that first would prove nothing. Reversed,
    // it comes last, when a day is the scope and it has to be switched back.
    std::reverse(scopes.begin(), scopes.end());
    for (const PeopleModel::Scope &scope : scopes) {
        screenReaderToggles(control<QToolButton>(shown, scope.label));
        EXPECT_EQ(shown->model().scope(), scope.prefix) << scope.label.toStdString();
    }
    // Lets the scan finish before the scanner goes out of scope.
    ASSERT_TRUE(Wait::until([&] { return !scanner.isRunning(PeopleScanner::folderKey(project)); }));
}

// One person is on a.jpg and b.jpg and gets a tile; the other is on c.jpg alone and is merely
// counted as seen once.
TEST_F(PeopleViewTest, AClickOnAHeadOpensThePersonsPhotos)
{
    PeopleFaces::write(project.folder, {{QStringLiteral("Day 1/a.jpg"), {0}},
                                        {QStringLiteral("Day 1/b.jpg"), {0}},
                                        {QStringLiteral("Day 1/c.jpg"), {1}}});
    PeopleScanner scanner;
    for (const bool recursive : {true, false}) {
        SCOPED_TRACE(recursive ? "with subfolders" : "the folder alone");
        PeopleView *shown = show(scanner, project.folder + QStringLiteral("/Day 1"), recursive);
        // Tiles appear once the faces are grouped, and the click below needs the first one.
        ASSERT_TRUE(Wait::until([&] { return shown->grid()->model()->rowCount() == 1; }));
        EXPECT_TRUE(shownTexts(shown).contains(QStringLiteral("1 people in 2 or more photos \u00B7 1 seen once")));
        EXPECT_TRUE(control<QCheckBox>(shown, QStringLiteral("Show them"))->isEnabled());
        EXPECT_FALSE(control<QPushButton>(shown, QStringLiteral("Export People\u2026"))->isEnabled());
        QList<std::pair<QString, bool>> opened;
        // The model hands the photos to open through this callback; here it only records what it
        // was given.
        shown->model().open = [&opened](const PeopleGrouper::Person &person, const QString &scope, bool withSubfolders) {
            opened.append({person.id + QStringLiteral(" in ") + scope, withSubfolders});
        };
        QListView *grid = shown->grid();
        const QRect tile = grid->visualRect(grid->model()->index(0, 0));
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the list. The delegate tells where in the tile it draws the head.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, PersonTileDelegate::headRect(tile).center());
        ASSERT_EQ(opened.size(), 1);
        // The scope arrives as an absolute folder, without the "=" that marks a folder alone; the
        // flag beside it carries that difference.
        EXPECT_EQ(opened[0].first, QStringLiteral("Day 1/a.jpg#0 in ") + project.folder + QStringLiteral("/Day 1"));
        EXPECT_EQ(opened[0].second, recursive);
    }
}

// Find People on a folder holding a portrait and the program's export of it, renamed into
// a folder of its own: the export is a copy of that photo, not a further photo of them.
TEST_F(PeopleViewTest, TheProgramsExportOfAPhotoIsNoFurtherPhotoOfThePerson)
{
    // The export differs in both name and folder, so neither can give away that it belongs to
    // a.jpg.
    const QString original = QStringLiteral("Day 1/a.jpg");
    const QString exported = QStringLiteral("Day 1/For the couple/Smith-001.jpg");
    PeopleFaces::write(project.folder, {{original, {0}}});
    const QString originalPath = project.folder + u'/' + original;
    // Encoded by the real exporter from the written photo, which therefore has to exist first.
    TestFiles::put(project.folder + u'/' + exported,
                   Exporter::encode(QImage(originalPath), Photo(originalPath), ExportSettings(), {}));
    // The faces are described after the export is on disk, the same person in it as in the
    // original.
    PeopleFaces::describe(project.folder, {{exported, {0}}});
    PeopleScanner scanner;
    PeopleView *shown = show(scanner, project.folder + QStringLiteral("/Day 1"));
    ASSERT_TRUE(Wait::until([&] { return shownTexts(shown).contains(QStringLiteral("Faces: all found \u2713")); }));

    // Counted as two photos, the pair would read "1 people in 2 or more photos · 0 seen once"
    // instead.
    EXPECT_TRUE(shownTexts(shown).contains(QStringLiteral("0 people in 2 or more photos \u00B7 1 seen once")))
        << shownTexts(shown).join(" | ").toStdString();
    // Someone seen once has no tile until this box is checked.
    QTest::mouseClick(control<QCheckBox>(shown, QStringLiteral("Show them")), Qt::LeftButton);
    const QAbstractItemModel *tiles = shown->grid()->model();
    ASSERT_EQ(tiles->rowCount(), 1);
    EXPECT_EQ(tiles->index(0, 0).data(PeopleTiles::PhotosRole).toInt(), 1) << "the tile says \"1 photo\"";
}
