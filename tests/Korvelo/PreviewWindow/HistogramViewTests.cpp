#include "Korvelo/PreviewWindow/HistogramView.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace {

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every grey level once per column band, so bins 1 … 254 share one height, with a few
// pure white pixels.
QImage rampWithWhite()
{
    QImage image(256, 64, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 64; ++y)
            image.setPixelColor(x, y, QColor(x, x, x));
    return image;
}

} // namespace

TEST(Histogram, SamplesAt256WideInProportion)
{
    EXPECT_EQ(HistogramView::sampleSize({4000, 3000}), QSize(256, 192));
    EXPECT_EQ(HistogramView::sampleSize({1000, 2}), QSize(256, 1));
    EXPECT_EQ(HistogramView::sampleSize({0, 10}), QSize(256, 2560));
    // A sliver is not blown up into millions of rows.
    EXPECT_EQ(HistogramView::sampleSize({1, 10000}), QSize(256, 2560));
}

TEST(Histogram, CountsASliverOfAPicture)
{
    const HistogramView::Bins bins = HistogramView::compute(solid({1, 10000}, QColor(128, 128, 128)));
    ASSERT_EQ(bins.size(), 3);
    EXPECT_EQ(bins[0][128], 1.0);
}

TEST(Histogram, AnAllBlackPictureFillsBinZeroAndLeavesTheRestFlat)
{
    const HistogramView::Bins bins = HistogramView::compute(solid({4000, 3000}, Qt::black));
    ASSERT_EQ(bins.size(), 3);
    for (const QList<double> &channel : bins) {
        ASSERT_EQ(channel.size(), 256);
        EXPECT_EQ(channel[0], 1.0);
        for (int bin = 1; bin < 256; ++bin)
            ASSERT_EQ(channel[bin], 0.0) << bin;
    }
}

TEST(Histogram, TheWhiteBinIsCappedWhileTheRestKeepsItsScale)
{
    QImage image = rampWithWhite();
    const HistogramView::Bins bins = HistogramView::compute(image);
    ASSERT_EQ(bins.size(), 3);
    // Column 255 is white: 64 of 16384 pixels, as many as any grey, so all at the peak.
    EXPECT_EQ(bins[1][100], 1.0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixelColor(x, y, Qt::white);
    const HistogramView::Bins capped = HistogramView::compute(image);
    EXPECT_EQ(capped[1][255], 1.0);
    EXPECT_EQ(capped[1][100], 1.0);
    EXPECT_EQ(capped[1][20], 0.0);
}

TEST(Histogram, OnlyTheLatestRequestIsDrawn)
{
    HistogramView view;
    int drawn = 0;
    QObject::connect(&view, &HistogramView::binsChanged, [&] { ++drawn; });
    view.show(solid({400, 300}, Qt::black));
    view.show(solid({400, 300}, Qt::white));
    ASSERT_TRUE(Wait::until([&] { return !view.bins().isEmpty(); }));
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(view.bins(), HistogramView::compute(solid({400, 300}, Qt::white)));
}

TEST(Histogram, NothingEmptiesTheViewAtOnceAndDropsAnEarlierResult)
{
    HistogramView view;
    view.show(solid({400, 300}, Qt::black));
    view.show(QImage());
    EXPECT_TRUE(view.bins().isEmpty());
    // A later request's result arriving proves the earlier one had its chance.
    HistogramView other;
    other.show(solid({40, 30}, Qt::white));
    ASSERT_TRUE(Wait::until([&] { return !other.bins().isEmpty(); }));
    EXPECT_TRUE(view.bins().isEmpty());
}

TEST(Histogram, DrawsTheChannelsOverGrey)
{
    HistogramView view;
    view.resize(230, 110);
    view.show(solid({64, 64}, Qt::black));
    ASSERT_TRUE(Wait::until([&] { return !view.bins().isEmpty(); }));
    EXPECT_EQ(view.grab().toImage().pixel(200, 50), QColor(140, 140, 140).rgb());
    // Every bin at full height: the three channels screened together come out near white.
    view.show(rampWithWhite());
    ASSERT_TRUE(Wait::until([&] { return view.bins().value(1).value(100) == 1.0; }));
    EXPECT_GT(view.grab().toImage().pixelColor(115, 55).lightness(), 200);
}
