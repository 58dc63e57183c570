/*
 * Runs timed holds: steps the loupe at a fixed rate and tallies what its pane shows after each
 * step. loupeHolds starts the chain: hold sets up one repeating timer, tick does the sampling and
 * stepping until the frame count is reached, and a callback then starts the next hold or
 * afterHolds. From there the run goes on to the zoom test when KV_ZOOM asks for it, then to the
 * stack or grid test. A hold's state lives in a shared Hold, so callbacks can outlast the call
 * that made it.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// The shown states in the order a hold counts them, with the letter each writes.
constexpr std::array shownStates{LoupeView::Shown::full, LoupeView::Shown::thumb, LoupeView::Shown::stale,
                                 LoupeView::Shown::empty};
// Indexed like shownStates and Hold::counts, so all three must keep one order.
constexpr std::array<char, 4> shownLetters{'F', 't', 'p', '.'};

std::size_t stateIndex(LoupeView::Shown shown)
{
    return std::size_t(std::find(shownStates.begin(), shownStates.end(), shown) - shownStates.begin());
}

const Autotest::HoldRate standardHolds[]{{25, 300}, {33, 300}};

} // namespace

// What one hold has seen so far.
struct Autotest::Hold
{
    HoldRate rate;
    QString label;
    std::function<void()> step;
    std::function<void()> then;
    QTimer *timer = nullptr;
    // Steps taken, not timeouts.
    int ticks = 0;
    std::array<int, 4> counts{};
    // One letter per sample in time order: "FFt." is two full pictures, a thumbnail and a blank.
    QString pattern;
    Clock::time_point start = Clock::now();
};

// Reads "rate:frames", so "25:300" gives 25/s for 300 frames. Empty parts are dropped first, so an
// unset variable leaves no parts and yields nullopt, as "25" alone does.
std::optional<Autotest::HoldRate> Autotest::holdSetting(const QByteArray &setting)
{
    const QList<QByteArray> parts = setting.split(':');
    QList<QByteArray> given;
    for (const QByteArray &part : parts)
        if (!part.isEmpty())
            given.append(part);
    if (given.size() != 2)
        return std::nullopt;
    bool rateRead = false;
    bool framesRead = false;
    const double hz = given[0].toDouble(&rateRead);
    const int frames = given[1].toInt(&framesRead);
    // A rate of 0 or below has no tick interval to run at.
    if (!rateRead || !framesRead || !std::isfinite(hz) || hz <= 0 || frames < 0)
        return std::nullopt;
    return HoldRate{hz, frames};
}

// Gives 0 for unset, unreadable, zero or negative text, which afterHolds takes as no zoom test.
int Autotest::zoomSetting(const QByteArray &setting)
{
    bool read = false;
    const int count = setting.toInt(&read);
    return read && count > 0 ? count : 0;
}

// An empty step means one move forward through the preview wiring; then has no such default and
// must be callable.
void Autotest::hold(HoldRate rate, const QString &label, std::function<void()> step, std::function<void()> then)
{
    // The previous hold's timer goes, and with it the connection's share of that Hold.
    if (m_tickTimer)
        m_tickTimer->deleteLater();
    auto held = std::make_shared<Hold>(Hold{rate, label, std::move(step), std::move(then)});
    held->timer = m_tickTimer = new QTimer(this);
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    // Milliseconds are the timer's grain; a rate past 1000/s ticks as fast as it can.
    m_tickTimer->setInterval(std::max<qint64>(1, std::llround(1000 / rate.hz)));
    connect(m_tickTimer, &QTimer::timeout, this, [this, held] { tick(held); });
    m_tickTimer->start();
}

void Autotest::tick(const std::shared_ptr<Hold> &held)
{
    if (isFinished()) {
        held->timer->stop();
        return;
    }
    // Each sample judges the step of the tick before: the time a photographer's eye gets.
    if (held->ticks >= 1) {
        const std::size_t state = stateIndex(main.preview()->pane()->shown());
        ++held->counts[state];
        held->pattern.append(QLatin1Char(shownLetters[state]));
    }
    // With 300 frames the timer fires 301 times: the first only steps, the last only samples, so
    // there are 300 steps and 300 samples.
    if (held->ticks < held->rate.frames) {
        if (held->step)
            held->step();
        else
            main.previewWiring().step(1);
        ++held->ticks;
        return;
    }
    held->timer->stop();
    // The clock started one interval before the first step, so 300 frames at 25/s span 301
    // intervals of 40 ms, 12.04 s, and print as 24.9 actual/s.
    const double seconds = std::chrono::duration<double>(Clock::now() - held->start).count();
    print(QString::asprintf("%s at %.0f/s for %d frames (%.1f actual/s): full %d, thumbnail %d, previous frame %d, "
                            "blank %d",
                            held->label.toUtf8().constData(), held->rate.hz, held->rate.frames,
                            seconds > 0 ? held->rate.frames / seconds : 0.0, held->counts[0], held->counts[1],
                            held->counts[2], held->counts[3]));
    if (qEnvironmentVariableIsSet("KV_PATTERN"))
        print(QStringLiteral("  frames: %1  (member now %2)").arg(held->pattern).arg(main.place().member()));
    QTimer::singleShot(500ms, this, [this, then = held->then] {
        if (!isFinished())
            then();
    });
}

void Autotest::loupeHolds()
{
    const QString label = QStringLiteral("hold \u2192");
    // A readable KV_HOLD replaces both standard holds; otherwise the second starts from the first
    // one's callback, so they never overlap.
    if (const std::optional<HoldRate> asked = holdSetting(qgetenv("KV_HOLD"))) {
        hold(*asked, label, {}, [this] { afterHolds(); });
        return;
    }
    hold(standardHolds[0], label, {}, [this, label] { hold(standardHolds[1], label, {}, [this] { afterHolds(); }); });
}

void Autotest::afterHolds()
{
    const auto measureStacksOrGrid = [this] {
        if (stacked)
            stackTest();
        else
            gridTest();
    };
    const int zooms = zoomSetting(qgetenv("KV_ZOOM"));
    if (zooms < 1) {
        measureStacksOrGrid();
        return;
    }
    main.previewWiring().showLoupe(0);
    zoomTest(zooms, measureStacksOrGrid);
}
