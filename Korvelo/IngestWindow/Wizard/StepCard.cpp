/*
 * Lays out one step as a number badge on the left and a column on the right that starts with the
 * title and grows with each addContent(). The card paints its own translucent rounded background.
 */
#include "Korvelo/IngestWindow/Wizard/StepCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

class NumberBadge : public QWidget
{
public:
    // The number is fixed for the badge's life; only the card's title can change later.
    explicit NumberBadge(int number) : m_number(number) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(0.85f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(rect());
        QFont bold = font();
        bold.setPixelSize(15);
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

StepCard::StepCard(int number, const QString &title, QWidget *parent) : QFrame(parent)
{
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(new NumberBadge(number), 0, Qt::AlignTop);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    m_title = new QLabel(title);
    m_title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600"));
    m_content->addWidget(m_title);
    // The layout must be in the row before its alignment is set, since setAlignment() finds only
    // what the row already holds.
    row->addLayout(m_content, 1);
    // A card given more height than its content needs keeps the content at the top.
    row->setAlignment(m_content, Qt::AlignTop);
}

void StepCard::setTitle(const QString &title)
{
    m_title->setText(title);
    // Kept equal to the visible title, so a screen reader doesn't go on naming the old one.
    setAccessibleName(title);
}

QString StepCard::title() const
{
    return m_title->text();
}

void StepCard::addContent(QWidget *content)
{
    m_content->addWidget(content);
}

void StepCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 15), 1));
    painter.setBrush(QColor(128, 128, 128, 26));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
