/*
 * Times how soon a zoomed photo gets its full picture, then reads memory use while photos are
 * stepped through zoomed in. zoomTest starts a chain of timers in which nextZoom and measureZoom
 * call each other, handing on one shared ZoomRun until its count is reached. The collected lines
 * are then reported and zoomedHolds runs two long holds, after which endZoomedHolds puts the
 * keep-zoom box back and calls the caller's `then`. Steps started by a timer check isFinished
 * first, so a finished run drops the rest of the chain, `then` included.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Process/MemoryFootprint.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr QPointF centre{0.5, 0.5};
// The text "not reached in 5 s" in measureZoom spells this limit out, so the two must change
// together.
constexpr auto zoomLimit = 5s;

} // namespace

// The zoom measurements made so far.
struct Autotest::ZoomRun
{
    int count = 0;
    std::function<void()> then;
    // Counts passes rather than results: a pass that found no current photo adds to it but leaves
    // no line.
    int done = 0;
    QStringList lines;
    // One photo that misses its final picture turns this false for the rest of the run, and the
    // whole report into a finding.
    bool allFinal = true;
};

// Decimal megabytes: 250,000,000 bytes give "250 MB", and an unknown amount gives "-1 MB".
QString Autotest::memoryText(std::optional<qint64> bytes)
{
    return QString::asprintf("%.0f MB", bytes ? double(*bytes) / 1e6 : -1.0);
}

void Autotest::zoomTest(int count, std::function<void()> then)
{
    nextZoom(std::make_shared<ZoomRun>(ZoomRun{count, std::move(then)}));
}

void Autotest::nextZoom(const std::shared_ptr<ZoomRun> &run)
{
    if (isFinished())
        return;
    if (run->done < run->count && main.library() && !main.library()->photos().isEmpty()) {
        // The first pass measures the photo already shown, so a count of 3 steps twice.
        if (run->done > 0)
            main.previewWiring().step(1);
        // measureZoom starts its clock after this pause, which keeps the step itself out of the
        // timings.
        QTimer::singleShot(300ms, this, [this, run] {
            if (!isFinished())
                measureZoom(run);
        });
        return;
    }
    const QString report = QStringLiteral("zoom: ") + run->lines.join(QStringLiteral("\n      "));
    if (run->allFinal)
        print(report);
    else
        finding(report);
    zoomedHolds(run->then);
}

void Autotest::measureZoom(const std::shared_ptr<ZoomRun> &run)
{
    const std::optional<int> index = main.currentPhotoIndex();
    if (!index) {
        // Counted all the same, or nextZoom and this method would call each other without end.
        ++run->done;
        nextZoom(run);
        return;
    }
    const QString url = main.library()->photos().at(*index).url();
    const std::optional<PhotoInfo> &info = main.library()->infos().value(*index);
    // The longer side, so 6000 x 4000 gives 6000; 0 means the photo's facts aren't known.
    const qint64 sensor = info ? std::max(info->width, info->height) : 0;
    const Clock::time_point start = Clock::now();
    main.loupeTools().zoomIn(centre, std::nullopt);

    // Shared by the lambdas below, which run after this method has returned. The size is
    // overwritten at each look, while the time keeps the first sighting.
    struct Seen
    {
        qint64 size = 0;
        std::optional<double> embeddedMs;
    };
    auto seen = std::make_shared<Seen>();
    const auto shownOrFinal = [this, url, start, seen] {
        const auto &held = main.loupeTools().heldFull();
        // The held picture may still be another photo's, so it counts only when its URL matches.
        if (held && held->first == url) {
            seen->size = std::max(held->second.width(), held->second.height());
            if (!seen->embeddedMs)
                seen->embeddedMs = millisecondsSince(start);
        }
        return main.pipeline() && main.pipeline()->fullIsFinal(url);
    };
    const auto record = [this, run, url, sensor, start, seen, shownOrFinal] {
        const bool final = shownOrFinal();
        run->allFinal = run->allFinal && final;
        // The byte arrays behind the constData pointers live until this statement ends, so the
        // formatting can't be split from them. A picture that was never seen prints as -1000 ms.
        run->lines.append(QString::asprintf("%s  sensor %lld  shown %lld  embedded %.0f ms  final %s",
                                            QFileInfo(url).fileName().toUtf8().constData(), qlonglong(sensor),
                                            qlonglong(seen->size), seen->embeddedMs.value_or(-1000),
                                            final ? QString::asprintf("%.0f ms", millisecondsSince(start)).toUtf8().constData()
                                                  : "not reached in 5 s"));
        if (main.preview()->pane()->zoomed())
            main.previewWiring().leaveZoom();
        ++run->done;
        QTimer::singleShot(100ms, this, [this, run] { nextZoom(run); });
    };
    // A zoom that never gets sharp is this run's finding, not a reason to stop it.
    auto *poll = new QTimer(this);
    poll->setInterval(5ms);
    connect(poll, &QTimer::timeout, this, [this, poll, start, shownOrFinal, record] {
        if (isFinished()) {
            poll->stop();
            return;
        }
        // Looking comes before the time check, so the size shown is noted even on the tick that
        // ends the wait.
        if (!shownOrFinal() && Clock::now() - start <= zoomLimit)
            return;
        // Stopped before recording, or a later tick could record the same photo twice; deleted
        // later because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        record();
    });
    poll->start();
}

void Autotest::zoomedHolds(std::function<void()> then)
{
    // Keeping the zoom while stepping is what a photographer checking focus does.
    main.previewWiring().showLoupe(0);
    // Only for this run: the photographer's own choice stays stored.
    QCheckBox *keepZoom = main.preview()->side()->keepZoom();
    // Lasts until this method returns, long before the holds are over; the box itself stays
    // checked until endZoomedHolds.
    const QSignalBlocker forThisRun(keepZoom);
    keepZoom->setChecked(true);
    const QString label = QStringLiteral("zoomed hold \u2192");
    const auto memory = [] { return memoryText(MemoryFootprint::current()); };
    // Each step waits for the picture it zooms into to settle, as a photographer would.
    QTimer::singleShot(500ms, this, [=, this] {
        if (isFinished())
            return;
        main.loupeTools().zoomIn(centre, std::nullopt);
        print(QStringLiteral("memory before zoomed holds: ") + memory());
        QTimer::singleShot(1s, this, [=, this] {
            if (isFinished())
                return;
            hold({11, 100}, label, {}, [=, this] {
                print(QStringLiteral("memory after 100 zoomed frames: %1, zoomed now: %2")
                          .arg(memory(), main.preview()->pane()->zoomed() ? QStringLiteral("yes") : QStringLiteral("no")));
                // The second hold starts from the same view as the first, with a fresh zoom.
                main.previewWiring().showLoupe(0);
                QTimer::singleShot(500ms, this, [=, this] {
                    if (isFinished())
                        return;
                    main.loupeTools().zoomIn(centre, std::nullopt);
                    hold({25, 100}, label, {}, [=, this] {
                        QTimer::singleShot(1500ms, this, [=, this] {
                            if (!isFinished())
                                endZoomedHolds(then);
                        });
                    });
                });
            });
        });
    });
}

void Autotest::endZoomedHolds(const std::function<void()> &then)
{
    const std::optional<int> index = main.currentPhotoIndex();
    const QString url = index ? main.library()->photos().at(*index).url() : QString();
    const auto &held = main.loupeTools().heldFull();
    // Stays 0 unless the held picture belongs to the current photo, so a leftover from an earlier
    // frame isn't reported as the last one's size.
    const int shownSize = held && !url.isEmpty() && held->first == url ? std::max(held->second.width(), held->second.height()) : 0;
    print(QStringLiteral("memory after 200 zoomed frames: %1; last frame %2 shown at %3 px")
              .arg(memoryText(MemoryFootprint::current()), url.isEmpty() ? QStringLiteral("?") : QFileInfo(url).fileName())
              .arg(shownSize));
    QCheckBox *keepZoom = main.preview()->side()->keepZoom();
    const QSignalBlocker backToStored(keepZoom);
    keepZoom->setChecked(Defaults::standard().boolValue(QStringLiteral("keepZoom")).value_or(false));
    main.showGrid();
    print(QStringLiteral("memory after closing the Preview: ") + memoryText(MemoryFootprint::current()));
    then();
}
