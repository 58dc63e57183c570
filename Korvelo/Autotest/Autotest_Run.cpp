#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"

#include <QTimer>

using namespace std::chrono_literals;

void Autotest::run()
{
    t0 = Clock::now();
    main.sheetTabs().open({folder}, false, false, qEnvironmentVariableIsSet("KV_RECURSIVE"), false);
    main.sheetToolbarCommands().setStacked(stacked, false);
    const qsizetype photos = main.library() ? main.library()->photos().size() : 0;
    print(QString::asprintf("open folder (%lld photos, sidecars read): %.2f s", qlonglong(photos),
                            millisecondsSince(t0) / 1000));

    main.previewWiring().onLoupeShown = [this](const QString &) { firstLoupeImage(); };
    // Opening the loupe a moment after the sheet shows measures the loupe apart from the
    // folder's opening, as a photographer who looks at the sheet first meets it.
    const bool sheetFirst = qEnvironmentVariableIsSet("KV_SHEET_FIRST");
    QTimer::singleShot(sheetFirst ? 1500ms : 0ms, this, [this, sheetFirst] {
        if (isFinished())
            return;
        if (sheetFirst)
            t0 = Clock::now();
        const Clock::time_point asked = Clock::now();
        main.previewWiring().showLoupe(0);
        print(QString::asprintf("preview window opened in %.0f ms", millisecondsSince(asked)));
    });
    // The handler goes on from the first image; the wait only ends a run that never sees
    // one (a folder without photos, a picture that never loads).
    waitFor(QStringLiteral("the first loupe image"), {100ms, 100ms}, [this] { return m_loupeImageSeen; }, [] {});
    if (stacked)
        waitFor(
            QStringLiteral("the stacks"), {50ms, 50ms}, [this] { return main.library() && main.library()->stacksReady(); },
            [this] { reportStacksReady(); });
}

void Autotest::firstLoupeImage()
{
    if (std::exchange(m_loupeImageSeen, true))
        return;
    print(QString::asprintf("first loupe image: %.0f ms after opening", millisecondsSince(t0)));
    QTimer::singleShot(500ms, this, [this] {
        if (isFinished())
            return;
        if (afterFirstLoupeImage)
            afterFirstLoupeImage();
        else
            loupeHolds();
    });
}

void Autotest::reportStacksReady()
{
    print(QString::asprintf("stacks ready %.2f s after opening", millisecondsSince(t0) / 1000));
}
