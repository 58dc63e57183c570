/*
 * Gives the command tests their shared steps: opening the run's folder, finding photos by name and
 * telling when their capture facts are in. The functions keep no state and read the library afresh
 * from the main controller at each call, so they follow whichever sheet is shown.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"

#include <QSet>

#include <algorithm>

namespace CommandTests {

void open(Autotest &test)
{
    test.main.sheetTabs().open({test.folder}, false, false, false, false);
}

void openUnstacked(Autotest &test)
{
    open(test);
    test.main.sheetToolbarCommands().setStacked(false, false);
}

QList<int> chosen(const Autotest &test, const QStringList &names)
{
    const QSet<QString> wanted(names.begin(), names.end());
    QList<int> positions;
    const std::shared_ptr<Library> &library = test.main.library();
    if (!library)
        return positions;
    for (int at = 0; at < library->photos().size(); ++at)
        if (wanted.contains(library->photos().at(at).name()))
            positions.append(at);
    return positions;
}

bool factsRead(const Autotest &test)
{
    const std::shared_ptr<Library> &library = test.main.library();
    if (!library || library->infos().isEmpty())
        return false;
    const QList<std::optional<PhotoInfo>> &infos = library->infos();
    // An empty list is turned away above because all_of would call it complete.
    return std::all_of(infos.begin(), infos.end(), [](const auto &info) { return info.has_value(); });
}

int wholeNumber(const QString &text)
{
    bool read = false;
    // "12" gives 12; "12a", an empty text and "3000000000", too large for an int, give 0.
    const int number = text.toInt(&read);
    return read ? number : 0;
}

} // namespace CommandTests
