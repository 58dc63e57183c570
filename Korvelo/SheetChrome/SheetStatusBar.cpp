/*
 * Makes the bottom bar's five controls and places them by hand, with no QLayout. All placing
 * happens in relayout(), which runs on a resize, on a LayoutRequest event and through the
 * show-and-hide hook set on each control. It works from the right edge inward and gives the status
 * text what is left over.
 */
#include "Korvelo/SheetChrome/SheetStatusBar.h"

#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/SheetChrome/ChildViews.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// An invalid `color` keeps the palette the label was made with; the backup label is made that way.
template <typename Label>
Label *label(QWidget *bar, const QString &name, const QColor &color)
{
    auto *result = new Label(bar);
    result->setFont(SheetStatusBar::barFont());
    result->setAccessibleName(name);
    if (color.isValid()) {
        QPalette palette = result->palette();
        palette.setColor(QPalette::WindowText, color);
        result->setPalette(palette);
    }
    return result;
}

// The vertical centre of a control of height `height` in a bar of height `barHeight`.
int centred(int barHeight, int height)
{
    return (barHeight - height) / 2;
}

} // namespace

SheetStatusBar::SheetStatusBar(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Status"));
    const QColor dimWhite = ChromeColors::grey(0.82);
    // Added in this order so that "Show All" lies above the texts.
    m_backupLabel = label<QLabel>(this, QStringLiteral("Backup status"), QColor());
    m_text = label<MiddleElidedLabel>(this, QStringLiteral("Sheet status"), dimWhite);
    m_progressLabel = label<QLabel>(this, QStringLiteral("Progress"), dimWhite);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_progress->hide();
    m_showAll = new QPushButton(QStringLiteral("Show All"), this);
    m_showAll->setFlat(true);
    m_showAll->setFont(barFont(QFont::DemiBold));
    QPalette palette = m_showAll->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    m_showAll->setPalette(palette);
    m_showAll->setToolTip(
        QStringLiteral("Show every photo in this sheet (View › All, F1, and every star and colour)"));
    m_showAll->setAccessibleName(m_showAll->text());
    m_showAll->hide();

    // The hooks come after all five controls exist, because relayout() reads every one of them.
    // The casts give the braced list a single element type.
    for (QWidget *control : {static_cast<QWidget *>(m_backupLabel), static_cast<QWidget *>(m_text),
                             static_cast<QWidget *>(m_progressLabel), static_cast<QWidget *>(m_progress),
                             static_cast<QWidget *>(m_showAll)})
        ChildViews::onShowHide(control, [this] { relayout(); });
    Finish::paintBar(
        this, [] { return ChromeColors::tabBar(); }, 0.06, false);
}

QFont SheetStatusBar::barFont(QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(weight);
    return font;
}

void SheetStatusBar::relayout()
{
    const int w = width();
    const int h = height();
    m_text->adjustSize();
    m_progressLabel->adjustSize();
    m_backupLabel->adjustSize();
    m_showAll->adjustSize();

    // In a bar 800 wide with a backup label of 100, `right` is 800 - 100 - 24 = 676 and the
    // progress bar spans 546 to 666. Without backup text `right` is the bar's own edge, 800.
    const int right = m_backupLabel->text().isEmpty() ? w : w - m_backupLabel->width() - 24;
    m_backupLabel->move(w - m_backupLabel->width() - 10, centred(h, m_backupLabel->height()));
    m_progress->setGeometry(right - 130, centred(h, 12), 120, 12);
    m_progressLabel->move(m_progress->x() - m_progressLabel->width() - 8, centred(h, m_progressLabel->height()));

    // isHidden() tells whether the control itself was hidden, not whether it is on screen, so a
    // layout made before the window shows reserves the same space.
    const int limit = m_progress->isHidden() ? right : m_progressLabel->x();
    const int buttonSpace = m_showAll->isHidden() ? 0 : m_showAll->width() + 10;
    const int textX = 10;
    // With a limit of 676 and a button 60 wide the room is 676 - 12 - 10 - 70 = 584: a longer text
    // is cut to that, a shorter one keeps its own width. The floor of 40 is applied last, so the
    // width stays positive even when the room is not.
    const int textWidth = std::max(40, std::min(limit - 12 - textX - buttonSpace, m_text->width()));
    m_text->setGeometry(textX, centred(h, m_text->height()), textWidth, m_text->height());
    // QRect::right() is one less than x plus width, hence the 1 before the gap of 8.
    m_showAll->move(m_text->geometry().right() + 1 + 8, centred(h, m_showAll->height()));
}

bool SheetStatusBar::event(QEvent *event)
{
    // A control whose text changed asks its parent for a new layout with this event.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void SheetStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}
