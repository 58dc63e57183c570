/*
 * Checks the path from a picture to stored words: the reader finds lines of text with boxes,
 * StoredText rounds them and codes them as JSON, and FolderWords reads a photo file down to its
 * plain lines. Pictures with known words are drawn for the tests, and photographs from the
 * system's backgrounds make sure that busy textures are not taken for text. Boxes are fractions of
 * the picture, so they hold at any size.
 */
#include "KorveloCore/Analysis/FolderWords.h"
#include "KorveloCore/Analysis/StoredText.h"
#include "KorveloCore/Analysis/TextReader.h"
#include "tests/support/PrintedWords.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StoredText, RoundsAsStoredAndCodesItsThreeKeys)
{
    // 0.876 becomes 0.88, with two decimals, while box numbers keep three: 0.12345 becomes 0.123
    // and 0.0996 becomes 0.1. The rounding is done on construction, so the line already equals
    // what comes back from JSON.
    const StoredText line(QStringLiteral(" Table 7 "), 0.876F, {0.12345F, 0.0F, 0.5F, 0.0996F});
    EXPECT_EQ(line.t, QStringLiteral(" Table 7 ")) << "spaces around a word stay";
    EXPECT_FLOAT_EQ(line.c, 0.88F);
    EXPECT_FLOAT_EQ(line.b[0], 0.123F);
    EXPECT_FLOAT_EQ(line.b[1], 0.0F);
    EXPECT_FLOAT_EQ(line.b[3], 0.1F);
    EXPECT_EQ(StoredText::fromJson(line.toJson()), line);

    const struct
    {
        const char *name;
        const char *missing;
    } rows[] = {{"no text", "t"}, {"no confidence", "c"}, {"no box", "b"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from a full object each time, so exactly one key is missing and each is shown to
        // be required by itself.
        QJsonObject json = line.toJson();
        json.remove(QLatin1String(row.missing));
        EXPECT_EQ(StoredText::fromJson(json), std::nullopt);
    }
    QJsonObject shortBox = line.toJson();
    // A box needs four numbers; three make the whole line unreadable.
    shortBox.insert(QStringLiteral("b"), QJsonArray{0.1, 0.2, 0.3});
    EXPECT_EQ(StoredText::fromJson(shortBox), std::nullopt);
}

TEST(TextReader, ReadsTheLinesAPictureShowsInOrderWithTheirBoxes)
{
    ASSERT_TRUE(TextReader::available()) << "the English text model is missing";
    const QList<StoredText> lines = TextReader::read(PrintedWords::picture({1600, 1000}, {"WELCOME GUESTS", "TABLE SEVEN"}));
    // Stops here on any other count, as the lines are reached by index below.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].t.trimmed(), QStringLiteral("WELCOME GUESTS"));
    EXPECT_EQ(lines[1].t.trimmed(), QStringLiteral("TABLE SEVEN"));
    for (const StoredText &line : lines) {
        EXPECT_GT(line.c, 0.5F);
        EXPECT_LE(line.c, 1.0F);
    }
    // Measured from the top: the first line lies above the second, both near the left.
    EXPECT_LT(lines[0].b[1], lines[1].b[1]);
    // The text should start about a twelfth of the width in, at roughly 133 of 1600 pixels, give
    // or take 48.
    EXPECT_NEAR(lines[0].b[0], 1.0 / 12, 0.03);
    EXPECT_GT(lines[0].b[2], 0.3F);
}

TEST(TextReader, PicturesWithoutWordsGiveNone)
{
    QImage black(800, 600, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage thin(1, 10000, QImage::Format_RGB32);
    thin.fill(Qt::white);
    QImage white(400, 300, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    const struct
    {
        const char *name;
        QImage picture;
    } rows[] = {{"none", QImage()}, {"all black", black}, {"1 x 10,000", thin}, {"a blank grey page", white}};
    // The null image and the strip one pixel wide must come back empty like the blank pages, not
    // fail inside the reader.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(TextReader::read(row.picture).isEmpty());
    }
}

// Photographs as the people scan hands them in: 2048 pixels on their longer side.
QImage preview(const char *photograph)
{
    return QImage(QString::fromLatin1(photograph)).scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Leaves, grass, raindrops, wood grain and storm clouds are full of edges, none of them type.
TEST(TextReader, PhotographsWithoutWordsGiveNone)
{
    for (const char *photograph :
         {"/usr/share/backgrounds/mate/nature/Garden.jpg", "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg",
          "/usr/share/backgrounds/mate/nature/RainDrops.jpg", "/usr/share/backgrounds/mate/nature/Wood.jpg",
          "/usr/share/backgrounds/mate/nature/Storm.jpg"}) {
        SCOPED_TRACE(photograph);
        const QImage picture = preview(photograph);
        // A missing photograph would load as a null image and give no text, so without this check
        // the test would pass with nothing read.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(TextReader::read(picture), QList<StoredText>());
    }
}

// A sign held up in a garden, a sixth of the photo's width, is read where it stands.
TEST(TextReader, ReadsASignInAPhotograph)
{
    QImage picture = preview("/usr/share/backgrounds/mate/nature/Garden.jpg");
    ASSERT_FALSE(picture.isNull());
    const QRect sign(900, 600, 700, 240);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the picture is read.
    QPainter(&picture).drawImage(sign, PrintedWords::picture(sign.size(), {"WELCOME", "TABLE SEVEN"}));
    const QList<StoredText> lines = TextReader::read(picture);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].t.trimmed(), QStringLiteral("WELCOME"));
    EXPECT_EQ(lines[1].t.trimmed(), QStringLiteral("TABLE SEVEN"));
    // Boxes on the whole photo, within the sign.
    for (const StoredText &line : lines) {
        // Turns the fractions back into pixels of the whole photo. A box measured from the sign's
        // own corner would fall outside the sign, which starts at 900, 600.
        const QRectF box(line.b[0] * picture.width(), line.b[1] * picture.height(), line.b[2] * picture.width(),
                         line.b[3] * picture.height());
        EXPECT_TRUE(QRectF(sign).contains(box)) << line.t.toStdString();
    }
}

TEST(FolderWords, ReadGivesTheWordsOfAPhotoOrNoneWithoutAPicture)
{
    QTemporaryDir dir;
    const QString sign = dir.filePath(QStringLiteral("sign.jpg"));
    ASSERT_TRUE(PrintedWords::picture({1600, 1000}, {"WELCOME GUESTS", "TABLE SEVEN"}).save(sign, "JPG", 92));
    const std::optional<QStringList> words = FolderWords::read(sign);
    // Has to hold before the list is reached through the pointer below.
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(words->join(QLatin1Char('|')).simplified(), QStringLiteral("WELCOME GUESTS|TABLE SEVEN"));

    TestFiles::put(dir.filePath(QStringLiteral("broken.jpg")), "not a picture");
    // A file that cannot be read as a picture gives no list at all, which keeps it apart from a
    // picture without words.
    EXPECT_EQ(FolderWords::read(dir.filePath(QStringLiteral("broken.jpg"))), std::nullopt);
}
