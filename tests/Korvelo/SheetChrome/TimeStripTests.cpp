/*
 * Exercises the strip that bins photo dates into quarter hours and lets the user select a span of
 * them. Dates go in through setDates(), and the tests read the bins, label and range back, or
 * render the strip and look at single pixels. StripWindow supplies a shown strip of known size,
 * mouse drags and a record of what onChange reported. Pixel positions rest on that fixed width,
 * and the dates rest on the local time zone, so the tests set a zone before making dates.
 */
#include "Korvelo/SheetChrome/TimeStrip.h"

#include "tests/support/ScopedTimeZone.h"

#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// 540 wide leaves a chart of 300 points from x 150.
struct StripWindow
{
    QWidget window;
    // The window is the parent and deletes the strip.
    TimeStrip *strip = new TimeStrip(&window);
    // The outer optional is empty until the first report; the inner one is empty when the report
    // says that no range is selected.
    std::optional<std::optional<TimeStrip::Range>> reported;
    int reports = 0;

    explicit StripWindow(int width = 540)
    {
        window.resize(width, 34);
        strip->setGeometry(0, 0, width, 34);
        strip->onChange = [this](const std::optional<TimeStrip::Range> &range) {
            reported = range;
            ++reports;
        };
        window.show();
    }

    // xOf() takes milliseconds since the epoch; its result is rounded to the nearest whole pixel
    // for the mouse events.
    int xAt(const QDateTime &time) const { return int(std::lround(strip->xOf(time.toMSecsSinceEpoch()))); }

    // Sends a press, a move to the midpoint, a move to the end and a release, all at mid-height.
    // With both ends equal the pointer never leaves its pixel, which makes it a click.
    void drag(int from, int to)
    {
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(from, 17));
        QTest::mouseMove(strip, QPoint((from + to) / 2, 17));
        QTest::mouseMove(strip, QPoint(to, 17));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(to, 17));
    }

    QImage render() const
    {
        // RGB32 pixels read back as opaque, so they compare equal to qRgb() values.
        QImage image(strip->size(), QImage::Format_RGB32);
        strip->render(&image);
        return image;
    }
};

// A text without an offset is read as local time, so the same text means another instant under
// another zone.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

QList<QDateTime> times(std::initializer_list<const char *> texts)
{
    QList<QDateTime> result;
    for (const char *text : texts)
        result.append(at(text));
    return result;
}

// Gives `count` empty bins and then fills the listed ones, as pairs of bin index and number of
// photos.
QList<int> binsWith(qsizetype count, std::initializer_list<std::pair<int, int>> filled)
{
    QList<int> result(count, 0);
    for (auto [bin, n] : filled)
        result[bin] = n;
    return result;
}

TimeStrip::Range span(const char *from, const char *to)
{
    return {at(from), at(to)};
}

} // namespace

