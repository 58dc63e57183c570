/*
 * Takes single pictures through the export path and inspects what comes out. A source picture is
 * made in a temporary folder, rendered with some settings, then written to a file or encoded in
 * memory, and outside programs such as ExifTool read the file back, so the exporter isn't judged
 * by its own reading code. Helpers search ExifTool's text output either by value or by tag name.
 * Tests that need files make their own folder and share only constant values, so they can run in
 * any order. ExifTool must be installed even to prepare the camera photo.
 */
#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/Photos/Photo.h"
#include "Platform/Files/AtomicFile.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OutsideChecks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Format = ExportSettings::Format;
using Set = ExportSettings::MetadataSet;

// Returns standard output followed by standard error, so a tool's complaints land in the same text
// the checks search. A failed run is recorded as a test failure but doesn't stop the test: the
// caller still gets whatever was printed. The exit code isn't looked at, only whether the process
// ended normally.
QByteArray tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also returns false when the program couldn't be started, so a missing tool is
    // reported here as well as one that takes over 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << qPrintable(program) << " did not run";
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// A camera JPEG with a GPS position, as the photo an export starts from.
QString cameraPhoto(const QTemporaryDir &dir)
{
    Fixtures::JpegFields fields;
    fields.size = {600, 400};
    fields.previewSize = {};
    const QString path = Fixtures::writeJpeg(dir.path(), QStringLiteral("camera.jpg"), fields);
    // ExifTool normally leaves a backup copy beside a file it changes. -overwrite_original
    // prevents that, and NeverReplacesAnExistingFile depends on it because it counts the files in
    // this folder. EXIF keeps coordinates unsigned, so the N and E references supply the
    // hemisphere.
    tool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                      QStringLiteral("-GPSLatitude=48.8566"), QStringLiteral("-GPSLatitudeRef=N"),
                                      QStringLiteral("-GPSLongitude=2.3522"), QStringLiteral("-GPSLongitudeRef=E"), path});
    return path;
}

// Each value is different from the others, so a search by value tells which field a tag was filled
// from. The city also serves as the typed-in place that location removal has to drop.
const IPTC::Values values{
    {QStringLiteral("Copyright"), QStringLiteral("Studio Rights")},
    {QStringLiteral("Creator/Photographer"), QStringLiteral("Ann Smith")},
    {QStringLiteral("Description/Caption"), QStringLiteral("First dance")},
    {QStringLiteral("City"), QStringLiteral("Paris")},
};

// ExifTool's tags (every group, duplicates included) that hold exactly `value`, as
// "[group] name", in the order it lists them.
QStringList tagsHolding(const QByteArray &dump, const QString &value)
{
    QStringList names;
    for (const QByteArray &line : dump.split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0 && QString::fromUtf8(line.mid(colon + 2)).trimmed() == value)
            names.append(QString::fromUtf8(line.first(colon)));
    }
    return names;
}

// Gives the value of the first tag with this name in whatever group, or an empty string if there
// is none. The dump must be made with -G1, since the search relies on the "] " that ends the
// group. Together with the ": " after the name it makes the match exact: "GPSLatitude" doesn't
// find "GPSLatitudeRef".
QString tag(const QByteArray &dump, const QString &name)
{
    for (const QByteArray &line : dump.split('\n'))
        if (QString::fromUtf8(line).contains(QStringLiteral("] ") + name + QStringLiteral(": ")))
            return QString::fromUtf8(line.mid(line.indexOf(": ") + 2)).trimmed();
    return {};
}

// Noise hardly compresses, which makes the encoded files big enough for a size limit to matter.
// The fixed seed repeats the same pixels on every run, and PNG keeps them without loss.
QString noisePicture(const QTemporaryDir &dir, QSize size)
{
    QImage noise(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    // Format_RGB32 expects the top byte of a pixel to be 0xFF, so it is forced on and only the
    // three colour bytes stay random.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("noise.png"));
    noise.save(path);
    return path;
}

} // namespace

