/*
 * Checks how faces are found in a photo, cached and cropped, and how the face under a point is
 * chosen. The finder tests write small JPEGs to a temporary folder and swap the face engine for a
 * function with fixed boxes and a counter, so a search that should not have run shows up in the
 * count. Answers to new searches arrive later, so tests wait for them; a cached photo answers
 * inside the call. The crop and point tests call static functions and need no finder.
 */
#include "Korvelo/PreviewWindow/FaceFinder.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/Wait.h"

#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace {

IdentifiedFace faceAt(double x, double y, double w, double h)
{
    return {QRectF(x, y, w, h), std::nullopt};
}

// A finder whose face engine answers fixed boxes and counts its searches.
struct FakeFaces
{
    std::shared_ptr<std::atomic<int>> searches = std::make_shared<std::atomic<int>>(0);
    QList<IdentifiedFace> boxes = {faceAt(0.4, 0.4, 0.2, 0.2)};
    // The engine takes its own copy of the boxes when the struct is built, so both fields above
    // must be declared before the finder, and changing them later does not reach it.
    FaceFinder finder{[searches = searches, boxes = boxes](const QImage &) {
        ++*searches;
        return boxes;
    }};
};

struct FaceFinderTest : testing::Test
{
    QTemporaryDir folder;

    QString photo(int number)
    {
        return ImageFiles::writeJpeg(folder.filePath(QStringLiteral("IMG_%1.jpg").arg(number)), QSize(64, 48));
    }
};

// Turns the callback into a return value by waiting until it has run. On a timeout the test is
// marked failed and an empty result comes back, so the caller carries on.
FaceFinder::Found findNow(FaceFinder &finder, const QString &url)
{
    std::optional<FaceFinder::Found> answer;
    finder.find(url, [&](const FaceFinder::Found &found) { answer = found; });
    EXPECT_TRUE(Wait::until([&] { return answer.has_value(); }));
    return answer.value_or(FaceFinder::Found{});
}

} // namespace

TEST_F(FaceFinderTest, ThreeCallsShareOneSearchAndAreAnsweredInOrder)
{
    FakeFaces fake;
    const QString url = photo(1);
    QList<int> answered;
    for (int call = 0; call < 3; ++call)
        fake.finder.find(url, [&answered, call](const FaceFinder::Found &found) {
            EXPECT_EQ(found.faces.size(), 1);
            answered.append(call);
        });
    ASSERT_TRUE(Wait::until([&] { return answered.size() == 3; }));
    EXPECT_EQ(answered, (QList<int>{0, 1, 2}));
    EXPECT_EQ(*fake.searches, 1);
}

TEST_F(FaceFinderTest, ACachedPhotoIsAnsweredBeforeFindReturns)
{
    FakeFaces fake;
    const QString url = photo(1);
    const FaceFinder::Found first = findNow(fake.finder, url);
    EXPECT_EQ(first.image.size(), QSize(64, 48));
    bool answered = false;
    // There is no wait before the check, so this passes only if the callback runs within the call
    // itself.
    fake.finder.find(url, [&](const FaceFinder::Found &) { answered = true; });
    EXPECT_TRUE(answered);
    ASSERT_TRUE(fake.finder.cached(url));
    EXPECT_EQ(fake.finder.cached(url)->faces.size(), 1);
    EXPECT_EQ(*fake.searches, 1);
}

TEST_F(FaceFinderTest, TheFortyFirstPhotoEvictsTheFirstHoweverOftenItWasAskedFor)
{
    FakeFaces fake;
    const QString first = photo(0);
    findNow(fake.finder, first);
    for (int number = 1; number <= 40; ++number) {
        findNow(fake.finder, photo(number));
        // Asking again must not renew the photo's place: eviction goes by order of arrival, not by
        // last use.
        fake.finder.find(first, [](const FaceFinder::Found &) {});
    }
    // The last round asked for photo 0 after photo 40 had pushed it out, which starts a new
    // search. A wait here could let that answer back into the cache and push out photo 1.
    EXPECT_FALSE(fake.finder.cached(first));
    EXPECT_TRUE(fake.finder.cached(folder.filePath(QStringLiteral("IMG_1.jpg"))));
}

