/*
 * Checks the words and sums with which building thumbnails is offered, and the layout of the bar
 * that carries the offer. room() turns the bytes used, the limit and the number of photos into
 * what is needed and how many fit, and roomAlert() puts that into words and buttons. The times in
 * the sentence and the question are taken from ThumbBuilder::estimate(), so these tests hold the
 * wording around them and not the rate. The text tests share a fixture because digit grouping
 * follows the process-wide default locale.
 */
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOffer.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "tests/Korvelo/ContactSheet/Pictures/Gibibyte.h"

#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ThumbOfferText : public testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// The estimate starts in lower case, but in the offer it opens a sentence.
QString capitalisedEstimate(int count)
{
    QString text = ThumbBuilder::estimate(count);
    text[0] = text[0].toUpper();
    return text;
}

} // namespace

TEST_F(ThumbOfferText, SentenceNamesTheFoldersAndWhatIsMissing)
{
    struct Case
    {
        const char *name;
        qsizetype missing;
        qsizetype total;
        bool plural;
        QString middle;
    };
    // "all" is used when missing equals total, otherwise the text counts the photos not saved yet;
    // plural changes only the opening words.
    const Case cases[] = {
        {"every photo missing", 1200, 1200, false, "This folder is on a network drive. Build thumbnails for all 1,200 photos? "},
        {"some saved already", 300, 1200, false,
         "This folder is on a network drive. Build thumbnails for the 300 photos not saved yet? "},
        {"several folders", 20, 20, true, "These folders are on a network drive. Build thumbnails for all 20 photos? "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ThumbOffer::sentence(c.missing, c.total, c.plural),
                  c.middle + capitalisedEstimate(int(c.missing)) + "; then they're instant.")
            << c.name;
    }
}

