/*
 * Runs as a loop of one-shot timer ticks. tick() takes the instant, sets the two text lines and
 * asks for the code to be repainted, then schedule() arms the timer for the next turn.
 * paintEvent() draws the code from m_shown, not from a fresh look at the clock, so code and lines
 * agree. The hundredths setting is read from Defaults where it is needed rather than kept in a
 * member. codeRect() gives the geometry that both painting and place() work from.
 */
#include "Korvelo/CameraClock/CameraClockView.h"

#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

const QString hundredthsKey = QStringLiteral("cameraClockHundredths");

// The code's white pad on each side, as a share of its side: the quiet margin a
// detector needs even where the window behind is dark.
constexpr double padShare = 0.08;
constexpr int spacing = 16;
constexpr int smallestSide = 160;

QFont lineFont(int points, QFont::Weight weight, bool monospaced = false)
{
    QFont made;
    if (monospaced)
        made.setFamilies({QStringLiteral("monospace")});
    made.setPointSize(points);
    made.setWeight(weight);
    if (monospaced)
        made.setStyleHint(QFont::Monospace);
    return made;
}

QLabel *line(const QFont &face, const QColor &colour, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(face);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAccessibleName(name);
    return label;
}

} // namespace

CameraClockView::CameraClockView(QWidget *parent)
    : QWidget(parent)
    , m_date(line(lineFont(22, QFont::Medium), QColor(255, 255, 255, 204), QStringLiteral("Date"), this))
    , m_time(line(lineFont(56, QFont::DemiBold, true), Qt::white, QStringLiteral("Time"), this))
    , m_switch(new QCheckBox(QStringLiteral("Sport / fast bursts: hundredths of a second"), this))
    , m_instructions(new QLabel(
          QStringLiteral("Photograph this with every camera, ideally as the last shot before handing over the "
                         "cards: the code a quarter of the frame or more, 1/250 s or faster. Then Tools › Sync "
                         "Camera Clocks."),
          this))
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Camera Clock"));

    // Set before toggled is connected, so showing the stored value doesn't write it back.
    m_switch->setChecked(hundredths());
    m_switch->setAccessibleName(m_switch->text());
    QPalette white = m_switch->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_switch->setPalette(white);
    connect(m_switch, &QCheckBox::toggled, this, [](bool on) { Defaults::standard().setValue(hundredthsKey, on); });
    // A click on the switch only writes the setting; the view follows from this signal, as it does
    // for a change made elsewhere. setChecked() emits toggled only when the state differs, so a
    // click's own change doesn't go round again.
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        if (key != hundredthsKey)
            return;
        m_switch->setChecked(hundredths());
        tick(); // the new form at once, not at the next second
    });

    m_instructions->setWordWrap(true);
    m_instructions->setAlignment(Qt::AlignCenter);
    m_instructions->setMaximumWidth(560);
    m_instructions->setAccessibleName(QStringLiteral("Instructions"));
    QPalette secondary = m_instructions->palette();
    secondary.setColor(QPalette::WindowText, QColor(235, 235, 245, 153));
    m_instructions->setPalette(secondary);

    m_redraw.setSingleShot(true);
    // A coarse timer may be off by some 5 percent, up to 50 ms on a wait of a second, and the line
    // would turn visibly late.
    m_redraw.setTimerType(Qt::PreciseTimer);
    connect(&m_redraw, &QTimer::timeout, this, &CameraClockView::tick);
    // The first tick gives m_shown a value before anything is painted, and starts the loop.
    tick();
}

// Leaves 60 points of the width and 290 of the height free. Dividing by 1.16 takes off the pad, so
// that number must stay equal to 1 + 2 * padShare. A view of 760 by 910 gives min(603.4, 534.5) =
// 534.5, which with its pad fills 620 points.
double CameraClockView::codeSide(QSize size)
{
    return std::max(std::min((size.width() - 60) / 1.16, (size.height() - 290) / 1.16), double(smallestSide));
}

