/*
 * Makes the bar's controls in the constructor and funnels their clicks into one callback. Each
 * button is tied to an Action by addButton(), and act() hands that Action to the owner; the layout
 * switch sends a single action for its three segments, and the owner reads the choice back. The
 * controls sit in no Qt layout: every resize runs layOut(), which places them from a table of
 * positions, so a new control needs an entry there too.
 */
#include "Korvelo/PreviewWindow/PreviewToolbar.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/PreviewWindow/UpFrames.h"

#include <QKeySequence>
#include <QPushButton>
#include <QToolButton>

namespace {

QString keyText(const QKeySequence &key)
{
    // Native text follows the platform's way of writing keys. It ends up in tool tips; no shortcut
    // is bound here.
    return key.toString(QKeySequence::NativeText);
}

struct LayoutSegment
{
    const char *symbol;
    const char *description;
    const char *tip;
};

// PreviewWindow selects a segment by int(layout), so this order must match the values of
// PreviewLayout.
const LayoutSegment layoutSegments[] = {
    {"rectangle", "Single preview", "Single preview (O)"},
    {"rectangle.split.2x1", "Portraits", "Portraits: two side by side (V)"},
    {"rectangle.split.1x2", "Landscapes", "Landscapes: two one above the other (H)"},
};

} // namespace

QToolButton *PreviewToolbar::button(const QString &symbol, const QString &title, const QString &key, QWidget *parent)
{
    auto *made = new QToolButton(parent);
    const QIcon icon = SheetToolbar::barImage(symbol);
    made->setIcon(icon);
    // Qt shows the text of an icon-only button when its icon is null, so setting the text is
    // enough.
    if (icon.isNull())
        made->setText(title.left(1)); // a desktop without the icon still shows something to press
    made->setToolButtonStyle(Qt::ToolButtonIconOnly);
    made->setAutoRaise(true);
    made->setFocusPolicy(Qt::NoFocus);
    // "Previous" with the key "Left" becomes "Previous (Left)"; without a key, as for Copy, the
    // title stands alone.
    made->setToolTip(key.isEmpty() ? title : title + QStringLiteral(" (") + key + QLatin1Char(')'));
    made->setAccessibleName(title);
    return made;
}

