/*
 * Tests the panel that shows a stack of frames: which frames are in view, what it reports on a
 * click, how thumbnails reach their cells and how it folds. Each test builds a PanelWindow, hands
 * the panel its files, the current index, the seen-all flag and a thumbnail source through update,
 * and then reads its parts or a rendering. The folded state lives in the stored defaults, which
 * PanelWindow sets before it builds the panel and removes at the end.
 */
#include "Korvelo/SheetChrome/StackPanel.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/EventCounter.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString hiddenKey = QStringLiteral("stackPanelHidden");

QList<QString> frames(int count)
{
    QList<QString> result;
    // File names count from 1 and indexes from 0: index 4 is KV_5.
    for (int i = 0; i < count; ++i)
        result.append(QStringLiteral("/photos/burst/KV_%1.CR3").arg(i + 1));
    return result;
}

QImage solid(QColor color)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A panel in a test window, unfolded unless asked otherwise.
struct PanelWindow
{
    QWidget window;
    StackPanel *panel;
    QList<int> selected;

    explicit PanelWindow(bool folded = false)
    {
        // Has to come before the panel is built, because a new panel takes its folded state from
        // this setting.
        Defaults::standard().setValue(hiddenKey, folded);
        panel = new StackPanel(&window);
        panel->onSelect = [this](int index) { selected.append(index); };
        window.resize(900, 300);
        window.show();
    }
    ~PanelWindow() { Defaults::standard().remove(hiddenKey); }

    QImage render() const
    {
        QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
        // The background is not rendered, so whatever the panel leaves unpainted or see-through
        // shows black instead of random memory.
        image.fill(Qt::black);
        panel->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }
};

} // namespace

