/*
 * Checks that the different metadata readers agree on what a HEIC file's Exif and XMP items say.
 * The first test writes a file from known phone fields, runs it through each reader and compares
 * the answers as text in one table. The others cover the edges: a sample without metadata items,
 * and a file whose Exif is damaged while its XMP is whole. In both the picture's size must still
 * come through.
 */
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/PhotoInfo.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Photos/Exposure.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

// A phone's HEIC keeps its Exif and XMP in items of the HEIF container, where the Exiv2
// of the distribution does not look: every reader must still find what the phone wrote.

namespace {

// QString::number keeps six significant digits, so a shutter of 1/125 reads as 0.008. A missing
// number becomes a word that cannot equal a numeric text.
QString text(const std::optional<double> &number)
{
    return number ? QString::number(*number) : QStringLiteral("none");
}

// Turned into the system's zone before formatting, so the text shows the local clock time with its
// milliseconds.
QString localText(const std::optional<QDateTime> &time)
{
    return time ? time->toTimeZone(QTimeZone::systemTimeZone()).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss.zzz"))
                : QStringLiteral("none");
}

} // namespace

TEST(HeifFacts, EveryReaderTakesWhatThePhoneWrote)
{
    QTemporaryDir dir;
    const Fixtures::PhoneFields phone;
    const QString path = Fixtures::writePhoneHeic(dir.path(), QStringLiteral("IMG_0001.HEIC"), phone);

    const PhotoInfo info = PhotoInfo::read(path);
    const auto exposure = Exposure::read(path);
    const std::optional<QString> libraryPacket = ImageSource(path).embeddedXMP();
    // A missing packet becomes an empty text here, so it shows up below as wrong sheet values
    // instead of an empty optional being read.
    const XMP::Fields cull = XMP::read(IPTC::embeddedXMP(path).value_or(QString()), ColorClasses::pm6Qel());
    const XMP::Field rating{QStringLiteral("xmp"), QStringLiteral("Rating"), XmpNamespace::xmp};
    const XMP::Field label{QStringLiteral("xmp"), QStringLiteral("Label"), XmpNamespace::xmp};

    // Each row pairs what a reader gave with what the fixture wrote. Missing optionals fall back
    // to an empty text, 0 or none, so a reader that finds nothing fails its own row and the others
    // are still compared.
    const struct
    {
        const char *name;
        QString read;
        QString written;
    } rows[] = {
        {"make", info.make, phone.make},
        {"model", info.model, phone.model},
        // The wall-clock time as the camera wrote it, its offset aside as for every photo.
        {"capture time", localText(info.preciseCapture()), QStringLiteral("2024:06:15 14:30:05.450")},
        {"shutter", text(info.exposure.shutter), QString::number(1.0 / 125)},
        {"aperture", text(info.exposure.aperture), phone.fNumber},
        {"iso", QString::number(info.exposure.iso.value_or(0)), phone.iso},
        {"focal length", text(info.focalLength), phone.focalLength},
        {"lens", info.lens, phone.lensModel},
        {"serial", info.serial, phone.serialNumber},
        // The coded picture's size, not one the Exif might claim.
        {"width", QString::number(info.width), QStringLiteral("64")},
        {"height", QString::number(info.height), QStringLiteral("48")},
        {"exposure readout's camera", exposure ? exposure->camera.value_or(QString()) : QString(), phone.model},
        {"exposure readout's shutter", exposure ? exposure->shutterText().value_or(QString()) : QString(),
         phone.exposureTime + QStringLiteral(" s")},
        {"in-camera rating", QString::number(CameraRating::read(path, false)), phone.rating},
        {"metadata library's rating", libraryPacket ? XMP::value(rating, *libraryPacket).value_or(QString()) : QString(),
         phone.rating},
        {"metadata library's label", libraryPacket ? XMP::value(label, *libraryPacket).value_or(QString()) : QString(),
         phone.label},
        {"sheet's rating", QString::number(cull.rating), phone.rating},
        {"sheet's colour class", QString::number(cull.colorClass), QStringLiteral("1")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // EXPECT lets the loop go on, so one run names each reader that fails. As std::string the
        // two texts are printed legibly by the test library.
        EXPECT_EQ(row.read.toStdString(), row.written.toStdString());
    }
}

// A HEIC with neither Exif nor XMP (no make, no date) still gives its size and no facts.
TEST(HeifFacts, AFileWithoutMetadataItemsKeepsItsSize)
{
    const QString path = ImageFiles::sample(QStringLiteral("QuickTime.heic"));
    // The properties themselves must exist even here; it is their Exif part that is absent.
    ImageSource source(path);
    ASSERT_TRUE(source.properties());
    EXPECT_FALSE(source.properties()->hasExif);
    EXPECT_TRUE(source.properties()->tiff.isEmpty());
    EXPECT_FALSE(source.embeddedXMP());
    const PhotoInfo info = PhotoInfo::read(path);
    // With no Exif to take it from, the size has to come from the picture.
    EXPECT_EQ(QSize(info.width, info.height), QSize(1596, 1064));
    EXPECT_TRUE(info.make.isEmpty());
    EXPECT_FALSE(info.captureDate);
    EXPECT_FALSE(Exposure::read(path));
}

// Exif that does not decode costs the facts, never the rating in the XMP item beside it.
TEST(HeifFacts, DamagedExifItemKeepsTheXmp)
{
    QTemporaryDir dir;
    // The Exif item opens with a proper big-endian TIFF header, but its first directory is said to
    // be at 0xFFFFFFF0, far past the end of the item. QByteArrayLiteral keeps the NUL bytes inside
    // the literal, where a plain C string would stop at the first one.
    const QString path = Fixtures::writeHeic(dir.path(), QStringLiteral("damaged.heic"),
                                             {.exif = QByteArrayLiteral("Exif\0\0MM\0*\xFF\xFF\xFF\xF0garbage"),
                                              .xmp = Fixtures::xmpPacket({.rating = 2})});
    ImageSource source(path);
    ASSERT_TRUE(source.properties());
    // The undecodable Exif yields an empty table, not a failure of the whole read.
    EXPECT_TRUE(source.properties()->tiff.isEmpty());
    EXPECT_EQ(QSize(int(source.properties()->top.value("PixelWidth").toLongLong()),
                    int(source.properties()->top.value("PixelHeight").toLongLong())),
              QSize(64, 48));
    // The packet lies in an item of its own, so it has to be reached without the Exif being
    // decoded first.
    const auto packet = source.embeddedXMP();
    ASSERT_TRUE(packet);
    EXPECT_EQ(XMP::value({QStringLiteral("xmp"), QStringLiteral("Rating"), XmpNamespace::xmp}, *packet), "2");
}