// Looks for values rather than for tags, so a dropped field that turns up under an unexpected name
// still fails the test.
TEST(ExporterWrite, EachFormatCarriesOnlyTheKeptMetadata)
{
    QTemporaryDir dir;
    const Photo photo(cameraPhoto(dir));
    const struct
    {
        Format format;
        Set set;
    } rows[] = {
        {Format::Jpeg, Set::All}, {Format::Jpeg, Set::CopyrightOnly}, {Format::Tiff, Set::All},
        {Format::Tiff, Set::CopyrightOnly}, {Format::Heic, Set::All}, {Format::Heic, Set::CopyrightOnly},
        {Format::WebP, Set::All}, {Format::WebP, Set::CopyrightOnly},
    };
    for (const auto &row : rows) {
        ExportSettings settings;
        settings.format = row.format;
        settings.metadata = row.set;
        settings.resolution = 240;
        // The format and the number of the metadata set make a separate file name for each row.
        // Rows sharing a name would fail, because write refuses a target that already exists.
        const QString name = ExportSettings::text(row.format) + QLatin1Char('-') + QString::number(int(row.set));
        SCOPED_TRACE(name.toStdString());
        const QString target = QDir(dir.path()).filePath(name + QLatin1Char('.') + Exporter::fileExtension(row.format));
        Exporter::write(Exporter::render(photo, settings, std::nullopt), target, photo, settings, values);

        // -a keeps duplicate tags, -G1 puts the exact group in front, and -S prints plain tag
        // names. -n leaves values unconverted, so the orientation reads "1" rather than a phrase
        // and the size "600 400" rather than "600x400".
        const QByteArray dump = tool(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-G1"),
                                                                  QStringLiteral("-S"), QStringLiteral("-n"), target});
        const bool all = row.set == Set::All;
        // The copyright where readers look first, EXIF and the IPTC block (which HEIC and
        // WebP files have no place for), as well as in the XMP.
        const bool iptcBlock = row.format == Format::Jpeg || row.format == Format::Tiff;
        // The lists are compared in order, so this has to follow the order in which ExifTool
        // prints the groups, with the IPTC block last.
        QStringList copyrightTags{QStringLiteral("[IFD0] Copyright"), QStringLiteral("[XMP-dc] Rights")};
        if (iptcBlock)
            copyrightTags.append(QStringLiteral("[IPTC] CopyrightNotice"));
        EXPECT_EQ(tagsHolding(dump, QStringLiteral("Studio Rights")), copyrightTags)
            << tagsHolding(dump, QStringLiteral("Studio Rights")).join(u',').toStdString();
        // Exactly one tag may hold each value when everything is kept, so a second copy fails just
        // as a missing one does. The camera make and the capture time come with the source photo,
        // not from `values`.
        for (const QString &value : {QStringLiteral("Ann Smith"), QStringLiteral("First dance"), QStringLiteral("Paris"),
                                     QStringLiteral("Canon"), QStringLiteral("2024:06:15 14:30:05")})
            EXPECT_EQ(tagsHolding(dump, value).size(), all ? 1 : 0) << value.toStdString();
        EXPECT_EQ(tag(dump, QStringLiteral("GPSLatitude")).isEmpty(), !all);
        // In EXIF, 1 means the pixels are stored upright. This and the resolution are expected for
        // both metadata sets, because they describe the exported file and not the photo's history.
        EXPECT_EQ(tag(dump, QStringLiteral("Orientation")), QStringLiteral("1"));
        EXPECT_EQ(tag(dump, QStringLiteral("XResolution")), QStringLiteral("240"));
        EXPECT_EQ(tag(dump, QStringLiteral("ImageSize")), QStringLiteral("600 400"));
        EXPECT_EQ(tag(dump, QStringLiteral("XMPToolkit")), QStringLiteral("Korvelo"));
        EXPECT_EQ(tag(dump, QStringLiteral("ProfileDescription")).isEmpty(), row.format == Format::WebP);
        // ExifTool alone asks TIFF files with GPS for how the position was found, which the
        // EXIF standard leaves optional and the camera did not say; nothing else may warn.
        QStringList warnings = OutsideChecks::warnings(target);
        // Taking the accepted warning off the list doesn't change the summary line in front, which
        // still counts it. That is why "1 Warning" is expected below, and the count also rules out
        // a second warning.
        if (row.format == Format::Tiff && all) {
            EXPECT_EQ(warnings.takeLast(), QStringLiteral("Warning: Missing required TIFF GPS tag 0x001b GPSProcessingMethod"));
        }
        EXPECT_EQ(warnings.first(), all && row.format == Format::Tiff ? QStringLiteral("Validate: 1 Warning") : QStringLiteral("Validate: OK"));
        EXPECT_TRUE(OutsideChecks::exiv2Reads(target));
        if (row.format != Format::WebP) {
            EXPECT_EQ(OutsideChecks::pixels(target).size(), QSize(600, 400));
        }
    }
}

