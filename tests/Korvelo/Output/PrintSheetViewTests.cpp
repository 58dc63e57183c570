/*
 * Checks how a set of photos is laid out and printed on A4 sheets, as a grid or as one proof per
 * page. A view gets its captions, a title and a callback that supplies pictures by index, which
 * lets the tests use pictures made in memory. Layout tests ask the view for its cells and page
 * count; painting tests draw one page into an image and look at single pixels; printing tests
 * write a PDF and read it back with the command-line programs pdfinfo and pdftotext, which must be
 * installed for them to pass.
 */
#include "Korvelo/Output/PrintSheetView.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// In points, 72 to the inch: 210 × 297 mm rounds to 595 × 842.
const QSizeF a4(595, 842);

QStringList captions(int count)
{
    // Names count from 1 while the view's indexes count from 0, so photo20.jpg is index 19, the
    // last cell of a 4 × 5 page.
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("photo%1.jpg").arg(i);
    return names;
}

QImage filled(QColor colour, QSize size = {60, 40})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every photo rendered red, and the indexes asked for, in order.
struct RedPictures
{
    QList<qsizetype> asked;
    PrintSheetView::Picture picture()
    {
        // The callback keeps a pointer to this object and appends to its list, so the object must
        // stay in place for as long as a view may ask for pictures.
        return [this](qsizetype index) {
            asked << index;
            return filled(Qt::red);
        };
    }
};

PrintSettings grid(int columns, int rows)
{
    PrintSettings settings;
    settings.columns = columns;
    settings.rows = rows;
    return settings;
}

PrintSettings proofs()
{
    PrintSettings settings;
    settings.proofs = true;
    return settings;
}

// Page `page` painted at one pixel to the point.
QImage pageImage(const PrintSheetView &view, int page)
{
    QImage image(a4.toSize(), QImage::Format_RGB32);
    // Blue is used neither by the pictures nor by the page, so a white pixel found later must have
    // been painted by the view.
    image.fill(Qt::blue);
    QPainter painter(&image);
    view.drawPage(painter, page);
    return image;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Blocks until the program ends or Qt's default limit of 30 seconds passes. A program that
    // can't be started gives an empty string, which pdfPages turns into -1.
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    const QString info = run("pdfinfo", {pdf});
    const qsizetype at = info.indexOf("Pages:");
    // Skips the six characters of "Pages:", takes the rest of that line and trims the padding, so
    // "Pages:   2" gives 2. The -1 for a missing line can't be mistaken for a real count.
    return at < 0 ? -1 : info.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
}

QString pdfPageText(const QString &pdf, int page)
{
    // Giving one number as both first and last page limits the text to that page, counted from 1
    // where drawPage counts from 0. The final "-" sends the text to standard output, where run
    // reads it.
    return run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
}

QString printToPdf(const PrintSheetView &view, const QTemporaryDir &folder, const QString &name = "sheet.pdf")
{
    const QString pdf = folder.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Printing must succeed exactly when the target's folder exists, so this helper serves good
    // jobs and the one aimed at a missing folder alike.
    EXPECT_EQ(view.print(printer), QFileInfo(pdf).dir().exists());
    return pdf;
}

TEST(PrintSheetViewTest, PagesHoldAGridOfPhotosOrOneProofEach)
{
    struct Case
    {
        PrintSettings settings;
        int photos, pages;
    };
    // A 4 × 5 grid holds 20 photos, so the 21st opens a second page, and no photos still make one
    // page. Columns or rows below 1 count as 1: 0 × 5 holds 5, so 6 photos need 2 pages, and -2 ×
    // 0 puts one photo on a page.
    const QList<Case> cases = {{grid(4, 5), 21, 2}, {grid(4, 5), 20, 1}, {grid(4, 5), 0, 1},
                               {proofs(), 3, 3},    {grid(0, 5), 6, 2},  {grid(-2, 0), 3, 3}};
    for (const Case &c : cases) {
        RedPictures pictures;
        const PrintSheetView view(c.settings, captions(c.photos), pictures.picture(), "Wedding", a4);
        EXPECT_EQ(view.pageCount(), c.pages) << c.photos << " photos, " << c.settings.columns << " columns";
    }
}

TEST(PrintSheetViewTest, TheCellsOfAnA4GridLeaveAPictureAboveAFourteenPointCaption)
{
    RedPictures pictures;
    const PrintSheetView view(grid(4, 5), captions(20), pictures.picture(), "", a4);
    // Index 6 is column 2 of row 1, both counted from 0. Four columns of 130.75 fill 523 points,
    // the page's 595 less 36 on either side; the rows are 151.6 high and start 40 below the top.
    const QRectF seventh = view.cell(6);
    EXPECT_NEAR(seventh.left(), 36 + 2 * 130.75, 1e-9);
    EXPECT_NEAR(seventh.top(), 40 + 151.6, 1e-9);
    // The picture is 12 points narrower and 22 points lower than its cell: 130.75 - 12 = 118.75
    // and 151.6 - 22 = 129.6. The caption's 14 points and the 4 below it come out of those 22.
    EXPECT_NEAR(PrintSheetView::pictureArea(seventh).width(), 118.75, 1e-9);
    EXPECT_NEAR(PrintSheetView::pictureArea(seventh).height(), 129.6, 1e-9);
    EXPECT_NEAR(PrintSheetView::captionStrip(seventh).height(), 14, 1e-9);
    EXPECT_NEAR(PrintSheetView::captionStrip(seventh).bottom(), seventh.bottom() - 4, 1e-9);
}

