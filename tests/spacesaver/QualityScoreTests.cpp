#include "spacesaver/spacesaver.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/ImageFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using SpaceSaverJpegs::linearRGB;

ss_handle *opened(const QString &path)
{
    char message[200];
    return ss_open(QFile::encodeName(path).constData(), 0, message, sizeof message);
}

} // namespace

TEST(QualityScore, TilesAreSpreadOverWholeMCUs)
{
    struct Row
    {
        int width, height, mcu;
        std::vector<ss_tile> expected;
    };
    std::vector<ss_tile> wide, tall;
    for (int y : {464, 1392, 2336, 3264})
        for (int x : {560, 1712, 2864, 4016, 5168})
            wide.push_back({x, y, 256, 256});
    for (int y : {560, 1712, 2864, 4016, 5168})
        for (int x : {464, 1392, 2336, 3264})
            tall.push_back({x, y, 256, 256});
    const Row rows[] = {
        {6000, 4000, 16, wide},
        {4000, 6000, 16, tall},
        {200, 3000, 8, {{0, 272, 200, 256}, {0, 816, 200, 256}, {0, 1368, 200, 256}, {0, 1920, 200, 256}, {0, 2464, 200, 256}}},
        {100, 40, 8, {{0, 0, 96, 40}}},
        {7, 7, 8, {}},
        {511, 400, 8, {{0, 0, 256, 256}}},
        {6000, 40, 8, {{0, 0, 6000, 40}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " × " << row.height);
        ss_tile tiles[ss_max_tiles];
        const int count = ss_plan_tiles(row.width, row.height, row.mcu, row.mcu, tiles);
        ASSERT_EQ(count, int(row.expected.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(tiles[i].x, row.expected[size_t(i)].x) << i;
            EXPECT_EQ(tiles[i].y, row.expected[size_t(i)].y) << i;
            EXPECT_EQ(tiles[i].width, row.expected[size_t(i)].width) << i;
            EXPECT_EQ(tiles[i].height, row.expected[size_t(i)].height) << i;
        }
    }
}

TEST(QualityScore, TheFileAsItIsScoresExactlyAHundredAndCoarserScalesLess)
{
    QTemporaryDir folder;
    const struct
    {
        const char *name;
        int width, height;
        SpaceSaverJpegs::Layout layout;
    } images[] = {{"one tile", 100, 40, SpaceSaverJpegs::Layout::s444},
                  {"five tiles", 200, 600, SpaceSaverJpegs::Layout::s422},
                  {"twenty tiles", 640, 560, SpaceSaverJpegs::Layout::s420},
                  {"grey strip", 100, 12, SpaceSaverJpegs::Layout::grey},
                  {"smaller than an MCU", 12, 7, SpaceSaverJpegs::Layout::s420}};
    for (const auto &image : images) {
        SCOPED_TRACE(image.name);
        SpaceSaverJpegs::Shape shape;
        shape.width = image.width;
        shape.height = image.height;
        shape.layout = image.layout;
        shape.quality = 95;
        const QString path = folder.filePath(QString::fromUtf8(image.name) + ".jpg");
        SpaceSaverJpegs::write(path, shape);
        ss_handle *handle = opened(path);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(ss_score(handle, 0), 100.0);
        const double fine = ss_score(handle, 50), coarse = ss_score(handle, 300);
        if (image.width >= 8 && image.height >= 8 && image.width >= 16) {
            EXPECT_LT(fine, 100.0);
            EXPECT_LT(coarse, fine);
        } else {
            EXPECT_EQ(fine, 100.0) << "no tiles";
        }
        ss_close(handle);
    }
}

TEST(QualityScore, IsTheMeanOfTheWorstQuarterOfTheTiles)
{
    // A flat grey picture with detail only along its top, of a strength growing to the
    // right: only the first row of tiles (5 of 20) loses anything, each tile differently.
    const int width = 640, height = 560, detailHeight = 112;
    ss_tile tiles[ss_max_tiles];
    ASSERT_EQ(ss_plan_tiles(width, height, 8, 8, tiles), 20);
    ASSERT_GE(tiles[5].y, detailHeight) << "the detail must reach the first row of tiles only";
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(128, 128, 128));
    for (int y = 0; y < detailHeight; ++y)
        for (int x = 0; x < width; ++x) {
            const int swing = int(std::lround(90.0 * x / width * std::sin(x * 1.3 + y * 0.7)));
            picture.setPixelColor(x, y, QColor(128 + swing, 128 - swing / 2, 128 + swing / 3));
        }
    QTemporaryDir folder;
    SpaceSaverJpegs::Shape shape;
    shape.quality = 95;
    const QString whole = folder.filePath("whole.jpg");
    SpaceSaverJpegs::write(whole, shape, picture);
    // Each damaged tile alone, cut on block edges, holds the same coefficients: its own
    // picture's single tile.
    const double scale = 300;
    double worstQuarter = 0;
    std::vector<double> tileScores;
    for (int i = 0; i < 5; ++i) {
        const QString alone = folder.filePath(QStringLiteral("tile%1.jpg").arg(i));
        SpaceSaverJpegs::write(alone, shape, picture.copy(tiles[i].x, tiles[i].y, tiles[i].width, tiles[i].height));
        ss_handle *handle = opened(alone);
        ASSERT_NE(handle, nullptr);
        tileScores.push_back(ss_score(handle, scale));
        worstQuarter += tileScores.back() / 5;
        ss_close(handle);
    }
    ASSERT_LT(*std::max_element(tileScores.begin(), tileScores.end()), 100.0);
    ASSERT_GT(*std::max_element(tileScores.begin(), tileScores.end()) - *std::min_element(tileScores.begin(), tileScores.end()), 1.0);
    ss_handle *handle = opened(whole);
    ASSERT_NE(handle, nullptr);
    EXPECT_NEAR(ss_score(handle, scale), worstQuarter, 1e-9);
    ss_close(handle);
}

TEST(QualityScore, PromisesNoMoreThanTheWholeDecodedPictureKeeps)
{
    // A real photograph, a dune under a smooth sky, as a camera would write it. Tiles at
    // fixed places missed where requantisation shows most, and unrounded renderings read
    // higher than a decoder's pixels: the tiles promised 1.6 more than the whole picture
    // kept. The allowance is the port's agreement with the reference metric.
    const QImage photograph(QStringLiteral("/usr/share/backgrounds/mate/nature/Dune.jpg"));
    if (photograph.isNull())
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    QTemporaryDir folder;
    const QString original = folder.filePath("dune.jpg"), requantised = folder.filePath("requantised.jpg");
    {
        QFile file(original);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ImageSource::encodeJPEG(photograph.copy(40, 0, 1600, 1050), 92));
    }
    const double scale = 60;
    ss_handle *handle = opened(original);
    ASSERT_NE(handle, nullptr);
    const double promised = ss_score(handle, scale);
    char message[200];
    ASSERT_EQ(ss_write(handle, QFile::encodeName(requantised).constData(), message, sizeof message, scale), 0) << message;
    ss_close(handle);
    const double kept = SpaceSaverJpegs::wholePictureScore(original, requantised);
    EXPECT_LE(promised, kept + 0.5) << "the whole picture scores " << kept;
}

