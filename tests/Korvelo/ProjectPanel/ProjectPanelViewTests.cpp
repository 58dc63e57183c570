/*
 * Drives the project panel's widgets and checks their texts, menus, layout, painted pixels and
 * accessible names. BoundModel records the actions that the panel calls, and ShownProjectPanel
 * puts a view of a model on screen before the test goes on. Where a test has both, the model is
 * declared first, so the view that points at it is destroyed before it. Counts arrive through the
 * event loop, so tests that need final texts wait for the pass to end.
 */
#include "Korvelo/ProjectPanel/AppFonts.h"
#include "Korvelo/ProjectPanel/CardReminder.h"
#include "Korvelo/ProjectPanel/FolderGrid.h"
#include "Korvelo/ProjectPanel/FolderListModel.h"
#include "Korvelo/ProjectPanel/FolderTile.h"
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"
#include "Korvelo/ProjectPanel/ProjectPanelView.h"
#include "Korvelo/ProjectPanel/ShortcutCard.h"

#include "tests/Korvelo/ProjectPanel/PanelProjects.h"
#include "tests/support/Wait.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One recorded call of the model's open action. The defaulted comparison lets a test check the
// folder and the flag together.
struct Opened
{
    QString folder;
    bool withSubfolders;
    bool operator==(const Opened &) const = default;
};

// A model whose actions are recorded, as the main window would bind them.
struct BoundModel
{
    explicit BoundModel(const Project &project)
        : model(project)
    {
        // The actions keep this pointer. It stays good because the struct holds a QObject, which
        // can be neither copied nor moved.
        model.open = [this](const QString &folder, bool withSubfolders) { opened.append({folder, withSubfolders}); };
        model.findPeople = [this] { calls.append(QStringLiteral("findPeople")); };
        model.findWords = [this] { calls.append(QStringLiteral("findWords")); };
        model.close = [this] { calls.append(QStringLiteral("close")); };
    }

    // False when the wait gives up, so callers assert it before they read any count.
    bool counted() { return Wait::until([this] { return !model.isCounting(); }); }

    ProjectPanelModel model;
    QList<Opened> opened;
    QStringList calls;
};

// Resizes and shows the view, then waits for its window to be exposed, so geometry and grabbed
// images can be read afterwards. The wait runs the event loop, so counts may arrive during
// construction.
struct ShownProjectPanel
{
    explicit ShownProjectPanel(ProjectPanelModel *model, QSize size = {1000, 800})
        : view(model)
    {
        view.resize(size);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    ProjectPanelView view;
};

// Null when no popup is open or when the popup isn't a menu, so it also shows that a click opened
// nothing.
QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The click goes to the viewport because an item view receives its mouse events there, and
// itemRect() is in the viewport's coordinates.
void clickItem(FolderGrid *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->itemRect(row).center().toPoint());
}

// Compares the whole text and returns null when no action has it.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Moves the first day from Friday to Saturday 14 June, so three days run from the 14th to the 16th
// and lie within one month.
Project threeDayEvent(const PanelProjects &projects)
{
    Project project = projects.event(3);
    project.firstDay = QDateTime(QDate(2025, 6, 14), QTime(0, 0));
    return project;
}

TEST(ProjectPanelView, TheSubtitleGainsThePhotoTotalOnceEveryDayIsCounted)
{
    PanelProjects projects;
    projects.addPhotos(QStringLiteral("RAWS/Day 1"), 400);
    projects.addPhotos(QStringLiteral("RAWS/Day 2"), 402);
    projects.addPhotos(QStringLiteral("RAWS/Day 3"), 402);
    BoundModel bound(threeDayEvent(projects));
    // No result arrives before the event loop runs, so the first subtitle is seen too.
    ProjectPanelView view(&bound.model);
    QStringList seen = {view.subtitleLabel()->text()};
    // Qt calls slots in the order they were connected. The view was built first, so its own
    // connections run before this one and the label read here is already up to date. One text from
    // before the pass and one for each of three folders make four, and only the last has the
    // total, 400 + 402 + 402 = 1,204.
    QObject::connect(&bound.model, &ProjectPanelModel::folderChanged, [&] { seen.append(view.subtitleLabel()->text()); });
    view.show();
    ASSERT_TRUE(bound.counted());

    const QString uncounted = QStringLiteral("14\u201316 Jun 2025 \u00B7 3 days \u00B7 Projects");
    EXPECT_EQ(seen, QStringList({uncounted, uncounted, uncounted,
                                 QStringLiteral("14\u201316 Jun 2025 \u00B7 3 days \u00B7 1,204 photos \u00B7 Projects")}));
    EXPECT_EQ(FolderTile::detail(bound.model.folders().at(0)), QStringLiteral("Sat 14 Jun \u00B7 400 photos"));
}

