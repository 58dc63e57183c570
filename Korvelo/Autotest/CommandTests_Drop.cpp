/*
 * Drops the chosen photos of a sheet onto a folder, as a copy or a move, and reports any that
 * failed. The destination is made absolute before the sheet is opened, and the photos are picked
 * once the library is there. The run is ended from the drop's own callback, through the wait for
 * the backup queue.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/MainController.h"

#include <QDir>
#include <QFileInfo>

namespace CommandTests {

void dropTest(Autotest &test, const QString &dest, const QString &mode, const QStringList &names)
{
    // Any word but exactly "move" is treated as a copy.
    const bool move = mode == QLatin1String("move");
    const QString folder = QDir::cleanPath(QFileInfo(dest).absoluteFilePath());
    open(test);
    // All but test are captured by value, so the callback doesn't need this function's locals.
    test.whenOpen([&test, folder, move, names](const std::shared_ptr<Library> &library) {
        QList<Photo> photos;
        QStringList quoted;
        for (int position : chosen(test, names)) {
            photos.append(library->photos().at(position));
            quoted.append(u'"' + photos.last().name() + u'"');
        }
        Autotest::print(QStringLiteral("dropping [") + quoted.join(QStringLiteral(", ")) + QStringLiteral("] onto ") + folder
                        + (move ? QStringLiteral(" (move)") : QStringLiteral(" (copy)")));
        // The copies the drop caused reach the backup queue just after it ends, within the
        // wait's first pause.
        test.main.folderChanges().performPhotoDrop(photos, folder, move, [&test](const QStringList &failures) {
            if (!failures.isEmpty())
                test.finding(QStringLiteral("drop failures: ") + failures.join(QStringLiteral(", ")));
            test.quitWhenBackedUp(QStringLiteral("drop"));
        });
    });
}

} // namespace CommandTests
