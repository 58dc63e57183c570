/*
 * Applies metadata templates to files on disk and reads the outcome back with the IPTC and XMP
 * readers. For RAW and video files the result lands in a sidecar, for a JPEG inside the file
 * itself. Values and marks such as stars, colour and tag travel together through applyToFile, and
 * the caller's SequenceNumber is passed by reference and moves on as photos use it. Several tests
 * list the whole folder, so an unexpected extra file fails them as well.
 */
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/KorveloCore/Metadata/Templates/MetadataTemplateFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

using MetadataTemplateFixture::city;
using MetadataTemplateFixture::headline;
using MetadataTemplateFixture::templateOf;

// A file that stands for a camera RAW: the template reads no facts from it.
QString rawFile(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    TestFiles::put(path, "not really a raw file");
    return path;
}

QString textOf(const QString &path)
{
    return QString::fromUtf8(TestFiles::contents(path));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(MetadataTemplateApply, SequenceNumbersAdvanceOncePerPhotoThatUsesThem)
{
    QTemporaryDir folder;
    const MetadataTemplate numbered = templateOf({{headline, "Shot {seqn}"}, {city, "Bonn"}});
    // The prefix is A, the next number 41 and the width 4, so the first photo gets A0041. Three
    // photos use 41, 42 and 43, which leaves 44 as the next.
    SequenceNumber seq{QStringLiteral("A"), 41, 4};
    for (const char *name : {"DSC_1.NEF", "DSC_2.NEF", "DSC_3.NEF"})
        numbered.applyToFile(rawFile(folder.path(), name), seq, std::nullopt, false);
    EXPECT_EQ(seq.value, 44);
    EXPECT_EQ(IPTC::read(textOf(folder.filePath("DSC_1.XMP"))).value(headline), "Shot A0041");
    EXPECT_EQ(IPTC::read(textOf(folder.filePath("DSC_3.XMP"))).value(headline), "Shot A0043");

    // This template has no `{seqn}`, so applying it must not use up a number.
    templateOf({{city, "Köln"}}).applyToFile(folder.filePath("DSC_1.NEF"), seq, std::nullopt, false);
    EXPECT_EQ(seq.value, 44);
    EXPECT_EQ(IPTC::read(textOf(folder.filePath("DSC_1.XMP"))).value(city), "Köln");

    // At the largest number the sequence stays there instead of wrapping round.
    SequenceNumber last{QString(), std::numeric_limits<qint64>::max(), 4};
    numbered.applyToFile(folder.filePath("DSC_2.NEF"), last, std::nullopt, false);
    EXPECT_EQ(last.value, std::numeric_limits<qint64>::max());
}

// The sidecar the scan shows for the photo is the one written: never an orphan beside it.
TEST(MetadataTemplateApply, WritesTheSidecarTheScannerFinds)
{
    QTemporaryDir folder;
    const QString raw = rawFile(folder.path(), "DSC_1.NEF");
    // The sidecar's name differs from the photo's in case. Building `DSC_1.XMP` from the photo's
    // name would leave a second sidecar on a case-sensitive file system.
    Fixtures::writeSidecar(folder.path(), "dsc_1.xmp", Fixtures::XmpFields{.properties = {{"photoshop:City", "Bonn"}}});
    const QString video = rawFile(folder.path(), "clip.MP4");
    // Shares the base name `clip` with the video, so `clip.xmp` could belong to either. The
    // video's sidecar is expected to carry the full file name.
    rawFile(folder.path(), "clip.png");
    SequenceNumber seq;
    const MetadataTemplate made = templateOf({{headline, "Arrival"}});
    made.applyToFile(raw, seq, std::nullopt, false);
    made.applyToFile(video, seq, std::nullopt, false);

    EXPECT_EQ(entries(folder.path()), QStringList({"DSC_1.NEF", "clip.MP4", "clip.MP4.xmp", "clip.png", "dsc_1.xmp"}));
    const IPTC::Values values = IPTC::read(textOf(folder.filePath("dsc_1.xmp")));
    EXPECT_EQ(values.value(headline), "Arrival");
    // The city was there before, so finding it shows that the sidecar was patched and not
    // replaced.
    EXPECT_EQ(values.value(city), "Bonn");
    EXPECT_EQ(IPTC::read(textOf(folder.filePath("clip.MP4.xmp"))).value(headline), "Arrival");
}

TEST(MetadataTemplateApply, MarksAndKeptStars)
{
    QTemporaryDir folder;
    const QString rated = rawFile(folder.path(), "A.NEF");
    Fixtures::writeSidecar(folder.path(), "A.xmp", Fixtures::XmpFields{.rating = 3});
    const QString unrated = rawFile(folder.path(), "B.NEF");
    MetadataTemplate marks;
    marks.rating = 1;
    marks.colorClass = 2;
    marks.tagged = true;
    SequenceNumber seq;
    // The last argument asks to keep stars a photo already has. A keeps its 3, B has none and
    // takes the template's 1, and both still get the colour and the tag.
    marks.applyToFile(rated, seq, std::nullopt, true);
    marks.applyToFile(unrated, seq, std::nullopt, true);
    const ColorClasses classes = ColorClasses::current();
    EXPECT_EQ(XMP::read(textOf(folder.filePath("A.xmp")), classes), (XMP::Fields{3, 2, true}));
    EXPECT_EQ(XMP::read(textOf(folder.filePath("B.XMP")), classes), (XMP::Fields{1, 2, true}));

    // The same template without that request overwrites the 3 with 1.
    marks.applyToFile(rated, seq, std::nullopt, false);
    EXPECT_EQ(XMP::read(textOf(folder.filePath("A.xmp")), classes).rating, 1);
}

// A RAW whose camera gave it 3 stars and that has no sidecar yet.
TEST(MetadataTemplateApply, NewSidecarStartsFromTheCameraStarsUnlessTheTemplateRates)
{
    // An absent rating leaves the stars to the camera, while a rating of 0 is a real instruction
    // to have none. The first two rows depend on that difference.
    const auto marks = [](std::optional<qint64> rating, std::optional<qint64> colorClass) {
        MetadataTemplate made;
        made.rating = rating;
        made.colorClass = colorClass;
        return made;
    };
    const struct
    {
        const char *name;
        MetadataTemplate made;
        bool keepStars;
        XMP::Fields expected;
    } rows[] = {
        {"a colour only", marks(std::nullopt, 2), false, {3, 2, false}},
        {"no stars, said outright", marks(0, std::nullopt), false, {0, 0, false}},
        {"one star", marks(1, std::nullopt), false, {1, 0, false}},
        {"one star, keeping the camera's", marks(1, std::nullopt), true, {3, 0, false}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row means that no sidecar exists yet, which is the condition under
        // test.
        QTemporaryDir folder;
        const QString raw = Fixtures::writeRatedRaw(folder.path(), "DSC_1.NEF", 3);
        SequenceNumber seq;
        row.made.applyToFile(raw, seq, std::nullopt, row.keepStars);
        ASSERT_TRUE(QFileInfo::exists(folder.filePath("DSC_1.XMP")));
        EXPECT_EQ(XMP::readFile(folder.filePath("DSC_1.XMP"), ColorClasses::current()), row.expected);
    }
}

TEST(MetadataTemplateApply, EmbeddedMetadataGoesIntoTheFile)
{
    QTemporaryDir folder;
    const QString jpeg = Fixtures::writeJpeg(folder.path(), "IMG_1.JPG");
    MetadataTemplate made = templateOf({{city, "Bonn"}, {headline, "{model}"}});
    made.rating = 4;
    SequenceNumber seq;
    made.applyToFile(jpeg, seq, std::nullopt, false);
    // The JPEG is still the sole file, so no sidecar was made beside it.
    EXPECT_EQ(entries(folder.path()), QStringList({"IMG_1.JPG"}));
    const IPTC::Values values = IPTC::readEmbedded(jpeg);
    EXPECT_EQ(values.value(city), "Bonn");
    // The variable is filled from the camera model recorded in the JPEG.
    EXPECT_EQ(values.value(headline), "Canon EOS R5");
    EXPECT_EQ(XMP::read(IPTC::embeddedXMP(jpeg).value_or(QString()), ColorClasses::current()).rating, 4);
}

TEST(MetadataTemplateApply, AFailedValueWriteLeavesTheMarksAlone)
{
    QTemporaryDir folder;
    const QString raw = rawFile(folder.path(), "A.NEF");
    // The elements are never closed and the bytes FF FE are not valid UTF-8, so the packet can't
    // be patched.
    const QByteArray damaged("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF \xff\xfe");
    TestFiles::put(folder.filePath("A.XMP"), damaged);
    MetadataTemplate made = templateOf({{city, "Bonn {seqn}"}});
    made.rating = 5;
    SequenceNumber seq;
    EXPECT_THROW(made.applyToFile(raw, seq, std::nullopt, false), XMP::WriteError);
    EXPECT_EQ(seq.value, 2); // already advanced, as the caller's numbering expects
    // Byte equality covers both halves: neither the city nor the five stars reached the file after
    // the throw.
    EXPECT_EQ(TestFiles::contents(folder.filePath("A.XMP")), damaged);
}
