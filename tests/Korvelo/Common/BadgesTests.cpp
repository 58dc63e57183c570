/*
 * Checks the line of marks shown for a photo and the colour swatches that go with it. The line is
 * built as HTML, so one test reads it as plain text for wording and order, and another searches
 * the markup for colours and font size.
 */
#include "Korvelo/Common/Appearance/Badges.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Photos/Photo.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The line as the bar shows it: the text without its markup.
QString shown(const Photo &photo)
{
    // Letting a text document parse the markup leaves the text a reader would see.
    QTextDocument document;
    document.setHtml(Badges::line(photo, 14, true));
    return document.toPlainText();
}

Photo marked(qint64 rating, qint64 colorClass, bool tagged)
{
    Photo photo(QStringLiteral("/photos/IMG_0001.JPG"));
    photo.setRating(rating);
    photo.setColorClass(colorClass);
    photo.setTagged(tagged);
    return photo;
}

} // namespace

TEST(Badges, TheLineNamesEachMarkInItsOrderSeparatedByThreeSpaces)
{
    // Label names such as "Yellow" come from the current set of classes, which is shared by the
    // program, so it is fixed before a line is built.
    ColorClasses::setCurrent(ColorClasses::pm6Qel());
    const QString gap(3, QLatin1Char(' ')); // the clear gap reads as plain spaces
    struct Case
    {
        const char *name;
        Photo photo;
        QString text;
    };
    // Ratings above five stop at five stars, -1 reads "Rejected" and 0 adds nothing. Class 9 has
    // no label, so it leaves no text and no stray gap.
    const QList<Case> cases = {
        {"three stars", marked(3, 0, false), QStringLiteral("★★★☆☆")},
        {"five stars, class 2, tagged", marked(5, 2, true), QStringLiteral("★★★★★") + gap + "● Yellow" + gap + "✓ Tagged"},
        {"more than five stars", marked(7, 0, false), QStringLiteral("★★★★★")},
        {"rejected, class 1", marked(-1, 1, false), "Rejected" + gap + "● Red"},
        {"tagged alone", marked(0, 0, true), QStringLiteral("✓ Tagged")},
        {"no marks", marked(0, 0, false), QString()},
        {"a class out of range", marked(0, 9, false), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(c.photo), c.text) << c.name;
}

TEST(Badges, TheStarsAndTheClassTakeTheirColours)
{
    const QString line = Badges::line(marked(1, 4, false), 14, false);
    EXPECT_TRUE(line.contains("rgba(255,204,0,1)")) << qPrintable(line);             // the yellow star
    // The expected colour is taken from the swatch itself, so the line and the swatch can't drift
    // apart unnoticed.
    const QColor blue = *ColorClassSwatches::swatch(4);
    EXPECT_TRUE(line.contains(QStringLiteral("rgba(%1,%2,%3,1)").arg(blue.red()).arg(blue.green()).arg(blue.blue())));
    EXPECT_FALSE(line.contains("Blue")) << "without the label name";
    EXPECT_TRUE(line.contains("font-size:14pt"));
}

TEST(ColorClassSwatches, ASwatchImageIsARoundedRectangleOfItsColour)
{
    // At scale 2 a 20 by 12 swatch has 40 by 24 pixels, so pixel (20, 12) below is its middle,
    // well clear of the rounded corners.
    const QImage image = ColorClassSwatches::swatchImage(0x2E68F7, QSize(20, 12), 2);
    EXPECT_EQ(image.size(), QSize(40, 24));
    EXPECT_EQ(image.pixelColor(20, 12), QColor(0x2E, 0x68, 0xF7));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is rounded off";
}

TEST(ColorClassSwatches, LightroomNamesAreItsFiveLabelsInLowerCase)
{
    EXPECT_EQ(ColorClassSwatches::lightroomNames(),
              (QSet<QString>{"red", "yellow", "green", "blue", "purple"}));
}
