#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/MainWindow/MainController.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds tenMinutes = 10min;
constexpr Autotest::Poll planPoll{0ms, 100ms};

} // namespace

std::chrono::milliseconds Autotest::waitLimit(const QByteArray &setting)
{
    bool read = false;
    const double seconds = setting.trimmed().toDouble(&read);
    // Past a year it is no limit a run could mean, and the milliseconds would overflow.
    if (!read || !std::isfinite(seconds) || seconds <= 0 || seconds > 365.0 * 24 * 3600)
        return tenMinutes;
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::chrono::milliseconds Autotest::standardLimit()
{
    return waitLimit(qgetenv("KV_WAIT_LIMIT"));
}

void Autotest::waitFor(const QString &what, Poll poll, std::function<bool()> ready, std::function<void()> then,
                       std::optional<std::chrono::milliseconds> limit)
{
    const auto wait = std::make_shared<const Wait>(
        Wait{what, poll.every, std::move(ready), std::move(then), Clock::now() + limit.value_or(standardLimit())});
    if (poll.first <= 0ms)
        check(wait);
    else
        QTimer::singleShot(poll.first, this, [this, wait] { check(wait); });
}

void Autotest::check(const std::shared_ptr<const Wait> &wait)
{
    if (m_finished)
        return;
    if (wait->ready()) {
        wait->then();
        return;
    }
    if (Clock::now() >= wait->deadline) {
        finding(QStringLiteral("TIMED OUT waiting for ") + wait->what);
        finish();
        return;
    }
    QTimer::singleShot(wait->every, this, [this, wait] { check(wait); });
}

void Autotest::waitUpTo(std::chrono::milliseconds limit, Poll poll, std::function<bool()> ready,
                        std::function<void(bool held)> then)
{
    const Clock::time_point deadline = Clock::now() + limit;
    const auto holds = std::make_shared<const std::function<bool()>>(std::move(ready));
    // The driver's own limit lies a poll beyond this one, so it never ends the run here.
    waitFor(
        QString(), poll, [holds, deadline] { return (*holds)() || Clock::now() >= deadline; },
        [holds, then = std::move(then)] { then((*holds)()); }, limit + poll.first + poll.every);
}

void Autotest::afterReplan(IngestModel &model, const QString &what, std::function<void()> then)
{
    model.replan();
    const quint64 asked = model.planGeneration();
    const QPointer<IngestModel> planning(&model);
    // A model gone with its window has no plan left to wait for.
    waitFor(
        QStringLiteral("the plan of ") + what, planPoll,
        [planning, asked] { return !planning || planning->publishedPlanGeneration() >= asked; }, std::move(then));
}

void Autotest::whenOpen(std::function<void(const std::shared_ptr<Library> &library)> then)
{
    waitFor(
        QStringLiteral("the sheet to show photos"), {0ms, 300ms},
        [this] { return main.library() && !main.library()->photos().isEmpty(); },
        [this, then = std::move(then)] { then(main.library()); });
}

void Autotest::quitWhenBackedUp(const QString &name)
{
    // Copies on a drive that is not plugged in count as waiting: the run ends only once
    // every file exists twice.
    waitFor(
        QStringLiteral("the backup queue to empty"), {2s, 500ms}, [] { return BackupQueue::shared()->waiting().files < 1; },
        [this, name] {
            print(name + QStringLiteral(" done; backup queue empty"));
            finish();
        });
}
