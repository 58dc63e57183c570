#pragma once

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/MainController.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include <QColor>
#include <QSize>

// A sheet of real JPEG files, grouped into stacks of the sizes a test gives, shown by a
// controller whose loupe is the preview window's pane.
class LoupeToolsTest : public LibraryTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `count` JPEGs "IMG_000.JPG"... of `size` filled with `colour`, grouped into
    // stacks of `stacks` (in order; their sizes add up to `count`), and shows the sheet.
    void showSheet(const QList<int> &stacks, QSize size = {64, 48}, const QColor &colour = Qt::darkCyan);
    // Overwrites one photo's picture with another colour before the sheet is shown.
    void recolour(int photo, QSize size, const QColor &colour);
    // The file of photo `index`.
    QString url(int index) const;

    GridView grid;
    MainController controller;
};
