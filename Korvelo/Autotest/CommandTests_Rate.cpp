#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"

namespace CommandTests {

void rateTest(Autotest &test, const QString &stars, const QStringList &names)
{
    const int rating = wholeNumber(stars);
    open(test);
    test.whenOpen([&test, rating, names](const std::shared_ptr<Library> &library) {
        const QList<int> positions = chosen(test, names);
        Autotest::print(QStringLiteral("rating %1 photos %2 stars").arg(positions.size()).arg(rating));
        library->update(positions, [rating](Photo &photo) { photo.setRating(rating); });
        // The written files queue their backup copies: only then does an empty queue mean
        // they are safe.
        library->waitForWrites();
        test.quitWhenBackedUp(QStringLiteral("rating"));
    });
}

} // namespace CommandTests