TEST(QualityScore, TheWholePictureScoreIsTheMetricOfBothPicturesDecodedWhole)
{
    // Measured a band of rows at a time, yet the figure of the two whole decoded pictures:
    // a camera's 4:2:0 picture, and one of odd size whose last band, last MCU and every
    // scale's last row stand alone.
    const QImage photograph(QStringLiteral("/usr/share/backgrounds/mate/nature/Dune.jpg"));
    if (photograph.isNull())
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    const struct
    {
        QRect part;
        double scale;
    } cases[] = {{{40, 0, 1600, 1050}, 40}, {{3, 5, 1001, 667}, 80}};
    QTemporaryDir folder;
    for (const auto &c : cases) {
        const QString original = folder.filePath("original.jpg"), requantised = folder.filePath("requantised.jpg");
        {
            QFile file(original);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ImageSource::encodeJPEG(photograph.copy(c.part), 92));
        }
        ss_handle *handle = opened(original);
        ASSERT_NE(handle, nullptr);
        const double whole = ss_whole_score(handle, c.scale);
        EXPECT_EQ(ss_whole_score(handle, 0), 100.0);
        char message[200];
        ASSERT_EQ(ss_write(handle, QFile::encodeName(requantised).constData(), message, sizeof message, c.scale), 0) << message;
        ss_close(handle);
        const double decoded = SpaceSaverJpegs::wholePictureScore(original, requantised);
        EXPECT_LT(decoded, 95) << "a scale that changes little proves little";
        EXPECT_NEAR(whole, decoded, 0.25) << c.part.width() << " x " << c.part.height();
    }
}

TEST(QualityScore, LaterWholePictureScoresOfAHandleAreThoseOfAFreshOne)
{
    // The first whole-picture score keeps the picture as it is and the next ones read it
    // back: each must give a fresh handle's figure, in every layout (grey keeps its one
    // level three times) and over more bands than are rendered at once; so must a score
    // after the kept picture was let go.
    using namespace SpaceSaverJpegs;
    const struct
    {
        const char *name;
        Layout layout;
    } layouts[] = {{"420", Layout::s420}, {"422", Layout::s422}, {"grey", Layout::grey}};
    const double coarse = 90, fine = 45;
    QTemporaryDir folder;
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.name);
        const QString path = folder.filePath(QString::fromLatin1(layout.name) + ".jpg");
        write(path, Shape{.width = 203, .height = 555, .layout = layout.layout});
        const auto freshScore = [&](double scale) {
            ss_handle *fresh = opened(path);
            const double score = fresh ? ss_whole_score(fresh, scale) : -1;
            ss_close(fresh);
            return score;
        };
        ss_handle *handle = opened(path);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(ss_whole_score(handle, coarse), freshScore(coarse));
        EXPECT_EQ(ss_whole_score(handle, fine), freshScore(fine));
        EXPECT_EQ(ss_whole_score(handle, 0), 100.0);
        ss_whole_forget(handle);
        EXPECT_EQ(ss_whole_score(handle, fine), freshScore(fine));
        EXPECT_LT(freshScore(coarse), freshScore(fine)) << "scales that change nothing prove nothing";
        ss_close(handle);
    }
}

