/*
 * Checks the sentences shown for a video ingest: a roll's length, what is said about its camera
 * clock, and the status line above the cards. The first two tests run tables of plain values
 * through the text functions. The last one lets a model read clip files from disk, then sets a
 * destination and changes the ticked cards, because the status depends on how far the user has
 * come.
 */
#include "Korvelo/IngestWindow/Video/VideoIngestTexts.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "tests/Korvelo/IngestModel/VideoIngestFixture.h"
#include "tests/support/ChosenFolder.h"

#include <QFileInfo>

#include <limits>

TEST(VideoIngestTexts, aRollsLengthIsRoundedToWholeSecondsAndFromAnHourOnShowsNoSeconds)
{
    // Rounding comes before the split into units: 59.5 becomes 60 and reads as 1 min 0 s, and
    // 3599.5 becomes 3600 and moves to the hour form, while 3599.4 stays just below it. 3725 is 1
    // h 2 min 5 s, and the 5 s are dropped.
    const std::pair<double, const char *> cases[] = {
        {0, "0 min 0 s"},       {59.5, "1 min 0 s"},     {843, "14 min 3 s"},
        {3599.4, "59 min 59 s"}, {3599.5, "1 h 0 min"}, {3725, "1 h 2 min"},
        {std::numeric_limits<double>::quiet_NaN(), "length unknown"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(VideoIngestTexts::length(seconds).toStdString(), text) << seconds;
}

TEST(VideoIngestTexts, theRollLineSaysWhetherTheClockPutEveryClipRight)
{
    const QDateTime at(QDate(2025, 6, 14), QTime(10, 0), Qt::UTC);
    struct Case
    {
        int clips;
        double seconds;
        std::optional<VideoClock::Result> clock;
        const char *text;
    };
    // A positive offset reads as slow and a negative one as fast: 125 is 2 min 5 s slow, -90 is 1
    // min 30 s fast. The last number is the drift per hour; its sign picks "falls behind" or
    // "gains", zero counts as falling behind, and without a value the phrase is left out.
    const Case cases[] = {
        {12, 843, VideoClock::Result{125, at, "C0001.MP4", 40, 0.3},
         "A001: 12 clips, 14 min 3 s. Clock 2 min 5 s slow, falls behind 0.3 s an hour: every clip put right."},
        {1, 30, VideoClock::Result{125, at, "C0001.MP4", 40, std::nullopt}, "A001: 1 clip, 0 min 30 s. Clock 2 min 5 s slow: every clip put right."},
        {2, 30, VideoClock::Result{-90, at, "C0001.MP4", 40, -0.4}, "A001: 2 clips, 0 min 30 s. Clock 1 min 30 s fast, gains 0.4 s an hour: every clip put right."},
        {2, 30, VideoClock::Result{125, at, "C0001.MP4", 40, 0.0}, "A001: 2 clips, 0 min 30 s. Clock 2 min 5 s slow, falls behind 0.0 s an hour: every clip put right."},
        {0, 0, std::nullopt, "A001: 0 clips, 0 min 0 s. Camera Clock not filmed: times are the camera's own."},
    };
    for (const Case &c : cases) {
        VideoReports::Roll roll;
        roll.roll = QStringLiteral("A001");
        roll.clips = c.clips;
        roll.seconds = c.seconds;
        roll.clock = c.clock;
        EXPECT_EQ(VideoIngestTexts::clockText(roll).toStdString(), c.text);
    }
}

class VideoIngestStatus : public VideoIngestFixture
{
};

TEST_F(VideoIngestStatus, theStatusCountsTheChosenCardsAndTheirClips)
{
    VideoIngestModel empty;
    EXPECT_EQ(VideoIngestTexts::status(empty), "Insert a video card, or add a folder of clips.");

    clip(path("one/A.MP4"));
    clip(path("two/A.MP4"));
    clip(path("two/B.MP4"));
    // A folder with a photo but no clip still becomes a card in the model. It shows further down
    // that a ticked card with nothing to copy is not counted.
    TestFiles::put(path("stills/A.JPG"), "jpeg");
    VideoIngestModel model({path("one"), path("two"), path("stills")});
    ASSERT_TRUE(allRead(model, 3));
    EXPECT_EQ(VideoIngestTexts::status(model), "Choose where to copy to.");
    // Every clip is the same sample, some kilobytes long.
    const qint64 clip = QFileInfo(path("one/A.MP4")).size();
    ASSERT_GT(clip, 1'000);
    EXPECT_EQ(VideoIngestTexts::cardSummary(model.cards()[0]), "1 clip \u00b7 " + SizeText::bytes(clip) + " \u00b7 camera unknown");
    EXPECT_EQ(VideoIngestTexts::cardSummary(model.cards()[1]), "2 clips \u00b7 " + SizeText::bytes(2 * clip) + " \u00b7 camera unknown");
    EXPECT_EQ(VideoIngestTexts::plainOwner(*model.cards()[0].camera()).toStdString(), "Other cameras");

    model.setDestination(chosenFolder(path("D")));
    // With all three ticked the text says 2 cards, as the stills folder adds neither a card nor a
    // clip.
    const std::pair<QStringList, QString> cases[] = {
        {{path("one"), path("two"), path("stills")}, "Copying 2 cards, 3 clips, " + SizeText::bytes(3 * clip) + "."},
        {{path("one")}, "Copying 1 card, 1 clips, " + SizeText::bytes(clip) + "."},
        {{path("stills")}, "Copying 0 cards, 0 clips, 0 bytes."},
    };
    for (const auto &[ticked, text] : cases) {
        // Sets the tick of every card, on or off, so no case depends on the selection left by the
        // one before.
        for (const VideoIngestModel::Card &card : model.cards())
            model.setSelected(card.url, ticked.contains(card.url));
        // The status is optional; a missing one becomes an empty string and fails the comparison
        // instead of being dereferenced.
        EXPECT_EQ(VideoIngestTexts::status(model).value_or(""), text);
    }
}