TEST(StackPanel, ShowsAWindowOfUpToNineFramesAroundTheShownOne)
{
    struct Case
    {
        const char *name;
        int count;
        int current;
        bool seenAll;
        bool shown;
        // Each frame in view adds 80 points to a fixed 16: five frames give 416, and nine or more
        // give 736. The two hidden cases stay at 170.
        int width;
        // The current frame sits in the middle of the nine where it can: index 6 of 12 starts at 6
        // - 4 = 2. Index 11 would start at 7 but is held to 12 - 9 = 3, so that the row stays
        // full.
        int first;
        QString label;
    };
    const Case cases[] = {
        {"no stack", 0, 0, false, false, 170, 0, QString()},
        {"one frame", 1, 0, false, false, 170, 0, QString()},
        {"two frames", 2, 1, false, true, 176, 0, QStringLiteral("2 of 2")},
        {"five frames", 5, 2, false, true, 416, 0, QStringLiteral("3 of 5")},
        {"nine frames fit", 9, 8, false, true, 736, 0, QStringLiteral("9 of 9")},
        {"twelve frames from the first", 12, 0, false, true, 736, 0, QStringLiteral("1 of 12   ↑ ↓")},
        {"twelve frames from the seventh", 12, 6, false, true, 736, 2, QStringLiteral("7 of 12   ↑ ↓")},
        {"twelve frames from the last", 12, 11, false, true, 736, 3, QStringLiteral("12 of 12   ↑ ↓")},
        {"twelve frames, all seen", 12, 11, true, true, 736, 3, QStringLiteral("12 of 12  · seen all")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelWindow w;
        w.panel->update(frames(c.count), c.current, c.seenAll, {});
        EXPECT_EQ(w.panel->isVisible(), c.shown);
        EXPECT_EQ(w.panel->wanted(), QSize(c.width, 96));
        if (!c.shown)
            continue;
        EXPECT_EQ(w.panel->first(), c.first);
        EXPECT_EQ(w.panel->label()->text(), c.label);
        EXPECT_TRUE(w.panel->hideButton()->isVisible());
        EXPECT_FALSE(w.panel->tab()->isVisible());
        // QRect's right() is the last pixel inside, hence the 1. The button keeps 6 points from
        // the panel's edge.
        EXPECT_EQ(w.panel->hideButton()->geometry().right() + 1, c.width - 6);
    }
}

TEST(StackPanel, AClickOnACellReportsItsFrameAndDragsStopAtThePanel)
{
    PanelWindow w;
    w.panel->update(frames(12), 7, false, {}); // first = 3
    ASSERT_EQ(w.panel->first(), 3);
    // Qt passes mouse events that a widget ignores on to its parent, so a count of 0 shows that
    // the panel took them all.
    const EventCounter parent(&w.window, {QEvent::MouseButtonPress, QEvent::MouseMove});
    QTest::mousePress(w.panel, Qt::LeftButton, {}, StackPanel::cellRect(1).center());
    QTest::mouseMove(w.panel, StackPanel::cellRect(2).center());
    QTest::mouseRelease(w.panel, Qt::LeftButton, {}, StackPanel::cellRect(1).center());
    QTest::mouseClick(w.panel, Qt::LeftButton, {}, QPoint(4, 4)); // between the edge and the cells
    // Cell 1 of a row that starts at frame 3 is frame 4. The list holds one entry: the drag over
    // cell 2 and the click in the margin added none.
    EXPECT_EQ(w.selected, QList<int>{4});
    EXPECT_EQ(parent.count, 0);
    EXPECT_EQ(w.panel->cursor().shape(), Qt::PointingHandCursor);
}

TEST(StackPanel, ThumbnailsFillTheirCellsOnlyForFramesInView)
{
    PanelWindow w;
    const QList<QString> files = frames(12);
    // Frames 0 to 8 are in view; the first thumbnail is there at once, the others never come.
    w.panel->update(files, 0, false, [&](const QString &file) -> std::optional<QImage> {
        if (file == files.at(0))
            return solid(Qt::red);
        return std::nullopt;
    });
    // Renders anew on every call, so each check sees the panel as it is at that moment.
    const auto middle = [&](int cell) { return w.render().pixelColor(StackPanel::cellRect(cell).center()); };
    EXPECT_EQ(middle(0), QColor(Qt::red));
    const QColor empty = middle(1);
    EXPECT_NE(empty, QColor(Qt::red));

    // Same file name as frame 1 but another folder: images are matched by their whole path.
    w.panel->updateImage(QStringLiteral("/elsewhere/KV_2.CR3"), solid(Qt::green));
    w.panel->updateImage(files.at(10), solid(Qt::green)); // out of view
    EXPECT_EQ(middle(1), empty);
    w.panel->updateImage(files.at(1), solid(Qt::green));
    // 255 * 0.55 is about 140, well above the limit of 100.
    EXPECT_GT(middle(1).green(), 100); // a frame not shown is dimmed to 0.55
    EXPECT_LT(middle(1).red(), 40);

    w.panel->fold();
    // An image that arrives while the panel is folded is not kept, and the cell is still empty
    // after unfolding.
    w.panel->updateImage(files.at(2), solid(Qt::green));
    w.panel->unfold();
    EXPECT_EQ(middle(2), empty);
}

TEST(StackPanel, FoldingIsStoredAndANewPanelStartsFolded)
{
    int collapses = 0;
    {
        PanelWindow w;
        w.panel->onCollapse = [&] { ++collapses; };
        w.panel->update(frames(3), 1, true, {});
        QTest::mouseClick(w.panel->hideButton(), Qt::LeftButton);
        EXPECT_TRUE(w.panel->collapsed());
        EXPECT_EQ(Defaults::standard().boolValue(hiddenKey), true);
        EXPECT_EQ(collapses, 1);
        EXPECT_TRUE(w.panel->tab()->isVisible());
        EXPECT_FALSE(w.panel->label()->isVisible());
        EXPECT_EQ(w.panel->tab()->text(), QStringLiteral(" Stack 2 of 3 · seen all"));
        const QSize tab = w.panel->tab()->size();
        // Folded, the panel shrinks to its tab with 6 points on either side and 5 above and below.
        EXPECT_EQ(w.panel->wanted(), QSize(tab.width() + 12, tab.height() + 10));
        EXPECT_EQ(w.panel->tab()->pos(), QPoint(6, 5));

        // Reads the setting the click has just stored. It has been given no frames, so it stays
        // hidden as well.
        StackPanel fresh(&w.window);
        EXPECT_TRUE(fresh.collapsed());
        EXPECT_TRUE(fresh.isHidden());

        QTest::mouseClick(w.panel->tab(), Qt::LeftButton);
        EXPECT_FALSE(w.panel->collapsed());
        EXPECT_EQ(Defaults::standard().boolValue(hiddenKey), false);
        // The callback runs on unfolding as well as on folding.
        EXPECT_EQ(collapses, 2);
        EXPECT_EQ(w.panel->wanted(), QSize(256, 96));
    }
}
