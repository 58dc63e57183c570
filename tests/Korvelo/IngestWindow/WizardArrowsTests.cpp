// The arrows that lead the eye through the ingest wizard, found in the wizard's own picture:
// a bar and a downward chevron centred between each pair of step cards standing one above
// the other, and a right-pointing arrow in an accent disc between the two columns, all in
// the user's accent colour whatever the project, the window's width and the banner above.
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Wizard/FlowArrow.h"
#include "Korvelo/IngestWindow/Wizard/StepArrow.h"
#include "Korvelo/IngestWindow/Wizard/StepCard.h"
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"

#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// How far along the way from the background to the accent a pixel's colour lies: 0 for the
// background, 1 for the accent itself; none for a colour off that way (white, text, grey).
std::optional<double> accentShare(QColor pixel, QColor background, QColor accent)
{
    const double d[3] = {double(accent.red() - background.red()), double(accent.green() - background.green()),
                         double(accent.blue() - background.blue())};
    const double p[3] = {double(pixel.red() - background.red()), double(pixel.green() - background.green()),
                         double(pixel.blue() - background.blue())};
    const double t = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double off = std::hypot(p[0] - t * d[0], p[1] - t * d[1], p[2] - t * d[2]);
    if (off > 12 || t < 0.08)
        return std::nullopt;
    return t;
}

struct AccentPixel
{
    QPoint at;
    double t;
};

// The most common colour of a rectangle of the picture: what the arrows are drawn on.
QColor commonestColour(const QImage &picture, const QRect &area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    return QColor(std::max_element(counts.cbegin(), counts.cend(), [](auto a, auto b) { return a.second < b.second; })->first);
}

QList<AccentPixel> accentPixels(const QImage &picture, const QRect &area, QColor accent)
{
    const QColor background = commonestColour(picture, area);
    QList<AccentPixel> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const std::optional<double> t = accentShare(picture.pixelColor(x, y), background, accent))
                found.append({{x, y}, *t});
    return found;
}

QPointF meanPoint(const QList<QPoint> &points)
{
    QPointF sum;
    for (const QPoint &p : points)
        sum += p;
    return points.isEmpty() ? QPointF() : sum / double(points.size());
}

QRect rectOnPage(const QWidget &widget, const QWidget &page)
{
    return QRect(widget.mapTo(&page, QPoint(0, 0)), widget.size());
}

// One step arrow between two cards: joined to both, centred under the upper one, a faint bar
// above a stronger chevron that points down.
void expectStepArrow(const QImage &picture, const QRect &arrow, const QRect &upper, const QRect &lower, QColor accent)
{
    EXPECT_EQ(arrow.top(), upper.bottom() + 1) << "joined to the card above";
    EXPECT_EQ(arrow.bottom() + 1, lower.top()) << "joined to the card below";
    const QList<AccentPixel> found = accentPixels(picture, arrow, accent);
    ASSERT_GT(found.size(), 30) << "an arrow is drawn in the accent colour";
    QList<QPoint> all, bar, chevron;
    for (const AccentPixel &pixel : found) {
        all.append(pixel.at);
        EXPECT_LT(pixel.t, 0.9) << "never the solid accent, at " << pixel.at.x() << "," << pixel.at.y();
        if (pixel.t > 0.62)
            chevron.append(pixel.at);
        else if (pixel.t > 0.3)
            bar.append(pixel.at);
    }
    const double centre = upper.left() + upper.width() / 2.0;
    EXPECT_NEAR(meanPoint(all).x() + 0.5, centre, 1.0) << "centred under the card";
    // The bar: 2 points wide, 10 high, at 0.45 of the accent, above the chevron.
    ASSERT_FALSE(bar.isEmpty());
    std::set<int> barRows;
    for (const QPoint &p : bar) {
        if (p.y() - arrow.top() < 14) {
            EXPECT_LE(std::abs(p.x() + 0.5 - centre), 2.0) << "the bar stands on the centre line";
            barRows.insert(p.y());
        }
    }
    ASSERT_GE(barRows.size(), 9u);
    // The chevron: its lowest point on the centre line, its arms rising to either side.
    ASSERT_FALSE(chevron.isEmpty());
    std::map<int, int> lowest; // by column from the centre
    for (const QPoint &p : chevron) {
        const int column = int(std::floor(p.x() + 0.5 - centre));
        lowest[column] = std::max(lowest[column], p.y());
        EXPECT_GT(p.y(), *barRows.rbegin() - 2) << "the chevron is below the bar";
    }
    ASSERT_TRUE(lowest.count(-8) && lowest.count(7)) << "arms reach 8 points either side";
    const int tip = std::max(lowest[-1], lowest[0]);
    EXPECT_GE(tip - lowest[-8], 4) << "the left arm rises";
    EXPECT_GE(tip - lowest[7], 4) << "the right arm rises";
}