// Two settings act together here. Leaving out the camera removes its make but not the capture
// time, and removing the location takes both the GPS position and the typed-in city, while the
// photographer's name stays.
TEST(ExporterWrite, AllExceptCameraKeepsTheCaptureTimeAndLocationRemovalDropsThePlace)
{
    QTemporaryDir dir;
    const Photo photo(cameraPhoto(dir));
    ExportSettings settings;
    settings.metadata = Set::AllExceptCamera;
    settings.removeLocation = true;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("out.jpg"));
    Exporter::write(Exporter::render(photo, settings, std::nullopt), target, photo, settings, values);
    const QByteArray dump = tool(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-S"), target});
    EXPECT_EQ(tagsHolding(dump, QStringLiteral("2024:06:15 14:30:05")).size(), 1);
    EXPECT_EQ(tagsHolding(dump, QStringLiteral("Canon")).size(), 0);
    EXPECT_EQ(tagsHolding(dump, QStringLiteral("Paris")).size(), 0);
    EXPECT_EQ(tagsHolding(dump, QStringLiteral("Ann Smith")).size(), 1);
    EXPECT_TRUE(tag(dump, QStringLiteral("GPSLatitude")).isEmpty());
}

// A caption longer than one JPEG segment holds goes on in extension segments.
TEST(ExporterWrite, AHundredThousandCharacterCaptionTravelsWhole)
{
    QTemporaryDir dir;
    const Photo photo(cameraPhoto(dir));
    // A JPEG segment states its length in 16 bits, so it ends below 64 KB. These characters take
    // one byte each in UTF-8, and 100000 of them can't fit into one segment.
    const QString caption = QString(100000, QLatin1Char('w'));
    for (const Format format : {Format::Jpeg, Format::Heic, Format::WebP}) {
        SCOPED_TRACE(ExportSettings::text(format).toStdString());
        ExportSettings settings;
        settings.format = format;
        const QString target = QDir(dir.path()).filePath(QStringLiteral("long.") + Exporter::fileExtension(format));
        Exporter::write(Exporter::render(photo, settings, std::nullopt), target, photo, settings,
                        {{QStringLiteral("Description/Caption"), caption}});
        // Comparing the lengths is enough to notice a caption cut off at a segment boundary.
        EXPECT_EQ(OutsideChecks::exiftool(target, QStringLiteral("XMP-dc:Description")).size(), caption.size());
        EXPECT_EQ(OutsideChecks::warnings(target), QStringList{QStringLiteral("Validate: OK")});
    }
}

