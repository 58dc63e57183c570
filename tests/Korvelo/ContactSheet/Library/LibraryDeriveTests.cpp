/*
 * Checks Library::derive, which builds a new Library from an earlier one plus the paths that went
 * and the paths that came, in place of a full scan. The tests open a sheet, change its files and
 * derive from it, then compare what was carried over: facts, person photos, random order and the
 * count of other files. Where the change is unclear or too large, derive must return null so that
 * the caller rescans.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "tests/support/Wait.h"

#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {

class LibraryDerive : public LibraryTest
{
protected:
    // Numbers are padded to two digits, so "NEW_%1.JPG" with i = 7 gives NEW_07.JPG. The returned
    // paths can go straight to derive as the added files.
    QSet<QString> touchAll(const QString &pattern, int count)
    {
        QSet<QString> paths;
        for (int i = 0; i < count; ++i)
            paths.insert(touch(pattern.arg(i, 2, 10, QLatin1Char('0'))));
        return paths;
    }
};

} // namespace

TEST_F(LibraryDerive, HandlesUpToFiftyAddedFiles)
{
    touch("IMG_A.JPG");
    const auto old = open();
    QSet<QString> added = touchAll("NEW_%1.JPG", 50);
    const auto derived = Library::derive(*old, {}, added);
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->photos().size(), 51);
    EXPECT_EQ(derived->infos().size(), 51);
    // Checked without any wait: a derived sheet must be ready as soon as it is returned.
    EXPECT_TRUE(derived->isMetadataReady());

    // NEW_00 to NEW_49 are in the set already, so this is the 51st file. The earlier sheet still
    // holds its one photo and can be derived from again.
    added.insert(touch("NEW_50.JPG"));
    EXPECT_FALSE(Library::derive(*old, {}, added)) << "51 added files: rescan";
}

TEST_F(LibraryDerive, KeptPhotosKeepTheirFactsAndNewOnesAreReadAtOnce)
{
    raw("IMG_1", {4, 0, false}, "2024-06-15T10:00:00");
    const auto old = open();
    old->countOtherFiles();
    // The count runs in the background and must have arrived, or there would be nothing for the
    // derived sheet to take over.
    ASSERT_TRUE(Wait::until([&] { return old->otherFiles().has_value(); }));

    const QString added = raw("IMG_2", {2, 5, true}, "2024-06-15T09:00:00");
    const auto derived = Library::derive(*old, {}, {added});
    ASSERT_TRUE(derived);
    EXPECT_EQ(shownNames(*derived), (QStringList{"IMG_2.CR3", "IMG_1.CR3"})) << "sorted by the sidecar's time";
    const Photo &photo = derived->photos().at(indexOf(*derived, "IMG_2.CR3"));
    EXPECT_EQ(photo.rating(), 2);
    EXPECT_EQ(photo.colorClass(), 5);
    EXPECT_TRUE(photo.isTagged());
    EXPECT_EQ(derived->infos().at(indexOf(*derived, "IMG_1.CR3"))->captureDate, old->infos().at(0)->captureDate);
    EXPECT_EQ(derived->otherFiles(), old->otherFiles());
}

TEST_F(LibraryDerive, PersonPhotosFollowTheirPhotos)
{
    const QSet<QString> files = touchAll("IMG_%1.JPG", 10);
    const auto old = open();
    old->setPersonPhotos({7});
    QFile::remove(old->photos().at(2).url());
    QFile::remove(old->photos().at(3).url());
    const auto derived = Library::derive(*old, {old->photos().at(2).url(), old->photos().at(3).url()}, {});
    ASSERT_TRUE(derived);
    // Person photos are stored as positions. With the photos at 2 and 3 gone, the one at 7 moves
    // down two places to 5.
    EXPECT_EQ(derived->personPhotos(), QSet<int>{5});
    EXPECT_EQ(derived->photos().at(5).url(), old->photos().at(7).url());
}

TEST_F(LibraryDerive, KeptPhotosKeepTheirRandomOrder)
{
    touchAll("IMG_%1.JPG", 30);
    const auto old = open();
    old->setSort(SortMethod::random);
    QStringList expected = shownNames(*old);
    const QString gone = old->photos().at(4).url();
    QFile::remove(gone);
    const auto derived = Library::derive(*old, {gone}, {touch("NEW.JPG")});
    ASSERT_TRUE(derived);
    // The sort is set anew on the derived sheet; a fresh shuffle here would break the order
    // compared below.
    derived->setSort(SortMethod::random);

    QStringList kept = shownNames(*derived);
    // The new file may stand anywhere in the order, but exactly once; it is taken out before the
    // kept photos are compared.
    EXPECT_EQ(kept.removeAll("NEW.JPG"), 1);
    expected.removeAll(QFileInfo(gone).fileName());
    EXPECT_EQ(kept, expected);
}

TEST_F(LibraryDerive, RemovingOnlyThePairsJPEGKeepsTheRAW)
{
    touch("IMG_1.CR3");
    const QString jpeg = touch("IMG_1.JPG");
    const auto old = open();
    ASSERT_EQ(old->photos().size(), 1);
    ASSERT_EQ(old->photos().at(0).companionJPEG(), jpeg);

    QFile::remove(jpeg);
    const auto derived = Library::derive(*old, {jpeg}, {});
    ASSERT_TRUE(derived);
    ASSERT_EQ(derived->photos().size(), 1);
    EXPECT_EQ(derived->photos().at(0).name(), "IMG_1.CR3");
    EXPECT_EQ(derived->photos().at(0).companionJPEG(), std::nullopt);
}

TEST_F(LibraryDerive, UnclearChangesFailSoTheSheetIsRescanned)
{
    const QString shownRAW = touch("IMG_1.CR3");
    const QString pairedJPEG = touch("IMG_1.JPG");
    touch("IMG_2.CR3");
    const auto old = open();

    // The file itself stays on disk; derive goes by the paths it is told.
    EXPECT_FALSE(Library::derive(*old, {shownRAW}, {})) << "its JPEG is still there and would vanish";
    EXPECT_FALSE(Library::derive(*old, {}, {touch("IMG_2.JPG")})) << "a JPEG the scan pairs with a shown RAW";
    EXPECT_FALSE(Library::derive(*old, {}, {touch("IMG_3.CR3"), touch("IMG_3.JPG")})) << "one photo for two files";
    EXPECT_FALSE(Library::derive(*old, {}, {pairedJPEG})) << "a photo the sheet already holds";

    const auto withNote = Library::derive(*old, {}, {touch("notes.txt")});
    ASSERT_TRUE(withNote) << "a file that is no photo adds nothing";
    // IMG_2.JPG and the IMG_3 pair from the attempts above are still in the folder, yet the size
    // stays the same because they aren't among the added paths.
    EXPECT_EQ(withNote->photos().size(), old->photos().size());
}

TEST_F(LibraryDerive, WaitsForTheEarlierSheetsCullingRead)
{
    raw("IMG_1", {3, 0, false});
    LibraryServices slow = fakes();
    // The culling read asks this for a file, so the pause keeps that read running while derive is
    // called.
    slow.embedsMetadata = [](const QString &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return false;
    };
    LibraryServices::setCurrent(slow);
    const auto old = Library::make({folder()}, false);
    // If the read had already finished, the test would prove nothing about waiting.
    ASSERT_FALSE(old->isMetadataReady());
    const auto derived = Library::derive(*old, {}, {});
    ASSERT_TRUE(derived);
    // The earlier sheet wasn't ready before derive and is ready right after it, so derive itself
    // waited for the read.
    EXPECT_TRUE(old->isMetadataReady());
    EXPECT_EQ(derived->photos().at(0).rating(), 3);
}
