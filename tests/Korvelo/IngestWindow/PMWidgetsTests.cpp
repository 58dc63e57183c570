/*
 * Checks how the rows, sections and badges of the folder ingest window are laid out and painted.
 * Positions are measured in a small shown window that stacks two sections, and colours are read
 * from single pixels of a widget rendered into a transparent image.
 */
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/IngestWindow/FolderIngest/PMBadge.h"
#include "Korvelo/IngestWindow/FolderIngest/PMRow.h"
#include "Korvelo/IngestWindow/FolderIngest/PMSection.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Two sections in one column, as the window stacks them.
struct Column
{
    QWidget window;
    // The layout makes both sections children of `window`, which deletes them, so these pointers
    // hold as long as the Column does.
    PMSection *first = new PMSection("Folders");
    PMSection *second = new PMSection("Afterwards", new QPushButton("Options"));
    PMRow *shortRow = new PMRow("Copy", new QCheckBox("Merge"));
    PMRow *longRow = new PMRow("A label far longer than the label column allows", new QCheckBox("Eject"));

    Column()
    {
        first->addContent(shortRow);
        second->addContent(longRow);
        auto *stack = new QVBoxLayout(&window);
        // Without margins a section can take the full 420 pixels that the width check expects.
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(first);
        stack->addWidget(second);
        window.resize(420, 300);
        // Shown so that the layouts have run before anything is measured.
        window.show();
    }

    // Measured from the window's corner, so that rows in different sections can be compared.
    int controlsX(PMRow *row) const { return row->content()->mapTo(&window, QPoint()).x(); }
};

QColor pixel(QWidget &widget, QPoint at)
{
    // The image starts out transparent and the window background is not drawn, so the alpha read
    // back is what the widget itself painted.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(at);
}

} // namespace

TEST(PMWidgets, RowsStartTheirControlsInOneColumnWhateverTheLabel)
{
    Column column;
    EXPECT_EQ(column.shortRow->label()->width(), PMRow::labelWidth);
    EXPECT_EQ(column.longRow->label()->width(), PMRow::labelWidth) << "a long label does not widen its column";
    EXPECT_EQ(column.controlsX(column.shortRow), column.controlsX(column.longRow));
}

TEST(PMWidgets, SectionsFillTheColumnAndKeepTheirContentAtTheLeadingEdge)
{
    Column column;
    EXPECT_EQ(column.first->width(), column.second->width());
    EXPECT_EQ(column.first->width(), 420) << "as wide as the column";
    EXPECT_EQ(column.first->title(), "Folders");
    EXPECT_LT(column.controlsX(column.shortRow), 200) << "narrow content stays left";

    auto *trailing = column.second->findChild<QPushButton *>();
    ASSERT_NE(trailing, nullptr);
    EXPECT_GT(trailing->mapTo(column.second, QPoint()).x(), column.second->width() / 2)
        << "the heading control sits at the right end";

    // Samples x 210, y 4. An alpha from 1 to 63 means something is painted there, but most of what
    // lies behind shows through.
    const QColor panel = pixel(*column.first, {column.first->width() / 2, 4});
    EXPECT_GT(panel.alpha(), 0) << "the faint panel is painted";
    EXPECT_LT(panel.alpha(), 64);
}

TEST(PMWidgets, BadgesTintTheirCapsuleAndColourTheirText)
{
    const struct
    {
        QColor color;
        bool secondaryText;
    } cases[] = {{SystemColors::grey(), true}, {SystemColors::green(), false}};
    for (const auto &c : cases) {
        PMBadge badge("12 new", c.color);
        badge.adjustSize();
        // Covers both cases at once: the text has the badge's colour exactly when it is not
        // secondary.
        EXPECT_EQ(badge.textColor() == c.color, !c.secondaryText);
        if (c.secondaryText) {
            EXPECT_EQ(badge.textColor(), badge.palette().color(QPalette::PlaceholderText));
        }
        const QColor capsule = pixel(badge, {2, badge.height() / 2});
        // 255 times 0.16 is 40.8, rounded to 41, so an alpha from 39 to 43 passes.
        EXPECT_NEAR(capsule.alpha(), qRound(255 * 0.16), 2) << "16 % of the badge's colour";
        // At an alpha near 41 one step of a blended channel is worth about 6 of 255, and the
        // tolerance of 8 leaves room for that rounding.
        for (auto channel : {&QColor::red, &QColor::green, &QColor::blue})
            EXPECT_NEAR((capsule.*channel)(), (c.color.*channel)(), 8) << "in the badge's own colour";
    }
}
