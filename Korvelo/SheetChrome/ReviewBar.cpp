/*
 * Places a label at the left and a button at the right by hand, with no layout object. A new text
 * changes the label's size and a resize moves the button and the centre line, so both setText and
 * resizeEvent end in place().
 */
#include "Korvelo/SheetChrome/ReviewBar.h"

#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int inset = 12;

} // namespace

ReviewBar::ReviewBar(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_done(new QPushButton(QStringLiteral("All Reviewed"), this))
{
    setAccessibleName(QStringLiteral("Review"));
    // Without this a plain child widget leaves its background unpainted and the Window colour set
    // below would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(31, 78, 121));
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    QFont font = m_label->font();
    font.setPointSize(12);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_label->setAccessibleName(QStringLiteral("Under review"));
    m_done->setAccessibleName(QStringLiteral("All Reviewed"));
    // A click on the button leaves the keyboard focus where it was.
    m_done->setFocusPolicy(Qt::NoFocus);
    m_done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: 2px 10px; }")
                              .arg(SystemColors::blue().name()));
    hide();
}

void ReviewBar::setText(const QString &text)
{
    m_label->setText(text);
    place();
}

void ReviewBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ReviewBar::place()
{
    m_label->adjustSize();
    m_label->move(inset, (height() - m_label->height()) / 2);
    m_done->adjustSize();
    // In a bar 600 wide, a button 100 wide starts at 488 and ends 12 short of the edge.
    m_done->move(width() - m_done->width() - inset, (height() - m_done->height()) / 2);
}
