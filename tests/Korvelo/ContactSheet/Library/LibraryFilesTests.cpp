/*
 * Checks how a Library treats the files around and behind its photos. The first tests count files
 * in the sheet's folders that belong to no photo, directly and then through the background count
 * with its callback. The last one changes modification times on disk, reports them through
 * filesChanged and follows the new dates into the photos, their facts and the display order.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <utime.h>

namespace {

class LibraryFiles : public LibraryTest
{
protected:
    // Counts right here on the calling thread, so the result doesn't depend on the background
    // count or on an answer kept in the Library.
    int countOf(const std::shared_ptr<Library> &library)
    {
        return Library::otherFiles(library->folders(), library->photos());
    }

    // Sets access and modification time alike, to whole seconds. A failed ASSERT leaves this
    // helper only; the calling test goes on, marked as failed.
    void setModified(const QString &path, const QString &iso)
    {
        const time_t when = QDateTime::fromString(iso, Qt::ISODate).toSecsSinceEpoch();
        utimbuf times{when, when};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }
};

} // namespace

TEST_F(LibraryFiles, OtherFilesAreFilesNoPhotoOwns)
{
    for (int i = 0; i < 10; ++i)
        touch(QStringLiteral("IMG_%1.JPG").arg(i));
    for (int i = 0; i < 5; ++i)
        touch(QStringLiteral("notes %1.txt").arg(i));
    touch(".hidden");
    touch("Sub/IMG_9.JPG");
    touch("Sub/stray.txt");
    EXPECT_EQ(countOf(open()), 5) << "documents count; hidden files and subfolders don't";
}

TEST_F(LibraryFiles, CompanionsAndSidecarsBelongToTheirPhotos)
{
    for (int i = 0; i < 5; ++i) {
        raw(QStringLiteral("IMG_%1").arg(i));
        touch(QStringLiteral("IMG_%1.JPG").arg(i));
    }
    touch("IMG_9.JPG.xmp"); // not any photo's sidecar
    const auto library = open();
    ASSERT_EQ(library->photos().size(), 5);
    EXPECT_EQ(countOf(library), 1);

    // A photo that vanished since the scan doesn't lower the count of the others.
    QFile::remove(folder() + "/IMG_0.CR3");
    // The folder held 16 files, 15 of them owned by photos. Subtracting owned from present would
    // now give 14 - 15 = -1, so the count must look at each file that is there.
    QFile::remove(folder() + "/IMG_0.JPG");
    EXPECT_EQ(countOf(library), 1);
}

TEST_F(LibraryFiles, CountsOnceInTheBackgroundAndDropsALateAnswer)
{
    touch("IMG_1.JPG");
    touch("readme.txt");
    auto library = open();
    int counted = 0;
    library->onOtherFilesCounted = [&] { ++counted; };
    library->countOtherFiles();
    library->countOtherFiles(); // already running
    ASSERT_TRUE(Wait::until([&] { return counted == 1; }));
    EXPECT_EQ(library->otherFiles(), 1);
    library->countOtherFiles(); // already counted
    // Delivers whatever a second count might have posted, so that counted would show it.
    QCoreApplication::processEvents();
    EXPECT_EQ(counted, 1);

    auto closed = open();
    closed->countOtherFiles();
    closed.reset(); // the sheet closes before the count arrives
    // Lets the background count finish with its Library already gone; processEvents then delivers
    // any answer still queued, which must be dropped.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();
}

TEST_F(LibraryFiles, ChangedFilesGetNewDatesAndMoveWhenSortedByTime)
{
    const QString first = touch("A.JPG");
    const QString second = touch("B.JPG");
    setModified(first, "2024-01-01T10:00:00Z");
    setModified(second, "2024-01-01T11:00:00Z");
    const auto library = open();
    library->setSort(SortMethod::modificationTime);
    ASSERT_EQ(shownNames(*library), (QStringList{"A.JPG", "B.JPG"}));

    QStringList calls;
    // Both callbacks note the order at the moment they run: the first must still see the old one,
    // the second the new one.
    library->onBeforeReorder = [&] { calls << "before:" + shownNames(*library).join(","); };
    library->onInfoReady = [&] { calls << "after:" + shownNames(*library).join(","); };
    setModified(first, "2024-01-01T12:00:00Z");
    // A.JPG moves from 10:00 to 12:00 and so passes B.JPG at 11:00. The path that isn't on the
    // sheet must be ignored.
    library->filesChanged({first, "/not/on/this/sheet.JPG"});
    EXPECT_EQ(calls, (QStringList{"before:A.JPG,B.JPG", "after:B.JPG,A.JPG"}));
    const int index = indexOf(*library, "A.JPG");
    EXPECT_EQ(library->photos().at(index).fileDate(), QDateTime::fromString("2024-01-01T12:00:00Z", Qt::ISODate));
    EXPECT_EQ(library->infos().at(index)->modified, library->photos().at(index).fileDate());

    calls.clear();
    // The calls were cleared just before, so the check below also shows that setSort runs neither
    // callback.
    library->setSort(SortMethod::rating);
    setModified(second, "2024-01-01T13:00:00Z");
    library->filesChanged({second});
    EXPECT_TRUE(calls.isEmpty()) << "only a sheet sorted by a time re-sorts";
    EXPECT_EQ(library->photos().at(indexOf(*library, "B.JPG")).fileDate(), QDateTime::fromString("2024-01-01T13:00:00Z", Qt::ISODate));

    library->setSort(SortMethod::modificationTime);
    // B.JPG has kept the 13:00 already read above, so being named here is not enough to cause a
    // re-sort.
    library->filesChanged({"/not/on/this/sheet.JPG", second});
    EXPECT_TRUE(calls.isEmpty()) << "nothing changed";
}