// The one-day project has no folders to count, so its subtitle has no photo total. The season has
// one empty folder, which gives "0 photos" once counted. Its "2 shoots" come from the project's
// list of shoots, not from the single folder on disk.
TEST(ProjectPanelView, SubtitlesOfOneDayEventsAndWeddingSeasons)
{
    PanelProjects projects;
    const ProjectPanelModel oneDay(projects.event(1));
    EXPECT_EQ(ShownProjectPanel(const_cast<ProjectPanelModel *>(&oneDay)).view.subtitle(),
              QStringLiteral("13 Jun 2025 \u00B7 1 day \u00B7 Projects"));

    projects.makeFolder(QStringLiteral("RAWS/2025-06-14 Smith"));
    ProjectPanelModel season(projects.wedding());
    ShownProjectPanel panel(&season);
    ASSERT_TRUE(Wait::until([&] { return !season.isCounting(); }));
    EXPECT_EQ(panel.view.subtitle(), QStringLiteral("13 Jun 2025 \u00B7 2 shoots \u00B7 0 photos \u00B7 Projects"));
    EXPECT_EQ(panel.view.tiles()->accessibleName(), QStringLiteral("RAWS \u00B7 pick a wedding"));
    // The visible heading is in capitals, while the grid's accessible name keeps ordinary case, so
    // both forms are checked.
    const auto labels = panel.view.findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(),
                            [](QLabel *label) { return label->text() == QStringLiteral("RAWS \u00B7 PICK A WEDDING"); }));
}

// No value means that counting isn't finished, which must read differently from a finished count
// of 0. The singular is used for exactly 1, and thousands are grouped with a comma.
TEST(ProjectPanelView, CountTexts)
{
    EXPECT_EQ(FolderTile::countText(std::nullopt), QStringLiteral("Counting\u2026"));
    EXPECT_EQ(FolderTile::countText(0), QStringLiteral("No photos yet"));
    EXPECT_EQ(FolderTile::countText(1), QStringLiteral("1 photo"));
    EXPECT_EQ(FolderTile::countText(2), QStringLiteral("2 photos"));
    EXPECT_EQ(FolderTile::countText(1204), QStringLiteral("1,204 photos"));
    // Without a subtitle the detail is the count text alone, with no separator in front.
    EXPECT_EQ(FolderTile::detail({QStringLiteral("/p/Admin"), QStringLiteral("Admin"), {}, 0, {}}),
              QStringLiteral("No photos yet"));
}

