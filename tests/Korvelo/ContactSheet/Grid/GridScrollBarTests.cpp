#include "Korvelo/ContactSheet/Grid/GridScrollBar.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Notes where the bar is painted.
class PaintLog : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion painted;
};

// A bar 400 pixels tall over the range of a long sheet, alone in a window.
class GridScrollBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(40, 400);
        bar = new GridScrollBar(&window);
        bar->setGeometry(0, 0, bar->sizeHint().width(), 400);
        bar->setRange(0, 1'000'000);
        bar->setPageStep(1000);
        bar->setValue(5000);
        window.show();
        // The first paint, whole, out of the way.
        QCoreApplication::processEvents();
        window.repaint();
        bar->installEventFilter(&log);
    }

    void scroll(int step)
    {
        bar->setValue(std::clamp(bar->value() + step, bar->minimum(), bar->maximum()));
        // The bar's own repaint request, as between frames of a scroll.
        QCoreApplication::processEvents();
    }

    // The bar's pixels as they stand in the window's backing store.
    QImage shown()
    {
        const auto *store = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
        return store ? store->copy(bar->geometry()) : QImage();
    }

    QWidget window;
    GridScrollBar *bar = nullptr;
    PaintLog log;
};

struct Scroll
{
    const char *name;
    int step;
};

class GridScrollBarScroll : public GridScrollBarTest, public ::testing::WithParamInterface<Scroll>
{
};

TEST_P(GridScrollBarScroll, LeavesTheSamePixelsAsAWholeRepaint)
{
    for (int frame = 0; frame < 30; ++frame)
        scroll(GetParam().step);
    const QImage scrolled = shown();
    ASSERT_FALSE(scrolled.isNull()) << "the window's backing store is no image";
    bar->repaint();
    EXPECT_EQ(scrolled, shown());
}

INSTANTIATE_TEST_SUITE_P(Steps, GridScrollBarScroll,
                         ::testing::Values(Scroll{"steady", 400}, Scroll{"drag", 12370}, Scroll{"jumps", 333333},
                                           Scroll{"back", -5000}, Scroll{"barely", 7}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridScrollBarTest, AMoveRepaintsAroundTheHandleOnly)
{
    scroll(12370);
    EXPECT_FALSE(log.painted.isEmpty());
    EXPECT_LT(log.painted.boundingRect().height(), bar->height() / 4);
}

TEST_F(GridScrollBarTest, ReachingAnEndRepaintsTheWholeBar)
{
    scroll(bar->maximum());
    EXPECT_EQ(log.painted.boundingRect(), bar->rect());
}

} // namespace
