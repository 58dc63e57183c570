/*
 * Opens the camera clock panel and shifts the capture times of the open sheet's photos. For a
 * sync, the sheet's view hands its cameras to applyClockSync(), which works out every new time
 * first, then has the library write them and reports from the completion callback. The window may
 * be gone by the time a callback runs, so each one tests its LiveNeighbours before using it.
 */
#include "Korvelo/MainWindow/FeatureCommands/ClockCommands.h"

#include "Korvelo/CameraClock/CameraClockView.h"
#include "Korvelo/CameraClock/SyncClocksView.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/PhotoTools/Tools_EmbeddedExif.h"

#include <QHash>
#include <QMainWindow>
#include <QTimeZone>

#include <algorithm>

namespace {

// The failures an alert lists; the message still counts them all.
constexpr int listedFailures = 12;

QString plural(qint64 count, const QString &word)
{
    // A count of 1 keeps the bare word; 0 and 2 both take the "s".
    return GroupedNumber::text(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

ClockCommands::ClockCommands(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void ClockCommands::showCameraClock()
{
    m_neighbours.panels.showPanel(QStringLiteral("clock"), QStringLiteral("Camera Clock"), QSize(760, 900),
                                    [](std::function<void()>) { return new CameraClockView; });
}

void ClockCommands::syncClocks()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    if (!library) {
        Beep::sound();
        return;
    }
    library->waitForMetadata();
    const QList<std::optional<PhotoInfo>> &infos = library->infos();
    // One photo whose facts are still missing refuses the whole sync; an empty list passes this
    // test.
    if (std::any_of(infos.cbegin(), infos.cend(), [](const auto &info) { return !info; })) {
        m_neighbours.messages.showBanner(QStringLiteral("Still reading the capture times. Try again in a moment."),
                                           false, false);
        return;
    }
    // A plain pointer: the early return below deletes it, and past that point it goes to the view
    // made in the sheet's factory.
    auto *model = new ClockSyncModel(*library);
    if (model->cameras().isEmpty()) {
        delete model;
        m_neighbours.messages.showBanner(QStringLiteral("No photos with capture times here."), false, false);
        return;
    }
    const QSize size(SyncClocksView::width, SyncClocksView::height(int(model->cameras().size())));
    // Both lambdas hold the library itself, so the cameras' photo positions still index the list
    // they were made from if the window turns to another sheet meanwhile.
    Sheet::present(m_neighbours.window.window(), QStringLiteral("Sync Camera Clocks"), size, false,
                   [model, library, live = LiveNeighbours(m_neighbours)](Sheet::Close close) {
                       return new SyncClocksView(model, std::move(close),
                                                 [live, library](const QList<ClockSyncModel::Camera> &cameras) {
                                                     if (live)
                                                         applyClockSync(live, library, cameras, {});
                                                 });
                   });
}

void ClockCommands::applyClockSync(const LiveNeighbours &live, const std::shared_ptr<Library> &library,
                                   const QList<ClockSyncModel::Camera> &cameras, const std::function<void()> &done)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QHash<QString, QDateTime> newTimes;
    QList<int> changing;
    for (const ClockSyncModel::Camera &camera : cameras) {
        const std::optional<double> offset = camera.offset();
        // A camera without an offset leaves its photos untouched.
        if (!offset)
            continue;
        for (int position : camera.photos) {
            // value() gives an empty optional for a position outside the list, so such a photo is
            // skipped like one without a capture time.
            const std::optional<PhotoInfo> &info = library->infos().value(position);
            const std::optional<QDateTime> taken = info ? info->preciseCapture() : std::nullopt;
            if (!taken)
                continue;
            // Keyed by address because the write step below is handed only a Photo, not its
            // position.
            newTimes.insert(library->photos()[position].url(), ClockSync::shift(*taken, *offset, zone));
            changing.append(position);
        }
    }
    // Holds its own copy of the finished times, so it needs neither the sheet's facts nor this
    // function's locals when it runs. A photo missing from the map throws instead of being given a
    // wrong date.
    const auto write = [newTimes](const Photo &photo) {
        const auto time = newTimes.constFind(photo.url());
        if (time == newTimes.cend())
            throw Exporter::Failure::unreadable(photo.url());
        Tools::setCaptureDate(photo, *time, Library::backupRoot());
    };
    const qsizetype photos = changing.size();
    const qsizetype cameraCount = cameras.size();
    library->perform(changing, write, [live, photos, cameraCount, done](const QStringList &failures) {
        // Comes before the report and also after failures, since other photos may have been
        // written; it rereads whichever library the window holds by now.
        if (live && live->window.library())
            live->window.library()->loadInfo(false);
        if (!failures.isEmpty()) {
            // With 15 failures among 40 photos the title says "Synced 25 of 40 photos" and the
            // text holds the first 12.
            const Alert alert{QStringLiteral("Synced %1 of %2 photos").arg(photos - failures.size()).arg(photos),
                              failures.mid(0, listedFailures).join(u'\n'), {QStringLiteral("OK")}};
            // Failures are reported even when the window is gone, then by an alert of their own; a
            // self-test run shows none. Success is announced only while the window lives.
            if (!live)
                alert.runModal();
            else if (!live->window.selfTestRun())
                live->messages.runAlert(alert);
        } else if (live) {
            live->messages.showBanner(QStringLiteral("Camera clocks synced: ") + plural(cameraCount, "camera")
                                                  + QStringLiteral(", ") + GroupedNumber::text(photos)
                                                  + QStringLiteral(" photos"),
                                              true, false);
        }
        // Runs after success and failure alike, with or without the window; syncClocks() passes an
        // empty function, hence the test.
        if (done)
            done();
    });
}