bool CameraClockView::hundredths() const
{
    return Defaults::standard().boolValue(hundredthsKey).value_or(false);
}

// At 12:00:05.734 the fast form shows 12:00:05.73, cut and not rounded, so the line can't run
// ahead of the instant in m_shown. The plain form shows 12:00:05, and m_shown is 12:00:05.000.
void CameraClockView::tick()
{
    const bool fast = hundredths();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Off, the clock shows the whole second it is in, so its line turns exactly on the second.
    m_shown = fast ? now : QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() / 1000 * 1000, Qt::UTC);
    const QDateTime local = m_shown.toLocalTime(); // the zone as it is now, followed at once
    const QLocale locale;
    m_date->setText(locale.toString(local, QStringLiteral("dddd d MMMM yyyy")));
    m_time->setText(fast ? locale.toString(local, QStringLiteral("HH:mm:ss.zzz")).chopped(1)
                         : locale.toString(local, QStringLiteral("HH:mm:ss")));
    // Only the code's area is asked for; the labels repaint themselves when their text changes.
    update(codeRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    schedule();
}

// Without hundredths the wait is worked out from the clock each time, so one late tick doesn't
// delay the next: 730 ms into a second it is 270 ms, exactly on the second 1000. With them it is
// 16 ms at 60 Hz and 6 ms at 144 Hz, but at least 1. start() replaces a pending wait, so an extra
// tick() still leaves a single one.
void CameraClockView::schedule()
{
    if (hundredths()) {
        // One redraw a display frame.
        const double rate = screen() ? screen()->refreshRate() : 60.0;
        m_redraw.start(std::max(1, int(std::floor(1000.0 / (rate > 0 ? rate : 60.0)))));
        return;
    }
    const qint64 intoSecond = QDateTime::currentMSecsSinceEpoch() % 1000;
    m_redraw.start(int(1000 - intoSecond));
}

// Centres the whole column, code and lines together. The sum in `below` has to hold the same
// heights and gaps as place(), or the column would sit off centre. In a view too short for the
// smallest code, top turns negative and the column runs over both ends equally.
QRectF CameraClockView::codeRect() const
{
    const double side = codeSide(size());
    const double padded = side * (1 + 2 * padShare);
    const double below = spacing + m_date->sizeHint().height() + 2 + m_time->sizeHint().height() + spacing
        + m_switch->sizeHint().height() + spacing + m_instructions->heightForWidth(std::min(width(), 560));
    const double top = (height() - padded - below) / 2;
    return {(width() - padded) / 2, top, padded, padded};
}

// Called on a resize and not at each tick: date and time get the full width, so a longer text
// needs no new layout.
void CameraClockView::place()
{
    const QRectF code = codeRect();
    int y = int(std::round(code.bottom())) + spacing;
    const auto stack = [&](QWidget *item, int width, int height, int gap) {
        item->setGeometry((this->width() - width) / 2, y, width, height);
        y += height + gap;
    };
    stack(m_date, width(), m_date->sizeHint().height(), 2);
    stack(m_time, width(), m_time->sizeHint().height(), spacing);
    stack(m_switch, m_switch->sizeHint().width(), m_switch->sizeHint().height(), spacing);
    const int text = std::min(width(), 560);
    stack(m_instructions, text, m_instructions->heightForWidth(text), 0);
}

void CameraClockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CameraClockView::paintEvent(QPaintEvent *)
{
    const QRectF pad = codeRect();
    const double side = codeSide(size());
    // Made at twice its side, for screens of two pixels a point, and drawn without
    // smoothing: every module stays a sharp square.
    const QImage code = ClockSync::qrImage(m_shown, hundredths(), int(2 * side));
    if (code.isNull())
        return; // the lines still show; the next redraw tries again
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(pad, Qt::white);
    painter.drawImage(pad.adjusted(side * padShare, side * padShare, -side * padShare, -side * padShare), code);
}
