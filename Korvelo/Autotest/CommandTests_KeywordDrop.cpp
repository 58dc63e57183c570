/*
 * Applies one keyword, with an optional hierarchy, to the chosen photos of a sheet. The photos'
 * paths are gathered once the library is open and handed to the shared keyword store in one call.
 * The run then ends through the wait for the backup queue.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"

namespace CommandTests {

void keywordDropTest(Autotest &test, const QString &keyword, const QString &hierarchy, const QStringList &names)
{
    // A lone "-" stands for no hierarchy; other text is passed on as it is.
    const std::optional<QString> under = hierarchy == QLatin1String("-") ? std::nullopt : std::optional(hierarchy);
    open(test);
    test.whenOpen([&test, keyword, under, names](const std::shared_ptr<Library> &library) {
        QStringList paths;
        for (int position : chosen(test, names))
            paths.append(library->photos().at(position).url());
        Autotest::print(QStringLiteral("dropping %1 photos onto keyword ").arg(paths.size()) + keyword
                        + (under ? QStringLiteral(" (") + *under + u')' : QString()));
        KeywordStore::shared().applyToFiles({keyword}, under, paths);
        // The written files queue their backup copies: only then does an empty queue mean
        // they are safe.
        library->waitForWrites();
        test.quitWhenBackedUp(QStringLiteral("keyword drop"));
    });
}

} // namespace CommandTests