PreviewToolbar::PreviewToolbar(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Preview toolbar"));
    // Declared in this order, so it is also the order screen readers and focus meet them.
    m_previous = addButton(QStringLiteral("chevron.left"), QStringLiteral("Previous"), keyText(Qt::Key_Left),
                           Action::Previous);
    m_next = addButton(QStringLiteral("chevron.right"), QStringLiteral("Next"), keyText(Qt::Key_Right), Action::Next);
    m_select = addButton(QStringLiteral("plus.square"), QStringLiteral("Select"), keyText(Qt::Key_W), Action::Select);
    m_deselect =
        addButton(QStringLiteral("minus.square"), QStringLiteral("Deselect"), keyText(Qt::Key_D), Action::Deselect);
    m_rotateCCW = addButton(QStringLiteral("rotate.left"), QStringLiteral("Rotate CCW"),
                            keyText(Qt::CTRL | Qt::Key_BracketLeft), Action::RotateCCW);
    m_rotateCW = addButton(QStringLiteral("rotate.right"), QStringLiteral("Rotate CW"),
                           keyText(Qt::CTRL | Qt::Key_BracketRight), Action::RotateCW);
    m_info = addButton(QStringLiteral("info.circle"), QStringLiteral("Metadata (IPTC) Info"), keyText(Qt::Key_I),
                       Action::Info);
    m_edit = addButton(QStringLiteral("pencil"), QStringLiteral("Edit"), keyText(Qt::CTRL | Qt::Key_E), Action::Edit);
    m_copy = addButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), {}, Action::Copy);
    m_share = addButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"), {}, Action::Share);
    m_delete = addButton(QStringLiteral("trash"), QStringLiteral("Delete"), keyText(Qt::CTRL | Qt::Key_Backspace),
                         Action::Delete);

    m_layoutControl = new SegmentedControl(QStringLiteral("Layout"), this);
    for (const LayoutSegment &segment : layoutSegments) {
        const QString description = QString::fromUtf8(segment.description);
        m_layoutControl->addSegment(description, SheetToolbar::barImage(QString::fromUtf8(segment.symbol)), description);
        // The segment just added is the last one, at count() - 1. Its tip names the key, which the
        // description leaves out.
        m_layoutControl->segment(m_layoutControl->count() - 1)->setToolTip(QString::fromUtf8(segment.tip));
        m_layoutControl->segment(m_layoutControl->count() - 1)->setFocusPolicy(Qt::NoFocus);
    }
    m_layoutControl->setSelectedSegment(0);
    // The segment's index is dropped here; the handler finds the choice through layoutControl().
    connect(m_layoutControl, &SegmentedControl::activated, this, [this] { act(Action::LayoutChanged); });

    m_swap = addButton(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Swap Thumbnails"),
                       keyText(Qt::Key_Tab), Action::Swap);
    m_restore = addButton(QStringLiteral("sidebar.squares.left"), QStringLiteral("Restore"), {}, Action::Restore);
    m_fullView = addButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("Full view"),
                           keyText(Qt::Key_F), Action::FullView);
    // Replaces the tip that addButton() made, to add the Shift-F variant.
    m_fullView->setToolTip(QStringLiteral("Full view (F). Shift-F: bare full screen, nothing but the photo (Esc comes "
                                          "back)."));

    m_allReviewed = new QPushButton(QStringLiteral("All Reviewed"), this);
    m_allReviewed->setAccessibleName(QStringLiteral("All Reviewed"));
    m_allReviewed->setFocusPolicy(Qt::NoFocus);
    // The blue is read once, at construction, and stays in the style sheet as a fixed colour name.
    m_allReviewed->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; }")
                                     .arg(SystemColors::blue().name()));
    // Starts hidden, to be shown through allReviewed(). layOut() places it even while hidden, so
    // it appears in its spot.
    m_allReviewed->hide();
    connect(m_allReviewed, &QPushButton::clicked, this, [this] { act(Action::AllReviewed); });

    Finish::paintBar(this, [] { return ChromeColors::toolbar(); }, 0.18, true);
}

QToolButton *PreviewToolbar::addButton(const QString &symbol, const QString &title, const QString &key, Action action)
{
    QToolButton *made = button(symbol, title, key, this);
    // The lambda keeps its own copy of the action, so one act() serves every button.
    connect(made, &QToolButton::clicked, this, [this, action] { act(action); });
    return made;
}

void PreviewToolbar::act(Action action)
{
    // Without a handler a click does nothing; calling an empty std::function would throw.
    if (onAction)
        onAction(action);
}

void PreviewToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void PreviewToolbar::layOut()
{
    const double w = width();
    const double h = height();
    // Equal space above and below the 24 pixel controls: a bar 40 high leaves 8 on each side.
    const double bottom = (h - 24) / 2;
    // Each entry is a left edge and a width. Neighbouring buttons in a group step by 36, with 14
    // between the button groups, while All Reviewed, Restore and Full view count back from the
    // right edge. In a bar 900 wide All Reviewed starts at 686, and Swap ends at 596, so anything
    // added between them has 90 pixels at that width.
    const std::pair<QWidget *, std::pair<double, double>> places[] = {
        {m_previous, {10, 32}},      {m_next, {46, 32}},       {m_select, {92, 32}},
        {m_deselect, {128, 32}},     {m_rotateCCW, {174, 32}}, {m_rotateCW, {210, 32}},
        {m_info, {256, 32}},         {m_edit, {292, 32}},      {m_copy, {328, 32}},
        {m_share, {364, 32}},        {m_delete, {400, 32}},    {m_layoutControl, {446, 110}},
        {m_swap, {564, 32}},         {m_allReviewed, {w - 214, 120}}, {m_restore, {w - 78, 32}},
        {m_fullView, {w - 42, 32}},
    };
    for (const auto &[widget, frame] : places)
        widget->setGeometry(UpFrames::place(h, frame.first, bottom, frame.second, 24));
}
