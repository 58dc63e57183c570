/*
 * Checks how the sheet chooses photos: the texts sort methods and views are saved under, whether a
 * filter can hide anything at all, and whether it shows a given photo. rated() builds a photo with
 * only the fields a filter looks at, and capturedAt() the separately loaded facts with only a
 * capture date. A photo is passed to shows() with its index and those facts, which may be missing.
 */
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/ContactSheet/Library/SortMethod.h"

#include <gtest/gtest.h>

namespace {

Photo rated(qint64 rating, qint64 colorClass = 0, bool tagged = false, bool locked = false)
{
    Photo photo(QStringLiteral("/sheet/IMG_1.CR3"));
    photo.setRating(rating);
    photo.setColorClass(colorClass);
    photo.setTagged(tagged);
    photo.setLocked(locked);
    return photo;
}

PhotoInfo capturedAt(const QString &iso)
{
    PhotoInfo info;
    info.captureDate = QDateTime::fromString(iso, Qt::ISODate);
    return info;
}

} // namespace

TEST(SortMethods, RawTextsRoundTripAndTheEverydayListLeavesOutPersonAndCustomSorts)
{
    for (SortMethod method : SortMethods::allCases())
        EXPECT_EQ(SortMethods::fromString(SortMethods::toString(method)), method);
    EXPECT_EQ(SortMethods::toString(SortMethod::colorClass), "Color Class");
    EXPECT_EQ(SortMethods::fromString("Filename"), SortMethod::filename);
    // The look-up is case-sensitive, and an unknown text gives an empty result instead of a
    // default method.
    EXPECT_EQ(SortMethods::fromString("filename"), std::nullopt);
    EXPECT_EQ(SortMethods::allCases().size(), 9);
    // The order counts here too: seven of the nine methods, compared as a list.
    EXPECT_EQ(SortMethods::everyday(),
              (QList<SortMethod>{SortMethod::captureTime, SortMethod::modificationTime, SortMethod::filename,
                                 SortMethod::colorClass, SortMethod::rating, SortMethod::arrangement, SortMethod::random}));
}

TEST(SheetFilterNarrows, OnlyWhenSomeTestCanHideAPhoto)
{
    struct Case
    {
        const char *name;
        std::function<void(SheetFilter &)> change;
        bool narrows;
    };
    // The rows with a test switched off keep their narrowed set, so they show that the switch
    // decides and not the set alone. The time range row counts as narrowing whatever its two ends
    // are.
    const QList<Case> cases = {
        {"default", [](SheetFilter &) {}, false},
        {"some stars", [](SheetFilter &f) { f.stars = {3, 4, 5}; }, true},
        {"some stars, star test off", [](SheetFilter &f) { f.stars = {3, 4, 5}; f.starsOn = false; }, false},
        {"some classes", [](SheetFilter &f) { f.classes = {0}; }, true},
        {"some classes, class test off", [](SheetFilter &f) { f.classes = {0}; f.classesOn = false; }, false},
        {"tagged view", [](SheetFilter &f) { f.view = SheetFilter::View::tagged; }, true},
        {"unlocked only", [](SheetFilter &f) { f.locked = false; }, true},
        {"time range", [](SheetFilter &f) { f.time = SheetFilter::TimeRange{QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()}; }, true},
    };
    for (const Case &c : cases) {
        SheetFilter filter;
        c.change(filter);
        EXPECT_EQ(filter.narrows(), c.narrows) << c.name;
    }
}

TEST(SheetFilterShows, ClampsRatingsAndTestsEachField)
{
    SheetFilter zeroOnly;
    zeroOnly.stars = {0};
    EXPECT_TRUE(zeroOnly.shows(0, rated(-1), std::nullopt)) << "a rejected photo counts as unrated";
    SheetFilter fiveOnly;
    fiveOnly.stars = {5};
    // A rating of 7 is clamped to 5 and so passes a filter for five stars; just above, -1 is
    // clamped to 0.
    EXPECT_TRUE(fiveOnly.shows(0, rated(7), std::nullopt));
    EXPECT_FALSE(fiveOnly.shows(0, rated(4), std::nullopt));

    SheetFilter redOnly;
    redOnly.classes = {1};
    EXPECT_TRUE(redOnly.shows(0, rated(0, 1), std::nullopt));
    EXPECT_FALSE(redOnly.shows(0, rated(0, 0), std::nullopt));

    SheetFilter selected;
    selected.view = SheetFilter::View::selected;
    selected.selected = {4};
    // The selection holds photo indexes, so the first argument decides here: 4 is in {4}, 3 is
    // not.
    EXPECT_TRUE(selected.shows(4, rated(0), std::nullopt));
    EXPECT_FALSE(selected.shows(3, rated(0), std::nullopt));

    SheetFilter untagged;
    untagged.view = SheetFilter::View::untagged;
    EXPECT_FALSE(untagged.shows(0, rated(0, 0, true), std::nullopt));

    SheetFilter locked;
    // The lock test has three states: left unset it hides nothing, true shows locked photos, and
    // false, as in the table above, narrows to unlocked ones.
    locked.locked = true;
    EXPECT_TRUE(locked.shows(0, rated(0, 0, false, true), std::nullopt));
    EXPECT_FALSE(locked.shows(0, rated(0), std::nullopt));
}

TEST(SheetFilterShows, TimeRangeIncludesBothEndsAndHidesPhotosWithoutFacts)
{
    SheetFilter filter;
    filter.time = SheetFilter::TimeRange{QDateTime::fromString("2024-06-15T10:00:00Z", Qt::ISODate),
                                         QDateTime::fromString("2024-06-15T12:00:00Z", Qt::ISODate)};
    EXPECT_TRUE(filter.shows(0, rated(0), capturedAt("2024-06-15T10:00:00Z")));
    EXPECT_TRUE(filter.shows(0, rated(0), capturedAt("2024-06-15T12:00:00Z")));
    // One second past the end is already outside, while the end itself is inside.
    EXPECT_FALSE(filter.shows(0, rated(0), capturedAt("2024-06-15T12:00:01Z")));
    EXPECT_FALSE(filter.shows(0, rated(0), std::nullopt)) << "facts not arrived yet";
    EXPECT_FALSE(filter.shows(0, rated(0), PhotoInfo())) << "no capture date";
}

TEST(SheetFilterView, RawTexts)
{
    EXPECT_EQ(SheetFilter::toString(SheetFilter::View::untagged), "Untagged");
    EXPECT_EQ(SheetFilter::viewFromString("Selected"), SheetFilter::View::selected);
    EXPECT_EQ(SheetFilter::viewFromString("selected"), std::nullopt);
}