TEST(ProjectPanelView, AnEmptyFolderIsDimmedExplainedAndOpensNoMenu)
{
    PanelProjects projects;
    projects.addPhotos(QStringLiteral("RAWS/Day 1"), 2);
    projects.makeFolder(QStringLiteral("RAWS/Day 2"));
    BoundModel bound(projects.event(2));
    ShownProjectPanel panel(&bound.model);
    FolderGrid *tiles = panel.view.tiles();
    // The index is kept across the count. It asks the model anew at each call, so the same index
    // shows the folder first enabled and then disabled.
    const QModelIndex empty = tiles->model()->index(1, 0);
    EXPECT_TRUE(empty.flags().testFlag(Qt::ItemIsEnabled)) << "a folder still counting can be opened";
    ASSERT_TRUE(bound.counted());

    EXPECT_FALSE(empty.flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(empty.data(Qt::ToolTipRole).toString(), QStringLiteral("No photos in Day 2 yet"));
    EXPECT_EQ(empty.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Sat 14 Jun \u00B7 No photos yet"));
    clickItem(tiles, 1);
    EXPECT_EQ(openMenu(), nullptr);

    // Dimmed: the empty tile's title is fainter than the counted tile's.
    const QImage image = tiles->viewport()->grab().toImage();
    // Finds the lightest pixel in the band below the thumbnail strip, without the tile's last 20
    // pixels. The text is light on a dark tile, so this pixel stands for the title's brightness.
    // Item coordinates serve as image pixels, which holds at a device pixel ratio of 1.
    const auto brightestOfTitle = [&](int row) {
        const QRect title = tiles->itemRect(row).adjusted(0, FolderTile::stripHeight, 0, -20).toRect();
        int brightest = 0;
        for (int y = title.top(); y < title.bottom(); ++y) {
            for (int x = title.left(); x < title.right(); ++x)
                brightest = std::max(brightest, qGray(image.pixel(x, y)));
        }
        return brightest;
    };
    // The margin of 40 grey levels keeps small differences in glyph smoothing from passing as
    // dimming.
    EXPECT_LT(brightestOfTitle(1), brightestOfTitle(0) - 40);
}

TEST(ProjectPanelView, ATilesMenuOpensTheFolderWithOrWithoutSubfolders)
{
    PanelProjects projects;
    projects.addPhotos(QStringLiteral("RAWS/Day 1"), 1);
    projects.makeFolder(QStringLiteral("Admin"));
    BoundModel bound(projects.event(1));
    ASSERT_TRUE(bound.counted());
    ShownProjectPanel panel(&bound.model);

    for (const auto &[grid, folder] : {std::pair{panel.view.tiles(), bound.model.folders().at(0).url},
                                       std::pair{panel.view.others(), bound.model.others().at(0).url}}) {
        // Each grid is tried with both choices, so a menu that ignored the flag or opened another
        // grid's folder would fail.
        for (const bool withSubfolders : {true, false}) {
            clickItem(grid, 0);
            QMenu *menu = openMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->actions().size(), 2);
            QAction *action = menuAction(menu, withSubfolders ? FolderGrid::openWithSubfoldersText() : FolderGrid::openText());
            ASSERT_NE(action, nullptr);
            action->trigger();
            // Triggering an action from code doesn't close its menu. Left open, it would still be
            // the active popup when the next round looks for a new one.
            menu->close();
            ASSERT_FALSE(bound.opened.isEmpty());
            // Taking the record out leaves the list empty, so the check above proves a new call in
            // each round.
            EXPECT_EQ(bound.opened.takeLast(), (Opened{folder, withSubfolders}));
        }
    }
}

TEST(ProjectPanelView, TheCardsAndCloseButtonCallTheirActions)
{
    PanelProjects projects;
    BoundModel bound(projects.event());
    ShownProjectPanel panel(&bound.model);
    QTest::mouseClick(panel.view.findPeopleCard(), Qt::LeftButton);
    QTest::mouseClick(panel.view.findWordsCard(), Qt::LeftButton);
    // This click must not add a call: four clicks, three recorded actions.
    QTest::mouseClick(panel.view.cardReminder(), Qt::LeftButton);
    QTest::mouseClick(panel.view.closeButton(), Qt::LeftButton);
    EXPECT_EQ(bound.calls, QStringList({"findPeople", "findWords", "close"}));
    EXPECT_EQ(panel.view.closeButton()->toolTip(), ProjectPanelView::closeHelp());
}

TEST(ProjectPanelView, SectionsAppearOnlyWithTheirFolders)
{
    PanelProjects projects;
    // The project folder exists but is empty, so neither grid is created and both pointers are
    // null.
    ProjectPanelModel bare(projects.event());
    ShownProjectPanel empty(&bare);
    EXPECT_EQ(empty.view.tiles(), nullptr);
    EXPECT_EQ(empty.view.others(), nullptr);

    projects.makeFolder(QStringLiteral("Admin"));
    // The folder lists are read when a model is constructed, so the new folder needs a new model.
    ProjectPanelModel othersOnly(projects.event());
    ShownProjectPanel panel(&othersOnly);
    EXPECT_EQ(panel.view.tiles(), nullptr);
    ASSERT_NE(panel.view.others(), nullptr);
    // The others follow the shortcut row directly.
    EXPECT_EQ(panel.view.others()->parentWidget()->geometry().top(),
              panel.view.findPeopleCard()->geometry().bottom() + 1 + 18);
}

TEST(ProjectPanelView, AWidePanelKeepsItsContentAtTheLeft)
{
    PanelProjects projects;
    projects.makeFolder(QStringLiteral("RAWS/Day 1"));
    ProjectPanelModel model(projects.event());
    ShownProjectPanel panel(&model, {1400, 900});
    // A widget's own geometry is relative to its parent. Mapping its origin to the view makes
    // positions of nested widgets comparable.
    const QRect content(panel.view.content()->mapTo(&panel.view, QPoint()), panel.view.content()->size());
    EXPECT_EQ(content.left(), 0);
    // The window is 1400 pixels wide, and the content must stop at its greatest width instead of
    // filling it.
    EXPECT_EQ(content.width(), ProjectPanelView::widest);
    const QRect close(panel.view.closeButton()->mapTo(&panel.view, QPoint()), panel.view.closeButton()->size());
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the true edge, 30
    // pixels in from the content's right side.
    EXPECT_EQ(close.right() + 1, ProjectPanelView::widest - 30);
    // The three cards share the row's width.
    EXPECT_NEAR(panel.view.findPeopleCard()->width(), panel.view.findWordsCard()->width(), 1);
    // A width that doesn't divide by three leaves spare pixels, so the cards may differ by one.
    EXPECT_NEAR(panel.view.cardReminder()->width(), panel.view.findPeopleCard()->width(), 1);
    EXPECT_GE(panel.view.findPeopleCard()->height(), 72);
}

TEST(ProjectPanelView, EveryControlAndFolderHasAnAccessibleName)
{
    PanelProjects projects;
    projects.makeFolder(QStringLiteral("RAWS/Day 1"));
    projects.makeFolder(QStringLiteral("RAWS/Day 2"));
    projects.makeFolder(QStringLiteral("FINALS/Web"));
    ProjectPanelModel model(projects.event());
    ShownProjectPanel panel(&model);
    // Walks the whole widget tree, so a button or item view added later without a name fails here,
    // with its class in the message.
    for (QWidget *widget : panel.view.findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractItemView *>(widget)) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }
    // Checked by itself, so the card needs a name whether or not the walk above includes it.
    EXPECT_FALSE(panel.view.cardReminder()->accessibleName().isEmpty());
    for (const auto &[grid, names] : {std::pair{panel.view.tiles(), QStringList({"Day 1", "Day 2"})},
                                      std::pair{panel.view.others(), QStringList({"FINALS \u203A Web"})}}) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(grid);
        ASSERT_NE(list, nullptr);
        QStringList found;
        for (int index = 0; index < list->childCount(); ++index) {
            QAccessibleInterface *item = list->child(index);
            // An item view's accessible children can include its scroll bars, and child() can
            // return null, so both are skipped before the names are compared.
            if (item && item->role() != QAccessible::ScrollBar)
                found.append(item->text(QAccessible::Name));
        }
        EXPECT_EQ(found, names);
    }
}

