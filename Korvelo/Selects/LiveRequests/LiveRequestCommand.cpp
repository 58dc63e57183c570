/*
 * Sends the chosen photos off as a Live-Request, in two halves joined by a sheet. send() checks
 * the photos and their project, works out the next request number and presents the sheet. The
 * sheet's action calls run(), which copies the files on a pool thread and then returns to the main
 * thread to record the request, reload the grid and show a banner. The command holds only a
 * reference to the host, so the callbacks make a new one and don't depend on how long this one
 * lives.
 */
#include "Korvelo/Selects/LiveRequests/LiveRequestCommand.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Selects/LiveRequests/LiveRequestView.h"
#include "Korvelo/Selects/SelectsHost.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "KorveloCore/Selects/LiveRequestSend.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "KorveloCore/Selects/SelectsRun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace {

constexpr QSize sheetSize(520, 320);
// The radio group of the last request needs the room.
constexpr int tallerWithLast = 40;

// Made on first use and shared by all commands. While it is empty, now() takes the system time in
// UTC.
std::function<QDateTime()> &sendClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    return sendClock() ? sendClock()() : QDateTime::currentDateTimeUtc();
}

Alert notice(const QString &message, const QString &informative)
{
    Alert alert;
    alert.message = message;
    alert.informative = informative;
    alert.buttons = {QStringLiteral("OK")};
    return alert;
}

} // namespace

void LiveRequestCommand::setClock(std::function<QDateTime()> clock)
{
    sendClock() = std::move(clock);
}

LiveRequestCommand::LiveRequestCommand(SelectsHost &host)
    : m_host(host)
{
}

QWidget *LiveRequestCommand::sheetParent() const
{
    if (m_host.keysOnPreview())
        return m_host.preview();
    return m_host.window();
}

// Gives positions in library->photos(), not grid items. A grid item is an index into visible():
// with visible {4, 7, 9}, selected items 0 and 2 give 4 and 9. Items outside the visible list are
// skipped. On the preview, opPhotos() is used as it comes.
QList<int> LiveRequestCommand::requestPhotos() const
{
    const std::shared_ptr<Library> &library = m_host.library();
    if (!library)
        return {};
    if (m_host.keysOnPreview())
        return m_host.opPhotos();
    const QList<int> visible = library->visible();
    QList<int> photos;
    for (int item : m_host.grid()->selectedItems())
        if (item >= 0 && item < visible.size())
            photos.append(visible.at(item));
    return photos;
}

void LiveRequestCommand::send()
{
    const std::shared_ptr<Library> library = m_host.library();
    const QList<int> positions = requestPhotos();
    if (!library || positions.isEmpty() || library->folders().isEmpty()) {
        Beep::sound();
        return;
    }
    const std::optional<Project> project = Project::containing(library->folders().first());
    if (!project) {
        m_host.runAlert(notice(
            QStringLiteral("Live-Requests are for event projects"),
            QStringLiteral("Open the photos from an event project, so they go into its batches and its Lightroom catalogue.")));
        return;
    }
    // Pending writes finish first, so the store is loaded and the photos are copied out after
    // them.
    library->waitForWrites();
    const LiveRequests::Store store = LiveRequests::load(ProjectSelects::key(*project));
    // The next number follows the highest, not the count: requests 1, 2 and 5 lead to 6, an empty
    // store to 1.
    qint64 highest = 0;
    for (const LiveRequests::Request &each : store.requests)
        highest = std::max(highest, each.number);
    const std::optional<LiveRequests::Request> last =
        store.requests.isEmpty() ? std::nullopt : std::optional(store.requests.last());
    auto model = std::make_shared<LiveRequestModel>(int(positions.size()), last, highest + 1,
                                                    project->rawsAndFinals.value_or(false));
    // Taken by value now: the sheet may stay open for long, and the positions could mean other
    // photos by the time it sends.
    QList<Photo> photos;
    for (int position : positions)
        photos.append(library->photos().at(position));

    // Turns null when the window is destroyed. The raw host pointer beside it is used only after
    // that check.
    const QPointer<QMainWindow> window(m_host.window());
    SelectsHost *host = &m_host;
    const QSize size(sheetSize.width(), sheetSize.height() + (last ? tallerWithLast : 0));
    Sheet::present(sheetParent(), QStringLiteral("Send to Live-Requests"), size, false,
                   [window, host, model, photos, project = *project](Sheet::Close close) {
                       return new LiveRequestView(model, std::move(close), [window, host, model, photos, project] {
                           if (window)
                               LiveRequestCommand(*host).run(model, photos, project);
                       });
                   });
}

