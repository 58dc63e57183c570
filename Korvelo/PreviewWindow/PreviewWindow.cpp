/*
 * Puts the window together and keeps three choices: layout, panels shown and bare mode. The
 * setters change one of these and then call apply(), which turns all three into hidden or visible
 * parts and has the body lay itself out. Layout and panels are written to the settings as they
 * change, the frame on closing and destruction. Bare mode also drives the full screen, and
 * changeEvent() brings the two back in step when the full screen ends by other means. Messages are
 * labels on the body that fade and delete themselves.
 */
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/Common/Windows/WindowPlacement.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/PreviewWindow/PreviewBody.h"
#include "Korvelo/PreviewWindow/PreviewColors.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/UpFrames.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Settings/Defaults.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString layoutKey = QStringLiteral("previewLayout");
const QString fullViewKey = QStringLiteral("previewFullView");
constexpr int flashShown = 1600; // milliseconds before the fade
constexpr int flashFade = 350;

QString layoutFlash(PreviewLayout layout)
{
    // There is no default case, so a compiler can warn here when a layout is added; the empty
    // string covers values outside the enum.
    switch (layout) {
    case PreviewLayout::Single:
        return QStringLiteral("Single Preview");
    case PreviewLayout::Portraits:
        return QStringLiteral("Portraits: two side by side  \u00B7  O for one photo");
    case PreviewLayout::Landscapes:
        return QStringLiteral("Landscapes: two one above the other  \u00B7  O for one photo");
    }
    return {};
}

QPalette darkPalette(const QPalette &base)
{
    // Starts from the given palette, so roles not set here, such as the highlight, keep their
    // colours.
    QPalette dark = base;
    dark.setColor(QPalette::Window, PreviewColors::window());
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(58, 58, 58));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(40, 40, 40));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    return dark;
}

} // namespace

// The parts are made without a parent and handed to the body further down. A stored number that is
// no layout gives Single. Full view is stored as the opposite of m_panelsShown, so a missing
// setting shows the panels.
PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_pane(new LoupeView)
    , m_reference(new LoupeView)
    , m_toolbar(new PreviewToolbar)
    , m_strip(new PreviewStrip)
    , m_side(new PreviewSidePanel)
    , m_progress(new PreviewProgress)
    , m_body(new PreviewBody(this))
    , m_layout(previewLayoutFrom(Defaults::standard().integerValue(layoutKey).value_or(0))
                   .value_or(PreviewLayout::Single))
    , m_panelsShown(!Defaults::standard().boolValue(fullViewKey).value_or(false))
{
    setWindowTitle(QStringLiteral("Preview"));
    setAccessibleName(QStringLiteral("Preview"));
    setPalette(darkPalette(palette()));
    setAutoFillBackground(true);
    setMinimumSize(900, 560);
    WindowPlacement::place(*this, QSize(1500, 940), Defaults::standard().dataValue(frameKey));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_body->toolbar = m_toolbar;
    m_body->strip = m_strip;
    m_body->holdSide(m_side);
    m_body->progress = m_progress;
    m_body->panes = {m_pane, m_reference};
    for (QWidget *part : {static_cast<QWidget *>(m_toolbar), static_cast<QWidget *>(m_strip),
                          static_cast<QWidget *>(m_pane), static_cast<QWidget *>(m_reference),
                          static_cast<QWidget *>(m_progress)})
        part->setParent(m_body);
    // Keeps a message centred when the body is laid out again, as after a resize.
    m_body->onLaidOut = [this] { placeFlash(); };

    m_reference->setReference(true);
    m_toolbar->layoutControl()->setSelectedSegment(int(m_layout));
    apply();
}

PreviewWindow::~PreviewWindow()
{
    // Quitting closes no window: the frame is kept here too, but not the full screen that
    // bare mode made, which is never restored.
    if (!m_bareMadeFullScreen)
        saveFrame();
}

void PreviewWindow::apply()
{
    m_body->layout2 = m_layout;
    // Bare mode hides the panels without touching m_panelsShown, so the user's choice returns when
    // it ends.
    const bool panels = m_panelsShown && !m_bare;
    m_strip->setHidden(!panels);
    m_side->setHidden(!panels);
    m_reference->setHidden(m_layout == PreviewLayout::Single);
    Unavailable::mark(*m_toolbar->restore(), panels ? std::optional(QStringLiteral("Restore brings back the side panel "
                                                                                    "and the film strip, which show already."))
                                                    : std::nullopt);
    m_body->layOut();
}

