/*
 * Checks that IngestCount sorts paths into photos, videos and other files and tells the totals in
 * one sentence. The table passes the result of of() on to text(), and the later cases cover an
 * added word and the separate rule of staying().
 */
#include "KorveloCore/Ingest/Cards/IngestCount.h"

#include <gtest/gtest.h>

// What stays on a card, and what a plan copies, is told in the same words wherever it is
// told: photos, videos (360-degree recordings too) and other files apart, sidecars with
// their photos.
TEST(IngestCount, CountsPhotosVideosAndFilesApartInOneSentence)
{
    const struct
    {
        const char *name;
        QStringList paths;
        // The numbers are photos, videos and files, in that order. A RAW and its JPEG count as two
        // photos, while the sidecar, or a clip's sound, adds nothing.
        IngestCount count;
        const char *text;
    } cases[] = {
        {"nothing", {}, {}, "0 photos"},
        {"one photo", {"/card/DSC_0001.NEF"}, {1}, "1 photo"},
        {"a RAW, its JPEG and its sidecar", {"/card/IMG_1.CR3", "/card/IMG_1.JPG", "/card/IMG_1.XMP"}, {2}, "2 photos"},
        {"a clip, a 360 recording and a HEIC", {"/card/C0001.MOV", "/card/VID_0002.insv", "/card/IMG_0003.HEIC"}, {1, 2},
         "1 photo and 2 videos"},
        {"a clip and its sound", {"/card/MVI_1.MP4", "/card/MVI_1.WAV"}, {0, 1}, "1 video"},
        {"a stray file", {"/card/IMG_1.JPG", "/card/MISC/TOC.DAT"}, {1, 0, 1}, "1 photo and 1 file"},
        {"all three kinds", {"/card/A.JPG", "/card/B.JPG", "/card/C.MP4", "/card/D.DAT", "/card/E.DAT"}, {2, 1, 2},
         "2 photos, 1 video and 2 files"},
    };
    for (const auto &c : cases) {
        const IngestCount count = IngestCount::of(c.paths);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(count.text(), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ((IngestCount{87, 2}.text(QStringLiteral("new"))), "87 new photos and 2 videos");
    // The word goes before the first kind that is told, so without photos it moves to the videos.
    EXPECT_EQ((IngestCount{0, 2}.text(QStringLiteral("new"))), "2 new videos");
}

TEST(IngestCount, SidecarsStayingAloneStillCountAsFiles)
{
    EXPECT_EQ(IngestCount::of({"/card/IMG_1.XMP"}), IngestCount{});
    // With its photo gone the sidecar is counted as a file, where of() leaves it out.
    EXPECT_EQ(IngestCount::staying({"/card/IMG_1.XMP"}).text(), "1 file");
    EXPECT_EQ(IngestCount::staying({"/card/IMG_1.CR3", "/card/IMG_1.XMP"}).text(), "1 photo");
}