TEST(TimeStrip, BinsFromTheClockHourOfTheFirstPhotoToTheEndOfTheLastsHourInFixedQuarterHours)
{
    ScopedTimeZone zone("Europe/Berlin");
    struct Case
    {
        const char *name;
        QList<QDateTime> dates;
        const char *start;
        const char *end;
        QList<int> counts;
    };
    // Bins count elapsed quarter hours from the start. In the first case 9:00 to 12:00 gives 12
    // bins, and 11:10 is 130 minutes in, so bin 8. When the clocks go forward, 1:00 to 4:00 lasts
    // two hours, so 8 bins, and 3:20 is 80 minutes in, bin 5. When they go back it lasts four
    // hours, so 16 bins, and 3:10 is 190 minutes in, bin 12.
    const Case cases[] = {
        {"three photos of a morning", times({"2026-06-13T09:05:00", "2026-06-13T09:50:00", "2026-06-13T11:10:00"}),
         "2026-06-13T09:00:00", "2026-06-13T12:00:00", binsWith(12, {{0, 1}, {3, 1}, {8, 1}})},
        {"one minute", times({"2026-06-13T15:20:10", "2026-06-13T15:20:50", "2026-06-13T15:21:00"}),
         "2026-06-13T15:00:00", "2026-06-13T16:00:00", binsWith(4, {{1, 3}})},
        {"a single date", times({"2026-06-13T23:59:59"}), "2026-06-13T23:00:00", "2026-06-14T00:00:00",
         binsWith(4, {{3, 1}})},
        {"the clocks go forward: the hour from two is missing",
         times({"2026-03-29T01:10:00", "2026-03-29T03:20:00"}), "2026-03-29T01:00:00", "2026-03-29T04:00:00",
         binsWith(8, {{0, 1}, {5, 1}})},
        {"the clocks go back: the hour from two comes twice",
         times({"2026-10-25T01:30:00", "2026-10-25T03:10:00"}), "2026-10-25T01:00:00", "2026-10-25T04:00:00",
         binsWith(16, {{2, 1}, {12, 1}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimeStrip strip;
        strip.setDates(c.dates, std::nullopt);
        EXPECT_EQ(strip.start(), at(c.start));
        EXPECT_EQ(strip.end(), at(c.end));
        EXPECT_EQ(strip.counts(), c.counts);
        EXPECT_EQ(strip.label()->text(), QStringLiteral("Whole day · %1").arg(c.dates.size()));
    }
}

TEST(TimeStrip, TheLabelCountsWithDigitGroupingAndShowsTheSelectedSpan)
{
    ScopedTimeZone zone("Europe/Berlin");
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QList<QDateTime> dates;
    for (int i = 0; i < 1234; ++i)
        dates.append(at("2026-06-13T08:00:00").addSecs(i * 20)); // 08:00 to 14:51
    StripWindow w;
    w.strip->setDates(dates, std::nullopt);
    EXPECT_EQ(w.strip->label()->text(), QStringLiteral("Whole day · 1,234"));
    EXPECT_TRUE(w.strip->allDay()->isHidden());

    // 10:15:00 ... 11:00:00 holds the dates at 20-second steps from 10:15:00 to 11:00:00.
    w.strip->setDates(dates, span("2026-06-13T10:15:00", "2026-06-13T11:00:00"));
    // The 45 minutes are 2700 seconds, so 135 steps of 20 seconds; both ends count, which makes
    // 136 dates.
    EXPECT_EQ(w.strip->label()->text(), QStringLiteral("10:15–11:00 · 136"));
    EXPECT_FALSE(w.strip->allDay()->isHidden());
    QLocale::setDefault(previous);

    // Empty input clears the bins but leaves the label with its last text.
    w.strip->setDates({}, std::nullopt);
    EXPECT_TRUE(w.strip->counts().isEmpty());
    EXPECT_EQ(w.strip->label()->text(), QStringLiteral("10:15–11:00 · 136"));
}

TEST(TimeStrip, DragsSnapToQuarterHoursClicksTakeTheClockHourAndOnlyTheReleaseReports)
{
    ScopedTimeZone zone("Europe/Berlin");
    const QList<QDateTime> morning =
        times({"2026-06-13T09:05:00", "2026-06-13T09:50:00", "2026-06-13T11:10:00"});
    // A selection made beforehand, to show which gestures leave it as it was.
    const std::optional<TimeStrip::Range> earlier = span("2026-06-13T09:15:00", "2026-06-13T09:45:00");
    struct Case
    {
        const char *name;
        std::optional<TimeStrip::Range> before;
        const char *from;
        const char *to;
        int fromX = 0; // used instead of `from` when set
        std::optional<TimeStrip::Range> after;
        bool reports;
    };
    // Three hours over 300 points give 100 points an hour. The drags land on 10:00 and 10:45
    // whichever end comes first. A drag that collapses onto one quarter hour keeps the earlier
    // range yet still reports. The chart ends at x 450, so a click at 453 takes the hour that
    // begins there, while a press at 140, left of the chart's start at 150, begins nothing even
    // when the pointer then moves into the chart.
    const Case cases[] = {
        {"a drag", std::nullopt, "2026-06-13T10:07:00", "2026-06-13T10:52:00", 0,
         span("2026-06-13T10:00:00", "2026-06-13T10:45:00"), true},
        {"a drag backwards", std::nullopt, "2026-06-13T10:52:00", "2026-06-13T10:07:00", 0,
         span("2026-06-13T10:00:00", "2026-06-13T10:45:00"), true},
        {"both ends on one quarter hour", earlier, "2026-06-13T10:16:00", "2026-06-13T10:22:00", 0, earlier, true},
        {"a click", std::nullopt, "2026-06-13T11:20:00", "2026-06-13T11:20:00", 0,
         span("2026-06-13T11:00:00", "2026-06-13T11:59:59"), true},
        {"a click just right of the chart", std::nullopt, "2026-06-13T12:00:00", "2026-06-13T12:00:00", 453,
         span("2026-06-13T12:00:00", "2026-06-13T12:59:59"), true},
        {"a press left of the chart", earlier, "2026-06-13T09:00:00", "2026-06-13T10:30:00", 140, earlier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StripWindow w;
        w.strip->setDates(morning, c.before);
        w.drag(c.fromX ? c.fromX : w.xAt(at(c.from)), c.fromX && c.from == c.to ? c.fromX : w.xAt(at(c.to)));
        EXPECT_EQ(w.strip->range(), c.after);
        // A drag makes two moves before its release, so reporting on moves as well would raise the
        // count above 1.
        EXPECT_EQ(w.reports, c.reports ? 1 : 0);
        if (c.reports) {
            EXPECT_EQ(w.reported, std::optional(c.after));
        }
    }
}

TEST(TimeStrip, AClickLightsTheBinsOfItsHourAndAllDayClearsWithAReportButResetDoesNot)
{
    ScopedTimeZone zone("Europe/Berlin");
    StripWindow w; // five hours over 300 points: 15 points a bin
    w.strip->setDates(times({"2026-06-13T12:10:00", "2026-06-13T14:20:00", "2026-06-13T16:30:00"}), std::nullopt);
    const int x = w.xAt(at("2026-06-13T14:20:00"));
    QTest::mouseClick(w.strip, Qt::LeftButton, {}, QPoint(x, 17));
    EXPECT_EQ(w.strip->range(), std::optional(span("2026-06-13T14:00:00", "2026-06-13T14:59:59")));
    EXPECT_EQ(w.strip->label()->text(), QStringLiteral("14:00–14:59 · 1"));
    const QImage image = w.render();
    // Samples the middle of a bin's 15-point column at mid-height. The chart starts at 12:00, so
    // 14:20 is 140 minutes in and falls in bin 9, and 16:30 is 270 minutes in, bin 18. The
    // selected hour covers bins 8 to 11, so only the first of the three samples is bright.
    const auto barAt = [&](int bin) { return image.pixel(150 + 15 * bin + 7, 17); };
    EXPECT_EQ(barAt(9), qRgb(217, 217, 217)) << "14:20";
    EXPECT_EQ(barAt(0), qRgb(128, 128, 128)) << "12:10";
    EXPECT_EQ(barAt(18), qRgb(128, 128, 128)) << "16:30";

    QTest::mouseClick(w.strip->allDay(), Qt::LeftButton);
    EXPECT_EQ(w.strip->range(), std::nullopt);
    // One report came from the click on the strip and one from the all-day button.
    EXPECT_EQ(w.reports, 2);
    ASSERT_TRUE(w.reported);
    EXPECT_EQ(*w.reported, std::nullopt);
    EXPECT_EQ(w.strip->label()->text(), QStringLiteral("Whole day · 3"));

    // Setting and resetting the range from code is silent: the count stays at 2.
    w.strip->setRange(span("2026-06-13T14:00:00", "2026-06-13T14:59:59"));
    w.strip->resetRange();
    EXPECT_EQ(w.strip->range(), std::nullopt);
    EXPECT_EQ(w.reports, 2);
}

TEST(TimeStrip, MarksEverySecondHourBelowTwentyEightPointsAnHour)
{
    ScopedTimeZone zone("Europe/Berlin");
    const QRgb tick = qRgb(153, 153, 153);
    struct Case
    {
        const char *name;
        const char *last;
        int pointsPerHour;
        int markEvery;
    };
    // 7:00 to 19:00 is twelve hours, 300 / 12 = 25 points each, below the limit of 28; 7:00 to
    // 17:00 is ten hours at 30 points.
    const Case cases[] = {
        {"twelve hours: 25 points an hour", "2026-06-13T18:30:00", 25, 2},
        {"ten hours: 30 points an hour", "2026-06-13T16:30:00", 30, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StripWindow w;
        w.strip->setDates(times({"2026-06-13T07:10:00", c.last}), std::nullopt);
        const QImage image = w.render();
        // Runs up to and including the chart's right edge at 450. Hours are counted from the
        // chart's start, so with every second one marked the ticks stand at 7:00, 9:00 and so on.
        // Comparing the two conditions also catches a tick where none belongs.
        for (int hour = 0; 150 + hour * c.pointsPerHour <= 450; ++hour)
            EXPECT_EQ(image.pixel(150 + hour * c.pointsPerHour, 26) == tick, hour % c.markEvery == 0)
                << "hour " << hour;
    }
}

// Over many days, four bins share each pixel column: the column shows the tallest bin out
// of the range dimmed and the tallest in it bright, even where the range ends inside it.
TEST(TimeStrip, AColumnOfManyBinsShowsItsTallestDimAndBrightBars)
{
    ScopedTimeZone zone("Europe/Berlin");
    StripWindow w; // 300 hours over 300 points: a quarter point a bin
    // The chart runs from 1 June 0:00 to 13 June 12:00, which is 300 hours. 5 June 4:00 is 100
    // hours in, so that hour holds bins 400 to 403 with 2, 1, 1 and 0 photos. The range covers bin
    // 402 alone, so its column has bins both in and out of the range.
    w.strip->setDates(times({"2026-06-01T00:05:00", "2026-06-05T04:01:00", "2026-06-05T04:02:00",
                             "2026-06-05T04:20:00", "2026-06-05T04:31:00", "2026-06-13T11:30:00"}),
                      span("2026-06-05T04:30:00", "2026-06-05T04:44:59"));
    ASSERT_EQ(w.strip->counts().size(), 1200);
    const QImage image = w.render();
    // Accepts the colour in either of two neighbouring pixel columns.
    const auto shows = [&](int y, QRgb colour) { return image.pixel(251, y) == colour || image.pixel(252, y) == colour; };
    const QRgb dim = qRgb(128, 128, 128), bright = qRgb(217, 217, 217);
    // Row 8 lies near the top, where only the bar of two photos reaches; row 17 is low enough for
    // a bar of one.
    EXPECT_TRUE(shows(8, dim)) << "the two photos at 04:0x rise above the rest";
    EXPECT_FALSE(shows(8, bright));
    EXPECT_TRUE(shows(17, bright)) << "the photo at 04:31 lies in the range";
}
