#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/Beep.h"
#include "Korvelo/Common/FormLabels.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"

namespace ToolBatch {

std::optional<QList<int>> photos(MainController &main, const QString &verb)
{
    if (!main.library())
        return std::nullopt;
    if (QList<int> chosen = main.sheetTargets().opPhotos(); !chosen.isEmpty())
        return chosen;
    Beep::sound();
    main.windowMessages().showBanner(QStringLiteral("Select the photos to ") + verb + QStringLiteral(" first."), false,
                                     false);
    return std::nullopt;
}

bool confirm(MainController &main, const Alert &question)
{
    return main.quiet() || main.windowMessages().runAlert(question) == 0;
}

void reportCount(const QPointer<MainController> &main, const QString &title, qsizetype count,
                 const QStringList &failures)
{
    if (!main)
        return;
    if (failures.isEmpty()) {
        main->windowMessages().showBanner(title + QStringLiteral(": ") + FormLabels::photoCount(count), true, false);
        return;
    }
    const Alert alert{title + QStringLiteral(": %1 of %2 done").arg(count - failures.size()).arg(count),
                      failures.mid(0, listedFailures).join(u'\n'), {QStringLiteral("OK")}, QString()};
    if (main->quiet() && !main->windowMessages().alertRunner())
        qWarning("Korvelo: %s: %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informative));
    else
        main->windowMessages().runAlert(alert);
}

void runCounted(const QPointer<MainController> &main, Library &library, const QList<int> &targets,
                Library::Operation operation, const QString &title, Refresh refresh)
{
    library.perform(targets, std::move(operation),
                    [main, title, count = targets.size(), refresh](const QStringList &failures) {
                        if (main && refresh == Refresh::folder)
                            main->sheetTabs().rescan(std::nullopt);
                        reportCount(main, title, count, failures);
                        if (main && main->library() && refresh == Refresh::facts)
                            main->library()->loadInfo(false);
                    });
}

void reportBanner(const QPointer<MainController> &main, const QString &success, const QStringList &failures)
{
    if (!main)
        return;
    if (failures.isEmpty())
        main->windowMessages().showBanner(success, true, false);
    else
        main->windowMessages().showBanner(failures.join(QStringLiteral("; ")), false, false);
}

} // namespace ToolBatch
