/*
 * Checks the background scan that looks for content credentials in a sheet's photos. A replaced
 * service, called before each file is read, counts the files and can hold the scan at the first
 * one. The tests compare that count with the reports stored in credentials() and the photo indexes
 * announced through onCredentials. Together these show that a sheet is scanned once, that closing
 * it ends the scan, and that a derived sheet reads only what is new.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"
#include "tests/support/Wait.h"

#include <QFile>

#include <atomic>
#include <future>

namespace {

// Counts the files the scan reads: each waits for quiet picture traffic first.
class LibraryCredentials : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        LibraryServices services = fakes();
        // The lambda shares ownership of the counter and the gate, so a scan still running after
        // its sheet or the fixture is gone can use both. It counts before it blocks, which lets a
        // test see waits() == 1 while the first file is held.
        services.waitForQuietPictures = [waits = m_waits, gate = m_gate] {
            ++*waits;
            if (*waits == 1 && gate->valid())
                gate->wait();
        };
        LibraryServices::setCurrent(services);
    }

    int waits() const { return *m_waits; }
    // The first file's wait holds until release().
    void holdFirstFile() { *m_gate = m_release.get_future().share(); }
    void release() { m_release.set_value(); }

    // A JPEG signed by a throwaway authority: intact, trusted by nobody.
    QString signedJpeg(const QString &name, const QString &in = {})
    {
        const QString path = (in.isEmpty() ? folder() : in) + QLatin1Char('/') + name;
        TestFiles::put(path, m_signer.signJpeg(Fixtures::encodeJpeg({32, 24}, Qt::darkRed)));
        return path;
    }

    // The condition is never met, so this waits out the full 100 ms. It gives surplus reads and
    // late reports time to show up before a test claims there are none.
    static void settle() { Wait::until([] { return false; }, std::chrono::milliseconds(100)); }

private:
    std::shared_ptr<std::atomic<int>> m_waits = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::shared_future<void>> m_gate = std::make_shared<std::shared_future<void>>();
    std::promise<void> m_release;
    TestSigner m_signer;
};

} // namespace

TEST_F(LibraryCredentials, TheSheetIsScannedOnceAndOnlyItsOwnPhotosGetReports)
{
    const QString signedA = signedJpeg("A.jpg");
    Fixtures::writeJpeg(folder(), "B.jpg");
    const QString signedC = signedJpeg("C.JPG");
    Fixtures::writeJpeg(folder(), "D.jpg");
    touch("E.CR3", "raw");
    const auto library = open();
    QList<int> announced;
    library->onCredentials = [&](int photo) { announced.append(photo); };

    int readable = 0; // files of a type the reader reads: each is looked at
    for (const Photo &photo : library->photos())
        readable += Provenance::mime(photo.url()) ? 1 : 0;

    library->scanCredentials();
    // Both conditions are needed: files without credentials are read but not announced, so two
    // announcements alone would not show that the scan is through.
    ASSERT_TRUE(Wait::until([&] { return announced.size() == 2 && waits() == readable; }));
    EXPECT_EQ(announced, (QList<int>{indexOf(*library, "A.jpg"), indexOf(*library, "C.JPG")}));
    EXPECT_EQ(library->credentials().keys().size(), 2);
    for (const QString &file : {signedA, signedC}) {
        ASSERT_TRUE(library->credentials().contains(file));
        const Provenance::State state = library->credentials().value(file).state;
        EXPECT_EQ(state, Provenance::State::untrusted) << "credentials nobody vouches for are stored too";
    }

    settle();
    const int afterFirst = waits();
    library->scanCredentials();
    const QTemporaryDir elsewhere;
    // Two files are read, but only A.jpg belongs to the sheet. It is announced again, which makes
    // three, while X.jpg adds neither an announcement nor a report.
    library->scanCredentials(QStringList{signedA, signedJpeg("X.jpg", elsewhere.path())});
    ASSERT_TRUE(Wait::until([&] { return waits() == afterFirst + 2; }));
    settle();
    EXPECT_EQ(waits(), afterFirst + 2) << "the whole sheet is scanned once";
    EXPECT_EQ(announced.size(), 3) << "a listed file is always looked at; one off the sheet is dropped";
    EXPECT_EQ(library->credentials().size(), 2);
}

// A photo whose XMP names credentials kept elsewhere has no store of its own: the scan
// still finds it and keeps its report, so its cell can say so without fetching anything.
TEST_F(LibraryCredentials, APhotoPointingToCredentialsElsewhereGetsAReport)
{
    const QByteArray packet = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                              R"(<rdf:Description xmlns:dcterms="http://purl.org/dc/terms/" dcterms:provenance="https://cr.example/m/1.c2pa"/>)"
                              R"(</rdf:RDF></x:xmpmeta>)";
    const QByteArray jpeg = Fixtures::encodeJpeg({32, 24}, Qt::darkRed);
    const QString remote = folder() + QStringLiteral("/R.jpg");
    // The XMP segment goes right after the two bytes that open a JPEG. The length 29 takes in the
    // zero byte that ends the 28-character XMP identifier and belongs to it.
    TestFiles::put(remote, jpeg.left(2) + JpegSegments::segment(JpegSegments::APP1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet)
                               + jpeg.mid(2));
    Fixtures::writeJpeg(folder(), "P.jpg");
    const auto library = open();
    QList<int> announced;
    library->onCredentials = [&](int photo) { announced.append(photo); };
    library->scanCredentials();
    // Both files are read, but P.jpg has nothing to report, so a single announcement follows.
    ASSERT_TRUE(Wait::until([&] { return waits() == 2; }));
    ASSERT_TRUE(Wait::until([&] { return announced.size() == 1; }));
    EXPECT_EQ(announced, QList<int>{indexOf(*library, "R.jpg")});
    const Provenance::Report report = library->credentials().value(remote);
    EXPECT_TRUE(report.pointsElsewhere());
    EXPECT_EQ(report.summary(), QStringLiteral("No Content Credentials in the file: it points to credentials kept at "
                                               "https://cr.example/m/1.c2pa (not fetched)"));
}

TEST_F(LibraryCredentials, ClosingTheSheetStopsTheScanAtTheNextFile)
{
    for (const char *name : {"A.jpg", "B.jpg", "C.jpg"})
        Fixtures::writeJpeg(folder(), name);
    auto library = open();
    // Has to come before scanCredentials(), or the first file could slip past the gate.
    holdFirstFile();
    library->scanCredentials();
    ASSERT_TRUE(Wait::until([&] { return waits() == 1; }));
    // The scan is still blocked here and is released only afterwards, so closing a sheet must not
    // wait for its scan to end. B.jpg and C.jpg must then stay unread.
    library.reset();
    release();
    settle();
    EXPECT_EQ(waits(), 1);
}

TEST_F(LibraryCredentials, ADerivedSheetKeepsTheReportsOfKeptPhotosAndScansOnlyItsNewFiles)
{
    const QString kept = signedJpeg("A.jpg");
    const QString removed = signedJpeg("B.jpg");
    const auto old = open();
    old->scanCredentials();
    // Both files are signed, so two reports mean that both have been read and the count taken next
    // will not move any more.
    ASSERT_TRUE(Wait::until([&] { return old->credentials().size() == 2; }));
    const int scanned = waits();

    QFile::remove(removed);
    const QString added = signedJpeg("C.jpg");
    const auto derived = Library::derive(*old, {removed}, {added});
    ASSERT_TRUE(derived);
    // The kept photo's report is there at once, without a new read, and the removed photo's report
    // is gone.
    EXPECT_EQ(derived->credentials().keys(), QStringList{kept});
    // No one asks for this scan: deriving from a scanned sheet starts it for the added file.
    ASSERT_TRUE(Wait::until([&] { return derived->credentials().contains(added); }));
    EXPECT_EQ(waits(), scanned + 1) << "only the new file is read";
    derived->scanCredentials();
    settle();
    EXPECT_EQ(waits(), scanned + 1) << "the sheet counts as scanned";
}
