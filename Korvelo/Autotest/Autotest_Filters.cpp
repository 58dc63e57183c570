/*
 * Two tests that work the toolbar's filters and print the status after each move. The lock test is
 * a timed chain: a click is reported at once, its screen picture follows 600 ms later, and taking
 * the picture starts the next click until the fifth ends the run. The stack test goes through all
 * its moves in one call once the stacks are ready. Neither compares the status with an expected
 * text, so a wrong count shows only to whoever reads the output.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"

#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The lock filter's clicks in order: each button pressed, pressed again to let go, and
// one switching over from the other.
struct LockClick
{
    const char *label;
    bool lockedOnly;
};
constexpr std::array<LockClick, 5> lockClicks{{
    {"key", true},
    {"crossed key", false},
    {"crossed key again", false},
    {"key", true},
    {"key again", true},
}};

QString litOrGrey(const KeyButton &button)
{
    return button.isOn() ? QStringLiteral("lit") : QStringLiteral("grey");
}

// Labels padded to one column, so the status texts line up.
QString padded(const QString &label)
{
    return label.leftJustified(20);
}

} // namespace

void Autotest::lockFilterTest(const QString &out)
{
    main.sheetTabs().open({folder}, false, false, false, false);
    main.sheetToolbarCommands().setStacked(false, false);
    waitFor(
        QStringLiteral("the sheet's sidecars"), {0ms, 300ms},
        [this] { return main.library() && main.library()->isMetadataReady(); },
        [this, out] {
            reportLocks(QStringLiteral("opened"));
            // Starts the chain with click 0; from here on captureLocks() makes each further click
            // itself, so there is one pending timer at a time.
            clickLock(0);
            QTimer::singleShot(600ms, this, [this, out] { captureLocks(0, out); });
        });
}

void Autotest::clickLock(int step)
{
    // `step` must be 0 to 4, as the array access isn't checked; captureLocks() stops before it
    // would pass 5.
    const LockClick &click = lockClicks[std::size_t(step)];
    SheetToolbar &toolbar = *main.views().toolbar;
    (click.lockedOnly ? toolbar.lockedOnly() : toolbar.unlockedOnly())->click();
    reportLocks(QString::fromUtf8(click.label));
}

void Autotest::reportLocks(const QString &label)
{
    const std::shared_ptr<Library> library = main.library();
    if (!library)
        return;
    const SheetToolbar &toolbar = *main.views().toolbar;
    // All four texts go into one arg() call, which fills the places in a single pass: a "%1"
    // inside the status text stays as it is, where chained calls would replace it.
    QString line = QStringLiteral("%1: %2  [key %3, crossed %4]")
                       .arg(label, main.views().statusBar->text()->text(), litOrGrey(*toolbar.lockedOnly()),
                            litOrGrey(*toolbar.unlockedOnly()));
    const QList<int> shown = library->visible();
    // A short sheet is named photo by photo, so a wrong filter shows which photo slipped.
    if (shown.size() <= 12) {
        QStringList names;
        // visible() holds indexes into photos(), so each number is looked up there and is not a
        // position among the shown photos.
        for (int photo : shown)
            names.append(library->photos().at(photo).name());
        line += QStringLiteral("  ") + names.join(u' ');
    }
    print(line);
}

void Autotest::captureLocks(int step, const QString &out)
{
    // The timer can fire after the run has ended; going on would click and save pictures during
    // the quit.
    if (isFinished())
        return;
    // The window as the screen shows it, lit buttons and all.
    QMainWindow *window = main.window();
    const QImage picture = window->screen()->grabWindow(window->winId()).toImage();
    writePicture(picture, QDir(out).filePath(QStringLiteral("key-%1.png").arg(step + 1)));
    // Pictures count from 1 and steps from 0: step 0 writes "key-1.png", and step 4 writes
    // "key-5.png" and ends the run here, since 4 + 1 reaches the five clicks.
    if (step + 1 >= int(lockClicks.size())) {
        finish();
        return;
    }
    clickLock(step + 1);
    QTimer::singleShot(600ms, this, [this, step, out] { captureLocks(step + 1, out); });
}

QString Autotest::stackStatus() const
{
    const bool inStacks = main.views().toolbar->stackMode()->selectedSegment() == 0;
    return main.views().statusBar->text()->text() + QStringLiteral("   [switch: ")
           + (inStacks ? QStringLiteral("In Stacks") : QStringLiteral("One by One")) + u']';
}

void Autotest::pickGroups(const QList<int> &groups)
{
    // Replaces the selection rather than adding to it, so an empty list clears it. The status is
    // updated right after, before the caller prints it.
    if (GridView *grid = main.grid())
        grid->setSelection(QSet<int>(groups.cbegin(), groups.cend()));
    main.sheetStatus().updateStatus();
}

void Autotest::stackFilterTest(const QString &out)
{
    main.sheetTabs().open({folder}, false, false, false, false);
    main.sheetToolbarCommands().setStacked(true, false);
    waitFor(
        QStringLiteral("the stacks"), {0ms, 500ms}, [this] { return main.library() && main.library()->stacksReady(); },
        [this, out] {
            walkStackFilters(out);
            finish();
        });
}

void Autotest::walkStackFilters(const QString &out)
{
    const std::shared_ptr<Library> library = main.library();
    const QList<QList<int>> groups = library->members();
    QList<int> stacks;
    QList<int> singles;
    // Sorts group indexes, not photos: groups of 3, 1 and 2 photos give stacks {0, 2} and singles
    // {1}. pickGroups() takes these indexes as grid items, so they are used only before the star
    // filter changes the sheet.
    for (int group = 0; group < groups.size(); ++group)
        (groups[group].size() > 1 ? stacks : singles).append(group);
    const auto line = [this](const QString &label) { print(padded(label) + stackStatus()); };

    line(QStringLiteral("stacked:"));
    print(QStringLiteral("members: %1 (%2 stacks of 2+, %3 singles)").arg(groups.size()).arg(stacks.size()).arg(singles.size()));
    // The picks below read stacks[0], so a folder without stacks has to leave here. It is no
    // finding: the caller still finishes the run.
    if (stacks.isEmpty()) {
        print(QStringLiteral("no stacks of 2+ in this folder: nothing more to test"));
        return;
    }
    // mid() returns what there is instead of failing: without singles `firstSingle` is empty, and
    // adding it to the stacks further down changes nothing.
    const QList<int> firstSingle = singles.mid(0, 1);
    const QList<int> twoStacks = stacks.mid(0, 2);
    pickGroups({stacks[0]});
    line(QStringLiteral("one stack picked:"));
    if (!singles.isEmpty()) {
        pickGroups(firstSingle);
        line(QStringLiteral("one single picked:"));
    }
    pickGroups(twoStacks);
    line(QStringLiteral("two stacks picked:"));
    if (!singles.isEmpty()) {
        pickGroups(QList<int>{stacks[0]} + firstSingle);
        line(QStringLiteral("stack + single:"));
    }
    pickGroups(twoStacks + firstSingle);
    line(QStringLiteral("stacks + single:"));
    pickGroups({});

    // Every third photo by library index, whatever its stack: seven photos give 0, 3 and 6. They
    // are rated before the filter is set, so the filter has photos to find even in an unrated
    // folder.
    QList<int> starred;
    for (int photo = 0; photo < library->photos().size(); photo += 3)
        starred.append(photo);
    library->update(starred, [](Photo &photo) { photo.setRating(1); });
    main.sheetToolbarCommands().changeFilter([](SheetFilter &filter) { filter.stars = {1}; });
    main.sheetStatus().updateStatus();
    line(QStringLiteral("1 star filter:"));
    snapshot(QDir(out).filePath(QStringLiteral("filtered.png")), false);
    // Both toggles run while the star filter stands, so their two lines describe the same filtered
    // photos; the filter is cleared only afterwards.
    main.sheetToolbarCommands().toggleStacksShown();
    line(QStringLiteral("In Stacks, filtered: "));
    main.sheetToolbarCommands().toggleStacksShown();
    line(QStringLiteral("One by One again:"));
    main.sheetToolbarCommands().changeFilter([](SheetFilter &filter) { filter.stars = SheetFilter::everyStar(); });
    main.sheetStatus().updateStatus();
    line(QStringLiteral("filter cleared:"));
}