TEST(ProjectPanelView, RendersTheDarkPageWithItsBlueLightOrangeButtonAndHoverOutline)
{
    PanelProjects projects;
    projects.addPhotos(QStringLiteral("RAWS/Day 1"), 2);
    BoundModel bound(projects.event(1));
    // Counted before the panel is shown, so the count and thumbnails are there for the first grab.
    ASSERT_TRUE(bound.counted());
    ShownProjectPanel panel(&bound.model);

    const QImage page = panel.view.grab().toImage();
    const QColor corner = page.pixelColor(page.width() - 3, page.height() - 3);
    // 0.18 * 255 is 45.9, so with the tolerance of 3 a red value from 43 to 48 passes.
    EXPECT_NEAR(corner.red(), 0.18 * 255, 3);
    EXPECT_EQ(corner.red(), corner.blue()) << "far from the light, the page is plain grey";
    const QColor lit = page.pixelColor(page.width() / 5, 2);
    EXPECT_GT(lit.blue(), lit.red() + 10) << "the blue light falls from above the top edge";
    const QRect close(panel.view.closeButton()->mapTo(&panel.view, QPoint()), panel.view.closeButton()->size());
    // Sampled just inside the button's left edge, to meet its background and not its text. Red
    // above green above blue is enough to tell orange from the grey page.
    const QColor orange = page.pixelColor(close.left() + 4, close.center().y());
    EXPECT_GT(orange.red(), orange.green());
    EXPECT_GT(orange.green(), orange.blue());

    // Hover outlines the tile in the accent colour and survives a new count of its folder.
    FolderGrid *tiles = panel.view.tiles();
    const QPoint inside = tiles->itemRect(0).center().toPoint();
    QTest::mouseMove(tiles->viewport(), inside);
    ProjectPanelModel::Folder updated = bound.model.folders().at(0);
    updated.count = 3;
    // Hands the grid the same folder with a new count while the mouse stays still. No new mouse
    // move follows, so the outline remains only if the grid keeps its hover through the update.
    tiles->setFolders({updated});
    const QImage hovered = tiles->viewport()->grab().toImage();
    const QRectF tile = tiles->itemRect(0);
    // Half a pixel inside the left edge at mid height, where the outline runs.
    const QColor edge = hovered.pixelColor(QPointF(tile.left() + 0.5, tile.center().y()).toPoint());
    EXPECT_GT(edge.blue(), edge.red() + 60) << "the accent outline";
    // The strip shows the thumbnails: the fixture's cyan, not the grey of an empty box.
    const QColor picture = hovered.pixelColor(QPointF(tile.left() + 20, tile.top() + 40).toPoint());
    EXPECT_GT(picture.green(), picture.red() + 40);
}

