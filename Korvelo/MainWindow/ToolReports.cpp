/*
 * Shared steps for the batch commands: pick the photos, ask before going on, and tell the result.
 * A command gets its photo list from photos() first, runs its batch, then hands the failure lines
 * to one of the two reports. An empty failure list is what marks success in both, so a failed
 * photo that adds no line is counted as done.
 */
#include "Korvelo/MainWindow/ToolReports.h"

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/Beep.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"

namespace ToolReports {

namespace {

constexpr int failuresShown = 12;

} // namespace

std::optional<QList<int>> photos(MainController &main, const QString &verb)
{
    if (!main.library())
        return std::nullopt;
    const QList<int> chosen = main.sheetTargets().opPhotos();
    if (!chosen.isEmpty())
        return chosen;
    // An empty selection gives nullopt like a missing sheet, so the caller has one case to test
    // and a returned list holds at least one photo.
    Beep::sound();
    main.windowMessages().showBanner(QStringLiteral("Select the photos to ") + verb + QStringLiteral(" first."), false, false);
    return std::nullopt;
}

QString counted(int count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

void reportEach(MainController &main, const QString &title, int count, const QStringList &failures)
{
    if (failures.isEmpty()) {
        main.windowMessages().showBanner(title + QStringLiteral(": ") + counted(count, QStringLiteral("photo")), true, false);
        return;
    }
    // The done count is the total less the failure lines, so it needs one line per failed photo.
    // With count 20 and 15 lines it reads "5 of 20 done", and the alert lists 12 of the 15.
    const QString message = title + QStringLiteral(": %1 of %2 done").arg(count - failures.size()).arg(count);
    const QString lines = failures.mid(0, failuresShown).join(QLatin1Char('\n'));
    if (main.quiet) {
        qWarning("Korvelo: %s: %s", qUtf8Printable(message), qUtf8Printable(lines));
        return;
    }
    main.windowMessages().runAlert(Alert{message, lines, {QStringLiteral("OK")}, QString()});
}

void reportTogether(MainController &main, const QStringList &failures, const QString &success)
{
    if (failures.isEmpty())
        main.windowMessages().showBanner(success, true, false);
    else
        main.windowMessages().showBanner(failures.join(QStringLiteral("; ")), false, false);
}

bool confirm(MainController &main, const QString &message, const QString &informative, const QString &button)
{
    // The buttons are passed as `button`, then cancel, so index 0 means go on and other answers
    // refuse. The quiet test comes first and skips the alert.
    return main.quiet || main.windowMessages().runAlert(Alert{message, informative, {button, Alert::cancel}, QString()}) == 0;
}

} // namespace ToolReports
