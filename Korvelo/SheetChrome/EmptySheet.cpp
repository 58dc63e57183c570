/*
 * Fills the pane with an instruction text and an open button, and takes folder drops. Both ways of
 * opening end in a callback set by the owner; this widget opens nothing itself. A drag is judged
 * by the same folder list that the drop later delivers. The text is painted and the button is a
 * child widget, so their positions are worked out separately, both from the pane's centre.
 */
#include "Korvelo/SheetChrome/EmptySheet.h"

#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Korvelo/SheetChrome/DroppedItems.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

namespace {

constexpr int instructionWidth = 280;

} // namespace

EmptySheet::EmptySheet(QWidget *parent)
    : QWidget(parent)
    , m_openButton(new QPushButton(QStringLiteral("Open Folder…"), this))
{
    setAccessibleName(QStringLiteral("No folder open"));
    setAcceptDrops(true);
    m_openButton->setAccessibleName(m_openButton->text());
    connect(m_openButton, &QPushButton::clicked, this, [this] {
        if (onOpenFolder)
            onOpenFolder();
    });
    // Return presses the button whenever the empty sheet is on screen in its window.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // Goes through click() so that a disabled button ignores the keys as well. Key_Enter is
        // the one on the keypad.
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, m_openButton, &QPushButton::click);
    }
}

QString EmptySheet::instruction()
{
    return QStringLiteral("Or:\n\n• double-click on the folder in the navigator\nwindow to the left\n"
                          "• drop a folder or camera disk from the\nFile Manager into this pane");
}

QFont EmptySheet::instructionFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    return font;
}

void EmptySheet::judge(QDragMoveEvent *event)
{
    // A dropped file counts through the folder that holds it, so only a drag without local files
    // or folders is refused.
    if (DroppedItems::folders(event->mimeData()).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
}

void EmptySheet::dragEnterEvent(QDragEnterEvent *event)
{
    judge(event);
}

void EmptySheet::dragMoveEvent(QDragMoveEvent *event)
{
    judge(event);
}

void EmptySheet::dropEvent(QDropEvent *event)
{
    // Worked out afresh, because the disk may have changed since the drag was last judged.
    const QStringList folders = DroppedItems::folders(event->mimeData());
    if (folders.isEmpty())
        return event->ignore();
    if (onDropFolder)
        onDropFolder(folders);
    event->acceptProposedAction();
}

void EmptySheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(51, 51, 51));
    painter.setFont(instructionFont());
    painter.setPen(ChromeColors::grey(0.85));
    const int flags = int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    // Measures the wrapped text at the width it is drawn with, capped at 400, so that the block
    // can be centred vertically.
    const int textHeight = std::min(400, painter.fontMetrics()
                                             .boundingRect(QRect(0, 0, instructionWidth, 400), flags, instruction())
                                             .height());
    const QRect area((width() - instructionWidth) / 2, (height() - textHeight) / 2, instructionWidth, textHeight);
    painter.drawText(area, flags, instruction());
}

void EmptySheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_openButton->adjustSize();
    const int buttonWidth = m_openButton->width() + 24;
    const int buttonHeight = m_openButton->height();
    // The button's lower edge sits 70 above the middle: in a pane 600 high, a button 30 high spans
    // 200 to 230.
    m_openButton->setGeometry((width() - buttonWidth) / 2, height() / 2 - 70 - buttonHeight, buttonWidth,
                              buttonHeight);
}
