/*
 * Builds a header bar with a label and up to two flat buttons, and places them and the list by
 * hand, without a Qt layout. layOut() does all the placing: at the end of construction, on each
 * resize and through relayout(). A changed title or button text therefore gets its new room only
 * once one of these runs.
 */
#include "Korvelo/Navigator/SidebarPane.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"

#include <QLabel>
#include <QPushButton>

namespace {

QColor headerColour()
{
    return Finish::toward(QColor(88, 88, 88), 0x222327);
}

} // namespace

SidebarPane::SidebarPane(const QString &title, QWidget *list, const QString &button, const QString &extra,
                         QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_header(new QWidget(this))
    , m_label(new QLabel(title, m_header))
    , m_list(list)
{
    setAccessibleName(title);
    Finish::paintBar(m_header, headerColour, 0.14, true);
    m_label->setFont(titleFont());
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    m_label->setPalette(palette);
    if (!button.isEmpty())
        m_button = makeButton(button);
    if (!extra.isEmpty())
        m_extra = makeButton(extra);
    // Makes the pane the list's Qt owner, so the list is deleted with it.
    m_list->setParent(this);
    layOut();
}

QPushButton *SidebarPane::makeButton(const QString &title)
{
    auto *made = new QPushButton(title, m_header);
    made->setFlat(true);
    made->setFont(buttonFont());
    // A click leaves the keyboard focus where it was.
    made->setFocusPolicy(Qt::NoFocus);
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

QFont SidebarPane::titleFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QFont SidebarPane::buttonFont()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

QString SidebarPane::title() const
{
    return m_title;
}

void SidebarPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// The buttons keep 6 pixels from the right edge and 6 between them; the label sits at
// (8, 3) in the header.
void SidebarPane::layOut()
{
    const int width = this->width();
    m_header->setGeometry(0, 0, width, headerHeight);
    m_label->adjustSize();
    m_label->move(8, 3);
    // Works leftwards from the edge: in a pane 200 wide, a button of 40 lands at 154 and an extra
    // one of 30 at 118. A button that was not made takes no room.
    int right = width - 6;
    for (QPushButton *made : {m_button, m_extra}) {
        if (!made)
            continue;
        made->adjustSize();
        // At most 18 pixels tall, which with the top at 2 leaves 2 below.
        made->resize(made->width(), std::min(made->height(), headerHeight - 4));
        right -= made->width();
        made->move(right, 2);
        right -= 6;
    }
    // A pane shorter than its header gives the list no height rather than a negative one.
    m_list->setGeometry(0, headerHeight, width, std::max(height() - headerHeight, 0));
}