TEST_F(ThumbOfferText, RoomAlertOffersWhatFits)
{
    struct Case
    {
        const char *name;
        qint64 used;
        qint64 limitGB;
        qsizetype count;
        bool fits;
        qint64 fit;
        QStringList buttons;
    };
    // A photo is reckoned at 36,864 bytes and the limit in GiB. Room for exactly one still fits,
    // and one byte less gives 0. A free gibibyte holds 1,073,741,824 / 36,864 = 29,127 whole
    // thumbnails; a cache over its limit gives 0, not a negative number, and then there is no
    // Build button.
    const Case cases[] = {
        {"fits exactly", 10 * gib - 36'864, 10, 1, true, 1, {}},
        {"one byte over", 10 * gib - 36'863, 10, 1, false, 0, {"Open Settings…", "Cancel"}},
        {"a gibibyte left", 9 * gib, 10, 100'000, false, 29'127, {"Build 29,127", "Open Settings…", "Cancel"}},
        {"already over", 11 * gib, 10, 5, false, 0, {"Open Settings…", "Cancel"}},
    };
    for (const Case &c : cases) {
        const ThumbOffer::Room room = ThumbOffer::room(c.used, c.limitGB, c.count);
        EXPECT_EQ(room.need, c.count * 36'864) << c.name;
        EXPECT_EQ(room.fits(), c.fits) << c.name;
        EXPECT_EQ(room.fit, c.fit) << c.name;
        if (!c.fits) {
            EXPECT_EQ(ThumbOffer::roomAlert(room, c.count).buttons, c.buttons) << c.name;
        }
    }

    // Sizes are shown in decimal units: 100,000 × 36,864 bytes is 3.69 GB, and 9 GiB used reads as
    // 9.66 GB. The limit is shown as the 10 that was passed in.
    const Alert some = ThumbOffer::roomAlert(ThumbOffer::room(9 * gib, 10, 100'000), 100'000);
    EXPECT_EQ(some.message, "Not enough room in the thumbnail cache");
    EXPECT_EQ(some.informative, "These 100,000 thumbnails need about 3.69 GB, and the cache is limited to 10 GB with "
                                "9.66 GB used. Korvelo can build the first 29,127 and stop, or you can raise the "
                                "limit in Settings › Caching.");
    const Alert none = ThumbOffer::roomAlert(ThumbOffer::room(11 * gib, 10, 5), 5);
    EXPECT_TRUE(none.informative.endsWith(" used. or you can raise the limit in Settings › Caching."))
        << qPrintable(none.informative);
}

TEST_F(ThumbOfferText, NavigatorTitleKeyAndQuestion)
{
    // Several folders are titled by their number alone, but the key lists each path and ends in
    // "deep" when subfolders are included, so the two kinds of build have different keys.
    EXPECT_EQ(ThumbOffer::title({"/A", "/B"}, true), "2 folders");
    EXPECT_EQ(ThumbOffer::key({"/A", "/B"}, true), "nav|/A|/B|deep");
    EXPECT_EQ(ThumbOffer::title({"/Volumes/NAS/2018/"}, true), "2018 and subfolders");
    EXPECT_EQ(ThumbOffer::title({"/NAS/2018"}, false), "2018");
    EXPECT_EQ(ThumbOffer::key({"/NAS/2018"}, false), "nav|/NAS/2018");

    // 1,500 × 36,864 bytes is 55.3 MB, and 2,000 less 1,500 leaves the 500 that have theirs. With
    // none saved, as in 3 of 3, that last sentence is dropped.
    const Alert some = ThumbOffer::buildQuestion("2018", 1500, 2000);
    EXPECT_EQ(some.message, "Build thumbnails for 1,500 photos?");
    const QString expected = "2018: " + ThumbBuilder::estimate(1500)
                             + " on this network drive, in the background (you can keep working). They take about "
                               "55.3 MB on this computer. 500 already have theirs.";
    EXPECT_EQ(some.informative, expected) << qPrintable(some.informative);
    EXPECT_EQ(some.buttons, QStringList({"Build Thumbnails", "Cancel"}));
    EXPECT_TRUE(ThumbOffer::buildQuestion("2018", 3, 3).informative.endsWith("on this computer."));
}

TEST(ThumbOfferBar, ButtonsSitAgainstTheRightEdgeAndTheSentenceTakesTheRest)
{
    ThumbOfferBar bar;
    EXPECT_TRUE(bar.isHidden());
    const QObjectList children = bar.children();
    // A QLayout set on the bar would be a fifth child, so the bar has to place these four itself.
    ASSERT_EQ(children.size(), 4);
    EXPECT_EQ(children[0], bar.label());
    EXPECT_EQ(children[1], bar.build());
    EXPECT_EQ(children[2], bar.notNow());
    EXPECT_EQ(children[3], bar.never());
    EXPECT_EQ(bar.build()->objectName(), "thumbOffer.build");
    EXPECT_EQ(bar.notNow()->objectName(), "thumbOffer.notNow");
    EXPECT_EQ(bar.never()->objectName(), "thumbOffer.never");
    EXPECT_FALSE(bar.build()->autoDefault());

    const QString sentence = "This folder is on a network drive. Build thumbnails for all 1,200 photos?";
    bar.setText(sentence);
    for (const int width : {1200, 420}) {
        bar.resize(width, ThumbOfferBar::barHeight);
        QImage image(bar.size(), QImage::Format_ARGB32);
        // The bar is still hidden, and a hidden widget gets its resize event late; rendering
        // delivers it, so the geometry read below belongs to this width.
        bar.render(&image);
        SCOPED_TRACE(width);

        const QRect never = bar.never()->geometry();
        const QRect notNow = bar.notNow()->geometry();
        const QRect build = bar.build()->geometry();
        EXPECT_EQ(never.x() + never.width(), width - 10);
        EXPECT_EQ(notNow.x() + notNow.width(), never.x() - 6);
        EXPECT_EQ(build.x() + build.width(), notNow.x() - 6);
        // center() rounds down to a whole pixel, hence the doubled comparison and the tolerance of
        // 1.
        for (const QRect &button : {never, notNow, build})
            EXPECT_LE(std::abs(button.center().y() * 2 + 1 - ThumbOfferBar::barHeight), 1) << "centred vertically";

        const QRect label = bar.label()->geometry();
        EXPECT_EQ(label.x(), 12);
        // 12 pixels are kept free on either side of the label, 24 in all.
        EXPECT_EQ(label.width(), std::max(0, build.x() - 24));
        // text() gives back the whole sentence even when the label shows a shortened one.
        EXPECT_EQ(bar.text(), sentence);
    }
    EXPECT_TRUE(bar.label()->text().endsWith(QChar(0x2026))) << "cut at its tail when narrow";

    // The buttons leave no room at 150 pixels, so the width would come out negative without the
    // lower bound of 0.
    bar.resize(150, ThumbOfferBar::barHeight);
    bar.show();
    EXPECT_EQ(bar.label()->width(), 0) << "never less than nothing";
}