void PreviewWindow::setLayout(PreviewLayout layout)
{
    const PreviewLayout old = m_layout;
    m_layout = layout;
    Defaults::standard().setValue(layoutKey, qint64(layout));
    m_toolbar->layoutControl()->setSelectedSegment(int(layout));
    apply();
    // Setting the same layout again still stores and applies it, but a message appears only for a
    // real change.
    if (layout != old)
        flash(layoutFlash(layout));
}

void PreviewWindow::setPanelsShown(bool shown)
{
    m_panelsShown = shown;
    Defaults::standard().setValue(fullViewKey, !shown);
    apply();
}

void PreviewWindow::setBare(bool on)
{
    if (on == m_bare)
        return;
    // Set before the window state changes: when showNormal() below sets off changeEvent(),
    // fullScreenLeft() finds bare mode already ended and returns.
    m_bare = on;
    m_body->bare = on;
    m_toolbar->setHidden(on);
    m_progress->setHidden(on);
    setBackgrounds(on ? QColor(Qt::black) : PreviewColors::window());
    for (LoupeView *pane : {m_pane, m_reference})
        pane->setBare(on);
    apply();
    if (!on) {
        // A window that was on the full screen before bare mode stays there.
        if (m_bareMadeFullScreen && isFullScreen())
            showNormal();
        m_bareMadeFullScreen = false;
        return;
    }
    if (!isFullScreen()) {
        // Remembers that leaving must undo the full screen. Entered from a window already on the
        // full screen, the flag stays false and leaving keeps it there.
        m_bareMadeFullScreen = true;
        showFullScreen();
    }
    flash(QStringLiteral("Bare full screen  \u00B7  Shift-F or Esc to come back"));
}

void PreviewWindow::setBackgrounds(const QColor &colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    for (LoupeView *pane : {m_pane, m_reference})
        pane->setBackground(colour);
}

void PreviewWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    // Reacts only to the loss of full screen: the old state had the flag and the window no longer
    // does. Entering full screen passes by.
    if ((change->oldState() & Qt::WindowFullScreen) && !isFullScreen())
        fullScreenLeft();
}

void PreviewWindow::fullScreenLeft()
{
    // Left by the window manager's own means: bare mode ends without toggling again.
    if (!m_bare)
        return;
    m_bareMadeFullScreen = false;
    setBare(false);
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    // Bare mode ends first, so that saveFrame() doesn't store a full screen it made and onClose
    // meets the window out of bare mode.
    if (m_bare)
        setBare(false);
    saveFrame();
    QWidget::closeEvent(event);
    if (onClose)
        onClose();
}

void PreviewWindow::saveFrame()
{
    Defaults::standard().setValue(frameKey, saveGeometry());
}

void PreviewWindow::flash(const QString &text)
{
    // Deleting the old label also drops its pending timer and its fade, which are bound to it, and
    // clears the QPointer. With no label this does nothing.
    delete m_flashView;
    auto *label = new QLabel(text, m_body);
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 184); border-radius: 8px; "
                                        "font-size: 13pt; font-weight: 600; }"));
    // Set before placeFlash(), which measures and moves m_flashView and returns when it is null.
    m_flashView = label;
    placeFlash();
    label->show();
    label->raise();

    // The label is the timer's context, so nothing runs if a newer message deleted it first.
    // Otherwise the message lasts 1600 + 350 = 1950 ms.
    QTimer::singleShot(flashShown, label, [this, label] {
        auto *fade = new QGraphicsOpacityEffect(label);
        label->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", label);
        animation->setDuration(flashFade);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        connect(animation, &QPropertyAnimation::finished, label, [this, label] {
            // A newer message in the meantime is not this one's to clear.
            if (m_flashView == label)
                m_flashView = nullptr;
            // Deleted later, not here: the animation sending this signal is a child of the label.
            label->deleteLater();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void PreviewWindow::placeFlash()
{
    if (!m_flashView)
        return;
    m_flashView->ensurePolished(); // its style sheet sets the font it is measured in
    const int textWidth = m_flashView->fontMetrics().horizontalAdvance(m_flashView->text());
    // Leaves 14 pixels on each side of the text: a text 200 wide gets a label of 228, at x 386 in
    // a body 1000 wide.
    const double width = textWidth + 28;
    m_flashView->setGeometry(
        UpFrames::place(m_body->height(), (m_body->width() - width) / 2, 34, width, 30));
}
