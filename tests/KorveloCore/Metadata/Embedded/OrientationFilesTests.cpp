/*
 * Checks how an orientation is read, first from XMP text and then from whole picture files. The
 * text tests build small packets from one template and pass them to the reader and the patcher, so
 * no file is involved. The file tests take samples or write pictures into a temporary directory,
 * set a known orientation, and compare the answer with it or with what ExifTool says. Where a file
 * gives no orientation, the expected answer is 1, upright.
 */
#include "KorveloCore/Imaging/Orientation.h"

#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString description = QStringLiteral(
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" %1>%2</rdf:Description></rdf:RDF></x:xmpmeta>");

// Both places are filled in one call, so a percent sign in the attributes is not taken for a place
// to fill. The packet does not declare the tiff prefix, so a reader has to find the property by
// its written name.
QString orientationPacket(const QString &attributes, const QString &elements = {})
{
    return description.arg(attributes, elements);
}

} // namespace

TEST(OrientationFiles, ReadsTiffOrientationFromXmp)
{
    // Numbers outside 1 to 8, such as 12 and -2, come back as they stand: the range is not the
    // reader's concern. A sign is accepted, a leading space is not.
    const struct
    {
        QString text;
        std::optional<qint64> expected;
    } rows[] = {
        {orientationPacket("tiff:Orientation=\"6\""), 6},
        {orientationPacket("tiff:Orientation=\"+8\""), 8},
        {orientationPacket("tiff:Orientation=\"-2\""), -2},
        {orientationPacket("tiff:Orientation=\"12\""), 12},
        {orientationPacket({}, "<tiff:Orientation>3</tiff:Orientation>"), 3},
        {orientationPacket("tiff:Orientation=\" 6\""), std::nullopt},
        {orientationPacket("tiff:Orientation=\"six\""), std::nullopt},
        {orientationPacket("tiff:Orientation=\"\""), std::nullopt},
        {orientationPacket("exif:Orientation=\"6\""), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(OrientationFiles::read(row.text), row.expected);
    }
}

TEST(OrientationFiles, PatchesAndRemovesTiffOrientation)
{
    const QString set = OrientationFiles::patch(orientationPacket("xmp:Rating=\"3\""), 6);
    EXPECT_TRUE(set.contains("tiff:Orientation=\"6\""));
    EXPECT_TRUE(set.contains("xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""));
    EXPECT_EQ(OrientationFiles::read(set), 6);
    // Patching a packet that already has the property must replace the value; a second attribute
    // would leave the 6 to be found first.
    EXPECT_EQ(OrientationFiles::read(OrientationFiles::patch(set, 8)), 8);
    const QString removed = OrientationFiles::patch(set, std::nullopt);
    EXPECT_FALSE(OrientationFiles::read(removed));
    EXPECT_TRUE(removed.contains("xmp:Rating=\"3\""));
}

// The orientation of files agrees with an independent reader.
TEST(OrientationFiles, OfFileAgreesWithExifTool)
{
    QTemporaryDir dir;
    QStringList paths{ImageFiles::sample("Pentax.jpg"), ImageFiles::sample("Canon.jpg"), ImageFiles::sample("CanonRaw.cr3"),
                      ImageFiles::sample("Nikon.nef"), ImageFiles::sample("FujiFilm.raf")};
    for (int exif : {3, 5, 6, 7}) {
        const QString path = ImageFiles::writeJpeg(dir.filePath(QStringLiteral("o%1.jpg").arg(exif)), QSize(30, 20));
        ASSERT_TRUE(ImageFiles::exiv2Modify(path, {QStringLiteral("set Exif.Image.Orientation %1").arg(exif)}));
        paths.append(path);
    }
    const QList<QJsonObject> theirs = ImageFiles::exiftoolRead(paths, {"IFD0:Orientation"});
    // The two lists are matched by index. A missing number would become 0 through toInt and could
    // not pass for the default of 1.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        EXPECT_EQ(OrientationFiles::ofFile(paths[i]), theirs[i]["Orientation"].toInt());
    }
}

TEST(OrientationFiles, OfFileDefaultsToUpright)
{
    QTemporaryDir dir;
    EXPECT_EQ(OrientationFiles::ofFile(dir.filePath("missing.jpg")), 1);
    EXPECT_EQ(OrientationFiles::ofFile(ImageFiles::writeJpeg(dir.filePath("plain.jpg"), QSize(10, 10))), 1);
    QFile text(dir.filePath("text.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the buffered bytes, so the reader below meets the text and not an empty
    // file.
    text.close();
    EXPECT_EQ(OrientationFiles::ofFile(text.fileName()), 1);
}

TEST(OrientationFiles, PhotoshopDocumentsKeepItInTheirXmp)
{
    // The sample's packet has no tiff:Orientation.
    EXPECT_EQ(OrientationFiles::ofFile(ImageFiles::sample("Photoshop.psd")), 1);

    QTemporaryDir dir;
    // The upper-case suffix makes sure that the file is recognised whatever the case of its name.
    const QString path = ImageFiles::copySample("Photoshop.psd", dir.path(), "turned.PSD");
    ASSERT_TRUE(ImageFiles::exiv2Modify(path, {"set Xmp.tiff.Orientation 6"}));
    EXPECT_EQ(OrientationFiles::ofFile(path), 6);
}

TEST(OrientationFiles, OfFileReadsTheTurnOfAHeifPictureNotItsExif)
{
    QTemporaryDir dir;
    // An Exif orientation that says otherwise: HEIF readers leave it aside.
    const QByteArray exif = QByteArrayLiteral("Exif\x00\x00MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x03\x00\x00")
        + QByteArray(4, '\0');
    // The Exif block says 3 throughout. A reader that followed it would be right for the third
    // file and wrong for the other seven.
    for (int exifNumber = 1; exifNumber <= 8; ++exifNumber) {
        SCOPED_TRACE(exifNumber);
        const QString path = Fixtures::writeHeic(dir.path(), QStringLiteral("o%1.heic").arg(exifNumber), {.exif = exif, .orientation = exifNumber});
        EXPECT_EQ(OrientationFiles::ofFile(path), exifNumber) << "libheif wrote the turn into the transform properties";
    }
}