void LiveRequestCommand::run(const std::shared_ptr<LiveRequestModel> &model, const QList<Photo> &photos,
                             const Project &project)
{
    const LiveRequestSend::Planned planned = LiveRequestSend::plan(photos, project);
    // Read from the model before the thread starts, so the worker doesn't touch it. Adding to the
    // last request counts only if there is one, and an empty preset name becomes no preset.
    const LiveRequestSend::Choice choice{model->addToLast() && model->last.has_value(),
                                         model->preset.isEmpty() ? std::nullopt : std::optional(model->preset),
                                         model->name, model->exportNow()};
    const QPointer<QMainWindow> window(m_host.window());
    SelectsHost *host = &m_host;
    // Only the copying leaves the main thread. The worker has its own copies of the plan, project
    // and photos, and just passes window and host on.
    QThreadPool::globalInstance()->start([window, host, planned, project, photos, choice] {
        const QStringList failures = LiveRequestSend::copy(planned, project);
        // Queued to the application object, so the rest runs on the main thread, where widgets may
        // be touched.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, host, planned, project, photos, choice, failures] {
                if (!window)
                    return;
                // One failed file is enough to stop here: no request is recorded and the view
                // stays where it is.
                if (!failures.isEmpty()) {
                    host->runAlert(notice(LiveRequestSend::failureMessage(failures),
                                             SelectsRun::failureDetails(failures)));
                    return;
                }
                const QDateTime at = now();
                const LiveRequestSend::Recorded recorded =
                    LiveRequestSend::record(project, photos, planned.targets, choice, at);
                // The request's folder reaches the backup like the project's other changes.
                ProjectWatch::shared().watch(project);
                // Read back after record(), so that the new request is counted, and before the
                // grid reloads.
                host->sentToLiveRequests() = LiveRequests::sent(ProjectSelects::key(project));
                if (host->grid())
                    host->grid()->reloadData();
                // returnFromJump() moves the view back as well as giving the name, so it is called
                // only once the request is recorded.
                const LiveRequestSend::Outcome outcome = LiveRequestSend::outcome(
                    int(photos.size()), recorded, LightroomLink::settings().lightroomOpen(at),
                    LiveRequestCommand(*host).returnFromJump());
                host->showBanner(outcome.text, outcome.good, false);
                host->refreshBackupStatus();
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> LiveRequestCommand::returnFromJump()
{
    const std::shared_ptr<Library> &library = m_host.library();
    const std::optional<int> jumpedFrom = m_host.jumpedFrom();
    // Nothing moves without an earlier jump, or when the visible list has become too short:
    // position 3 in a list of 3 is out of range.
    if (!library || !jumpedFrom || *jumpedFrom < 0 || *jumpedFrom >= library->visible().size())
        return std::nullopt;
    const int position = *m_host.returnFromJump();
    // Two steps: the position picks from visible(), and that value picks from photos(). With
    // visible {4, 7, 9}, position 1 names the photo at 7.
    const QString name = QFileInfo(library->photos().at(library->visible().at(position)).url()).fileName();
    if (m_host.inLoupe()) {
        m_host.jumpInPreview(position);
    } else {
        m_host.goToCell(position);
        m_host.updateStatus();
    }
    return name;
}
