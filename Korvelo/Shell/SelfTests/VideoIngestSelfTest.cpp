/*
 * Drives the video ingest window through one run with single-shot timers, so the event loop keeps
 * turning between the steps. start() shows the window and polls until every card is read; then the
 * cards are listed and copied, and a second poll waits for the copies and reports before the
 * results are printed. `print` and `quit` are called unchecked, so both have to be set before
 * start().
 */
#include "Korvelo/Shell/SelfTests/VideoIngestSelfTest.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/IngestWindow/Video/VideoIngestWindow.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "Platform/Drives/Destinations.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int pollMs = 300;

QString roll(const QString &folder)
{
    // The last part of the path: "/out/day1/A001" gives "A001".
    return folder.section(QLatin1Char('/'), -1);
}

} // namespace

VideoIngestSelfTest::VideoIngestSelfTest(const QString &out, const QStringList &cards, std::chrono::milliseconds readLimit,
                                         QObject *parent)
    : QObject(parent)
    , m_window(VideoIngestWindow::make(cards, {}))
    , m_readLimit(readLimit)
{
    // static_cast checks nothing, so the hosted view has to be a VideoIngestWindow.
    m_model = &static_cast<VideoIngestWindow *>(m_window->view())->model();
    m_model->setProjectMode(false);
    // Chosen as the user chooses it in the window: the run copies into chosen folders only.
    QDir().mkpath(out);
    Destinations::shared().choose(out);
    m_model->setDestination(out);
    m_model->setBackup(std::nullopt);
}

VideoIngestSelfTest::~VideoIngestSelfTest()
{
    // m_window is a QPointer: if the window has already been destroyed it is null, and the delete
    // does nothing.
    delete m_window;
}

HostedWindow *VideoIngestSelfTest::window() const
{
    return m_window;
}

void VideoIngestSelfTest::start()
{
    m_window->showWindow();
    m_reading.start();
    readOrGiveUp();
}

namespace {

// A folder that isn't there reads as empty; the run waits for it as for a card still being
// read, up to the limit, since a card can be mounted late.
bool isRead(const VideoIngestModel::Card &card)
{
    return card.files && QFileInfo(card.url).isDir();
}

} // namespace

bool VideoIngestSelfTest::allRead() const
{
    const QList<VideoIngestModel::Card> &cards = m_model->cards();
    // std::all_of is true for an empty list, so without the first test a window with no cards
    // would go straight to copying.
    return !cards.isEmpty() && std::all_of(cards.cbegin(), cards.cend(), isRead);
}

void VideoIngestSelfTest::pollAgain(void (VideoIngestSelfTest::*step)())
{
    // With `this` as context, the call is dropped when the object is destroyed first.
    QTimer::singleShot(pollMs, this, step);
}

void VideoIngestSelfTest::readOrGiveUp()
{
    if (allRead()) {
        listAndCopy();
        return;
    }
    // The clock is looked at only once a poll, so the run can outlast the limit by about one: with
    // 1000 ms the checks fall near 0, 300, 600, 900 and 1200 ms, and the last one gives up.
    if (m_reading.elapsed() < m_readLimit.count()) {
        pollAgain(&VideoIngestSelfTest::readOrGiveUp);
        return;
    }
    if (m_model->cards().isEmpty())
        print(QStringLiteral("no card listed"));
    for (const VideoIngestModel::Card &card : m_model->cards())
        if (!isRead(card))
            print(QStringLiteral("card ") + QFileInfo(card.url).fileName() + QStringLiteral(": not read"));
    quit(1);
}

void VideoIngestSelfTest::listAndCopy()
{
    if (projectShot) {
        m_model->setProjectMode(true);
        m_model->setProject(std::nullopt);
        // The event loop runs for half a second before the grab, and project mode is switched off
        // again before quitting.
        QTimer::singleShot(500, this, [this] {
            snapshot(QStringLiteral("video-project.png"));
            m_model->setProjectMode(false);
            quit(0);
        });
        return;
    }
    const auto rolls = m_model->rolls();
    for (const VideoIngestModel::Card &card : m_model->cards()) {
        const QString assigned = rolls && rolls->folders.contains(card.url) ? roll(rolls->folders.value(card.url)) : QStringLiteral("-");
        print(QStringLiteral("card %1: %2 clips \u2192 %3").arg(QFileInfo(card.url).fileName()).arg(card.clips().size()).arg(assigned));
    }
    snapshot(QStringLiteral("video-before.png"));
    m_model->start();
    awaitEnd();
}

void VideoIngestSelfTest::awaitEnd()
{
    if (m_model->finished() && !m_model->writingReports())
        printResults();
    else
        pollAgain(&VideoIngestSelfTest::awaitEnd);
}

void VideoIngestSelfTest::printResults()
{
    for (const VideoIngestModel::Card &card : m_model->cards()) {
        const bool done = card.progress && card.progress->state == SourceProgress::State::done;
        const auto &result = card.result;
        print(QStringLiteral("result %1: %2, roll %3, clock %4")
                  .arg(QFileInfo(card.url).fileName(), done ? QStringLiteral("verified") : QStringLiteral("NOT done"),
                       result ? result->roll : QStringLiteral("-"),
                       result && result->clock ? ClockSync::describe(result->clock->offset) : QStringLiteral("not filmed")));
    }
    for (const QString &timeline : m_model->timelines())
        print(QStringLiteral("timeline ") + QFileInfo(timeline).fileName());
    snapshot(QStringLiteral("video-after.png"));
    quit(0);
}

void VideoIngestSelfTest::snapshot(const QString &name) const
{
    if (shots.isEmpty())
        return;
    QWidget *view = m_window->view();
    // 900 wide and at least 560 high: a size hint of 400 gives 560, one of 700 gives 700.
    const QSize size(900, std::max(view->sizeHint().height(), 560));
    view->grab(QRect(QPoint(0, 0), size)).save(QDir(shots).filePath(name));
}
