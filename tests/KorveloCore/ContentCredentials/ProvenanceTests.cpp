#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "tests/support/BigEndian.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffIfd.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using BigEndian::be32;

// A JUMBF superbox whose description box carries `label`, as a C2PA manifest store
// begins.
QByteArray jumbf(const QByteArray &label)
{
    const QByteArray uuid("c2pa\x00\x11\x00\x10\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    const QByteArray description = QByteArray("jumd") + uuid + '\x03' + label + '\0';
    const QByteArray inner = be32(quint32(description.size() + 4)) + description;
    return be32(quint32(inner.size() + 8)) + "jumb" + inner + QByteArray(40, 'm');
}

// An APP11 segment of the JPEG-XT box format: "JP", box instance, sequence, then the box.
QByteArray app11(const QByteArray &box)
{
    return JpegSegments::segment(JpegSegments::APP11, QByteArray("JP\x00\x01\x00\x00\x00\x01", 8) + box);
}

QByteArray jpegWith(const QByteArray &segments)
{
    const QByteArray jpeg = Fixtures::encodeJpeg({16, 16}, Qt::red);
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QByteArray tiffWith(const QByteArray &manifest)
{
    TiffIfd ifd;
    ifd.setShort(274, 1);
    ifd.setUndefined(52545, manifest);
    return TiffIfd::header() + ifd.bytes(8, 0);
}

const QByteArray provenanceBoxUuid("\xD8\xFE\xC3\xD6\x1B\x0E\x48\x3C\x92\x97\x58\x28\x87\x7E\xC4\x81", 16);

} // namespace

TEST(Provenance, FindsAManifestStoreInJpegApp11Segments)
{
    const struct
    {
        const char *name;
        QByteArray jpeg;
        bool expected;
    } cases[] = {
        {"labelled c2pa", jpegWith(app11(jumbf("c2pa"))), true},
        {"after other segments", jpegWith(JpegSegments::segment(0xE1, "Exif\0\0xx") + app11(jumbf("c2pa"))), true},
        // Only a manifest store counts, as for the reader.
        {"another label", jpegWith(app11(QByteArray(jumbf("c2pa")).replace("c2pa", "abcd"))), false},
        {"pre-standard store", jpegWith(app11(jumbf("cai"))), false},
        {"no JUMBF header", jpegWith(JpegSegments::segment(JpegSegments::APP11, jumbf("c2pa"))), false},
        {"label beyond 64 bytes", jpegWith(app11(QByteArray(60, ' ') + jumbf("c2pa"))), false},
        {"in an APP1 segment", jpegWith(JpegSegments::segment(0xE1, jumbf("c2pa"))), false},
        {"after the scan", Fixtures::encodeJpeg({16, 16}, Qt::red) + app11(jumbf("c2pa")), false},
        {"no JPEG", app11(jumbf("c2pa")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Provenance::jpegHasJUMBF(c.jpeg), c.expected);
    }
}

TEST(Provenance, FindsManifestStoresWhereTiffAndHeifKeepThem)
{
    EXPECT_TRUE(Provenance::tiffHasJUMBF(tiffWith(jumbf("c2pa"))));
    EXPECT_FALSE(Provenance::tiffHasJUMBF(tiffWith(jumbf("xmp "))));

    QTemporaryDir dir;
    const QByteArray heic = TestFiles::contents(Fixtures::writeHeic(dir.path(), QStringLiteral("a.heic")));
    const QByteArray payload = provenanceBoxUuid + QByteArray("\0\0\0\0manifest\0", 13) + QByteArray(8, '\0') + jumbf("c2pa");
    EXPECT_TRUE(Provenance::heifHasJUMBF(heic + be32(quint32(payload.size() + 8)) + "uuid" + payload));
    EXPECT_FALSE(Provenance::heifHasJUMBF(heic));
    QByteArray otherUuid = payload;
    otherUuid[0] = 'X';
    EXPECT_FALSE(Provenance::heifHasJUMBF(heic + be32(quint32(otherUuid.size() + 8)) + "uuid" + otherUuid));
}

TEST(Provenance, AsksTheFileByItsContent)
{
    QTemporaryDir dir;
    const auto file = [&](const QString &name, const QByteArray &bytes) {
        TestFiles::put(dir.filePath(name), bytes);
        return dir.filePath(name);
    };
    EXPECT_TRUE(Provenance::hasCredentials(file(QStringLiteral("signed.jpg"), jpegWith(app11(jumbf("c2pa"))))));
    EXPECT_FALSE(Provenance::hasCredentials(file(QStringLiteral("plain.jpg"), jpegWith({}))));
    // The writers and the reader agree on a pre-standard store: no Content Credentials.
    const QString preStandard = file(QStringLiteral("pre-standard.jpg"), jpegWith(app11(jumbf("cai"))));
    EXPECT_FALSE(Provenance::hasCredentials(preStandard));
    EXPECT_FALSE(Provenance::jpegHasJUMBFPublic(preStandard));
    EXPECT_EQ(Provenance::read(preStandard), Provenance::Report(Provenance::State::none));
    EXPECT_TRUE(Provenance::hasCredentials(file(QStringLiteral("signed.tif"), tiffWith(jumbf("c2pa")))));
    EXPECT_TRUE(Provenance::hasCredentials(file(QStringLiteral("tiff named.jpg"), tiffWith(jumbf("c2pa")))));
    EXPECT_FALSE(Provenance::hasCredentials(file(QStringLiteral("text.jpg"), "not an image")));
    EXPECT_FALSE(Provenance::hasCredentials(dir.filePath(QStringLiteral("missing.jpg"))));

    // A large leading segment before the manifest: the file is read further.
    const QByteArray big = JpegSegments::segment(0xE2, QByteArray(65000, 'i'));
    QByteArray leading;
    for (int i = 0; i < 6; ++i)
        leading += big;
    EXPECT_TRUE(Provenance::hasCredentials(file(QStringLiteral("deep.jpg"), jpegWith(leading + app11(jumbf("c2pa"))))));
}

// Credentials kept elsewhere are found without being fetched, in each place a file's XMP
// lies, and keep the metadata writers off the file as a store of its own does; a reference
// into the file's own store is none.
TEST(Provenance, SaysWhereCredentialsKeptElsewhereAreWithoutFetchingThem)
{
    // The address is a server of the test's own: a reader that fetched it would knock.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1/manifests/1.c2pa").arg(server.serverPort());
    const auto packet = [](const QString &description) {
        return QStringLiteral(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                              R"(%1</rdf:RDF></x:xmpmeta>)")
            .arg(description)
            .toUtf8();
    };
    const auto xmp = [&](const QString &description) {
        return jpegWith(JpegSegments::segment(JpegSegments::APP1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + packet(description)));
    };
    const QString property = QStringLiteral(R"(<rdf:Description xmlns:dcterms="http://purl.org/dc/terms/" dcterms:provenance="%1"/>)").arg(address);
    TiffIfd tiff;
    tiff.setShort(274, 1);
    tiff.setUndefined(700, packet(property));
    // A movie with its XMP in its user data, where videos keep it.
    const QByteArray movie = MovieBoxes::box("ftyp", QByteArray("isom\0\0\0\0isommp42", 16))
        + MovieBoxes::box("moov", MovieBoxes::box("udta", MovieBoxes::box("XMP_", packet(property))));
    const struct
    {
        const char *name;
        QByteArray file;
        QString remote;
        QString fileName = QStringLiteral("elsewhere.jpg");
    } cases[] = {
        {"as a property", xmp(property), address},
        {"in a TIFF", TiffIfd::header() + tiff.bytes(8, 0), address, QStringLiteral("elsewhere.tif")},
        {"as an element", xmp(QStringLiteral(R"(<rdf:Description xmlns:t="http://purl.org/dc/terms/"><t:provenance> %1 </t:provenance></rdf:Description>)")
                                  .arg(address)),
         address},
        {"another namespace", xmp(QStringLiteral(R"(<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" dc:provenance="%1"/>)").arg(address)),
         {}},
        {"a reference into the file's own store",
         xmp(QStringLiteral(R"(<rdf:Description xmlns:dcterms="http://purl.org/dc/terms/" dcterms:provenance="%1"/>)")
                 .arg(QStringLiteral("self#jumbf=/c2pa/urn:c2pa:5e1d0c3a-8a57-4d44-9a3e-2f6e1c0b7a11"))),
         {}},
        {"in a video's user data", movie, address, QStringLiteral("elsewhere.mp4")},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.fileName);
        TestFiles::put(path, c.file);
        const Provenance::Report report = Provenance::read(path);
        EXPECT_EQ(report.state, Provenance::State::none);
        EXPECT_EQ(report.remoteManifest, c.remote);
        EXPECT_EQ(Provenance::pointsToRemoteCredentials(path), !c.remote.isEmpty());
        EXPECT_EQ(Provenance::hasCredentials(path), !c.remote.isEmpty()) << "kept from rewrites";
        EXPECT_EQ(report.summary(), c.remote.isEmpty() ? QStringLiteral("No Content Credentials")
                                                       : QStringLiteral("No Content Credentials in the file: it points to credentials kept at ")
                                                           + address + QStringLiteral(" (not fetched)"));
    }
    EXPECT_FALSE(server.waitForNewConnection(0));
}

TEST(Provenance, ReadsFilesWithoutCredentials)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray bytes;
        Provenance::State state;
    } cases[] = {
        {"plain.jpg", jpegWith({}), Provenance::State::none},
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n", 8), Provenance::State::none},
        {"IMG_0001.CR3", QByteArray(100, '\0'), Provenance::State::unreadable},
        {"notes.txt", "text", Provenance::State::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        TestFiles::put(path, c.bytes);
        const Provenance::Report report = Provenance::read(path);
        EXPECT_EQ(report, Provenance::Report(c.state));
    }
    EXPECT_EQ(Provenance::read(dir.filePath(QStringLiteral("picture.png"))).summary(), QStringLiteral("No Content Credentials"));
    EXPECT_EQ(Provenance::read(dir.filePath(QStringLiteral("gone.jpg"))).summary(),
              QStringLiteral("Content Credentials broken: couldn't read gone.jpg"));
    EXPECT_EQ(Provenance::mime(dir.filePath(QStringLiteral("A.JPEG"))), QStringLiteral("image/jpeg"));
    EXPECT_EQ(Provenance::mime(dir.filePath(QStringLiteral("a.psd"))), std::nullopt);
}

TEST(Provenance, JpegScanOfAFile)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool expected;
    } cases[] = {
        {"jumb within 64 bytes", jpegWith(app11(jumbf("c2pa"))), true},
        {"only after 64 bytes", jpegWith(app11(QByteArray(70, ' ') + jumbf("c2pa"))), false},
        {"first segment a scan", QByteArray("\xFF\xD8\xFF\xDA\x00\x04xx", 8) + app11(jumbf("c2pa")), false},
        {"no start of image", QByteArray("\x00\x00", 2) + app11(jumbf("c2pa")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestFiles::put(dir.filePath(QStringLiteral("a.jpg")), c.bytes);
        EXPECT_EQ(Provenance::jpegHasJUMBFPublic(dir.filePath(QStringLiteral("a.jpg"))), c.expected);
    }
    EXPECT_FALSE(Provenance::jpegHasJUMBFPublic(dir.filePath(QStringLiteral("missing.jpg"))));
}

TEST(Provenance, FindsTheTrustFolder)
{
    QTemporaryDir dir;
    const auto make = [&](const QString &folder, bool withList) {
        QDir().mkpath(dir.filePath(folder));
        if (withList)
            TestFiles::put(dir.filePath(folder + QStringLiteral("/C2PA-TRUST-LIST.pem")), "");
        return dir.filePath(folder);
    };
    const QString deep = make(QStringLiteral("a/b/c/d/e/f/g"), false);
    const QString bundled = make(QStringLiteral("share/C2PA"), false);
    const QString nowhere = dir.filePath(QStringLiteral("nowhere"));

    EXPECT_EQ(Provenance::trustFolderFrom(dir.filePath(QStringLiteral("share")), deep + QStringLiteral("/korvelo")), bundled);
    EXPECT_EQ(Provenance::trustFolderFrom(nowhere, deep + QStringLiteral("/korvelo")), QString()); // none: nobody trusted
    const QString atTop = make(QStringLiteral("a/Resources/C2PA"), true);
    EXPECT_EQ(Provenance::trustFolderFrom(nowhere, deep + QStringLiteral("/korvelo")), atTop); // the eighth place
    make(QStringLiteral("a/b/Resources/C2PA"), false);                                         // no trust list: passed over
    EXPECT_EQ(Provenance::trustFolderFrom(nowhere, deep + QStringLiteral("/h/korvelo")), QString()); // the ninth: too far
    EXPECT_EQ(Provenance::trustFolderFrom({}, {}), QString());
}

TEST(Provenance, NeverTrustsWhatTheStartFolderHolds)
{
    QTemporaryDir dir;
    const QString planted = dir.filePath(QStringLiteral("Resources/C2PA"));
    QDir().mkpath(planted);
    TestFiles::put(planted + QStringLiteral("/C2PA-TRUST-LIST.pem"), "");
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString found = Provenance::trustFolder();
    QDir::setCurrent(before);
    EXPECT_FALSE(QFileInfo(found).absoluteFilePath().startsWith(dir.path())) << found.toStdString();
}
