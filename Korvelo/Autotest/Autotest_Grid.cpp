/*
 * Measures stepping through the largest stack and then the drawing of the grid's far end. Each
 * stage starts the next from its own completion, so no two measurements compete for the main
 * thread: stacks ready, a slow hold, a fast hold, then the grid, which ends the run. The grid is
 * polled every 20 ms by a timer whose callback shares the GridWatch, until the tiles in view show
 * pictures or 20 s have passed.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto tilesLimit = 20s;

// A rectangle as the self-tests print one: "{{x, y}, {w, h}}".
QString rectText(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// The far end of the grid being watched until its tiles show pictures.
struct Autotest::GridWatch
{
    QTimer *timer = nullptr;
    // Counts from the making of the watch, which gridTest() does before it shows the grid, so the
    // switch and the scroll are part of the printed time.
    Clock::time_point start = Clock::now();
};

void Autotest::stackTest()
{
    const Clock::time_point start = Clock::now();
    waitFor(
        QStringLiteral("the stacks"), {0ms, 100ms}, [this] { return main.library() && main.library()->stacksReady(); },
        [this, start] {
            const QList<QList<int>> groups = main.library()->members();
            int largest = 0;
            int position = 0;
            // The strict comparison keeps the first of equally large groups: sizes 2, 5, 5 give
            // position 1. Without groups both values stay 0.
            for (int i = 0; i < groups.size(); ++i)
                if (groups[i].size() > largest) {
                    largest = int(groups[i].size());
                    position = i;
                }
            print(QString::asprintf("stacks: %lld photos \u2192 %lld stacks (largest %d), ready %.1f s after opening "
                                    "(waited %.1f s here)",
                                    qlonglong(main.library()->photos().size()), qlonglong(groups.size()), largest,
                                    millisecondsSince(t0) / 1000, millisecondsSince(start) / 1000));
            stackHolds(position, largest);
        });
}

void Autotest::stackHolds(int position, int size)
{
    // Stepping through a burst frame by frame, as a photographer looks for the sharp one.
    const QString label = QStringLiteral("hold \u2193 in a %1-frame stack").arg(size);
    // A stack of 8 frames takes 7 steps from end to end; the max() keeps an empty sheet's size 0
    // from giving -1 frames. Both holds take the same number of steps and differ in rate alone.
    const HoldRate slow{11, std::max(0, size - 1)};
    const HoldRate fast{25, slow.frames};
    const auto cycle = [this] { main.cullKeys().cycle(1); };
    const auto holdAt = [this, position, label, cycle](HoldRate rate, std::function<void()> then) {
        main.previewWiring().showLoupe(position);
        QTimer::singleShot(500ms, this, [this, rate, label, cycle, then = std::move(then)] {
            if (!isFinished())
                hold(rate, label, cycle, then);
        });
    };
    // `holdAt` is captured by copy because the fast hold starts after this function has returned.
    // It shows the loupe at `position` again first, so both holds begin at the same place.
    holdAt(slow, [this, holdAt, fast] { holdAt(fast, [this] { gridTest(); }); });
}

void Autotest::gridTest()
{
    auto watch = std::make_shared<GridWatch>();
    main.showGrid();
    GridView *grid = main.grid();
    if (!grid) {
        finding(QStringLiteral("grid: no contact sheet"));
        finish();
        return;
    }
    // The far end of the sheet: tiles no one has drawn yet, so the time is a cold one.
    const int last = std::max(0, int(main.library() ? main.library()->visible().size() : 0) - 1);
    grid->setSelection({last});
    grid->scrollToItem(last);
    watch->timer = new QTimer(this);
    watch->timer->setInterval(20ms);
    connect(watch->timer, &QTimer::timeout, this, [this, watch] { watchGrid(watch); });
    watch->timer->start();
}

void Autotest::watchGrid(const std::shared_ptr<GridWatch> &watch)
{
    if (isFinished()) {
        watch->timer->stop();
        return;
    }
    GridView *grid = main.grid();
    const QList<int> tiles = grid->visibleItems();
    int showing = 0;
    for (int item : tiles) {
        const PMCellView cell = grid->cell(item);
        // A tile counts only with a picture laid out more than 30 pixels wide in a visible grid; a
        // picture that is merely loaded isn't enough.
        if (!cell.picture.isNull() && cell.pictureRect().width() > 30 && grid->isVisible())
            ++showing;
    }
    const bool late = Clock::now() - watch->start > tilesLimit;
    if (tiles.isEmpty() && !late)
        return;
    // 19 of 20 tiles keep the watch going; past the limit the same count is reported as it stands.
    if (showing < tiles.size() && !late)
        return;
    watch->timer->stop();
    // Deleted later because this runs inside the timer's own signal; the connection goes with the
    // timer and releases its hold on `watch`.
    watch->timer->deleteLater();
    // The top tile, the earliest of a row on a tie.
    const auto first = std::min_element(tiles.cbegin(), tiles.cend(), [grid](int a, int b) {
        return grid->visualRect(a).top() < grid->visualRect(b).top();
    });
    // With no tiles `first` is the end and can't be read: the line then says "?" and an empty
    // rectangle.
    const QString url = first == tiles.cend() ? QString() : grid->cell(*first).url;
    const QString line = QString::asprintf(
        "grid: %d/%lld tiles on screen showing pictures in %.0f ms (cold, far end of folder); first tile %s at %s",
        showing, qlonglong(tiles.size()), millisecondsSince(watch->start),
        (url.isEmpty() ? QStringLiteral("?") : QFileInfo(url).fileName()).toUtf8().constData(),
        rectText(first == tiles.cend() ? QRect() : grid->visualRect(*first)).toUtf8().constData());
    // The empty case is asked for separately, as 0 of 0 tiles would otherwise pass for a full
    // grid.
    if (showing < tiles.size() || tiles.isEmpty())
        finding(line);
    else
        print(line);
    finish();
}
