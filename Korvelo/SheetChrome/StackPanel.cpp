/*
 * Draws part of a photo's stack as thumbnails, or folds down to a tab that names the position.
 * update() stores the frames, the shown index and the thumbnail source, and refresh() derives the
 * rest from them: visibility, texts, the run of frames in view, sizes and placement. Folding and
 * unfolding go through refresh() as well. Painting, arriving thumbnails and clicks all turn cells
 * into frames by adding m_first, so m_first and m_cells must change together.
 */
#include "Korvelo/SheetChrome/StackPanel.h"

#include "Korvelo/Common/Appearance/Symbols.h"
#include "Platform/Settings/Defaults.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace {

const QString hiddenKey = QStringLiteral("stackPanelHidden");
constexpr int maxCells = 9;
constexpr int cellPitch = 80;
constexpr int panelHeight = 96;

QFont semibold(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor white(double level, double alpha = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// `size` scaled to fit inside `box`, keeping its aspect, centred there.
QRectF fitted(QSizeF size, const QRectF &box)
{
    size.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

StackPanel::StackPanel(QWidget *parent)
    : QWidget(parent)
    , m_collapsed(Defaults::standard().boolValue(hiddenKey).value_or(false))
    , m_label(new QLabel(this))
    , m_hideButton(new QPushButton(QStringLiteral("Hide"), this))
    , m_tab(new QPushButton(this))
{
    setAccessibleName(QStringLiteral("Stack"));
    setCursor(Qt::PointingHandCursor);
    m_label->setFont(semibold(12));
    m_label->setAccessibleName(QStringLiteral("Stack position"));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    QFont small;
    small.setPixelSize(11);
    m_hideButton->setFont(small);
    m_hideButton->setAccessibleName(QStringLiteral("Hide stack"));
    m_tab->setFont(semibold(12));
    m_tab->setIcon(QIcon(Symbols::pixmap(Symbols::Symbol::Stack, QSizeF(16, 16), Qt::white, devicePixelRatioF())));
    m_tab->setAccessibleName(QStringLiteral("Show stack"));
    connect(m_hideButton, &QPushButton::clicked, this, &StackPanel::fold);
    connect(m_tab, &QPushButton::clicked, this, &StackPanel::unfold);
    hide();
}

void StackPanel::update(const QList<QString> &files, int current, bool seenAll, ImageFor imageFor)
{
    m_files = files;
    m_current = current;
    m_seenAll = seenAll;
    m_imageFor = std::move(imageFor);
    refresh();
}

int StackPanel::visibleCells() const
{
    return std::min(int(m_files.size()), maxCells);
}

// The folded size follows the tab's text, so refresh() sets that text first. Unfolded, two frames
// already need 16 + 160 = 176, so the floor of 170 counts only below two, when the panel is
// hidden.
QSize StackPanel::wanted() const
{
    if (m_collapsed) {
        const QSize tab = m_tab->sizeHint();
        return QSize(tab.width() + 12, tab.height() + 10);
    }
    return QSize(std::max(170, 16 + cellPitch * visibleCells()), panelHeight);
}

// The pitch of 80 is the width of 76 plus a gap of 4, so cell 1 starts at x = 88. The top is 96 -
// 8 - 56 = 32, which leaves the band above for the label and the button.
QRect StackPanel::cellRect(int i)
{
    return QRect(8 + cellPitch * i, panelHeight - 8 - 56, 76, 56);
}

void StackPanel::fold()
{
    setCollapsed(true);
}

void StackPanel::unfold()
{
    setCollapsed(false);
}

void StackPanel::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    Defaults::standard().setValue(hiddenKey, collapsed);
    refresh();
    // Called last, so that an owner asking wanted() from here gets the size for the new state.
    if (onCollapse)
        onCollapse();
}

void StackPanel::refresh()
{
    const int n = int(m_files.size());
    setVisible(n >= 2);
    if (n < 2)
        return;
    const QLocale locale;
    const QString position = locale.toString(m_current + 1) + QStringLiteral(" of ") + locale.toString(n);
    m_tab->setText(QStringLiteral(" Stack ") + position + (m_seenAll ? QStringLiteral(" · seen all") : QString()));
    m_tab->setVisible(m_collapsed);
    m_label->setVisible(!m_collapsed);
    m_hideButton->setVisible(!m_collapsed);
    // Folding drops the pictures, and unfolding asks m_imageFor for them again, so that function
    // must stay callable between calls to update().
    m_cells.clear();
    if (m_collapsed) {
        m_tab->resize(m_tab->sizeHint());
        resize(wanted());
        m_tab->move(6, height() - 5 - m_tab->height());
        QWidget::update();
        return;
    }
    const int v = visibleCells();
    // Keeps the shown frame in the middle cell where it can and stops at both ends. With 20 frames
    // and 9 cells, index 10 gives 10 - 4 = 6, so the cells hold 6 to 14; index 19 gives 15, cut to
    // 11, so they hold 11 to 19.
    m_first = std::min(n - v, std::max(0, m_current - v / 2));
    for (int i = 0; i < v; ++i)
        m_cells.append(m_imageFor ? m_imageFor(m_files.at(m_first + i)) : std::nullopt);
    QString suffix;
    if (m_seenAll)
        suffix = QStringLiteral("  · seen all");
    else if (v < n)
        suffix = QStringLiteral("   ↑ ↓");
    m_label->setText(position + suffix);
    // The panel is sized before its children are placed, as they are measured up from height(): at
    // 96 the label ends at 25 and the button at 28, above the cells.
    resize(wanted());
    m_label->resize(m_label->sizeHint());
    m_label->move(10, height() - 71 - m_label->height());
    m_hideButton->resize(m_hideButton->sizeHint());
    m_hideButton->move(wanted().width() - m_hideButton->width() - 6, height() - 68 - m_hideButton->height());
    QWidget::update();
}

void StackPanel::updateImage(const QString &file, const std::optional<QImage> &image)
{
    if (isHidden() || m_collapsed)
        return;
    // A file not in the stack gives -1, which the next test drops because m_first is never below
    // 0.
    const int index = int(m_files.indexOf(file));
    if (index < m_first || index - m_first >= m_cells.size())
        return;
    m_cells[index - m_first] = image;
    QWidget::update(cellRect(index - m_first));
}

void StackPanel::paintEvent(QPaintEvent *)
{
    if (m_collapsed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.05, 0.82));
    painter.drawRoundedRect(rect(), 8, 8);
    const QColor accent = palette().color(QPalette::Highlight);
    for (int i = 0; i < m_cells.size(); ++i) {
        const bool shown = m_first + i == m_current;
        const QRectF cell = cellRect(i);
        QPainterPath outline;
        outline.addRoundedRect(cell, 3, 3);
        painter.setOpacity(shown ? 1.0 : 0.55);
        painter.fillPath(outline, white(0.15));
        // Without a picture the grey cell stays bare. One of 300 by 200 is drawn 76 by about 50.7,
        // with grey above and below.
        if (const std::optional<QImage> &image = m_cells.at(i); image && !image->isNull())
            painter.drawImage(fitted(image->size(), cell), *image);
        if (shown) {
            // A border of 2.5 drawn inside the cell's edge, as a layer border is.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(accent, 2.5));
            painter.drawRoundedRect(cell.adjusted(1.25, 1.25, -1.25, -1.25), 2, 2);
            painter.setPen(Qt::NoPen);
        }
    }
}

// Presses and drags stop here, so that a drag over the panel never reaches the loupe.
void StackPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void StackPanel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void StackPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_collapsed)
        return;
    for (int i = 0; i < visibleCells(); ++i) {
        if (cellRect(i).contains(event->position().toPoint())) {
            if (onSelect)
                onSelect(m_first + i);
            // Leaves at once, since the callback may lead to update(), which can move m_first. A
            // release in a gap between cells selects nothing.
            return;
        }
    }
}
