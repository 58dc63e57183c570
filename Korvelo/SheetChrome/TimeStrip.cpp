#include "Korvelo/SheetChrome/TimeStrip.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/SheetChrome/ChromeColors.h"
#include "KorveloCore/Support/DateText.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStaticText>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 binMsecs = 900'000;
constexpr qint64 hourMsecs = 3'600'000;
constexpr double leftReserve = 150;
constexpr double rightReserve = 90;
constexpr double pressSlack = 4;

// The start of the local clock hour that holds `msecs`: the moment less the minutes,
// seconds and milliseconds the local clock shows, so a doubled hour keeps both copies.
qint64 hourStart(qint64 msecs)
{
    const QTime time = QDateTime::fromMSecsSinceEpoch(msecs).time();
    return msecs - (time.minute() * 60 + time.second()) * 1000 - time.msec();
}

// The hour the local clock shows at `msecs`, in `zone`, the system's.
int localHour(qint64 msecs, const QTimeZone &zone)
{
    const qint64 offset = qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC))) * 1000;
    const qint64 hours = (msecs + offset) / hourMsecs - ((msecs + offset) % hourMsecs < 0 ? 1 : 0);
    return int(((hours % 24) + 24) % 24);
}

QDateTime local(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

QString hm(qint64 msecs)
{
    return DateText::hourAndMinute(local(msecs));
}

// The two-digit hour of each mark, laid out once: a strip over years draws a label in
// nearly every pixel column.
const QStaticText &hourLabel(int hour, const QFont &font)
{
    static QStaticText labels[24];
    QStaticText &label = labels[hour];
    if (label.text().isEmpty()) {
        label.setText(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        label.prepare(QTransform(), font);
    }
    return label;
}

QFont stripFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

TimeStrip::TimeStrip(QWidget *parent)
    : QWidget(parent)
    , m_start(QDateTime::currentMSecsSinceEpoch())
    , m_end(m_start)
    , m_label(new QLabel(this))
    , m_clear(new QPushButton(QStringLiteral("All Day"), this))
{
    setAccessibleName(QStringLiteral("Time strip"));
    m_label->setFont(stripFont(11, QFont::Medium));
    m_label->setAccessibleName(QStringLiteral("Selected time span"));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, SheetLook::color(QStringLiteral("text")));
    m_label->setPalette(palette);
    m_clear->setFont(stripFont(11, QFont::Normal));
    m_clear->setAccessibleName(m_clear->text());
    m_clear->hide();
    connect(m_clear, &QPushButton::clicked, this, &TimeStrip::clearRange);
}

QDateTime TimeStrip::start() const
{
    return local(m_start);
}

QDateTime TimeStrip::end() const
{
    return local(m_end);
}

void TimeStrip::setDates(const QList<QDateTime> &dates, const std::optional<Range> &range)
{
    m_dates = dates;
    m_range = range;
    m_sorted.clear();
    m_sorted.reserve(dates.size());
    for (const QDateTime &date : dates)
        m_sorted.append(date.toMSecsSinceEpoch());
    std::sort(m_sorted.begin(), m_sorted.end());
    if (m_sorted.isEmpty()) {
        m_counts.clear();
        update();
        return;
    }
    m_start = hourStart(m_sorted.first());
    m_end = hourStart(m_sorted.last()) + hourMsecs;
    const qint64 bins = std::max<qint64>((m_end - m_start + binMsecs - 1) / binMsecs, 1);
    m_counts = QList<int>(bins, 0);
    for (qint64 msecs : std::as_const(m_sorted))
        ++m_counts[std::clamp<qint64>((msecs - m_start) / binMsecs, 0, bins - 1)];
    refreshLabel();
    update();
}

void TimeStrip::resetRange()
{
    m_range.reset();
    refreshLabel();
    update();
}

void TimeStrip::clearRange()
{
    resetRange();
    report();
}

void TimeStrip::report()
{
    if (onChange)
        onChange(m_range);
}

void TimeStrip::refreshLabel()
{
    const QLocale locale;
    if (!m_range) {
        m_label->setText(QStringLiteral("Whole day · ") + locale.toString(qlonglong(m_sorted.size())));
    } else {
        const qint64 lower = m_range->from.toMSecsSinceEpoch();
        const qint64 upper = m_range->to.toMSecsSinceEpoch();
        const auto first = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), lower);
        const auto past = std::upper_bound(first, m_sorted.cend(), upper);
        m_label->setText(hm(lower) + QStringLiteral("–") + hm(upper) + QStringLiteral(" · ")
                         + locale.toString(qlonglong(past - first)));
    }
    relayout();
}

