/*
 * Shows one task as a row of ordinary widgets: a title, and a detail label and progress bar where
 * the task has them. The constructor leaves m_detail and m_bar null when absent, and layOut
 * chooses its arrangement by testing them. It runs again whenever a button is adopted or the row
 * is resized, placing the buttons from the right and cutting the texts to what is left.
 */
#include "Korvelo/Navigator/TaskRowView.h"

#include "Korvelo/Navigator/CardPaint.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>

#include <cmath>

namespace {

QColor titleColour(TaskRow::State state)
{
    switch (state) {
    case TaskRow::State::Working:
        return CardPaint::white(0.9);
    case TaskRow::State::Done:
        return QColor::fromRgbF(0.45f, 0.82f, 0.50f);
    case TaskRow::State::Problem:
        return QColor(255, 149, 0);
    }
    return {};
}

// Labels do not truncate themselves: the text is cut to the label's width each layout.
void fitText(QLabel *label, Qt::TextElideMode mode)
{
    // The words come from the property, not from text(), which holds the last cut; a row that
    // widens can then show them in full again.
    label->setText(label->fontMetrics().elidedText(label->property("fullText").toString(), mode, label->width()));
}

} // namespace

TaskRowView::TaskRowView(const TaskRow &task, QWidget *parent)
    : QWidget(parent)
    , m_task(task)
    , m_title(CardPaint::label(task.title, CardPaint::systemFont(11), titleColour(task.state), this))
{
    setAccessibleName(task.title);
    m_title->setToolTip(task.title);
    if (task.detail)
        m_detail = CardPaint::label(*task.detail, CardPaint::systemFont(10), CardPaint::white(0.68), this);
    if (task.showsBar) {
        m_bar = new QProgressBar(this);
        m_bar->setAccessibleName(task.title);
        m_bar->setRange(0, 100);
        m_bar->setTextVisible(false);
        // Made finite before clamping, since a NaN would survive the clamp and its conversion to
        // int is undefined. A fraction of 1.4 gives 100.
        const double fraction = std::isfinite(task.fraction) ? task.fraction : 0;
        m_bar->setValue(int(std::round(std::clamp(fraction, 0.0, 1.0) * 100)));
    }
}

void TaskRowView::setDismiss(QAbstractButton *button)
{
    m_dismiss = button;
    adopt(button);
}

void TaskRowView::setAction(QAbstractButton *button)
{
    m_action = button;
    adopt(button);
}

void TaskRowView::adopt(QAbstractButton *button)
{
    button->setParent(this);
    button->show();
    layOut();
}

void TaskRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// The frames are those of a row whose y grows upward, turned into the widget's own.
void TaskRowView::layOut()
{
    const int h = height();
    const auto place = [h](QWidget *widget, int x, int y, int width, int height) {
        // In a row 34 high, y 17 with height 14 becomes a top edge of 3.
        widget->setGeometry(x, h - y - height, std::max(width, 0), height);
    };
    int w = std::max(width(), narrowest);
    if (m_dismiss) {
        place(m_dismiss, w - 20, m_detail ? 8 : 0, 16, 18);
        w -= 20;
    }
    if (m_action) {
        const int buttonWidth = m_action->sizeHint().width();
        place(m_action, w - buttonWidth - 4, m_detail ? 8 : 1, buttonWidth, 18);
        w -= buttonWidth + 8;
    }
    // With w at 200 the bar spans 100 to 194 and the text beside it 6 to 94. A title above a
    // detail clears the bar and uses the full width.
    const int textWidth = m_bar ? w - 112 : w - 12;
    if (m_detail) {
        place(m_title, 6, 17, w - 12, 14);
        place(m_detail, 6, 2, textWidth, 13);
        fitText(m_title, Qt::ElideLeft);
        fitText(m_detail, Qt::ElideRight);
    } else {
        place(m_title, 6, 2, textWidth, 14);
        fitText(m_title, Qt::ElideMiddle);
    }
    if (m_bar)
        place(m_bar, w - 100, 3, 94, 12);
}
