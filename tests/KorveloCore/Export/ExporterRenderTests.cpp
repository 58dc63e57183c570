/*
 * Writes JPEG, HEIC, DNG and PNG files into a temporary directory, runs them through
 * Exporter::render and checks the returned image's size, a few sampled pixels and its colour
 * space, or the kind of Failure thrown. Several tests are tables of rows, where one loop renders a
 * photo with its settings and compares the outcome under a SCOPED_TRACE naming the row. Expected
 * numbers are worked out from the fixture sizes, so changing a fixture means reworking them.
 * Colours that went through lossy coding are compared with a tolerance, while the PNG sources
 * allow some exact checks. The tests share no state, only the small helpers in the anonymous
 * namespace.
 */
#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/Photos/Photo.h"
#include "tests/support/Fixtures.h"

#include <QColorSpace>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <turbojpeg.h>

namespace {

QString jpeg(const QTemporaryDir &dir, const QString &name, QSize size, QColor colour = Qt::darkCyan, int orientation = 1)
{
    Fixtures::JpegFields fields;
    fields.size = size;
    fields.colour = colour;
    fields.orientation = orientation;
    // Overrides the fixture's own preview size with an empty one, so callers that care about an
    // embedded preview fill in JpegFields themselves.
    fields.previewSize = {};
    return Fixtures::writeJpeg(dir.path(), name, fields);
}

// Whether two colours agree within what JPEG coding changes in a flat area.
bool near(QColor a, QColor b, int tolerance = 12)
{
    // The bound is inclusive and holds per channel: with the default of 12, a red of 128 matches
    // 140 but not 141. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Renders a photo that is expected to fail and hands back the kind of failure. On the way it
// checks that the message opens with the file's bare name and a colon, not its whole path. Another
// type of exception is not caught here and fails the test through GoogleTest.
Exporter::Failure::Kind failureOf(const Photo &photo, const ExportSettings &settings)
{
    try {
        Exporter::render(photo, settings, std::nullopt);
    } catch (const Exporter::Failure &failure) {
        EXPECT_TRUE(failure.sentence().startsWith(QFileInfo(failure.path()).fileName() + QLatin1Char(':')))
            << failure.sentence().toStdString();
        return failure.kind();
    }
    ADD_FAILURE() << "rendered";
    // Reached only when nothing was thrown. The value just satisfies the return type: no row of
    // the failure table expects Credentials, so the caller's comparison fails as well.
    return Exporter::Failure::Kind::Credentials;
}

} // namespace

// Pins which pixels stand for the photo. A companion JPEG wins by default, even when
// RawSource::Render is asked for; a RAW without one gives its embedded preview or a rendering of
// its sensor data, depending on rawSource.
TEST(ExporterRender, ChoosesTheSourcePixelsOfAPairAndARaw)
{
    QTemporaryDir dir;
    Fixtures::DngFields dng;
    const QString raw = Fixtures::writeDng(dir.path(), QStringLiteral("pair.dng"), dng);
    const QString companion = jpeg(dir, QStringLiteral("pair.jpg"), QSize(90, 60), Qt::darkCyan);
    Photo pair(raw);
    pair.setCompanionJPEG(companion);
    Photo alone(raw);
    Fixtures::DngFields turnedDng = dng;
    turnedDng.orientation = 6;
    const QString turnedRaw = Fixtures::writeDng(dir.path(), QStringLiteral("turned.dng"), turnedDng);
    Photo userUpright(turnedRaw);
    // The file says orientation 6, a quarter turn. The user's 1 must win over it, so this photo is
    // expected at rawSize while the same file without a user orientation comes out transposed.
    userUpright.setOrientation(1);

    ExportSettings fromJpeg;
    ExportSettings embedded;
    embedded.preferJPEGOfPair = false;
    ExportSettings rendered = embedded;
    rendered.rawSource = ExportSettings::RawSource::Render;
    const struct
    {
        const char *name;
        // A reference, so the rows share the photos above. The temporary Photo(turnedRaw) is bound
        // by brace initialisation, which keeps it alive as long as the array itself.
        const Photo &photo;
        ExportSettings settings;
        QSize size;
        QColor colour;
    } rows[] = {
        {"the pair's JPEG", pair, fromJpeg, {90, 60}, Qt::darkCyan},
        {"the pair's JPEG even when rendering is asked", pair, [] {
             ExportSettings s;
             s.rawSource = ExportSettings::RawSource::Render;
             return s;
         }(), {90, 60}, Qt::darkCyan},
        {"the embedded preview", alone, embedded, dng.previewSize, dng.previewColour},
        {"the RAW rendered", alone, rendered, dng.rawSize, QColor()},
        {"the RAW rendered in the file's turn", Photo(turnedRaw), rendered, dng.rawSize.transposed(), QColor()},
        {"the RAW rendered in the user's turn", userUpright, rendered, dng.rawSize, QColor()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage picture = Exporter::render(row.photo, row.settings, std::nullopt);
        EXPECT_EQ(picture.size(), row.size);
        // An invalid colour marks the rows rendered from the RAW, whose exact colour isn't
        // predicted. There the centre must differ from the preview's colour by more than 40 in at
        // least one channel, which shows that the preview wasn't passed off as a rendering.
        if (row.colour.isValid())
            EXPECT_TRUE(near(centre(picture), row.colour)) << centre(picture).name().toStdString();
        else
            EXPECT_FALSE(near(centre(picture), dng.previewColour, 40));
    }
}

// Checks output sizes after orientation, crop and scaling. Orientations 6 and 8 are quarter turns
// and swap the sides, so 1500 × 1000 becomes 1000 × 1500.
TEST(ExporterRender, TurnsCropsFramesAndSizes)
{
    QTemporaryDir dir;
    const QString wide = jpeg(dir, QStringLiteral("wide.jpg"), QSize(1500, 1000));
    const QString turned = jpeg(dir, QStringLiteral("turned.jpg"), QSize(300, 200), Qt::darkCyan, 6);
    Fixtures::HeifFields heif;
    heif.size = {640, 480};
    const QString heic = Fixtures::writeHeic(dir.path(), QStringLiteral("phone.heic"), heif);

    Photo cropped(heic);
    // The middle half of each side: 640 × 480 becomes 320 × 240.
    cropped.setCrop(Crop{0.25, 0.25, 0.75, 0.75, 0});
    Photo barelyStraightened(heic);
    // The same box with a tiny but non-zero angle. It must be handled like no angle at all, which
    // the corner pixel at the end of the test shows.
    barelyStraightened.setCrop(Crop{0.25, 0.25, 0.75, 0.75, 0.0005});
    Photo userTurned(wide);
    userTurned.setOrientation(8);

    const auto social = [](bool dontEnlarge, Crop *crop = nullptr) {
        ExportSettings settings;
        settings.scaling = ExportSettings::Scaling::Social;
        // The frame's shape is 1080 / 1350 = 0.8. The largest such frame in 1500 × 1000 is 800 ×
        // 1000; it stays that size when enlarging is off and grows to 1080 × 1350 when it is
        // allowed.
        settings.social = SocialSize{QStringLiteral("Instagram Feed 4:5"), 1080, 1350};
        settings.dontEnlarge = dontEnlarge;
        settings.applyCrop = crop != nullptr;
        return settings;
    };
    ExportSettings fit;
    fit.scaling = ExportSettings::Scaling::Fit;
    // The longer side is brought to 600, so 1500 × 1000 becomes 600 × 400.
    fit.fitBox = 600;
    ExportSettings noCrop;
    noCrop.applyCrop = false;
    const struct
    {
        const char *name;
        Photo photo;
        ExportSettings settings;
        QSize size;
    } rows[] = {
        {"the file's own turn", Photo(turned), ExportSettings(), {200, 300}},
        {"the user's turn", userTurned, ExportSettings(), {1000, 1500}},
        {"a HEIC cropped to its middle", cropped, ExportSettings(), {320, 240}},
        {"a crop left off", cropped, noCrop, {640, 480}},
        {"a social frame kept small", Photo(wide), social(true), {800, 1000}},
        {"a social frame to its exact size", Photo(wide), social(false), {1080, 1350}},
        {"fitted", Photo(wide), fit, {600, 400}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Exporter::render(row.photo, row.settings, std::nullopt).size(), row.size);
    }
    // Turned, its corners would come in black from outside the picture.
    const QImage barely = Exporter::render(barelyStraightened, ExportSettings(), std::nullopt);
    // The size may be off by two pixels, since a crop with an angle need not round like a plain
    // one. The corner colour below is the real check.
    EXPECT_NEAR(barely.width(), 320, 2);
    EXPECT_TRUE(near(barely.pixelColor(0, 0), heif.colour, 16)) << barely.pixelColor(0, 0).name().toStdString();
}

// An output well under the photo's size is made from the JPEG decoded at a half, a
// quarter or an eighth of it, never from the preview the camera embedded (an editor may
// leave that stale): sizes are reckoned on the full picture, crops and turns land where
// they would on it. The picture's quarters are four colours; the embedded preview, large
// enough to serve, is magenta.
TEST(ExporterRender, AnOutputMuchSmallerThanAJpegKeepsItsGeometryAndNeverUsesThePreview)
{
    QTemporaryDir dir;
    QImage quarters(2400, 1600, QImage::Format_RGB32);
    const QColor topLeft(200, 40, 40), topRight(40, 160, 40), bottomLeft(40, 60, 200), bottomRight(220, 200, 40);
    QPainter painter(&quarters);
    painter.fillRect(0, 0, 1200, 800, topLeft);
    painter.fillRect(1200, 0, 1200, 800, topRight);
    painter.fillRect(0, 800, 1200, 800, bottomLeft);
    painter.fillRect(1200, 800, 1200, 800, bottomRight);
    painter.end();
    Fixtures::JpegFields fields;
    fields.picture = quarters;
    // Larger than each output below, so a renderer that picked the preview by size alone would use
    // it and fail on the colours.
    fields.previewSize = {1200, 800};
    const QString upright = Fixtures::writeJpeg(dir.path(), QStringLiteral("upright.jpg"), fields);
    // Orientation 6 shows the stored picture turned clockwise by a quarter. The stored bottom left
    // quarter then appears at the top left and the stored top right one at the bottom right, as
    // the last row expects.
    fields.orientation = 6;
    const QString turned = Fixtures::writeJpeg(dir.path(), QStringLiteral("turned.jpg"), fields);

    ExportSettings fit;
    fit.scaling = ExportSettings::Scaling::Fit;
    fit.fitBox = 600;
    ExportSettings percent;
    percent.scaling = ExportSettings::Scaling::Percent;
    // Percent counts from the cropped full-size picture: the left half is 1200 × 1600, and a
    // quarter of that is 300 × 400. Reckoning from a reduced decode would give a smaller result.
    percent.percent = 25;
    Photo leftHalf(upright);
    leftHalf.setCrop(Crop{0, 0, 1, 0.5, 0}); // top, left, bottom, right
    const struct
    {
        const char *name;
        Photo photo;
        ExportSettings settings;
        QSize size;
        QColor atTopLeft, atBottomRight;
    } rows[] = {
        {"fitted", Photo(upright), fit, {600, 400}, topLeft, bottomRight},
        {"a quarter of the cropped full size", leftHalf, percent, {300, 400}, topLeft, bottomLeft},
        {"turned by the file", Photo(turned), fit, {400, 600}, bottomLeft, topRight},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage picture = Exporter::render(row.photo, row.settings, std::nullopt);
        // Fatal, because the two probes below are placed by the picture's size and mean little on
        // a wrong one. It ends the whole test, so later rows don't run.
        ASSERT_EQ(picture.size(), row.size);
        // The probes sit in the middle of two opposite quarters, (150, 100) and (450, 300) in a
        // 600 × 400 output, far from the seams where scaling and JPEG coding blend the colours.
        const QColor first = picture.pixelColor(picture.width() / 4, picture.height() / 4);
        const QColor last = picture.pixelColor(picture.width() * 3 / 4, picture.height() * 3 / 4);
        EXPECT_TRUE(near(first, row.atTopLeft)) << first.name().toStdString();
        EXPECT_TRUE(near(last, row.atBottomRight)) << last.name().toStdString();
    }
}

TEST(ExporterRender, SharpensAndConvertsTheColourSpace)
{
    QTemporaryDir dir;
    QImage halves(400, 300, QImage::Format_RGB32);
    halves.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved.
    QPainter(&halves).fillRect(200, 0, 200, 300, QColor(128, 128, 128));
    // PNG is lossless, which lets the grey be compared with exactly 128 below.
    const QString edge = QDir(dir.path()).filePath(QStringLiteral("edge.png"));
    ASSERT_TRUE(halves.save(edge));
    const QString red = QDir(dir.path()).filePath(QStringLiteral("red.png"));
    QImage redPicture(64, 64, QImage::Format_RGB32);
    redPicture.fill(Qt::red);
    ASSERT_TRUE(redPicture.save(red));

    ExportSettings sharp;
    sharp.sharpening = ExportSettings::Sharpening{ExportSettings::Sharpening::Media::Matte, ExportSettings::Sharpening::Amount::High};
    const QImage plain = Exporter::render(Photo(edge), ExportSettings(), std::nullopt);
    const QImage sharpened = Exporter::render(Photo(edge), sharp, std::nullopt);
    // The unsharp mask darkens the dark side and lightens the light side next to the edge.
    EXPECT_EQ(qGray(plain.pixel(201, 150)), 128);
    EXPECT_GT(qGray(sharpened.pixel(201, 150)), 140);
    // A hundred pixels from the edge the mask finds only flat grey, so sharpening must leave the
    // value as it was.
    EXPECT_EQ(qGray(sharpened.pixel(300, 150)), 128);

    ExportSettings p3;
    p3.colorSpace = ExportSettings::ColorSpace::DisplayP3;
    const QImage inP3 = Exporter::render(Photo(red), p3, std::nullopt);
    EXPECT_EQ(inP3.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // sRGB's red lies inside Display P3's gamut, away from its own red primary.
    EXPECT_TRUE(near(centre(inP3), QColor(234, 51, 35), 6)) << centre(inP3).name().toStdString();
    ExportSettings own;
    own.colorSpace = ExportSettings::ColorSpace::Original;
    // The PNG was saved from an image with no colour space set, and Original then yields sRGB.
    EXPECT_EQ(Exporter::render(Photo(red), own, std::nullopt).colorSpace(), QColorSpace(QColorSpace::SRgb));

    // A phone's HEIC in Display P3 keeps it, and its colours are converted, not relabelled.
    Fixtures::HeifFields phone;
    phone.colour = QColor(200, 40, 40);
    phone.icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const Photo p3Photo(Fixtures::writeHeic(dir.path(), QStringLiteral("phone.heic"), phone));
    const QImage kept = Exporter::render(p3Photo, own, std::nullopt);
    // Compares the primaries alone, so the check doesn't depend on the rest of the profile
    // surviving the trip through the HEIC unchanged.
    EXPECT_EQ(kept.colorSpace().primaries(), QColorSpace::Primaries::DciP3D65);
    const QImage inSRGB = Exporter::render(p3Photo, ExportSettings(), std::nullopt);
    // The same red needs a higher number in sRGB than in the wider Display P3: 200 becomes about
    // 218. Mere relabelling would leave a difference of 0, and the bound of 8 leaves room for HEIC
    // coding.
    EXPECT_GT(qRed(inSRGB.pixel(8, 24)) - qRed(kept.pixel(8, 24)), 8);
}

TEST(ExporterRender, StampsTheWatermarkInItsPlace)
{
    QTemporaryDir dir;
    const QString photo = jpeg(dir, QStringLiteral("dark.jpg"), QSize(400, 300), Qt::black);
    QImage logo(100, 50, QImage::Format_RGB32);
    logo.fill(Qt::white);
    const QString logoPath = QDir(dir.path()).filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoPath));

    ExportSettings settings;
    settings.watermark = Watermark{};
    settings.watermark->logoPath = logoPath;
    // A quarter of the 400-pixel width is 100, and the logo's 2:1 shape makes it 50 high. The box
    // therefore spans x 291 to 390 and y 241 to 290; the probes below test its middle and points
    // just left of, above and below it.
    settings.watermark->logoSize = 25;
    settings.watermark->logoOpacity = 1;
    // Blanks count as no text, so the logo is the only ink on the black photo.
    settings.watermark->text = QStringLiteral("   ");
    const QImage stamped = Exporter::render(Photo(photo), settings, std::nullopt);
    // Margin 9 (3 % of 300); the logo 100 × 50 in the bottom right corner.
    EXPECT_GT(qGray(stamped.pixel(291 + 50, 241 + 25)), 240);
    EXPECT_LT(qGray(stamped.pixel(280, 266)), 30);
    EXPECT_LT(qGray(stamped.pixel(341, 230)), 30);
    EXPECT_LT(qGray(stamped.pixel(341, 295)), 30);

    // Text alone in the top left: ink only in that corner's band.
    settings.watermark->logoPath.reset();
    settings.watermark->position = Watermark::Position::TopLeft;
    settings.watermark->textOpacity = 1;
    settings.watermark->textSize = 10;
    // The settings still hold only blanks as text. The ink comes from the third argument, which
    // takes the place of the watermark's own text.
    const QImage text = Exporter::render(Photo(photo), settings, QStringLiteral("Korvelo"));
    const int fontSize = 30; // 10 % of the shorter side
    // Only pixels brighter than 200 count as ink, so the dim fringes of smoothed letters and JPEG
    // noise in the black don't disturb either count.
    int inkInBand = 0;
    int inkElsewhere = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (qGray(text.pixel(x, y)) > 200)
                (y >= 9 && y <= 9 + fontSize && x >= 9 && x < 250 ? inkInBand : inkElsewhere)++;
    EXPECT_GT(inkInBand, 100);
    EXPECT_EQ(inkElsewhere, 0);

    // A blank text and no logo leave the pixels as they were.
    settings.watermark->text = QStringLiteral(" \t ");
    // Copied after the blank text is set, so the two settings differ in nothing but the watermark
    // and the whole images can be compared for equality.
    ExportSettings unmarked = settings;
    unmarked.watermark.reset();
    EXPECT_EQ(Exporter::render(Photo(photo), settings, std::nullopt), Exporter::render(Photo(photo), unmarked, std::nullopt));
}

TEST(ExporterRender, FailsNamingTheFile)
{
    QTemporaryDir dir;
    const QString truncated = QDir(dir.path()).filePath(QStringLiteral("cut.jpg"));
    QFile file(truncated);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Forty bytes hold the start of the JPEG's headers but end before any picture data.
    file.write(Fixtures::encodeJpeg(QSize(64, 48), Qt::red).left(40));
    file.close();
    const QString small = jpeg(dir, QStringLiteral("small.jpg"), QSize(300, 200));

    ExportSettings huge;
    huge.scaling = ExportSettings::Scaling::Percent;
    // A hundredfold on each side: 300 × 200 would become 30,000 × 20,000, or 600 megapixels.
    // Enlarging has to be allowed as well, or the output could stay at the photo's own size.
    huge.percent = 10000;
    huge.dontEnlarge = false;
    const struct
    {
        const char *name;
        // The video, the 360-degree file and the vanished photo are not written to disk. Video is
        // therefore settled by the name before the file's absence matters, while a missing .jpg is
        // Unreadable.
        QString path;
        ExportSettings settings;
        Exporter::Failure::Kind kind;
    } rows[] = {
        {"a video", QDir(dir.path()).filePath(QStringLiteral("clip.mov")), ExportSettings(), Exporter::Failure::Kind::Video},
        {"a 360-degree file", QDir(dir.path()).filePath(QStringLiteral("ride.insv")), ExportSettings(),
         Exporter::Failure::Kind::Video},
        {"a vanished photo", QDir(dir.path()).filePath(QStringLiteral("gone.jpg")), ExportSettings(),
         Exporter::Failure::Kind::Unreadable},
        {"a truncated photo", truncated, ExportSettings(), Exporter::Failure::Kind::Unreadable},
        {"an output past any picture", small, huge, Exporter::Failure::Kind::Unwritable},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failureOf(Photo(row.path), row.settings), row.kind);
    }
}

