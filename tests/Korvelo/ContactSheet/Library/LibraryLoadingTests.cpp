/*
 * Checks what a Library reads after opening: cull values, orientation and locks from sidecars or
 * embedded packets, then facts such as capture time and position. Tests replace single services
 * before they make a Library, and these fakes count calls, block at a gate or return fixed values
 * on the background threads. The card tests also fake the mount table, which changes how many
 * files are read at once and when the facts may be read.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "Platform/Drives/Volumes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <atomic>
#include <thread>

namespace {

const XMP::Field tiffOrientation{"tiff", "Orientation", "http://ns.adobe.com/tiff/1.0/"};

// Counts how many calls run at once.
class Concurrency
{
public:
    // Holds each caller for 15 ms, long enough for calls running side by side to overlap and be
    // counted together.
    void enter()
    {
        const int now = ++m_now;
        int seen = m_most.load();
        // Raises the peak without a lock. A failed exchange loads the stored peak into seen, so
        // with now = 2 the loop ends once the peak is 2 or more and never lowers it.
        while (now > seen && !m_most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        --m_now;
    }
    int most() const { return m_most; }

private:
    std::atomic<int> m_now = 0;
    std::atomic<int> m_most = 0;
};

// A gate background fakes wait at until the test opens it.
class Gate
{
public:
    // Polls every 2 ms. Once opened, the gate stays open, so later callers pass straight through.
    void wait()
    {
        while (!m_open)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void open() { m_open = true; }

private:
    std::atomic<bool> m_open = false;
};

class LibraryLoading : public LibraryTest
{
protected:
    void TearDown() override
    {
        // The fake mounts live in a shared object and would otherwise still be in force for the
        // next test.
        Volumes::shared().useRealMounts();
        LibraryTest::TearDown();
    }

    // Makes the folder the root of a mounted camera card.
    void mountAsCard()
    {
        QDir(folder()).mkdir("DCIM");
        // Links are resolved first, so the mount point is the folder's real path even if the
        // temporary folder is reached through a link.
        const QString card = QFileInfo(folder()).canonicalFilePath();
        MountTable::Entry root;
        root.mountPoint = "/";
        MountTable::Entry cardMount;
        cardMount.mountPoint = card;
        cardMount.fileSystemType = "exfat";
        Volumes::shared().setFakeMounts({root, cardMount});
    }
};

} // namespace

TEST_F(LibraryLoading, RAWShowsTheCamerasStarsUntilItHasASidecar)
{
    const QByteArray withStars = "RAW header <x:xmpmeta><rdf:Description xmp:Rating=\"4\"/></x:xmpmeta>";
    touch("CAM_1.CR3", withStars);
    touch("CAM_2.CR3", withStars);
    sidecar("CAM_2", {0, 0, false});
    const auto library = open();
    EXPECT_EQ(library->photos().at(indexOf(*library, "CAM_1.CR3")).rating(), 4);
    EXPECT_EQ(library->photos().at(indexOf(*library, "CAM_2.CR3")).rating(), 0) << "the sidecar wins, even with 0";
}

TEST_F(LibraryLoading, EmbeddedFilesReadTheirOwnPacketAndKeepTheFilesOrientation)
{
    // The packet our own writer makes, with Photo Mechanic's namespace in it.
    QString packet = XMP::patch(XMP::emptyPacket(), {3, 4, true}, "000001", ColorClasses::current());
    Fixtures::JpegFields jpegFields;
    jpegFields.orientation = 6;
    // The orientation is set to 6 in the JPEG's own fields and in its packet, so the check below
    // shows that the packet's value isn't reported for a JPEG.
    jpegFields.xmp = XMP::set(tiffOrientation, QStringLiteral("6"), packet).toUtf8();
    Fixtures::writeJpeg(folder(), "IMG_1.JPG", jpegFields);
    Fixtures::writeSidecar(folder(), "IMG_1", {.rating = 1}); // a JPEG's sidecar is never read

    QString text = XMP::patch(XMP::emptyPacket(), {2, 0, false}, "000002", ColorClasses::current());
    text = XMP::set(tiffOrientation, QStringLiteral("8"), text);
    // The lock is part of the sidecar's text here; the file itself stays writable.
    text = XMP::withLocked(text);
    touch("IMG_2.xmp", text.toUtf8());
    touch("IMG_2.CR3", "raw");

    const auto library = open();
    const Photo &jpeg = library->photos().at(indexOf(*library, "IMG_1.JPG"));
    EXPECT_EQ(jpeg.rating(), 3);
    EXPECT_EQ(jpeg.colorClass(), 4);
    EXPECT_TRUE(jpeg.isTagged());
    // Empty means the Library adds no orientation of its own for a JPEG, while the RAW takes the 8
    // from its sidecar.
    EXPECT_EQ(jpeg.orientation(), std::nullopt);
    EXPECT_FALSE(jpeg.isLocked());
    const Photo &raw = library->photos().at(indexOf(*library, "IMG_2.CR3"));
    EXPECT_EQ(raw.rating(), 2);
    EXPECT_EQ(raw.orientation(), 8);
    EXPECT_TRUE(raw.isLocked());
}

TEST_F(LibraryLoading, ImmutableFileIsLocked)
{
    const QString path = touch("IMG_1.JPG");
    if (QProcess::execute("chattr", {"+i", path}) != 0)
        GTEST_SKIP() << "chattr +i refused on this file system; the immutable flag is not tried";
    const auto library = open();
    const bool locked = library->photos().at(0).isLocked();
    // Cleared before the check, because a file with this flag can't be deleted along with the
    // temporary folder.
    QProcess::execute("chattr", {"-i", path});
    EXPECT_TRUE(locked);
}

TEST_F(LibraryLoading, SidecarCaptureTimeAndPositionCorrectTheFacts)
{
    raw("IMG_1", {}, "2024-06-15T08:00:00");
    LibraryServices services = fakes();
    // Seven decimals go in, and the facts hold text rounded to six: 52.5200066 becomes
    // "52.520007".
    services.gps = [](const QString &) { return std::optional<LibraryServices::Position>({52.5200066, 13.404954}); };
    LibraryServices::setCurrent(services);

    const auto library = Library::make({folder()}, false);
    library->setSort(SortMethod::filename);
    QStringList calls;
    // Records whether the photo's facts are there yet, which shows that the first callback runs
    // before they are stored and the second after.
    library->onBeforeReorder = [&] { calls << (library->infos().at(0) ? "before:facts" : "before:none"); };
    library->onInfoReady = [&] { calls << (library->infos().at(0) ? "after:facts" : "after:none"); };
    ASSERT_TRUE(Wait::until([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (QStringList{"before:none", "after:facts"})) << "a sheet sorted by name still hears of facts";

    const PhotoInfo &info = *library->infos().at(0);
    EXPECT_EQ(info.captureDate, QDateTime::fromString("2024-06-15T08:00:00Z", Qt::ISODate));
    EXPECT_EQ(info.subsecond, std::nullopt);
    EXPECT_EQ(info.extra.value("latitude"), "52.520007");
    EXPECT_EQ(info.extra.value("longitude"), "13.404954");
}

TEST_F(LibraryLoading, CardsAreReadTwoFilesAtATimeAcrossSheets)
{
    for (int i = 0; i < 6; ++i) {
        raw(QStringLiteral("A/IMG_%1").arg(i));
        raw(QStringLiteral("B/IMG_%1").arg(i));
    }
    LibraryServices services = fakes();
    EXPECT_FALSE(Library::make({folder() + "/A"}, false)->onCard()) << "not mounted as a card yet";
    mountAsCard();
    Concurrency culling;
    Concurrency facts;
    // The fakes mark the two kinds of read: embedsMetadata is called in the culling read,
    // waitForQuietPictures before the facts. Each kind has its own counter.
    services.embedsMetadata = [&](const QString &) {
        culling.enter();
        return false;
    };
    services.waitForQuietPictures = [&] { facts.enter(); };
    // Installed before both sheets are made, so that both run against the same counters.
    LibraryServices::setCurrent(services);

    const auto first = Library::make({folder() + "/A"}, false);
    const auto second = Library::make({folder() + "/B"}, false);
    EXPECT_TRUE(first->onCard());
    EXPECT_FALSE(first->onNetwork());
    ASSERT_TRUE(Wait::until([&] { return first->infos().at(0) && second->infos().at(0); }));
    // The limit holds for both sheets together; with two reads allowed to each sheet, the peak
    // could reach 4.
    EXPECT_LE(culling.most(), 2);
    EXPECT_LE(facts.most(), 2);
    // Shows that the fake was called at all; a peak of 0 would satisfy the upper limit as well.
    EXPECT_GE(culling.most(), 1);
}

TEST_F(LibraryLoading, FactsOnACardWaitForThePicturesTheUserWaitsFor)
{
    raw("IMG_1");
    LibraryServices services = fakes();
    mountAsCard();
    Gate pictures;
    services.waitForQuietPictures = [&] { pictures.wait(); };
    LibraryServices::setCurrent(services);

    const auto library = Library::make({folder()}, false);
    // The culling read must finish while the gate is still shut; only the facts give way to the
    // pictures.
    ASSERT_TRUE(Wait::until([&] { return library->isMetadataReady(); }));
    // Waits the full 100 ms, so facts that ignored the gate would have time to show up.
    Wait::until([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(library->infos().at(0)) << "thumbnails are loading";
    pictures.open();
    EXPECT_TRUE(Wait::until([&] { return library->infos().at(0).has_value(); }));
}

TEST_F(LibraryLoading, ASheetClosedDuringItsReadsHoldsNoThread)
{
    raw("IMG_1", {}, "2024-06-15T08:00:00");
    LibraryServices services = fakes();
    Gate culling;
    // Atomic because the fake can run on a background thread while the test reads the number on
    // its own.
    std::atomic<int> factsRead = 0;
    services.embedsMetadata = [&](const QString &) {
        culling.wait();
        return false;
    };
    services.captureDate = [&](const QString &) {
        ++factsRead;
        return std::optional<QDateTime>();
    };
    LibraryServices::setCurrent(services);

    auto library = Library::make({folder()}, false);
    // The gate is still shut here and opens only on the next line, so if closing waited for the
    // culling read, the test would hang.
    library.reset();
    culling.open();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000)) << "every background thread came back";
    QCoreApplication::processEvents();
    // Read only after the background threads are done and the queued events delivered, so a late
    // facts read would have been counted.
    EXPECT_EQ(factsRead, 0) << "the facts of a closed sheet are not read";
}
