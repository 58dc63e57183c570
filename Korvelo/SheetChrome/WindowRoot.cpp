/*
 * Places the main view, the status bar and an optional overlay by hand, without a layout; each
 * change of size, overlay or status bar visibility ends in relayout().
 */
#include "Korvelo/SheetChrome/WindowRoot.h"

#include "Korvelo/SheetChrome/ChildViews.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"

WindowRoot::WindowRoot(QWidget *main, QWidget *status, QWidget *parent)
    : QWidget(parent)
    , m_main(main)
    , m_status(status)
{
    ChildViews::adopt(this, main);
    ChildViews::adopt(this, status);
    ChildViews::onShowHide(status, [this] { relayout(); });
}

void WindowRoot::setOverlay(QWidget *overlay)
{
    // Also ends a removal when no overlay is up, as both pointers are then null.
    if (overlay == m_overlay)
        return;
    // Replacing one overlay by another keeps the state from before the first.
    if (!m_overlay && overlay)
        m_statusWasHidden = m_status->isHidden();
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    m_overlay = overlay;
    if (overlay) {
        overlay->setParent(this);
        overlay->raise();
        overlay->show();
    }
    m_main->setVisible(!overlay);
    m_status->setVisible(!overlay && !m_statusWasHidden);
    relayout();
}

void WindowRoot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void WindowRoot::relayout()
{
    // A hidden bar gives up its strip: with a height of 500 and a 22-point bar the main view gets
    // 478, without it all 500.
    const int h = m_status->isHidden() ? 0 : SheetStatusBar::standardHeight;
    if (m_overlay)
        m_overlay->setGeometry(rect());
    m_status->setGeometry(0, height() - h, width(), h);
    m_main->setGeometry(0, 0, width(), height() - h);
}
