#include "Korvelo/MainWindow/FeatureCommands/ClockCommands.h"

#include "Korvelo/CameraClock/CameraClockView.h"
#include "Korvelo/CameraClock/SyncClocksView.h"
#include "Korvelo/Common/Beep.h"
#include "Korvelo/Common/GroupedNumber.h"
#include "Korvelo/Common/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/WindowMessages.h"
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
    return GroupedNumber::text(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

ClockCommands::ClockCommands(MainController &main)
    : m_main(main)
{
}

void ClockCommands::showCameraClock()
{
    m_main.panelWindows().showPanel(QStringLiteral("clock"), QStringLiteral("Camera Clock"), QSize(760, 900),
                                    [](std::function<void()>) { return new CameraClockView; });
}

void ClockCommands::syncClocks()
{
    const std::shared_ptr<Library> library = m_main.library();
    if (!library) {
        Beep::sound();
        return;
    }
    library->waitForMetadata();
    const QList<std::optional<PhotoInfo>> &infos = library->infos();
    if (std::any_of(infos.cbegin(), infos.cend(), [](const auto &info) { return !info; })) {
        m_main.windowMessages().showBanner(QStringLiteral("Still reading the capture times. Try again in a moment."),
                                           false, false);
        return;
    }
    auto *model = new ClockSyncModel(*library);
    if (model->cameras().isEmpty()) {
        delete model;
        m_main.windowMessages().showBanner(QStringLiteral("No photos with capture times here."), false, false);
        return;
    }
    const QSize size(SyncClocksView::width, SyncClocksView::height(int(model->cameras().size())));
    Sheet::present(m_main.window(), QStringLiteral("Sync Camera Clocks"), size, false,
                   [model, library, main = QPointer<MainController>(&m_main)](Sheet::Close close) {
                       return new SyncClocksView(model, std::move(close),
                                                 [main, library](const QList<ClockSyncModel::Camera> &cameras) {
                                                     if (main)
                                                         applyClockSync(main, library, cameras, {});
                                                 });
                   });
}

void ClockCommands::applyClockSync(const QPointer<MainController> &main, const std::shared_ptr<Library> &library,
                                   const QList<ClockSyncModel::Camera> &cameras, const std::function<void()> &done)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QHash<QString, QDateTime> newTimes;
    QList<int> changing;
    for (const ClockSyncModel::Camera &camera : cameras) {
        const std::optional<double> offset = camera.offset();
        if (!offset)
            continue;
        for (int position : camera.photos) {
            const std::optional<PhotoInfo> &info = library->infos().value(position);
            const std::optional<QDateTime> taken = info ? info->preciseCapture() : std::nullopt;
            if (!taken)
                continue;
            newTimes.insert(library->photos()[position].url(), ClockSync::shift(*taken, *offset, zone));
            changing.append(position);
        }
    }
    const auto write = [newTimes](const Photo &photo) {
        const auto time = newTimes.constFind(photo.url());
        if (time == newTimes.cend())
            throw Exporter::Failure::unreadable(photo.url());
        Tools::setCaptureDate(photo, *time, Library::backupRoot());
    };
    const qsizetype photos = changing.size();
    const qsizetype cameraCount = cameras.size();
    library->perform(changing, write, [main, photos, cameraCount, done](const QStringList &failures) {
        if (main && main->library())
            main->library()->loadInfo(false);
        if (!failures.isEmpty()) {
            const Alert alert{QStringLiteral("Synced %1 of %2 photos").arg(photos - failures.size()).arg(photos),
                              failures.mid(0, listedFailures).join(u'\n'), {QStringLiteral("OK")}};
            if (!main)
                alert.runModal();
            else if (!main->quiet())
                main->windowMessages().runAlert(alert);
        } else if (main) {
            main->windowMessages().showBanner(QStringLiteral("Camera clocks synced: ") + plural(cameraCount, "camera")
                                                  + QStringLiteral(", ") + GroupedNumber::text(photos)
                                                  + QStringLiteral(" photos"),
                                              true, false);
        }
        if (done)
            done();
    });
}