TEST(QualityScore, AgreesWithTheReferenceMetricWithoutLeaningEitherWay)
{
    // The reference tool's figures move with fused multiply-adds near lossless; the port
    // uses them where the processor has them, as the reference build did, and is held to
    // the build whose arithmetic it shares.
    const QString fixtures = QStringLiteral(KORVELO_METRIC_SAMPLES);
    const QString column = __builtin_cpu_supports("fma") ? QStringLiteral("avx3_default") : QStringLiteral("scalar");
    QFile table(fixtures + "/scores-by-target.tsv");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream lines(&table);
    const qsizetype scoreField = lines.readLine().split(u'\t').indexOf(column);
    ASSERT_GT(scoreField, 1);
    int pairs = 0;
    double largest = 0, leaning = 0;
    while (!lines.atEnd()) {
        const QStringList fields = lines.readLine().split(u'\t');
        if (fields.size() <= scoreField)
            continue;
        const QImage original(fixtures + "/" + fields.at(0)), distorted(fixtures + "/" + fields.at(1));
        ASSERT_FALSE(original.isNull()) << fields.at(0).toStdString();
        ASSERT_EQ(original.size(), distorted.size());
        const std::vector<float> a = linearRGB(original), b = linearRGB(distorted);
        const double score = ss_ssimulacra2_rgb(a.data(), b.data(), original.width(), original.height());
        const double expected = fields.at(scoreField).toDouble();
        if (expected == 100.0) {
            EXPECT_EQ(score, 100.0) << fields.at(1).toStdString();
        }
        EXPECT_NEAR(score, expected, 0.5) << fields.at(1).toStdString();
        largest = std::max(largest, std::abs(score - expected));
        leaning += score - expected;
        ++pairs;
    }
    EXPECT_EQ(pairs, 42);
    EXPECT_NEAR(leaning / pairs, 0.0, 0.05) << "the port reads higher or lower than the reference throughout";
    RecordProperty("largest_difference", std::to_string(largest));
    std::printf("largest difference from the reference (%s build): %.4f\n", qPrintable(column), largest);
}

TEST(QualityScore, GivesEveryFigureAndByteOfTheEngineItsFasterCodeReplaced)
{
    // The score's vector code, its float cube roots and its requantising without division
    // are meant to change no figure at all, where the tolerances above would let a drift of
    // a few units in the last place through: these are the figures and the written file of
    // the plain code, on a photograph and on reference pairs, to the bit. They hold for the
    // build with fused multiply-adds, whose arithmetic the plain code shared.
    if (!__builtin_cpu_supports("fma") || !__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the figures are those of a processor with fused multiply-adds and AVX2";
#ifdef __clang__
    GTEST_SKIP() << "the figures are those of GCC's build: clang fuses other multiply-adds (the sanitized builds)";
#endif
    const QString photograph = QStringLiteral("/usr/share/backgrounds/mate/nature/Dune.jpg");
    if (!QFile::exists(photograph))
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    ss_handle *handle = opened(photograph);
    ASSERT_NE(handle, nullptr);
    const double tiles = ss_score(handle, 40), whole = ss_whole_score(handle, 40);
    QTemporaryDir folder;
    const QString written = folder.filePath("written.jpg");
    char message[200];
    ASSERT_EQ(ss_write(handle, QFile::encodeName(written).constData(), message, sizeof message, 40), 0) << message;
    ss_close(handle);
    EXPECT_EQ(tiles, 88.466461514002845);
    EXPECT_EQ(whole, 88.74135063149879);
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex(),
              "c946e3d30a064655283643105818fa982b690a1f516f83fcf3c50ce03dbfabb2");

    const QString fixtures = QStringLiteral(KORVELO_METRIC_SAMPLES);
    const struct
    {
        const char *pair;
        double score;
    } pairs[] = {{"exiftool_preview", 77.283712072568875}, {"fujifilm_thumb", 67.554517930898555}, {"nikond70", 54.786620872077677}};
    for (const auto &[pair, score] : pairs) {
        const QImage original(fixtures + "/" + pair + ".orig.jpg"), distorted(fixtures + "/" + pair + ".q60.jpg");
        ASSERT_FALSE(original.isNull()) << pair;
        const std::vector<float> a = linearRGB(original), b = linearRGB(distorted);
        EXPECT_EQ(ss_ssimulacra2_rgb(a.data(), b.data(), original.width(), original.height()), score) << pair;
    }
}
