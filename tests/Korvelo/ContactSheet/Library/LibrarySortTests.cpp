/*
 * Tests the order in which a Library shows its photos: by built-in keys, face size, a random draw,
 * a hand-made arrangement and custom sorts, each alone or together with a filter. The fixture
 * opens one sheet of four RAW photos, and the tests change its sort, direction or filter and
 * compare the names shown. Arrangements are kept in a file found through the library's key, and
 * custom sorts in the settings, so both live outside the Library object. Ties and fallbacks matter
 * as much as the keys, and many expected lists are chosen to show them.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "Korvelo/ContactSheet/Library/Arrangements.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Platform/Settings/Defaults.h"

#include <QFile>

namespace {

// Four RAW photos whose keys disagree: capture time, stars, colour class and name each
// give another order. IMG_2 and IMG_10 were taken in the same second.
class LibrarySort : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The braces hold stars, colour class and tag: two stars, class 3, not tagged.
        raw("IMG_1", {2, 3, false}, "2024-06-15T10:00:05");
        raw("IMG_2", {5, 0, false}, "2024-06-15T10:00:00");
        raw("IMG_10", {5, 1, false}, "2024-06-15T10:00:00");
        raw("IMG_3", {0, 8, true}, "2024-06-15T09:00:00");
        // Opened last, when the four photos are already in the folder.
        library = open();
    }
    void TearDown() override
    {
        // The settings outlive a single test, so a custom sort left here would be seen by the next
        // one.
        Defaults::standard().remove("customSorts");
        LibraryTest::TearDown();
    }

    QString path(const QString &stem) const { return folder() + "/" + stem + ".CR3"; }
    QStringList shown() const { return shownNames(*library); }

    std::shared_ptr<Library> library;
};

} // namespace

TEST_F(LibrarySort, ByKeysThenByFileNameInTheFileManagersOrder)
{
    struct Case
    {
        SortMethod sort;
        bool reverse;
        QStringList expected;
    };
    // IMG_2 comes before IMG_10 because digits in names compare as numbers. Colour classes run 1,
    // 3, 8 and then 0: a photo without a class goes last, not first.
    const QList<Case> cases = {
        {SortMethod::captureTime, false, {"IMG_3.CR3", "IMG_2.CR3", "IMG_10.CR3", "IMG_1.CR3"}},
        {SortMethod::filename, false, {"IMG_1.CR3", "IMG_2.CR3", "IMG_3.CR3", "IMG_10.CR3"}},
        {SortMethod::colorClass, false, {"IMG_10.CR3", "IMG_1.CR3", "IMG_3.CR3", "IMG_2.CR3"}},
        {SortMethod::rating, false, {"IMG_2.CR3", "IMG_10.CR3", "IMG_1.CR3", "IMG_3.CR3"}},
        // Reversed: fewest stars first, equal ratings in reverse name order.
        {SortMethod::rating, true, {"IMG_3.CR3", "IMG_1.CR3", "IMG_10.CR3", "IMG_2.CR3"}},
        // A custom sort without a usable definition falls back to capture order.
        {SortMethod::custom, false, {"IMG_3.CR3", "IMG_2.CR3", "IMG_10.CR3", "IMG_1.CR3"}},
    };
    for (const Case &c : cases) {
        // Set for each case, so that the reversed one doesn't carry over into the next.
        library->setReversed(c.reverse);
        library->setSort(c.sort);
        EXPECT_EQ(shown(), c.expected) << qPrintable(SortMethods::toString(c.sort)) << (c.reverse ? " reversed" : "");
    }
}

TEST_F(LibrarySort, FaceSizeLargestFirstAndRandomKeepsItsDraw)
{
    // IMG_2 and IMG_10 get no size and must follow the measured photos.
    library->setFaceSizes({{path("IMG_1"), 0.5}, {path("IMG_3"), 0.9}});
    library->setSort(SortMethod::faceSize);
    EXPECT_EQ(shown(), (QStringList{"IMG_3.CR3", "IMG_1.CR3", "IMG_2.CR3", "IMG_10.CR3"}));

    library->setSort(SortMethod::random);
    const QStringList drawn = shown();
    // Four different names prove that the draw neither lost nor repeated a photo.
    EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()).size(), 4);
    // An empty filter hides nothing but makes the sheet build its list again, which must not draw
    // anew.
    library->setFilter(SheetFilter());
    EXPECT_EQ(shown(), drawn) << "re-applying keeps the draw";
}

TEST_F(LibrarySort, ArrangedPhotosFirstThenTheRestByCaptureTime)
{
    // The second path is no photo of this sheet. It isn't shown but stays in the saved file, so
    // reading the arrangement gives all three paths back.
    library->setArrangement({path("IMG_1"), "/gone/IMG_9.CR3", path("IMG_10")});
    library->setSort(SortMethod::arrangement);
    EXPECT_EQ(shown(), (QStringList{"IMG_1.CR3", "IMG_10.CR3", "IMG_3.CR3", "IMG_2.CR3"}));
    EXPECT_EQ(Arrangements::read(library->key()), (QStringList{path("IMG_1"), "/gone/IMG_9.CR3", path("IMG_10")}));

    // Another Library of the same folder reads the file.
    const auto again = open();
    again->setSort(SortMethod::arrangement);
    EXPECT_EQ(shownNames(*again), shown());

    // A file naming a photo twice (written by hand, or by another program) places it where
    // it first stands.
    library->setArrangement({path("IMG_10"), path("IMG_1"), path("IMG_10")});
    library->setSort(SortMethod::arrangement);
    // IMG_10 counts at its first place, 0, and not at 2. The two photos not named follow by
    // capture time, IMG_3 from 09:00 before IMG_2 from 10:00.
    EXPECT_EQ(shown(), (QStringList{"IMG_10.CR3", "IMG_1.CR3", "IMG_3.CR3", "IMG_2.CR3"}));
}

TEST_F(LibrarySort, ArrangeMovesPhotosBeforeTheDropTarget)
{
    library->setSort(SortMethod::arrangement); // no file yet: capture order
    // The sheet starts as 3, 2, 10, 1; dropping IMG_1 at position 0 gives 1, 3, 2, 10.
    library->arrange({path("IMG_1")}, 0);
    EXPECT_EQ(shown(), (QStringList{"IMG_1.CR3", "IMG_3.CR3", "IMG_2.CR3", "IMG_10.CR3"}));
    EXPECT_EQ(Arrangements::read(library->key()).size(), 4) << "the first drag saves every photo";

    // Taking out 3 and 2 leaves 1, 10. Position 99 lies past the end, so both are appended and
    // keep their order.
    library->arrange({path("IMG_3"), path("IMG_2")}, 99);
    EXPECT_EQ(shown(), (QStringList{"IMG_1.CR3", "IMG_10.CR3", "IMG_3.CR3", "IMG_2.CR3"})) << "beyond the end appends";

    // The target is the photo shown at position 1, IMG_10, and IMG_2 is put in front of it: 1, 10,
    // 3, 2 becomes 1, 2, 10, 3.
    library->arrange({path("IMG_2")}, 1);
    EXPECT_EQ(shown(), (QStringList{"IMG_1.CR3", "IMG_2.CR3", "IMG_10.CR3", "IMG_3.CR3"}));
}

TEST_F(LibrarySort, DroppingPhotosOntoThemselvesChangesNothing)
{
    library->setSort(SortMethod::arrangement);
    library->arrange({path("IMG_2")}, 1); // IMG_2 is shown at position 1
    EXPECT_FALSE(QFile::exists(Arrangements::file(library->key()))) << "no arrangement made";
    EXPECT_EQ(shown(), (QStringList{"IMG_3.CR3", "IMG_2.CR3", "IMG_10.CR3", "IMG_1.CR3"}));

    // A real move first, giving 10, 1, 3, 2, so that the drops below have a moved group to land
    // on.
    library->arrange({path("IMG_10"), path("IMG_1")}, 0);
    const QStringList arranged = shown();
    library->arrange({path("IMG_10"), path("IMG_1")}, 1); // onto IMG_1, one of the moved
    EXPECT_EQ(shown(), arranged);
    library->arrange({path("IMG_10"), path("IMG_1")}, 0); // onto IMG_10
    EXPECT_EQ(shown(), arranged);
}

TEST_F(LibrarySort, CurrentOrderListsShownPhotosThenHiddenOnesByTime)
{
    library->setSort(SortMethod::filename);
    SheetFilter filter;
    filter.stars = {5};
    library->setFilter(filter);
    EXPECT_EQ(shown(), (QStringList{"IMG_2.CR3", "IMG_10.CR3"}));
    // The hidden photos follow by capture time although the sheet is sorted by name: IMG_3 from
    // 09:00 before IMG_1 from 10:00:05.
    EXPECT_EQ(library->currentOrder(), (QStringList{path("IMG_2"), path("IMG_10"), path("IMG_3"), path("IMG_1")}));
}

TEST_F(LibrarySort, CustomSortComparesEvaluatedKeysWithNumbersAsNumbers)
{
    CustomSort byStars;
    byStars.name = "By stars";
    byStars.primary = "{rating}";
    byStars.secondary = "{colorclassval}";
    byStars.reverseSecondary = true;
    CustomSort::setAll({byStars});
    // The sort's keys are expressions, and this function supplies the values for the photo at a
    // position. The list is captured by value, so the function doesn't reach back into the
    // library.
    library->setContextFor([photos = library->photos()](int index) {
        const Photo &photo = photos.at(index);
        return Variables::Context(photo.url(), PhotoInfo(), photo.rating(), photo.colorClass(), photo.isTagged());
    });
    library->setSort(SortMethod::custom);
    library->setCustomName(QStringLiteral("By stars"));
    // Stars 0, 2, then the two fives by class, reversed: class 1 before class 0.
    EXPECT_EQ(shown(), (QStringList{"IMG_3.CR3", "IMG_1.CR3", "IMG_10.CR3", "IMG_2.CR3"}));
    // Reversing turns the finished order round as a whole, so the secondary key flips as well:
    // IMG_2 now stands before IMG_10.
    library->setReversed(true);
    EXPECT_EQ(shown(), (QStringList{"IMG_2.CR3", "IMG_10.CR3", "IMG_1.CR3", "IMG_3.CR3"}));

    library->setReversed(false);
    // No sort of this name is defined, so the method stays custom but has no keys to work with.
    library->setCustomName(QStringLiteral("Deleted sort"));
    EXPECT_EQ(shown(), (QStringList{"IMG_3.CR3", "IMG_2.CR3", "IMG_10.CR3", "IMG_1.CR3"})) << "capture order";
}

TEST_F(LibrarySort, FilterHidesPhotosAndTimeRangesNeedFacts)
{
    SheetFilter tagged;
    tagged.view = SheetFilter::View::tagged;
    library->setFilter(tagged);
    EXPECT_EQ(shown(), QStringList{"IMG_3.CR3"});

    SheetFilter morning;
    // Both ends belong to the range: IMG_2 and IMG_10 lie on its start and IMG_1 on its end, and
    // all three are shown.
    morning.time = SheetFilter::TimeRange{QDateTime::fromString("2024-06-15T10:00:00Z", Qt::ISODate),
                                          QDateTime::fromString("2024-06-15T10:00:05Z", Qt::ISODate)};
    library->setFilter(morning);
    EXPECT_EQ(shown(), (QStringList{"IMG_2.CR3", "IMG_10.CR3", "IMG_1.CR3"}));

    const auto fresh = Library::make({folder()}, false); // facts not arrived yet
    fresh->setFilter(morning);
    // Without a known capture time a photo can't be placed in the range, so it is hidden rather
    // than shown.
    EXPECT_TRUE(fresh->members().isEmpty());

    library->setFilter(SheetFilter());
    EXPECT_EQ(library->members().size(), 4);
}