// The flow arrow: 56 wide between the columns, a solid accent disc centred in the row's
// height inside a fainter glow, and a white arrow heavier on its right, pointing right.
void expectFlowArrow(const QImage &picture, const QRect &flow, const QRect &leftCards, const QRect &rightCards, QColor accent)
{
    EXPECT_EQ(flow.width(), 56);
    EXPECT_LT(leftCards.right(), flow.left()) << "after the left column";
    EXPECT_LE(flow.right(), rightCards.left()) << "before the right column";
    QList<QPoint> disc, glow;
    QRect discBounds;
    for (const AccentPixel &pixel : accentPixels(picture, flow, accent)) {
        if (pixel.t > 0.92) {
            disc.append(pixel.at);
            discBounds |= QRect(pixel.at, QSize(1, 1));
        } else if (pixel.t > 0.2 && pixel.t < 0.6) {
            glow.append(pixel.at);
        }
    }
    ASSERT_GT(disc.size(), 600) << "a disc in the accent colour";
    EXPECT_NEAR(discBounds.width(), 34, 2);
    const QPointF middle = QRectF(flow).center();
    const QPointF discCentre = QRectF(discBounds).center();
    EXPECT_NEAR(discCentre.x(), middle.x(), 1.5) << "centred across";
    EXPECT_NEAR(discCentre.y(), middle.y(), 1.5) << "centred in the row's height";
    EXPECT_GT(glow.size(), 100) << "a glow round the disc";
    QList<QPoint> white;
    const QRect inner = QRectF(discCentre - QPointF(16, 16), QSizeF(32, 32)).toRect();
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (const QColor c = picture.pixelColor(x, y); c.red() > 235 && c.green() > 235 && c.blue() > 235)
                white.append({x, y});
    ASSERT_GT(white.size(), 30) << "a white arrow on the disc";
    const QPointF arrowCentre = meanPoint(white) + QPointF(0.5, 0.5);
    EXPECT_GT(arrowCentre.x() - discCentre.x(), 1.0) << "its head on the right";
    EXPECT_NEAR(arrowCentre.y(), discCentre.y(), 1.0);
}

// A machine with the system disk alone mounted: no card joins the page.
class WizardArrows : public IngestModelFixture
{
protected:
    QTemporaryDir m_root;
};

} // namespace

TEST_F(WizardArrows, LeadFromStepToStepInTheAccentColour)
{
    struct Case
    {
        const char *name;
        bool wedding;
        bool problem;
        int width;
        QColor accent;
    };
    const Case cases[] = {
        {"a batch project, narrowest", false, false, 1240, QColor(0x0a, 0x84, 0xff)},
        {"a wedding, wide", true, false, 1700, QColor(0xe0, 0x40, 0x0a)},
        {"below the problem banner", false, true, 1400, QColor(0x1f, 0xa0, 0x3c)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.name = "Summit";
        project.firstDay = QDateTime(QDate(2024, 6, 14), QTime(0, 0), Qt::LocalTime);
        project.folder = QDir(m_root.path()).filePath("Summit");
        project.wedding = c.wedding;
        IngestModel model;
        model.setProject(project);
        IngestWizardView wizard(model);
        QPalette palette = wizard.palette();
        palette.setColor(QPalette::Highlight, c.accent);
        wizard.setPalette(palette);
        if (c.problem)
            wizard.showProblem(QStringLiteral("2 photos of the last card were not copied."));
        wizard.resize(c.width, 1000); // tall enough for the left column unscrolled
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        const QImage picture = wizard.grab().toImage().convertToFormat(QImage::Format_RGB32);

        const QList<StepCard *> steps = wizard.steps();
        QList<StepArrow *> arrows = wizard.findChildren<StepArrow *>();
        ASSERT_EQ(arrows.size(), 3);
        std::sort(arrows.begin(), arrows.end(), [&](StepArrow *a, StepArrow *b) {
            const QRect ra = rectOnPage(*a, wizard), rb = rectOnPage(*b, wizard);
            return std::pair(ra.left(), ra.top()) < std::pair(rb.left(), rb.top());
        });
        const std::pair<int, int> joins[] = {{0, 1}, {1, 2}, {3, 4}};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("between steps " + std::to_string(joins[i].first + 1) + " and " + std::to_string(joins[i].second + 1));
            expectStepArrow(picture, rectOnPage(*arrows[i], wizard), rectOnPage(*steps[joins[i].first], wizard),
                            rectOnPage(*steps[joins[i].second], wizard), c.accent);
        }
        const QList<FlowArrow *> flows = wizard.findChildren<FlowArrow *>();
        ASSERT_EQ(flows.size(), 1);
        expectFlowArrow(picture, rectOnPage(*flows[0], wizard), rectOnPage(*steps[0], wizard), rectOnPage(*steps[3], wizard), c.accent);
    }
}