TEST_F(FaceFinderTest, APhotoThatCantBeReadNeverAnswersAndIsSearchedAgain)
{
    FakeFaces fake;
    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    bool answered = false;
    fake.finder.find(broken, [&](const FaceFinder::Found &) { answered = true; });
    ASSERT_TRUE(Wait::until([&] { return !fake.finder.isSearching(broken); }));
    fake.finder.find(broken, [&](const FaceFinder::Found &) { answered = true; });
    // A failed read is not remembered, so the second request starts over. The engine's count stays
    // at 0 because decoding fails before it is called.
    EXPECT_TRUE(fake.finder.isSearching(broken));
    ASSERT_TRUE(Wait::until([&] { return !fake.finder.isSearching(broken); }));
    EXPECT_FALSE(answered);
    EXPECT_FALSE(fake.finder.cached(broken));
    EXPECT_EQ(*fake.searches, 0);
}

TEST_F(FaceFinderTest, FacesBelowAHundredthOfAPercentAreDropped)
{
    FakeFaces fake;
    // The areas are 0.009 × 0.01 = 0.00009 and 0.01 × 0.01 = 0.0001 of the picture; the limit
    // itself is kept.
    fake.boxes = {faceAt(0.1, 0.1, 0.009, 0.01), faceAt(0.5, 0.5, 0.01, 0.01)};
    FaceFinder finder([boxes = fake.boxes](const QImage &) { return boxes; });
    const FaceFinder::Found found = findNow(finder, photo(1));
    ASSERT_EQ(found.faces.size(), 1);
    EXPECT_EQ(found.faces[0].box, QRectF(0.5, 0.5, 0.01, 0.01));
}

TEST_F(FaceFinderTest, WithoutAFaceEngineAPhotoHasNoFaces)
{
    FaceFinder finder;
    const FaceFinder::Found found = findNow(finder, photo(1));
    EXPECT_TRUE(found.faces.isEmpty());
    EXPECT_FALSE(found.image.isNull());
}

TEST(FaceCrop, CutsASquareOfNineteenTenthsTheFacesLargerSide)
{
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // The box is 200 by 100 pixels, so the side is 1.9 × 200 = 380. At the corner, the part beyond
    // the picture is cut off and the crop is no longer square.
    EXPECT_EQ(FaceFinder::crop(picture, QRectF(0.45, 0.45, 0.1, 0.1)).size(), QSize(380, 380));
    const QImage corner = FaceFinder::crop(picture, QRectF(0, 0.9, 0.1, 0.1));
    EXPECT_LT(corner.width(), 380);
    EXPECT_NE(corner.width(), corner.height());
    EXPECT_TRUE(FaceFinder::crop(picture, QRectF(3, 3, 0.1, 0.1)).isNull());
}

TEST(FaceCrop, CountsTheBoxFromTheBottom)
{
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixelColor(x, y, Qt::white); // the top half
    // Counted from the bottom, 0.7 to 0.8 is rows 20 to 30 from the top, in the white half.
    // Counted from the top it would be rows 70 to 80, which are black.
    const QImage top = FaceFinder::crop(picture, QRectF(0.45, 0.7, 0.1, 0.1));
    EXPECT_EQ(top.pixelColor(top.width() / 2, top.height() / 2), QColor(Qt::white));
}

TEST(FaceAtPoint, TakesTheFaceWithinItsMarginAndTheNearestOfTwo)
{
    const IdentifiedFace left = faceAt(0.2, 0.2, 0.1, 0.1);
    // The face spans 0.2 to 0.3. A point 0.05 left of it still counts, one 0.07 left does not.
    EXPECT_EQ(FaceFinder::face({0.15, 0.25}, {left})->box, left.box);
    EXPECT_FALSE(FaceFinder::face({0.13, 0.25}, {left}));
    // Centres at 0.3125 and 0.4375, exact in binary.
    const IdentifiedFace first = faceAt(0.25, 0.25, 0.125, 0.125);
    const IdentifiedFace second = faceAt(0.375, 0.25, 0.125, 0.125);
    EXPECT_EQ(FaceFinder::face({0.42, 0.3125}, {first, second})->box, second.box);
    // On equal distance the earlier face wins.
    EXPECT_EQ(FaceFinder::face({0.375, 0.3125}, {first, second})->box, first.box);
}
