/*
 * Draws a rounded panel with a bold heading and stacks content under it. The constructor puts the
 * heading line into the stack first, addContent() appends below it in call order, and paintEvent()
 * paints the background behind them.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMSection.h"

#include "Korvelo/IngestWindow/Shared/GreyPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int padding = 12;
constexpr int spacing = 10;
constexpr qreal cornerRadius = 11;

QFont headingFont(QFont font)
{
    font.setPointSizeF(13);
    font.setBold(true);
    return font;
}

} // namespace

PMSection::PMSection(const QString &title, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
    , m_stack(new QVBoxLayout(this))
{
    setAccessibleName(title);
    m_title->setFont(headingFont(m_title->font()));
    m_title->setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *heading = new QHBoxLayout;
    heading->addWidget(m_title);
    heading->addStretch(1);
    // Null leaves the title alone on the line; otherwise the stretch pushes this widget to the
    // right edge.
    if (trailing)
        heading->addWidget(trailing);

    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(spacing);
    m_stack->addLayout(heading);
}

void PMSection::addContent(QWidget *content)
{
    m_stack->addWidget(content, 0, Qt::AlignLeft);
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
}

QString PMSection::title() const
{
    return m_title->text();
}

void PMSection::paintEvent(QPaintEvent *)
{
    const QPainterPath shape = GreyPanel::paint(*this, cornerRadius, 0.1);
    // Created only after GreyPanel::paint() has returned, as a widget takes one active painter at
    // a time. The outline's alpha is 255 * 0.06 = 15.3, rounded to 15: a faint white edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(shape, QPen(QColor(255, 255, 255, qRound(255 * 0.06)), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}