void TimeStrip::relayout()
{
    m_label->resize(m_label->sizeHint());
    m_label->move(10, (height() - m_label->height()) / 2);
    m_clear->resize(m_clear->sizeHint());
    m_clear->move(width() - 10 - m_clear->width(), (height() - m_clear->height()) / 2);
    m_clear->setVisible(m_range.has_value());
}

void TimeStrip::resizeEvent(QResizeEvent *)
{
    relayout();
}

QRectF TimeStrip::plotRect() const
{
    return QRectF(leftReserve, 4, std::max(width() - leftReserve - rightReserve, 10.0), height() - 8);
}

double TimeStrip::xOf(qint64 msecs) const
{
    const QRectF plot = plotRect();
    return plot.left() + plot.width() * double(msecs - m_start) / double(m_end - m_start);
}

qint64 TimeStrip::msecsAt(double x) const
{
    const QRectF plot = plotRect();
    const double t = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
    return m_start + qint64(std::llround(t * double(m_end - m_start)));
}

void TimeStrip::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Finish::toward(QColor(76, 76, 76), 0x1A1B1E));
    if (m_counts.isEmpty())
        return;
    const QRectF plot = plotRect();
    if (m_range) {
        const double left = xOf(m_range->from.toMSecsSinceEpoch());
        const double right = xOf(m_range->to.toMSecsSinceEpoch());
        QColor blue(0, 122, 255);
        blue.setAlphaF(0.25f);
        painter.fillRect(QRectF(left, plot.top(), std::max(right - left, 2.0), plot.height()), blue);
    }
    paintBars(painter, plot, event->rect());
    paintHourMarks(painter, plot, event->rect());
}

// Only the bins that reach into the repainted columns are looked at; where several bins
// share a pixel column only the tallest dim and the tallest bright one are drawn, as the
// rest would lie underneath them. A strip over years has hundreds of bins to a column, so
// each column's bins are found by their bounds and searched as runs, the bright ones (those
// in the range, one run of bins) apart from the dim.
void TimeStrip::paintBars(QPainter &painter, const QRectF &plot, const QRect &dirty) const
{
    const qsizetype bins = m_counts.size();
    const int maxCount = *std::max_element(m_counts.cbegin(), m_counts.cend());
    const double slot = plot.width() / double(bins);
    const double barWidth = std::max(slot - 2, 1.0);
    const double base = plot.bottom() - 11;
    const auto inRange = [&](qsizetype i) {
        if (!m_range)
            return true;
        const qint64 middle = m_start + i * binMsecs + binMsecs / 2;
        return m_range->from.toMSecsSinceEpoch() <= middle && middle <= m_range->to.toMSecsSinceEpoch();
    };
    const auto bar = [&](qsizetype i, int count, bool bright) {
        const double h = std::max((plot.height() - 12) * count / maxCount, 2.0);
        painter.fillRect(QRectF(plot.left() + slot * double(i) + 1, base - h, barWidth, h),
                         ChromeColors::grey(bright ? 0.85 : 0.5));
    };
    const auto columnOf = [&](qsizetype i) { return int(std::floor(plot.left() + slot * double(i) + 1)); };
    const qsizetype first = std::clamp<qsizetype>(
        qsizetype(std::floor((dirty.left() - plot.left() - barWidth - 1) / slot)), 0, bins);
    const qsizetype past = std::clamp<qsizetype>(
        qsizetype(std::ceil((dirty.right() + 1 - plot.left()) / slot)) + 1, 0, bins);
    // The bins in the range: the middle of a bin moves on with its index.
    qsizetype brightFirst = 0;
    qsizetype brightPast = bins;
    if (m_range) {
        brightFirst = std::clamp<qsizetype>((m_range->from.toMSecsSinceEpoch() - m_start - binMsecs / 2) / binMsecs, 0, bins);
        while (brightFirst > 0 && inRange(brightFirst - 1))
            --brightFirst;
        while (brightFirst < bins && !inRange(brightFirst))
            ++brightFirst;
        brightPast = brightFirst;
        while (brightPast < bins && inRange(brightPast))
            ++brightPast;
    }
    // The first tallest bin of [from, to) with a count, or none below 0.
    const auto tallest = [&](qsizetype from, qsizetype to) -> qsizetype {
        if (from >= to)
            return -1;
        const auto found = std::max_element(m_counts.cbegin() + from, m_counts.cbegin() + to);
        return *found > 0 ? qsizetype(found - m_counts.cbegin()) : -1;
    };
    const auto tallestOf = [&](qsizetype a, qsizetype b) { return a < 0 || (b >= 0 && m_counts[b] > m_counts[a]) ? b : a; };
    qsizetype i = first;
    while (i < past) {
        const int column = columnOf(i);
        // The column's last bin lies near its bound; the estimate is corrected both ways.
        qsizetype end = std::clamp<qsizetype>(qsizetype(std::ceil((column - plot.left()) / slot)), i + 1, past);
        while (end > i + 1 && columnOf(end - 1) != column)
            --end;
        while (end < past && columnOf(end) == column)
            ++end;
        const qsizetype brightFrom = std::clamp(brightFirst, i, end);
        const qsizetype brightTo = std::clamp(brightPast, brightFrom, end);
        const qsizetype dim = tallestOf(tallest(i, brightFrom), tallest(brightTo, end));
        const qsizetype bright = tallest(brightFrom, brightTo);
        if (dim >= 0)
            bar(dim, m_counts[dim], false);
        if (bright >= 0)
            bar(bright, m_counts[bright], true);
        i = end;
    }
}