TEST(ExporterRender, BadLogosAndOddShapesNeverStopTheRender)
{
    QTemporaryDir dir;
    const QString photo = jpeg(dir, QStringLiteral("dark.jpg"), QSize(400, 300), Qt::black);
    const QString notAnImage = QDir(dir.path()).filePath(QStringLiteral("logo.png"));
    QFile text(notAnImage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A JPEG whose frame header claims 10,000 by 10,000 pixels: a hundred megapixels.
    QByteArray huge = Fixtures::encodeJpeg(QSize(16, 16), Qt::white);
    // FF C0 opens a baseline frame header. Two length bytes and one precision byte follow the
    // marker, which puts the height at offset 5 and the width at offset 7.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    for (const qsizetype at : {frame + 5, frame + 7}) {
        // JPEG stores these numbers high byte first: 10,000 is 0x2710, written as 27 10. The scan
        // data still belongs to the 16 × 16 picture.
        huge[at] = char(10000 >> 8);
        huge[at + 1] = char(10000 & 0xFF);
    }
    const QString hugeLogo = QDir(dir.path()).filePath(QStringLiteral("huge.jpg"));
    QFile hugeFile(hugeLogo);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    hugeFile.write(huge);
    hugeFile.close();

    for (const QString &logo : {notAnImage, hugeLogo, QDir(dir.path()).filePath(QStringLiteral("gone.png"))}) {
        SCOPED_TRACE(logo.toStdString());
        ExportSettings settings;
        settings.watermark = Watermark{};
        settings.watermark->logoPath = logo;
        const QImage plain = Exporter::render(Photo(photo), settings, std::nullopt);
        EXPECT_EQ(plain.size(), QSize(400, 300));
        // Near the bottom right corner, where a watermark goes by default. The photo must still be
        // black there, since a logo that can't be used is left out and the render goes on.
        EXPECT_LT(qGray(plain.pixel(340, 260)), 30);
    }

    // A text longer than the picture is wide is drawn and clipped, not refused.
    ExportSettings textOnly;
    textOnly.watermark = Watermark{};
    EXPECT_EQ(Exporter::render(Photo(photo), textOnly, QString(100000, QLatin1Char('x'))).size(), QSize(400, 300));

    // A CMYK JPEG as a print workflow leaves it: inverted, as Adobe writes them, so all
    // 255 is paper white.
    std::vector<unsigned char> paper(size_t(64) * 48 * 4, 255);
    // A null pointer and zero size make tjCompress2 allocate the output buffer itself. It belongs
    // to the test from then on and is released with tjFree once the bytes are on disk.
    unsigned char *cmykJpeg = nullptr;
    unsigned long cmykSize = 0;
    tjhandle compressor = tjInitCompress();
    ASSERT_EQ(tjCompress2(compressor, paper.data(), 64, 0, 48, TJPF_CMYK, &cmykJpeg, &cmykSize, TJSAMP_444, 90, 0), 0);
    tjDestroy(compressor);
    const QString cmyk = QDir(dir.path()).filePath(QStringLiteral("cmyk.jpg"));
    QFile cmykFile(cmyk);
    ASSERT_TRUE(cmykFile.open(QIODevice::WriteOnly));
    cmykFile.write(reinterpret_cast<const char *>(cmykJpeg), qsizetype(cmykSize));
    cmykFile.close();
    tjFree(cmykJpeg);
    const QImage fromCmyk = Exporter::render(Photo(cmyk), ExportSettings(), std::nullopt);
    EXPECT_EQ(fromCmyk.size(), QSize(64, 48));
    // Read without the inversion, 255 in all four channels would mean full ink and come out almost
    // black.
    EXPECT_GT(qGray(fromCmyk.pixel(32, 24)), 240);

    // One pixel wide and ten thousand high, fitted: at least one pixel stays.
    const QString sliver = jpeg(dir, QStringLiteral("sliver.jpg"), QSize(1, 10000));
    // The default box is 2048. Scaling 10,000 down to it leaves a width of 1 × 2048 / 10,000,
    // about 0.2, which would round to an empty image if it weren't held at one pixel.
    ExportSettings fit;
    fit.scaling = ExportSettings::Scaling::Fit;
    EXPECT_EQ(Exporter::render(Photo(sliver), fit, std::nullopt).size(), QSize(1, 2048));
}