// Encodes one rendered picture twice in memory, without and with a limit, and lets each row judge
// the two sizes.
TEST(ExporterWrite, SizeLimitsAreMetByLoweringTheQuality)
{
    QTemporaryDir dir;
    const Photo photo(noisePicture(dir, QSize(1500, 1500)));
    // 2 MB counts as 2 * 1048576 = 2097152 bytes. The first row also wants more than 1 MB, so
    // dropping straight to the lowest quality doesn't pass. Limits of 0 and -1 can't be met: the
    // result must still be a file, under half the unlimited size. 1e300 is more than a 64-bit byte
    // count can hold and has to act like no limit.
    const struct
    {
        const char *name;
        Format format;
        std::optional<double> limitMB;
        std::function<bool(qint64, qint64)> holds; // on the size and the size without limit
    } rows[] = {
        {"2 MB", Format::Jpeg, 2, [](qint64 size, qint64 unlimited) { return size <= 2 * 1048576 && size < unlimited && size > 1048576; }},
        {"2 MB of WebP", Format::WebP, 2, [](qint64 size, qint64) { return size <= 2 * 1048576; }},
        {"nothing meets 0", Format::Jpeg, 0, [](qint64 size, qint64 unlimited) { return size > 0 && size < unlimited / 2; }},
        {"negative", Format::Jpeg, -1, [](qint64 size, qint64 unlimited) { return size > 0 && size < unlimited / 2; }},
        {"beyond any file", Format::Jpeg, 1e300, [](qint64 size, qint64 unlimited) { return size == unlimited; }},
        {"TIFF ignores it", Format::Tiff, 1, [](qint64 size, qint64 unlimited) { return size == unlimited; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ExportSettings settings;
        settings.format = row.format;
        const QImage picture = Exporter::render(photo, settings, std::nullopt);
        const qint64 unlimited = Exporter::encode(picture, photo, settings, {}).size();
        // Set only after the first encode, so both sizes come from the same pixels and differ by
        // the limit alone.
        settings.limitMB = row.limitMB;
        const qint64 size = Exporter::encode(picture, photo, settings, {}).size();
        EXPECT_TRUE(row.holds(size, unlimited)) << size << " of " << unlimited;
    }
}

// WebP files carry no profile, so their pixels must be sRGB whatever the output space.
TEST(ExporterWrite, WebPIsWrittenInSRGB)
{
    QTemporaryDir dir;
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString source = QDir(dir.path()).filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(source));
    const Photo photo(source);
    ExportSettings settings;
    settings.format = Format::WebP;
    settings.quality = 1;
    settings.colorSpace = ExportSettings::ColorSpace::DisplayP3;
    const QImage inP3 = Exporter::render(photo, settings, std::nullopt);
    // Makes sure the render really converted: pure sRGB red is about 234, 51, 35 in Display P3.
    // Without this, the checks below would also pass for a picture that had never left sRGB.
    ASSERT_LT(qRed(inP3.pixel(32, 32)), 240);
    const QImage written = QImage::fromData(Exporter::encode(inP3, photo, settings, {}), "webp");
    ASSERT_FALSE(written.isNull());
    // P3 numbers written unconverted would leave red near 234 and green near 51, failing both
    // checks. The margins around 255 and 0 allow for lossy coding.
    EXPECT_GT(qRed(written.pixel(32, 32)), 245);
    EXPECT_LT(qGreen(written.pixel(32, 32)), 12);
}

TEST(ExporterWrite, NeverReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const Photo photo(cameraPhoto(dir));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("taken.jpg"));
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the client's file");
    existing.close();
    try {
        Exporter::write(Exporter::render(photo, ExportSettings(), std::nullopt), target, photo, ExportSettings(), values);
        ADD_FAILURE() << "written over";
    } catch (const AtomicFile::Failure &failure) {
        // EEXIST shows that the write was refused because of the existing file and not for another
        // reason, such as a missing folder.
        EXPECT_EQ(failure.error(), EEXIST);
    }
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("the client's file"));
    // The two are the source photo and the untouched target. Hidden files are counted too, so a
    // temporary file left by the refused write would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The manifest may only declare metadata the file carries; with "None" or "Copyright
// only" the dropped values must not reappear in the signed declaration.
TEST(ExporterWrite, DeclaredEditsNameOnlyTheKeptFields)
{
    // The test makes no file at this path, so the expected declaration has to follow from the
    // settings and the values passed in.
    const Photo photo(QStringLiteral("/photos/IMG_1.jpg"));
    const struct
    {
        const char *name;
        Set set;
        bool removeLocation;
        bool metadata;
        // `values` also holds a city, yet no row expects one, not even the row that keeps
        // everything.
        QMap<QString, QString> fields;
    } rows[] = {
        {"all", Set::All, false, true,
         {{"dc:rights", "Studio Rights"}, {"dc:creator", "Ann Smith"}, {"dc:description", "First dance"}}},
        {"copyright only", Set::CopyrightOnly, false, true, {{"dc:rights", "Studio Rights"}}},
        {"none", Set::None, false, false, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ExportSettings settings;
        settings.metadata = row.set;
        settings.removeLocation = row.removeLocation;
        const Provenance::Edits edits = Exporter::declaredEdits(photo, settings, QSize(600, 400), values, "/out/IMG_1.jpg");
        EXPECT_EQ(edits.metadata, row.metadata);
        EXPECT_EQ(edits.fields, row.fields);
    }
    // The city is the only value given and location removal drops it, so nothing is left to
    // declare. The flag must follow what remains, not the metadata setting, which still has its
    // default here.
    ExportSettings onlyLocation;
    onlyLocation.removeLocation = true;
    EXPECT_FALSE(Exporter::declaredEdits(photo, onlyLocation, QSize(1, 1), {{QStringLiteral("City"), QStringLiteral("Paris")}},
                                         "/out/a.jpg")
                     .metadata);
}