// Every hour, or every second hour below 28 points per hour; when even that puts more
// than one mark in a pixel column, marks are skipped so that each column holds at most one.
void TimeStrip::paintHourMarks(QPainter &painter, const QRectF &plot, const QRect &dirty) const
{
    const double hours = double(m_end - m_start) / double(hourMsecs);
    const qint64 step = plot.width() / hours < 28 ? 2 * hourMsecs : hourMsecs;
    const double perMark = plot.width() * double(step) / double(m_end - m_start);
    const qint64 stride = perMark >= 1 ? 1 : qint64(std::ceil(1 / perMark));
    const qint64 marks = (m_end - m_start) / step; // the last mark's index
    const double labelReach = 16;                  // a mark's label runs right of its tick
    qint64 k = std::max<qint64>(qint64(std::floor((dirty.left() - labelReach - plot.left()) / perMark)), 0);
    k -= k % stride;
    const qint64 lastK = std::min<qint64>(qint64(std::ceil((dirty.right() + 1 - plot.left()) / perMark)), marks);
    const QFont font = stripFont(9, QFont::Normal);
    painter.setFont(font);
    painter.setPen(ChromeColors::grey(0.75));
    const double top = plot.bottom() + 1 - QFontMetricsF(font).height();
    // The zone's rules are read once, where a local QDateTime would ask the C library for
    // every mark, and it checks the zone file on disk each time.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (; k <= lastK; k += stride) {
        const qint64 t = m_start + k * step;
        const double x = xOf(t);
        painter.fillRect(QRectF(x, plot.bottom() - 9, 1, 9), ChromeColors::grey(0.6));
        painter.drawStaticText(QPointF(x + 2, top), hourLabel(localHour(t, zone), font));
    }
}

void TimeStrip::mousePressEvent(QMouseEvent *event)
{
    const QRectF plot = plotRect().adjusted(-pressSlack, 0, pressSlack, 0);
    const QPointF at = event->position();
    if (at.x() >= plot.left() && at.x() <= plot.right() && at.y() >= plot.top() && at.y() <= plot.bottom())
        m_dragFrom = at.x();
}

void TimeStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom || m_counts.isEmpty())
        return;
    const double a = std::min(event->position().x(), *m_dragFrom);
    const double b = std::max(event->position().x(), *m_dragFrom);
    const auto snap = [this](qint64 msecs) {
        return m_start + qint64(std::round(double(msecs - m_start) / double(binMsecs))) * binMsecs;
    };
    const qint64 lower = snap(msecsAt(a));
    const qint64 upper = snap(msecsAt(b));
    if (upper <= lower)
        return;
    m_range = Range{local(lower), local(upper)};
    refreshLabel();
    update();
}

void TimeStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    const double from = *m_dragFrom;
    m_dragFrom.reset();
    if (std::abs(event->position().x() - from) < pressSlack) {
        const qint64 hour = hourStart(msecsAt(event->position().x()));
        m_range = Range{local(hour), local(hour + hourMsecs - 1000)};
    }
    refreshLabel();
    update();
    report();
}
