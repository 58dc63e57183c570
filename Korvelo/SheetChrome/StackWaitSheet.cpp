/*
 * Runs the dialog that reports stacking progress and offers to wait or to start at once. The
 * constructor lays out fixed-size content and connects both buttons; the owner then opens the
 * panel and feeds update() with counts. A click on the dive button and the Escape key, caught by
 * the event filter, both end in dive(), which calls onDiveIn and leaves the dialog open.
 */
#include "Korvelo/SheetChrome/StackWaitSheet.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int contentWidth = 460;
constexpr int contentHeight = 170;
constexpr int barSteps = 1000;

// Places `widget` at a frame given from the bottom left of the content, as the layout was
// drawn.
void place(QWidget *widget, int x, int y, int width, int height)
{
    // Qt counts y from the top, so the value is flipped: the title at y = 132 with height 18 lands
    // at 170 - 132 - 18 = 20 from the top.
    widget->setGeometry(x, contentHeight - y - height, width, height);
}

QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel *secondaryLabel(QWidget *parent, const QString &text, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setFont(systemFont(11));
    label->setAccessibleName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.55f));
    label->setPalette(palette);
    return label;
}

} // namespace

StackWaitSheet::StackWaitSheet(QWidget *window, const QString &folder)
    : m_panel(new QDialog(window))
{
    m_panel->setWindowModality(Qt::WindowModal);
    m_panel->setFixedSize(contentWidth, contentHeight);
    m_panel->setPalette(DarkAppearance::palette());
    m_panel->setAutoFillBackground(true);
    m_panel->setWindowTitle(QStringLiteral("Building stacks"));
    m_panel->setAccessibleName(QStringLiteral("Building stacks"));

    auto *title = new QLabel(QStringLiteral("Building stacks for ") + folder, m_panel);
    title->setFont(systemFont(13, QFont::DemiBold));
    title->setAccessibleName(title->text());
    place(title, 20, 132, 420, 18);
    auto *explanation = secondaryLabel(
        m_panel,
        QStringLiteral("Waiting means the sheet opens already grouped. Diving in lets you start now; frames group "
                       "into stacks as they're done."),
        QStringLiteral("Explanation"));
    explanation->setWordWrap(true);
    place(explanation, 20, 96, 420, 32);
    m_bar = new QProgressBar(m_panel);
    // A fixed range lets the total change from one update() to the next without resetting the bar.
    m_bar->setRange(0, barSteps);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Stacking progress"));
    place(m_bar, 20, 72, 420, 14);
    m_label = secondaryLabel(m_panel, QString(), QStringLiteral("Frames done"));
    place(m_label, 20, 52, 420, 16);
    m_dive = new QPushButton(QStringLiteral("Dive In"), m_panel);
    m_dive->setAutoDefault(false); // Return belongs to the waiting button alone
    m_dive->setAccessibleName(m_dive->text());
    place(m_dive, 20, 14, 110, 28);
    m_wait = new QPushButton(QStringLiteral("Wait for Stacks (recommended)"), m_panel);
    m_wait->setDefault(true);
    m_wait->setToolTip(QStringLiteral("The contact sheet opens as soon as the stacks are ready."));
    m_wait->setAccessibleName(m_wait->text());
    place(m_wait, 230, 14, 212, 28);
    // With the focus here, Space presses the waiting button too, not just Return.
    m_wait->setFocus();

    connect(m_dive, &QPushButton::clicked, this, &StackWaitSheet::dive);
    connect(m_wait, &QPushButton::clicked, this, &StackWaitSheet::keepWaiting);
    m_panel->installEventFilter(this);
}

StackWaitSheet::~StackWaitSheet()
{
    // The window owns the panel as its parent and may have destroyed it already; the QPointer is
    // then null and the delete does nothing. Otherwise the labels, bar and buttons go with the
    // panel.
    delete m_panel;
}

void StackWaitSheet::update(int done, int total)
{
    // A total below 1 would divide by zero or give a negative share, so it counts as no progress.
    // 1,234 of 5,000 gives 0.2468, which rounds to step 247 of 1000. The clamp keeps the bar in
    // range when done exceeds total, while the label shows the counts as given.
    const double fraction = total < 1 ? 0.0 : double(done) / double(total);
    m_bar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * barSteps)));
    const QLocale locale;
    m_label->setText(locale.toString(done) + QStringLiteral(" of ") + locale.toString(total)
                     + QStringLiteral(" frames"));
}

void StackWaitSheet::dive()
{
    if (onDiveIn)
        onDiveIn();
}

void StackWaitSheet::keepWaiting()
{
    m_label->setText(m_label->text() + QStringLiteral("  — waiting"));
}

// Escape presses "Dive In" in place of the dialog's own rejecting, which would close it:
// closing is the owner's. The event's type is looked at first: the panel's own destruction
// sends events here too, when it is no longer a dialog to compare with.
bool StackWaitSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_panel
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Going through click() gives Escape the same path as the mouse, by way of the clicked
        // signal. Returning true then keeps the key from QDialog, whose own handling would reject
        // the dialog.
        m_dive->click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