TEST(ProjectPanelView, TheGlowBreathesOnlyWhileShownAndTheHeadingFallsBackToTheSystemFont)
{
    PanelProjects projects;
    ProjectPanelModel model(projects.event());
    ShownProjectPanel panel(&model);
    CardReminder *reminder = panel.view.cardReminder();
    EXPECT_TRUE(reminder->isBreathing());
    // Waiting for the value to rise shows that the animation really advances, not just that it is
    // marked as running.
    EXPECT_TRUE(Wait::until([&] { return reminder->pulse() > 0.2; })) << "the glow grows while shown";
    panel.view.hide();
    // Checked with no wait in between, so the animation must stop during hide() itself and not at
    // some later event.
    EXPECT_FALSE(reminder->isBreathing());
    panel.view.show();
    EXPECT_TRUE(reminder->isBreathing());

    const QFont heading = AppFonts::outfit(13, QFont::DemiBold);
    EXPECT_EQ(heading.family(), QApplication::font().family()) << "no Outfit font file ships in the repository";
    // Only the family falls back; the size and weight asked for must be kept.
    EXPECT_EQ(heading.pixelSize(), 13);
    EXPECT_EQ(heading.weight(), QFont::DemiBold);
}

} // namespace

namespace {

// The 500 folders exist only as list entries, not on disk. The paint function records each
// folder's id instead of drawing, so the set shows which tiles the grid asked to have painted.
TEST(FolderGrid, PaintsOnlyTheTilesInViewOfAProjectOf500Days)
{
    QList<ProjectPanelModel::Folder> days;
    for (int day = 1; day <= 500; ++day)
        days.append({QStringLiteral("/p/RAWS/Day %1").arg(day), QStringLiteral("Day %1").arg(day), {}, std::nullopt, {}});
    QSet<QString> painted;
    // Created without a parent because setWidget() below gives the grid to the scroll area, which
    // deletes it.
    auto *grid = new FolderGrid({FolderTile::narrowest, FolderTile::widest, FolderTile::height(), 12, 12},
                                [&](QPainter &, const QRectF &, const ProjectPanelModel::Folder &folder, bool, ImagePixmaps &) {
                                    painted.insert(folder.id());
                                },
                                &FolderTile::detail);
    grid->setFolders(days);
    QScrollArea page;
    // Lets the scroll area fit the grid to its width, while the grid's height still follows from
    // its rows.
    page.setWidgetResizable(true);
    page.setWidget(grid);
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.grab();
    // At five tiles to a row, 500 days already make 100 rows. A grid cut to the 600-pixel page and
    // scrolling by itself would fail here.
    EXPECT_GT(grid->height(), 100 * int(FolderTile::height())) << "the grid is as tall as its rows";
    EXPECT_FALSE(painted.isEmpty());
    // Painting the whole grid would record all 500 ids, so fewer than 40 shows that tiles outside
    // the visible part are skipped.
    EXPECT_LT(painted.size(), 40);
    EXPECT_TRUE(painted.contains(QStringLiteral("/p/RAWS/Day 1")));
    EXPECT_FALSE(painted.contains(QStringLiteral("/p/RAWS/Day 500")));
}

} // namespace
