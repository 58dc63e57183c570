#pragma once

#include "Korvelo/ContactSheet/Library/SheetFilter.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The 34-point band above the grid that charts, in 15-minute bins, when during the day the
// sheet's photos were taken, from the start of the earliest photo's clock hour to the end
// of the latest's, and lets the user narrow the sheet to a span: a drag selects quarter
// hours, a click the clock hour under the pointer. Clock hours come from the local
// calendar; bins and hour marks step in fixed seconds from the start, so a clock-change
// day draws one hour fewer or more. Holds no photos: the owner hands it the capture dates
// and applies what it reports.
//
// Thread: main thread only.
class TimeStrip : public QWidget
{
    Q_OBJECT

public:
    using Range = SheetFilter::TimeRange;

    explicit TimeStrip(QWidget *parent = nullptr);

    // Stores the dates and the selection and rebuilds the chart. An empty list empties the
    // chart and keeps the label's text.
    void setDates(const QList<QDateTime> &dates, const std::optional<Range> &range);
    const QList<QDateTime> &dates() const { return m_dates; }

    // Assigning the selection alone refreshes nothing.
    const std::optional<Range> &range() const { return m_range; }
    void setRange(const std::optional<Range> &range) { m_range = range; }

    // Clears the selection without reporting it (the owner has cleared its filter itself).
    void resetRange();
    // The "All Day" button: clears the selection and reports it.
    void clearRange();

    // Told the selection (none for the whole day) at the release of every press that
    // began on the chart, and by "All Day".
    std::function<void(const std::optional<Range> &)> onChange;

    // What the chart spans and holds, for the owner's tests.
    QDateTime start() const;
    QDateTime end() const;
    const QList<int> &counts() const { return m_counts; }
    QLabel *label() const { return m_label; }
    QPushButton *allDay() const { return m_clear; }

    // The chart area in widget coordinates.
    QRectF plotRect() const;
    // The widget x of a moment, unclamped, and the moment at a widget x, clamped to the
    // chart.
    double xOf(qint64 msecs) const;
    qint64 msecsAt(double x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshLabel();
    void relayout();
    void paintBars(QPainter &painter, const QRectF &plot, const QRect &dirty) const;
    void paintHourMarks(QPainter &painter, const QRectF &plot, const QRect &dirty) const;
    void report();

    QList<QDateTime> m_dates;
    QList<qint64> m_sorted; // the dates in milliseconds since the epoch, ascending
    qint64 m_start;
    qint64 m_end;
    QList<int> m_counts;
    std::optional<double> m_dragFrom;
    QLabel *m_label;
    QPushButton *m_clear;
    std::optional<Range> m_range;
};
