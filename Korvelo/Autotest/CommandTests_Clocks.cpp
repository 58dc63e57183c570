/*
 * Searches the opened folder for photos of a clock, prints each camera's offset and, unless told
 * not to, applies the offsets. ClockRun goes from waiting for the capture facts to the search and
 * then to the results, each stage started by the one before. The model inside the view holds the
 * search's state, and the environment decides whether a picture is saved and whether anything is
 * applied.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/CameraClock/ClockSyncModel.h"
#include "Korvelo/CameraClock/SyncClocksView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FeatureCommands/ClockCommands.h"
#include "Korvelo/MainWindow/MainController.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Kept alive by the shared pointers its callbacks carry, so it must be made with make_shared;
// shared_from_this would throw on an object no shared pointer owns.
class ClockRun : public std::enable_shared_from_this<ClockRun>
{
public:
    explicit ClockRun(Autotest &test)
        : m_test(test)
        , m_main(test.main)
    {
    }

    void start()
    {
        m_test.waitFor(
            QStringLiteral("the capture facts"), {0ms, 200ms},
            [this] { return CommandTests::factsRead(m_test); },
            [self = shared_from_this()] { self->search(); });
    }

private:
    void search()
    {
        m_library = m_main.library();
        // Taken before the view is made, so building the view and its model counts in the printed
        // seconds.
        m_started = Autotest::Clock::now();
        Autotest::print(QStringLiteral("sheet has %1 photos").arg(m_library->photos().size()));
        // The window's own view holds the search, as when the photographer opens it.
        m_view = std::make_unique<SyncClocksView>(new ClockSyncModel(*m_library), [] {},
                                                  [](const QList<ClockSyncModel::Camera> &) {});
        m_test.waitFor(
            QStringLiteral("the clock search"), {0ms, 200ms}, [this] { return !m_view->model().isSearching(); },
            [self = shared_from_this()] { self->searched(); });
    }

    void searched()
    {
        const ClockSyncModel &model = m_view->model();
        Autotest::print(QString::asprintf("searched %d photos in %.1f s", model.checked(),
                                          std::chrono::duration<double>(Autotest::Clock::now() - m_started).count()));
        QList<ClockSyncModel::Camera> found;
        for (const ClockSyncModel::Camera &camera : model.cameras()) {
            QStringList clockPhotos;
            for (int photo : camera.clockPhotos)
                clockPhotos.append(u'"' + m_library->photos().at(photo).name() + u'"');
            const std::optional<double> offset = camera.offset();
            // The plus sign in the format keeps the direction visible: an offset of 2.5 prints as
            // "+2.500 s".
            Autotest::print(camera.label + QStringLiteral(": %1 photos, clock photos [").arg(camera.photos.size())
                            + clockPhotos.join(QStringLiteral(", ")) + QStringLiteral("], offset ")
                            + (offset ? QString::asprintf("%+.3f s", *offset) : QStringLiteral("none"))
                            + QStringLiteral(" (") + (offset ? ClockSync::describe(*offset) : QStringLiteral("-"))
                            + u')');
            // Cameras without an offset are printed but left out of what gets applied.
            if (offset)
                found.append(camera);
        }
        // Drawn before the choice below, so the picture is made even when nothing is applied.
        if (qEnvironmentVariableIsSet("CLOCK_SNAPSHOT"))
            snapshot(qEnvironmentVariable("CLOCK_SNAPSHOT"), int(model.cameras().size()));
        if (qEnvironmentVariableIsSet("CLOCK_NO_APPLY")) {
            m_test.finish();
            return;
        }
        ClockCommands::applyClockSync(LiveNeighbours(m_main.commandNeighbours()), m_library, found, [self = shared_from_this()] {
            Autotest::print(QStringLiteral("applied"));
            QTimer::singleShot(1s, &self->m_test, [self] { self->m_test.finish(); });
        });
    }

    void snapshot(const QString &path, int cameras)
    {
        // This run doesn't show the view, so it is sized for the number of cameras and polished by
        // hand before the grab.
        m_view->resize(SyncClocksView::width, SyncClocksView::height(cameras));
        m_view->ensurePolished();
        if (m_view->grab().toImage().save(path, "PNG"))
            Autotest::print(QStringLiteral("saved ") + QFileInfo(path).fileName());
        else
            m_test.finding(QStringLiteral("snapshot: couldn't write ") + path);
    }

    Autotest &m_test;
    MainController &m_main;
    // Holds on to the library the search began with, whatever the tab shows later. Declared before
    // m_view so that the view, whose model was built on this library, is destroyed first.
    std::shared_ptr<Library> m_library;
    std::unique_ptr<SyncClocksView> m_view;
    Autotest::Clock::time_point m_started;
};

} // namespace

namespace CommandTests {

void clockTest(Autotest &test)
{
    openUnstacked(test);
    std::make_shared<ClockRun>(test)->start();
}

} // namespace CommandTests
