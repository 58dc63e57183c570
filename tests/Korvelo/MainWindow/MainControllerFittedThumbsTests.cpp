#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"

#include <QTest>

namespace {

// The controller's real data source, noting the fitted pixmaps it hands the grid while it
// paints.
class WatchedDataSource : public GridDataSource
{
public:
    explicit WatchedDataSource(GridDataSource &source)
        : source(source)
    {
    }

    int numberOfItems() const override { return source.numberOfItems(); }
    void fillCell(int item, PMCellView &cell) override { source.fillCell(item, cell); }
    QPixmap thumbnail(int item) override { return source.thumbnail(item); }
    QPixmap fittedThumbnail(int item, QSize pixels, qreal ratio) override
    {
        QPixmap pixmap = source.fittedThumbnail(item, pixels, ratio);
        handed[item] = {pixels, pixmap.isNull() ? 0 : pixmap.cacheKey()};
        return pixmap;
    }

    GridDataSource &source;
    QHash<int, std::pair<QSize, qint64>> handed; // the target asked for, the pixmap's cache key
};

// Two photos larger than their cells, shown by a controller in a real grid with a real
// pipeline.
class MainControllerFittedThumbs : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        for (const char *name : {"A.jpg", "B.jpg"})
            Fixtures::writeJpeg(folder(), name, {.size = QSize(1200, 800), .previewSize = QSize()});
        grid.resize(800, 600);
        grid.setLabelLines(1); // the default label template
        controller.setPipeline(&pipeline);
        controller.setGrid(&grid);
        grid.setDataSource(&watched);
        controller.setLibrary(open());
        grid.reloadData();
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_FALSE(grid.pictureBox().isEmpty());
        for (int item : {0, 1})
            load(item);
    }

    QString url(int item) const { return controller.library()->photos().at(controller.library()->visible().at(item)).url(); }

    // Asks for the item's thumbnail and waits until it and its fitted copy are held.
    void load(int item)
    {
        controller.sheetDataSource().thumbnail(item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pipeline.fittedThumbImage(url(item)).isNull(); }, 20000));
    }

    void paint() { grid.viewport()->grab(); }

    // The size the grid draws the item's thumbnail at in device pixels.
    QSize target(int item)
    {
        return pipeline.thumbImage(url(item)).size().scaled(grid.pictureBox(), Qt::KeepAspectRatio);
    }

    ImagePipeline pipeline;
    GridView grid;
    MainController controller;
    WatchedDataSource watched{controller.sheetDataSource()};
};

} // namespace

TEST_F(MainControllerFittedThumbs, PaintingDrawsThePipelinesFittedCopyMadeIntoAPixmapOnce)
{
    paint();
    QHash<int, qint64> first;
    for (int item : {0, 1}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(watched.handed.contains(item));
        const auto [pixels, key] = watched.handed.value(item);
        EXPECT_EQ(pixels, target(item));
        EXPECT_EQ(pipeline.fittedThumbImage(url(item)).size(), pixels) << "the pipeline fits to the grid's box";
        EXPECT_NE(key, 0) << "a fitted copy was handed over";
        first[item] = key;
    }
    watched.handed.clear();
    paint();
    for (int item : {0, 1})
        EXPECT_EQ(watched.handed.value(item).second, first.value(item)) << "the same pixmap, not a new conversion";
}

TEST_F(MainControllerFittedThumbs, ANewCellSizeGivesThePipelineTheNewBox)
{
    paint();
    const qint64 before = watched.handed.value(0).second;
    const QSize oldBox = grid.pictureBox();
    grid.setTargetWidth(150);
    grid.fitCells();
    ASSERT_NE(grid.pictureBox(), oldBox);
    EXPECT_TRUE(pipeline.fittedThumbImage(url(0)).isNull()) << "the copies for the old box are dropped";

    // A thumbnail loaded now comes fitted to the new box and is drawn as such.
    pipeline.forget(url(0));
    load(0);
    EXPECT_EQ(pipeline.fittedThumbImage(url(0)).size(), target(0));
    watched.handed.clear();
    paint();
    EXPECT_EQ(watched.handed.value(0).first, target(0));
    EXPECT_NE(watched.handed.value(0).second, 0);
    EXPECT_NE(watched.handed.value(0).second, before);
}
