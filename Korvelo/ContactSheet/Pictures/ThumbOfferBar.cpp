/*
 * Draws a dark strip with one line of text on the left and three buttons packed against the right
 * edge. Both a new sentence and a resize go through layOut(), which places the buttons first and
 * gives the label what is left. The full sentence stays in m_text, and the label holds just the
 * part that fits.
 */
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int labelLeft = 12;
constexpr int labelGap = 12;
constexpr int rightMargin = 10;
constexpr int buttonGap = 6;

QPushButton *makeButton(const QString &title, const QString &identifier, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(identifier);
    // Return belongs to the grid's keyboard, never to the offer.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

ThumbOfferBar::ThumbOfferBar(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_build(makeButton(QStringLiteral("Build Thumbnails"), QStringLiteral("thumbOffer.build"), this))
    , m_notNow(makeButton(QStringLiteral("Not Now"), QStringLiteral("thumbOffer.notNow"), this))
    , m_never(makeButton(QStringLiteral("Don't Ask Again"), QStringLiteral("thumbOffer.never"), this))
{
    setHidden(true);
    setFixedHeight(barHeight);

    QFont font = m_label->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    QPalette text = m_label->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(text);

    QPalette accent = m_build->palette();
    accent.setColor(QPalette::Button, accent.color(QPalette::Highlight));
    accent.setColor(QPalette::ButtonText, accent.color(QPalette::HighlightedText));
    m_build->setPalette(accent);
    // Laid out once it has a sentence or a size: measuring the label's type would load its
    // font for a bar most launches never show.
}

void ThumbOfferBar::setText(const QString &text)
{
    m_text = text;
    layOut();
}

QSize ThumbOfferBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), barHeight};
}

void ThumbOfferBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The alpha comes to 247 of 255, so a trace of what lies behind the bar shows through.
    painter.fillRect(rect(), QColor(43, 58, 74, qRound(0.97 * 255)));
}

void ThumbOfferBar::resizeEvent(QResizeEvent *)
{
    layOut();
}

// Works from the right edge inwards. In a bar 800 wide, the first button ends at 790; if it is 120
// wide it starts at 670, and the next one ends at 664.
void ThumbOfferBar::layOut()
{
    int right = width() - rightMargin;
    for (QPushButton *button : {m_never, m_notNow, m_build}) {
        const QSize size = button->sizeHint();
        button->setGeometry(right - size.width(), (height() - size.height()) / 2, size.width(), size.height());
        right = button->x() - buttonGap;
    }
    // In a narrow bar the buttons can reach past the label's left edge; the width then stops at 0
    // instead of going negative.
    const int labelWidth = std::max(0, m_build->x() - labelLeft - labelGap);
    const int labelHeight = m_label->fontMetrics().height();
    m_label->setGeometry(labelLeft, (height() - labelHeight) / 2, labelWidth, labelHeight);
    // Cuts from m_text, not from what the label shows, so that a bar made wider gets back the
    // words it had lost.
    m_label->setText(m_label->fontMetrics().elidedText(m_text, Qt::ElideRight, labelWidth));
}
