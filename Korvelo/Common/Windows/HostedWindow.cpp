#include "Korvelo/Common/Windows/HostedWindow.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/Common/Windows/WindowPlacement.h"
#include "Platform/Settings/Defaults.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int frameSaveDelayMs = 300;

} // namespace

HostedWindow::HostedWindow(const QString &title, QSize size, const QString &autosave, QWidget *view,
                           Qt::WindowFlags flags)
    : QWidget(nullptr, flags)
    , m_view(view)
    , m_autosave(autosave)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setPalette(DarkAppearance::palette());
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(view);
    // The content's own minimum must not hold the window open wider than the user wants it.
    view->setMinimumSize(0, 0);
    setMinimumSize(1, 1);

    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(frameSaveDelayMs);
    connect(&m_frameSave, &QTimer::timeout, this, &HostedWindow::saveFrame);
    restoreFrame(size);
}

HostedWindow::~HostedWindow()
{
    storePendingFrame();
}

void HostedWindow::storePendingFrame()
{
    if (!m_frameSave.isActive())
        return;
    m_frameSave.stop();
    saveFrame();
}

void HostedWindow::showWindow()
{
    keepOnScreen();
    show();
    raise();
    activateWindow();
}

void HostedWindow::closeEvent(QCloseEvent *event)
{
    storePendingFrame();
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose)
        onClose();
}

void HostedWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        m_frameSave.start();
}

void HostedWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        m_frameSave.start();
}

void HostedWindow::restoreFrame(QSize size)
{
    WindowPlacement::place(*this, size, Defaults::standard().dataValue(m_autosave));
}

void HostedWindow::saveFrame()
{
    Defaults::standard().setValue(m_autosave, saveGeometry());
}

// A frame saved on a screen that has since gone (a projector, a second display) would
// open the window where nobody can see it.
void HostedWindow::keepOnScreen()
{
    const QRect frame = frameGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    QRect placed = frame;
    placed.moveCenter(primary->availableGeometry().center());
    move(placed.topLeft());
}
