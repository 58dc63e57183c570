#include "Korvelo/SettingsWindow/PageRow.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The row drawn on a black ground, so its own colours show as they would blend.
QImage drawn(PageRow &row)
{
    QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
    return image;
}

} // namespace

TEST(PageRow, DimmedRowsAreFaintAndTheSelectedOneLiesOnTheAccent)
{
    PageRow row(SettingsPage::mostUsed);
    row.resize(200, 30);
    const QPoint tile(17, 24); // inside the tile, below its symbol
    const QPoint background(190, 3);

    const QColor lit = drawn(row).pixelColor(tile);
    row.setDimmed(true);
    const QColor dimmed = drawn(row).pixelColor(tile);
    EXPECT_NEAR(dimmed.redF(), lit.redF() * PageRow::dimmedOpacity, 0.05) << "the orange tile drawn at 35 %";

    row.setDimmed(false);
    EXPECT_EQ(drawn(row).pixelColor(background), QColor(Qt::black));
    row.setSelected(true);
    EXPECT_EQ(drawn(row).pixelColor(background), row.palette().color(QPalette::Highlight));
    EXPECT_EQ(row.objectName(), "settings.page.Most Used");
}
