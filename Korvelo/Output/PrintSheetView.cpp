/*
 * Works out page geometry in points and paints it through a QPainter. The constructor fixes the
 * settings, captions and paper size; perPage(), pageCount() and cell() derive the grid from them,
 * and drawPage() fetches and paints one picture at a time through drawPhoto(). print() maps points
 * to the printer's pixels and goes through the pages. The number of captions stands for the number
 * of photos throughout.
 */
#include "Korvelo/Output/PrintSheetView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr qreal margin = 36;
constexpr qreal headerTop = 18;
constexpr qreal footerFromBottom = 30;
constexpr qreal gridTop = 40;
// Taken off the page height for the grid: gridTop above it and 44 below. On a page 792 points high
// the grid runs from 40 to 748 and the footer starts at 762.
constexpr qreal gridHeightLoss = 84;
constexpr qreal cellInsetX = 6;
constexpr qreal cellInsetY = 4;
constexpr qreal captionHeight = 14;
constexpr qreal tallLine = 1000;

// Sizes are given in pixels: the painter's units are points, so a pixel size of 11 is
// 11 points on paper whatever the printer's resolution.
QFont systemFont(int points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(points);
    font.setWeight(weight);
    return font;
}

QFont headerFont()
{
    return systemFont(11, QFont::Medium);
}

QFont smallFont()
{
    return systemFont(8, QFont::Normal);
}

void drawLine(QPainter &painter, const QPointF &from, qreal width, const QString &text)
{
    painter.drawText(QRectF(from, QSizeF(width, tallLine)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
}

} // namespace

PrintSheetView::PrintSheetView(const PrintSettings &settings, const QStringList &captions, Picture picture,
                               const QString &header, const QSizeF &pageSize)
    : m_settings(settings)
    , m_captions(captions)
    , m_picture(std::move(picture))
    , m_header(header)
    , m_pageSize(pageSize)
{
    // cell() and pageCount() divide by these, so they are brought into range once, here.
    m_settings.columns = std::clamp(m_settings.columns, PrintSettings::minColumns, PrintSettings::maxColumns);
    m_settings.rows = std::clamp(m_settings.rows, PrintSettings::minRows, PrintSettings::maxRows);
}

int PrintSheetView::perPage() const
{
    return m_settings.proofs ? 1 : m_settings.columns * m_settings.rows;
}

int PrintSheetView::pageCount() const
{
    // Rounds up: 25 photos at 12 a page give (25 + 11) / 12 = 3. Without photos there is still one
    // page, with header and footer alone.
    return std::max<int>(1, int((m_captions.size() + perPage() - 1) / perPage()));
}

QRectF PrintSheetView::cell(int indexOnPage) const
{
    const int columns = m_settings.proofs ? 1 : m_settings.columns;
    const int rows = m_settings.proofs ? 1 : m_settings.rows;
    const qreal width = (m_pageSize.width() - 2 * margin) / columns;
    const qreal height = (m_pageSize.height() - gridHeightLoss) / rows;
    // Fills row by row from the left. On 612 by 792 points with 4 columns and 3 rows a cell is 135
    // by 236, so index 6 is column 2 of row 1, at 306, 276.
    return {margin + indexOnPage % columns * width, gridTop + indexOnPage / columns * height, width, height};
}

QRectF PrintSheetView::pictureArea(const QRectF &cell)
{
    // The bottom edge gives up captionHeight as well, so the picture's area ends just where
    // captionStrip() begins.
    return cell.adjusted(cellInsetX, cellInsetY, -cellInsetX, -cellInsetY - captionHeight);
}

QRectF PrintSheetView::captionStrip(const QRectF &cell)
{
    const QRectF inset = cell.adjusted(cellInsetX, cellInsetY, -cellInsetX, -cellInsetY);
    return {inset.left(), inset.bottom() - captionHeight, inset.width(), captionHeight};
}

QString PrintSheetView::footerOfPage(int page) const
{
    return QString(m_settings.footer).replace(QStringLiteral("{page}"), QString::number(page + 1));
}

void PrintSheetView::drawPage(QPainter &painter, int page) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(QPointF(0, 0), m_pageSize), Qt::white);
    const qreal lineWidth = m_pageSize.width() - 2 * margin;
    painter.setPen(Qt::black);
    painter.setFont(headerFont());
    drawLine(painter, {margin, headerTop}, lineWidth, m_header);
    // This pen and font also serve the captions: drawPhoto() sets none and measures with the font
    // it finds.
    painter.setPen(Qt::darkGray);
    painter.setFont(smallFont());
    drawLine(painter, {margin, m_pageSize.height() - footerFromBottom}, lineWidth, footerOfPage(page));
    for (int i = 0; i < perPage(); ++i) {
        const qsizetype index = qsizetype(page) * perPage() + i;
        if (index >= m_captions.size())
            break;
        drawPhoto(painter, index, cell(i));
    }
    painter.restore();
}

void PrintSheetView::drawPhoto(QPainter &painter, qsizetype index, const QRectF &cell) const
{
    const QImage picture = m_picture(index);
    const QRectF area = pictureArea(cell);
    if (!picture.isNull()) {
        // The smaller ratio keeps the whole picture inside; it may also enlarge. A 900 by 600
        // picture in an area of 123 by 214 becomes 123 by 82.
        const qreal scale = std::min(area.width() / picture.width(), area.height() / picture.height());
        QRectF placed(QPointF(), QSizeF(picture.width() * scale, picture.height() * scale));
        placed.moveCenter(area.center());
        painter.drawImage(placed, picture);
    }
    const QRectF strip = captionStrip(cell);
    const QString caption =
        QFontMetricsF(painter.font()).elidedText(m_captions.at(index), Qt::ElideMiddle, strip.width());
    painter.drawText(strip, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, caption);
}

bool PrintSheetView::print(QPrinter &printer, const PageDone &pageDone) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The printer's origin is its printable area; pages are laid out from the paper's edge.
    const QPointF paperOrigin =
        printer.paperRect(QPrinter::DevicePixel).topLeft() - printer.pageRect(QPrinter::DevicePixel).topLeft();
    const qreal pointsToDevice = printer.resolution() / 72.0;
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        painter.save();
        // The origin is in device pixels, so the shift comes before the scaling, which would
        // otherwise multiply it.
        painter.translate(paperOrigin);
        painter.scale(pointsToDevice, pointsToDevice);
        drawPage(painter, page);
        painter.restore();
        // Asked after the last page too, so a refusal there still counts as a stopped print.
        if (pageDone && !pageDone(page + 1, pageCount())) {
            // Where the printer can, nothing of a stopped print reaches the paper.
            printer.abort();
            painter.end();
            return false;
        }
    }
    return painter.end();
}
