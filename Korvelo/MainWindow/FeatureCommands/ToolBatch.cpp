/*
 * Gives the batch commands a common course: pick the photos, ask if needed, run the operation on
 * the library and report once. The completion handlers can run after the command has returned, so
 * they hold LiveNeighbours and test it before they touch the window. Choosing and confirming
 * happen while the command itself runs and use the plain neighbours.
 */
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"

namespace ToolBatch {

std::optional<QList<int>> photos(const CommandNeighbours &neighbours, const QString &verb)
{
    if (!neighbours.window.library())
        return std::nullopt;
    if (QList<int> chosen = neighbours.targets.opPhotos(); !chosen.isEmpty())
        return chosen;
    Beep::sound();
    neighbours.messages.showBanner(QStringLiteral("Select the photos to ") + verb + QStringLiteral(" first."), false,
                                   false);
    return std::nullopt;
}

bool confirm(const CommandNeighbours &neighbours, const Alert &question)
{
    // The answer is the index of the button, so 0 is the first; the self-test check stands before
    // it and keeps the alert from opening.
    return neighbours.window.selfTestRun() || neighbours.messages.runAlert(question) == 0;
}

void reportCount(const LiveNeighbours &live, const QString &title, qsizetype count,
                 const QStringList &failures)
{
    if (!live)
        return;
    if (failures.isEmpty()) {
        live->messages.showBanner(title + QStringLiteral(": ") + FormLabels::photoCount(count), true, false);
        return;
    }
    // The failures are taken as one line for each failed photo: 20 photos with 15 lines give "5 of
    // 20 done" and list 12 of the 15.
    const Alert alert{title + QStringLiteral(": %1 of %2 done").arg(count - failures.size()).arg(count),
                      failures.mid(0, listedFailures).join(u'\n'), {QStringLiteral("OK")}, QString()};
    // A self-test run with an alert runner set still gets the alert; the log is for a run without
    // one.
    if (live->window.selfTestRun() && !live->messages.alertRunner())
        qWarning("Korvelo: %s: %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informative));
    else
        live->messages.runAlert(alert);
}

void runCounted(const LiveNeighbours &live, Library &library, const QList<int> &targets,
                Library::Operation operation, const QString &title, Refresh refresh)
{
    library.perform(targets, std::move(operation),
                    [live, title, count = targets.size(), refresh](const QStringList &failures) {
                        if (live && refresh == Refresh::folder)
                            live->loading.rescan(std::nullopt);
                        reportCount(live, title, count, failures);
                        // The library is asked for anew, since the window may hold another one by
                        // now, or none.
                        if (live && live->window.library() && refresh == Refresh::facts)
                            live->window.library()->loadInfo(false);
                    });
}

void reportBanner(const LiveNeighbours &live, const QString &success, const QStringList &failures)
{
    if (!live)
        return;
    if (failures.isEmpty())
        live->messages.showBanner(success, true, false);
    else
        live->messages.showBanner(failures.join(QStringLiteral("; ")), false, false);
}

} // namespace ToolBatch
