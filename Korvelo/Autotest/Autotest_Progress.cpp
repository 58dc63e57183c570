/*
 * Exercises two parts of the interface and saves pictures of them. sheetLoupeTest plays a
 * magnifier press, drag and release through the grid's hooks, with a picture after each.
 * progressTest puts the preview in its full view and hands a list of positions to showProgressAt,
 * which calls itself until the list is empty, comparing the progress line with the expected
 * numbers, then brings the panels back and ends the run. Both work through timers, so each step
 * begins only after the window has had time to settle.
 */
#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QLayout>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// A coordinate as the self-tests print one: its shortest exact form, with at least one
// decimal ("42.0", "12.5").
QString coordinate(double value)
{
    // 42 prints as "42" and gains ".0", 12.5 stays as it is, and a number in exponent form is left
    // alone.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// Where the picture begins, counted up from the bottom of its parent as the preview's
// frames are: above the progress line and the strip.
double pictureBottom(const QWidget &pane)
{
    // In a parent 800 high, a pane at y 0 with height 770 gives 30, the room left beneath it.
    const int parentHeight = pane.parentWidget() ? pane.parentWidget()->height() : pane.height();
    return parentHeight - pane.geometry().y() - pane.height();
}

// Qt otherwise puts off layout to a later event, and geometry read straight after a change would
// be the old one.
void layOutContent(PreviewWindow &preview)
{
    if (QLayout *layout = static_cast<QWidget &>(preview).layout())
        layout->activate();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void Autotest::sheetLoupeTest(const QString &out)
{
    main.sheetTabs().open({folder}, false, false, false, false);
    if (GridView *grid = main.grid())
        grid->setLoupeCursor(true);
    if (main.views().toolbar)
        main.views().toolbar->cursorMode()->setSelectedSegment(1);
    const QDir pictures(out);
    // Waits, pictures what the previous stage left, then runs the next action; an empty name skips
    // the picture. The nested callbacks copy this lambda because sheetLoupeTest has returned
    // before any timer fires. The grid is looked up when the timer fires, not held across the
    // wait.
    const auto stage = [this, pictures](const QString &name, std::chrono::milliseconds after,
                                        std::function<void(GridView &grid)> then) {
        QTimer::singleShot(after, this, [this, pictures, name, then = std::move(then)] {
            if (isFinished())
                return;
            if (!name.isEmpty())
                snapshot(pictures.filePath(name), true);
            if (GridView *grid = main.grid())
                then(*grid);
        });
    };
    // Press on the third tile, drag the magnifier up and to the right, let go: a picture
    // of each stage. Hooks that aren't set are passed over; the pictures show it.
    stage({}, 2s, [this, stage](GridView &grid) {
        if (grid.onLoupeBegin)
            grid.onLoupeBegin(2, QPointF(0.5, 0.35));
        stage(QStringLiteral("sheetloupe-1.png"), 2s, [this, stage](GridView &grid) {
            if (grid.onLoupeDrag)
                grid.onLoupeDrag(QPointF(400, -200));
            stage(QStringLiteral("sheetloupe-2.png"), 500ms, [this, stage](GridView &grid) {
                if (grid.onLoupeEnd)
                    grid.onLoupeEnd();
                stage(QStringLiteral("sheetloupe-3.png"), 500ms, [this](GridView &) { finish(); });
            });
        });
    });
}

void Autotest::progressTest(const QString &out)
{
    keepSettings();
    main.sheetTabs().open({folder}, false, false, false, false);
    QTimer::singleShot(2s, this, [this, out] {
        if (isFinished())
            return;
        const qsizetype groups = main.library() ? main.library()->members().size() : 0;
        // With two groups n / 3 would be 0 and the first position would be tested twice.
        if (groups < 3) {
            finding(QStringLiteral("needs 3+ photos"));
            finish();
            return;
        }
        PreviewWindow &preview = *main.preview();
        // The full view: the picture with its progress line and nothing else.
        preview.setPanelsShown(false);
        // Set back to false in showProgressAt once the positions run out.
        Defaults::standard().setValue(QStringLiteral("previewFullView"), true);
        preview.apply();
        const int n = int(groups);
        // First, a third of the way, and last, counted from 0: ten groups give 0, 3 and 9.
        showProgressAt({0, n / 3, n - 1}, n, out);
    });
}

// The list is taken by value and loses its first entry on each call; an empty list is the signal
// to restore the panels and finish.
void Autotest::showProgressAt(QList<int> positions, int n, const QString &out)
{
    const QDir pictures(out);
    PreviewWindow &preview = *main.preview();
    if (positions.isEmpty()) {
        preview.setPanelsShown(true);
        Defaults::standard().setValue(QStringLiteral("previewFullView"), false);
        layOutContent(preview);
        snapshot(pictures.filePath(QStringLiteral("progress-restore.png")), true);
        const QRect bar = preview.progress()->geometry();
        print(QStringLiteral("Restore: bar shown %1 at x=%2 w=%3, picture from y=%4")
                  .arg(yesNo(!preview.progress()->isHidden()), coordinate(bar.x()), coordinate(bar.width()),
                       coordinate(pictureBottom(*preview.pane()))));
        finish();
        return;
    }
    const int p = positions.takeFirst();
    main.previewWiring().showLoupe(p);
    // Captures the list after takeFirst, so it holds just the positions still to come.
    QTimer::singleShot(1500ms, this, [this, positions, n, out, p] {
        if (isFinished())
            return;
        PreviewWindow &preview = *main.preview();
        layOutContent(preview);
        const PreviewProgress &progress = *preview.progress();
        // The line counts from 1: position 3 of ten must read 4 of 10. The numbers are compared,
        // while the text is only printed.
        const bool right = progress.at() == p + 1 && progress.of() == n;
        const QString line = QStringLiteral("at %1 of %2: bar says \"%3\" (%4), shown %5, bar %6 pt, picture from y=%7")
                                 .arg(p + 1)
                                 .arg(n)
                                 .arg(progress.text(), right ? QStringLiteral("right") : QStringLiteral("WRONG"),
                                      yesNo(!progress.isHidden()))
                                 .arg(progress.height())
                                 .arg(coordinate(pictureBottom(*preview.pane())));
        if (right)
            print(line);
        else
            finding(line);
        // Taken whether the numbers matched or not, so a wrong line can be looked at.
        snapshot(QDir(out).filePath(QStringLiteral("progress-%1.png").arg(p + 1)), true);
        showProgressAt(positions, n, out);
    });
}
