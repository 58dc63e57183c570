/*
 * Keeps a pool of labels in a scroll area and asks its layout for the height of their wrapped
 * text, up to a cap beyond which it scrolls. The caller fills the labels that show() returns; both
 * size hints and resizeEvent() then take the smaller of contentHeight() and cap().
 */
#include "Korvelo/IngestWindow/Wizard/FooterLines.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

FooterLines::FooterLines(QWidget *parent) : QScrollArea(parent)
{
    setAccessibleName(QStringLiteral("Status"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(3);
    m_column->addStretch();
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

QList<QLabel *> FooterLines::show(qsizetype count)
{
    while (m_labels.size() < count) {
        auto *label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // Inserted before the closing stretch, which keeps the lines together at the top.
        m_column->insertWidget(int(m_labels.size()), label);
        m_labels.append(label);
    }
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setHidden(i >= count);
    updateGeometry();
    return m_labels.mid(0, count);
}

// The lines at the width they are shown at, which decides how many lines each wraps to.
int FooterLines::contentHeight() const
{
    const QWidget *content = widget();
    const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

int FooterLines::cap() const
{
    // Counts lines of text, not labels: at a line spacing of 16 pixels this is 5 * (16 + 3) = 95.
    return shownLines * (fontMetrics().lineSpacing() + m_column->spacing());
}

QSize FooterLines::sizeHint() const
{
    return {widget()->sizeHint().width(), std::min(contentHeight(), cap())};
}

QSize FooterLines::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 20, std::min(contentHeight(), cap())};
}

// A new width wraps the lines anew: the height the footer asks for follows.
void FooterLines::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    const int hinted = std::min(contentHeight(), cap());
    // Only a changed height asks for a new layout, so resizing does not feed itself. The initial
    // -1 matches no real height.
    if (hinted != m_hinted) {
        m_hinted = hinted;
        updateGeometry();
    }
}
