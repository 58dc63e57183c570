/*
 * Paints one task as a card and keeps its optional buttons at the right end. The task is fixed at
 * construction, so a changed task needs a new card. Buttons come in through adopt, and
 * placeButtons sets them again on every resize; buttonsWidth must agree with that placement,
 * because paintEvent uses it to end the text before them. The static functions turn a task into
 * its fill, detail text and colour, and painting draws from these results.
 */
#include "Korvelo/Navigator/TaskCard.h"

#include "Korvelo/Navigator/CardPaint.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using CardPaint::blend;
using CardPaint::systemFont;
using CardPaint::white;

namespace {

// A fraction that is not a finite number counts as none.
double finiteOrNone(double fraction)
{
    // NaN would pass through std::clamp unchanged, and converting NaN or an infinity to an
    // integer, as detailLine would, is undefined.
    return std::isfinite(fraction) ? fraction : 0;
}

QString stateName(TaskRow::State state)
{
    switch (state) {
    case TaskRow::State::Working:
        return QStringLiteral("working");
    case TaskRow::State::Done:
        return QStringLiteral("done");
    case TaskRow::State::Problem:
        return QStringLiteral("problem");
    }
    return {};
}

} // namespace

TaskCard::TaskCard(const TaskRow &task, QWidget *parent)
    : QWidget(parent)
    , m_task(task)
{
    setAccessibleName(task.title);
    // The state is otherwise shown only by colour and symbol, so it is put into words here, as in
    // "working: 42% · copying 12 of 30".
    setAccessibleDescription(stateName(task.state) + QStringLiteral(": ") + detailLine(task));
    setToolTip(task.title);
}

void TaskCard::setDismiss(QAbstractButton *button)
{
    m_dismiss = button;
    adopt(button);
}

void TaskCard::setAction(QAbstractButton *button)
{
    m_action = button;
    adopt(button);
}

void TaskCard::adopt(QAbstractButton *button)
{
    // A widget given a new parent is hidden until shown, so show() has to follow setParent().
    button->setParent(this);
    button->show();
    placeButtons();
}

void TaskCard::placeButtons()
{
    // In a card 300 wide, the dismiss button spans 272 to 290 and an action button beside it ends
    // at 268. Without a dismiss button the action ends at 290.
    int right = width() - 10;
    if (m_dismiss) {
        m_dismiss->setGeometry(right - 18, height() / 2 - 9, 18, 18);
        right -= 22;
    }
    if (m_action) {
        const int buttonWidth = m_action->sizeHint().width();
        m_action->setGeometry(right - buttonWidth, height() / 2 - 9, buttonWidth, 18);
    }
}

int TaskCard::buttonsWidth() const
{
    // Counted from the painted body's right edge, 6 inside the widget. At a width of 300 that edge
    // is 294, so with a dismiss button the text stops at 268, 4 short of the button. Change these
    // numbers together with placeButtons.
    return (m_dismiss ? 26 : 8) + (m_action ? m_action->sizeHint().width() + 6 : 0);
}

double TaskCard::fillAmount(const TaskRow &task)
{
    if (task.state == TaskRow::State::Done)
        return 1;
    if (!task.showsBar)
        return 0;
    return std::clamp(finiteOrNone(task.fraction), 0.0, 1.0);
}

QString TaskCard::detailLine(const TaskRow &task)
{
    QString base = task.detail.value_or(QString());
    // "Done" stands in only for an absent detail; a detail that is present but empty stays empty.
    if (!task.detail && task.state == TaskRow::State::Done)
        base = QStringLiteral("Done");
    if (task.state != TaskRow::State::Working || !task.showsBar)
        return base;
    // std::round takes halves away from zero.
    const QString percent = QString::number(qint64(std::round(finiteOrNone(task.fraction) * 100))) + QLatin1Char('%');
    // A fraction of 0.125 gives 12.5, rounded to "13%", and with the detail "copying" the line
    // reads "13% · copying".
    return base.isEmpty() ? percent : percent + QStringLiteral(" · ") + base;
}

QColor TaskCard::tint(TaskRow::State state)
{
    switch (state) {
    case TaskRow::State::Working:
        return QColor(10, 132, 255);
    case TaskRow::State::Done:
        return QColor(52, 199, 89);
    case TaskRow::State::Problem:
        return QColor(255, 159, 10);
    }
    return {};
}

void TaskCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void TaskCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(6, 3, -6, -3);
    QPainterPath outline;
    outline.addRoundedRect(r, 8, 8);
    painter.save();
    // The clip keeps the gradient and the highlight line inside the rounded corners. It is lifted
    // before the outline is stroked, since it would cut off the stroke's outer half.
    painter.setClipPath(outline);
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(72, 73, 75));
    body.setColorAt(1, QColor(64, 65, 67));
    painter.fillRect(r, body);
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), 1), white(1, 0.07));
    painter.restore();
    painter.strokePath(outline, QPen(QColor(0, 0, 0, 115), 0.5));

    const QColor colour = tint(m_task.state);
    const QRectF badge(r.left() + 7, r.center().y() - 12, 24, 24);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badge, 6, 6);
    QColor badgeFill = colour;
    badgeFill.setAlphaF(0.2f);
    painter.fillPath(badgeShape, badgeFill);
    paintSymbol(painter, badge);

    const double x = badge.right() + 8;
    // On a card too narrow for its badge and buttons the width would turn negative, so it stops at
    // 0.
    const double w = std::max(r.right() - x - buttonsWidth(), 0.0);
    const QFont titleFont = systemFont(11.5, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(white(0.95));
    const QRectF titleRect(x, r.top() + 5, w, 15);
    // The text must be measured with the font it is drawn in, or the ellipsis would fall in the
    // wrong place.
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(m_task.title, Qt::ElideMiddle, w));

    QPainterPath track;
    track.addRoundedRect(QRectF(x, r.top() + 22, w, 5), 2.5, 2.5);
    painter.fillPath(track, QColor(0, 0, 0, 89));
    const double amount = fillAmount(m_task);
    if (amount > 0) {
        // Any progress shows at least 5 wide, enough for both rounded ends: 0.01 of a track 200
        // wide would be 2, and is drawn as 5.
        const QRectF fillRect(x, r.top() + 22, std::max(amount * w, 5.0), 5);
        QLinearGradient fill(fillRect.topLeft(), fillRect.topRight());
        fill.setColorAt(0, blend(colour, Qt::black, 0.1));
        fill.setColorAt(1, blend(colour, Qt::white, 0.3));
        QPainterPath bar;
        bar.addRoundedRect(fillRect, 2.5, 2.5);
        painter.fillPath(bar, fill);
    }

    const QFont detailFont = systemFont(10);
    painter.setFont(detailFont);
    painter.setPen(white(0.68));
    painter.drawText(QRectF(x, r.top() + 30, w, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(detailFont).elidedText(detailLine(m_task), Qt::ElideRight, w));
}

// The badge's symbols are drawn as strokes, so they look alike on every desktop: a
// document with a down arrow (copying), a clock (waiting), a tick (done), a warning
// triangle (problem).
void TaskCard::paintSymbol(QPainter &painter, const QRectF &badge) const
{
    painter.save();
    // With the origin at the badge's centre, the symbols' coordinates are offsets from it;
    // restore() undoes this for the text painted afterwards.
    painter.translate(badge.center());
    QPen pen(blend(tint(m_task.state), Qt::white, 0.35), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (m_task.state) {
    case TaskRow::State::Done:
        painter.drawPolyline(QPolygonF({{-4, 0}, {-1.5, 3}, {4.5, -3.5}}));
        break;
    case TaskRow::State::Problem:
        painter.drawPolygon(QPolygonF({{0, -5}, {5.5, 4.5}, {-5.5, 4.5}}));
        painter.drawLine(QPointF(0, -1.5), QPointF(0, 1));
        // A point takes the pen's width and round cap, so this makes the dot of the exclamation
        // mark.
        painter.drawPoint(QPointF(0, 3));
        break;
    case TaskRow::State::Working:
        if (m_task.showsBar) {
            painter.drawRoundedRect(QRectF(-4, -5.5, 8, 11), 1, 1);
            painter.drawLine(QPointF(0, -3), QPointF(0, 2.5));
            painter.drawPolyline(QPolygonF({{-2, 0.5}, {0, 2.5}, {2, 0.5}}));
        } else {
            painter.drawEllipse(QPointF(0, 0), 5, 5);
            painter.drawPolyline(QPolygonF({{0, -3}, {0, 0}, {2.5, 1.5}}));
        }
        break;
    }
    painter.restore();
}
