#include "Korvelo/PreviewWindow/PreviewBody.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/StripDivider.h"
#include "Korvelo/PreviewWindow/UpFrames.h"
#include "Platform/Settings/Defaults.h"

#include <QScrollArea>

#include <cmath>

namespace {

const QString stripWidthKey = QStringLiteral("previewStripWidth");

bool shows(const QWidget *widget)
{
    return widget && !widget->isHidden();
}

} // namespace

PreviewBody::PreviewBody(QWidget *parent)
    : QWidget(parent)
    , m_stripWidth(storedStripWidth())
    , m_divider(new StripDivider(this))
    , m_sideScroll(new QScrollArea(this))
{
    m_divider->moved = [this](double x) { dividerMoved(x); };
    m_sideScroll->setFrameShape(QFrame::NoFrame);
    // The arrows and letter keys belong to the photos, as with every control in the panel.
    m_sideScroll->setFocusPolicy(Qt::NoFocus);
    m_sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel fills the column, but never shorter than its sections want: a short window
    // scrolls them rather than squeezing them.
    m_sideScroll->setWidgetResizable(true);
    m_sideScroll->hide();
}

void PreviewBody::holdSide(PreviewSidePanel *panel)
{
    side = panel;
    m_sideScroll->setWidget(panel);
}

double PreviewBody::storedStripWidth()
{
    const double stored = Defaults::standard().doubleValue(stripWidthKey).value_or(0);
    // NaN fails the comparison and reads as unset.
    if (!(stored > 0))
        return 150;
    return std::clamp(stored, minStripWidth, maxStripWidth);
}

void PreviewBody::dividerMoved(double x)
{
    m_stripWidth = std::clamp(double(std::round(x)), minStripWidth, maxStripWidth);
    Defaults::standard().setValue(stripWidthKey, m_stripWidth);
    layOut();
}

void PreviewBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void PreviewBody::layOut()
{
    const double w = width();
    const double h = height();
    if (toolbar)
        toolbar->setGeometry(UpFrames::place(h, 0, h - 34, w, 34));
    const double usable = h - (bare ? 0 : 34);
    double left = 0;
    if (shows(strip)) {
        strip->setGeometry(UpFrames::place(h, 0, 0, m_stripWidth, usable));
        left = m_stripWidth + 1;
    }
    m_divider->setHidden(!shows(strip));
    m_divider->setGeometry(UpFrames::place(h, m_stripWidth - 3, 0, 7, usable));
    double right = w;
    m_sideScroll->setHidden(!shows(side));
    if (shows(side)) {
        m_sideScroll->setGeometry(UpFrames::place(h, w - 250, 0, 250, usable));
        right = w - 251;
    }
    const double line = bare ? 0 : 16;
    if (progress)
        progress->setGeometry(UpFrames::place(h, left, 0, right - left, line));

    const double areaWidth = right - left;
    const double areaHeight = usable - line;
    LoupeView *current = panes.value(0);
    LoupeView *reference = panes.value(1);
    if (current && layout2 == PreviewLayout::Single) {
        current->setGeometry(UpFrames::place(h, left, line, areaWidth, areaHeight));
    } else if (current && reference && layout2 == PreviewLayout::Portraits) {
        const double half = (areaWidth - 2) / 2;
        reference->setGeometry(UpFrames::place(h, left, line, half, areaHeight));
        current->setGeometry(UpFrames::place(h, left + half + 2, line, half, areaHeight));
    } else if (current && reference) {
        const double half = (areaHeight - 2) / 2;
        reference->setGeometry(UpFrames::place(h, left, line + half + 2, areaWidth, half));
        current->setGeometry(UpFrames::place(h, left, line, areaWidth, half));
    }
    m_divider->raise();
    if (onLaidOut)
        onLaidOut();
}