TEST(PrintSheetViewTest, APagePaintsOnlyItsOwnPicturesFromTheTopLeftCell)
{
    RedPictures pictures;
    const PrintSheetView view(grid(4, 5), captions(21), pictures.picture(), "Wedding", a4);
    const QImage second = pageImage(view, 1);
    // Page 1 is the second page and starts at index 1 × 20. Comparing the whole list shows that no
    // picture of the first page was asked for.
    EXPECT_EQ(pictures.asked, QList<qsizetype>({20}));
    const QRectF first = PrintSheetView::pictureArea(view.cell(0));
    EXPECT_EQ(second.pixelColor(first.center().toPoint()), QColor(Qt::red));
    EXPECT_EQ(second.pixelColor(PrintSheetView::pictureArea(view.cell(1)).center().toPoint()), QColor(Qt::white));
    EXPECT_EQ(second.pixelColor(5, 5), QColor(Qt::white)) << "the whole page is filled white";
}

TEST(PrintSheetViewTest, APictureIsFittedWholeIntoItsAreaEvenWhenSmall)
{
    const QImage tiny = filled(Qt::red, {4, 2});
    const PrintSheetView view(proofs(), captions(1), [&](qsizetype) { return tiny; }, "", a4);
    const QImage page = pageImage(view, 0);
    const QRectF area = PrintSheetView::pictureArea(view.cell(0));
    // 4 × 2 fitted into 511 × 744: 511 wide, 255.5 high, centred.
    const QPointF centre = area.center();
    // Red 2 points inside either edge shows the picture was enlarged to the full width. Half its
    // height is 127.75, so 120 above the centre is still picture and 135 above is paper.
    EXPECT_EQ(page.pixelColor(QPointF(area.left() + 2, centre.y()).toPoint()), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(QPointF(area.right() - 2, centre.y()).toPoint()), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(QPointF(centre.x(), centre.y() - 120).toPoint()), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(QPointF(centre.x(), centre.y() - 135).toPoint()), QColor(Qt::white));
}

TEST(PrintSheetViewTest, APrintedSheetHasItsPagesHeaderFootersAndCaptions)
{
    QTemporaryDir folder;
    RedPictures pictures;
    QStringList names = captions(21);
    // Index 20 is the only photo on the second page. Its name is too wide for a cell, so it must
    // lose its middle and keep its start and its ending.
    names[20] = "a-very-long-caption-that-cannot-fit-in-one-cell-of-the-grid-ending-here.jpg";
    const PrintSheetView view(grid(4, 5), names, pictures.picture(), "Smith wedding", a4);
    const QString pdf = printToPdf(view, folder);
    ASSERT_EQ(pdfPages(pdf), 2);
    const QString first = pdfPageText(pdf, 1);
    EXPECT_TRUE(first.contains("Smith wedding"));
    EXPECT_TRUE(first.contains("photo20.jpg"));
    EXPECT_TRUE(first.contains("Page 1"));
    const QString second = pdfPageText(pdf, 2);
    EXPECT_TRUE(second.contains("Smith wedding"));
    EXPECT_TRUE(second.contains("Page 2"));
    // photo20.jpg takes the last cell of page 1; finding it here would mean that the pages
    // overlap.
    EXPECT_FALSE(second.contains("photo20.jpg"));
    EXPECT_TRUE(second.contains("a-very")) << second.toStdString();
    EXPECT_TRUE(second.contains("here.jpg")) << second.toStdString();
    EXPECT_FALSE(second.contains("one-cell")) << "the middle is cut";
}

// A job whose file can't be written says so rather than passing for printed.
TEST(PrintSheetViewTest, AJobWhoseFileCannotBeWrittenFails)
{
    QTemporaryDir folder;
    RedPictures pictures;
    const PrintSheetView view(grid(4, 5), captions(3), pictures.picture(), "Wedding", a4);
    // The folder "gone" is never made, so printToPdf itself expects print to return false, and
    // only the missing file is left to check here.
    EXPECT_FALSE(QFile::exists(printToPdf(view, folder, "gone/sheet.pdf")));
}

TEST(PrintSheetViewTest, TheFooterReplacesEveryPageTokenAndNothingElse)
{
    QTemporaryDir folder;
    PrintSettings settings = grid(1, 1);
    // One photo a page gives two pages, so on page 2 both {page} tokens become 2, while {folder}
    // is printed as written.
    settings.footer = "{folder} {page} of {page}";
    RedPictures pictures;
    const QString pdf = printToPdf(PrintSheetView(settings, captions(2), pictures.picture(), "", a4), folder);
    EXPECT_TRUE(pdfPageText(pdf, 2).contains("{folder} 2 of 2"));
}

TEST(PrintSheetViewTest, APhotoThatCouldNotBeRenderedLeavesAWhiteCellWithItsCaption)
{
    QTemporaryDir folder;
    // A null image is how the callback says that a photo couldn't be rendered. Index 2, checked
    // below, is the first cell of the second row.
    const PrintSheetView view(grid(2, 2), captions(3), [](qsizetype) { return QImage(); }, "No pictures", a4);
    const QImage page = pageImage(view, 0);
    EXPECT_EQ(page.pixelColor(PrintSheetView::pictureArea(view.cell(2)).center().toPoint()), QColor(Qt::white));
    EXPECT_TRUE(pdfPageText(printToPdf(view, folder), 1).contains("photo3.jpg"));
}

TEST(PrintSheetViewTest, NoPhotosPrintOnePageWithHeaderAndFooter)
{
    QTemporaryDir folder;
    RedPictures pictures;
    const QString pdf = printToPdf(PrintSheetView(PrintSettings(), {}, pictures.picture(), "Empty", a4), folder);
    ASSERT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(pdfPageText(pdf, 1).contains("Empty"));
    EXPECT_TRUE(pdfPageText(pdf, 1).contains("Page 1"));
}

} // namespace
