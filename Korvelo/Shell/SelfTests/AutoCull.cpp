/*
 * Plays a user who holds a steady pace through the preview. make() turns the text into an instance
 * through readPace(), setShared() keeps it alive, and start() sets up the timer whose ticks do the
 * work. Each tick looks the window up anew, so the run carries on when the preview is closed and
 * opened again. The timer's state doubles as the finished mark that isDone() reads.
 */
#include "Korvelo/Shell/SelfTests/AutoCull.h"

#include "Korvelo/Shell/SelfTests/HangWatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace {

std::unique_ptr<AutoCull> sharedCull;

} // namespace

std::optional<AutoCull::Pace> AutoCull::readPace(const QString &text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    QList<int> numbers;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool fits = false;
        const int number = piece.toInt(&fits);
        // Both tests are needed: toInt() alone accepts white space around a number, and the
        // pattern alone accepts numbers too large for an int. "500,,x,40" leaves 500 and 40, a
        // valid pace; "1,2,3" leaves three numbers and gives none.
        if (wholeNumber.match(piece).hasMatch() && fits)
            numbers.append(number);
    }
    if (numbers.size() != 2 || numbers[0] < 1 || numbers[1] < 1)
        return std::nullopt;
    return Pace{numbers[0], std::chrono::milliseconds(numbers[1])};
}

std::unique_ptr<AutoCull> AutoCull::make(const QString &text)
{
    const std::optional<Pace> pace = readPace(text);
    if (!pace)
        return nullptr;
    return std::make_unique<AutoCull>(*pace);
}

AutoCull::AutoCull(Pace pace)
    : m_pace(pace)
{
}

AutoCull::~AutoCull() = default;

void AutoCull::start()
{
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(m_pace.interval);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { tick(); });
    m_timer->start();
}

bool AutoCull::isDone() const
{
    // False before start() too, when there is no timer yet.
    return m_timer && !m_timer->isActive();
}

QWidget *AutoCull::previewWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle().startsWith(QLatin1String("Preview for")))
            return window;
    return nullptr;
}

void AutoCull::tick()
{
    QWidget *window = previewWindow();
    // A tick without a window isn't counted, so the full number of presses still comes once a
    // preview shows.
    if (!window)
        return;
    if (m_pressed < m_pace.frames) {
        // Queued at the end, behind whatever the window has still to do, as a user's
        // keys would be.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        // The event queue takes ownership of posted events, which is why they are made with new
        // and not deleted here.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
        ++m_pressed;
        if (m_pressed % 100 == 0)
            HangWatch::noteIfWatching(QStringLiteral("autocull %1 frames").arg(m_pressed));
        return;
    }
    // Reached one tick after the last press: with 3 frames, ticks 1 to 3 press and the fourth
    // stops the timer.
    m_timer->stop();
    HangWatch::noteIfWatching(QStringLiteral("autocull done, %1 frames").arg(m_pressed));
}

AutoCull *AutoCull::shared()
{
    return sharedCull.get();
}

void AutoCull::setShared(std::unique_ptr<AutoCull> cull)
{
    // Keeps the clean-up from being registered again when an instance is replaced.
    static bool endsWithApplication = false;
    if (cull && !endsWithApplication) {
        // Its timer ends while the application's event loop machinery exists.
        qAddPostRoutine([] { setShared(nullptr); });
        endsWithApplication = true;
    }
    sharedCull = std::move(cull);
}