TEST(ExporterRender, TextMovesAwayFromTheLogo)
{
    QTemporaryDir dir;
    const QString photo = jpeg(dir, QStringLiteral("dark.jpg"), QSize(600, 400), Qt::black);
    QImage logo(60, 20, QImage::Format_RGB32);
    // Dark enough to stay under the brightness limit of 200 below, so the logo itself is not taken
    // for text.
    logo.fill(QColor(40, 40, 40));
    const QString logoPath = QDir(dir.path()).filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoPath));

    // The rows that hold white ink, top and bottom.
    const auto inkRows = [&](Watermark::Position position, bool withLogo) {
        ExportSettings settings;
        settings.watermark = Watermark{};
        settings.watermark->position = position;
        settings.watermark->textOpacity = 1;
        settings.watermark->textSize = 8;
        // A tenth of the 600-pixel width is 60, which keeps the logo at its own 60 × 20.
        settings.watermark->logoSize = 10;
        if (withLogo)
            settings.watermark->logoPath = logoPath;
        const QImage image = Exporter::render(Photo(photo), settings, QStringLiteral("HH"));
        // Starts one past the last row and ends as the topmost row holding ink. Without any ink it
        // stays at 400.
        int top = image.height();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 200)
                    top = std::min(top, y);
        return top;
    };
    // Margin 12, logo 60 × 20: the text moves by 6 + 20 = 26 pixels.
    EXPECT_NEAR(inkRows(Watermark::Position::Centre, false) - inkRows(Watermark::Position::Centre, true), 26, 1);
    // The operands are swapped compared with the centred case: there the logo pushes the text up
    // and its row number falls, while at the top it pushes the text down and the number rises.
    EXPECT_NEAR(inkRows(Watermark::Position::TopLeft, true) - inkRows(Watermark::Position::TopLeft, false), 26, 1);
}
