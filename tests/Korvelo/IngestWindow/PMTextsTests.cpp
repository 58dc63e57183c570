/*
 * Pins the exact wording of the source counts and of the explanation of what an incremental ingest
 * copies and skips. Each table row pairs one input with the full sentence expected, so plurals,
 * units and digit grouping are checked together. The suites are aliases of one fixture, which sets
 * the default locale before each test because the numbers are grouped by it.
 */
#include "Korvelo/IngestWindow/Shared/IncrementalPanel.h"
#include "Korvelo/IngestWindow/Shared/SourceCounts.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Pins the digit grouping the texts are checked in.
class EnglishDigits : public testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process, so it is put back to the C locale for tests
    // that run later.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Photos come first and sidecars after them: files(3, 2, n) gives IMG_0 to IMG_2 as CR3 and IMG_3
// and IMG_4 as XMP.
QList<SourceFile> files(int photos, int sidecars, std::int64_t bytes)
{
    QList<SourceFile> list;
    for (int i = 0; i < photos + sidecars; ++i) {
        SourceFile file;
        file.url = QStringLiteral("/card/IMG_%1.%2").arg(i).arg(i < photos ? "CR3" : "XMP");
        list << file;
    }
    // The first file carries all the bytes, so the total is exactly `bytes`; an empty list has no
    // file to carry them.
    if (!list.isEmpty())
        list.first().size = bytes;
    return list;
}

} // namespace

using SourceSizes = EnglishDigits;

TEST_F(SourceSizes, CountPhotosAndSidecarsApartAndSizeInDecimalUnits)
{
    // The unit follows the exact byte count and not the rounded one: 999,999,999 bytes still read
    // 1,000.0 MB, and one byte more gives 1.00 GB.
    const struct
    {
        int photos, sidecars;
        std::int64_t bytes;
        const char *text;
    } cases[] = {
        {3, 2, 24'400'000, "3 photos + 2 sidecars \u00B7 24.4 MB"},
        {1, 0, 1'500'000'000, "1 photo \u00B7 1.50 GB"},
        {1, 0, 999'999'999, "1 photo \u00B7 1,000.0 MB"},
        {1, 0, 1'000'000'000, "1 photo \u00B7 1.00 GB"},
        {0, 0, 0, "0 photos \u00B7 0 bytes"},
        {0, 4, 8'000, "0 photos + 4 sidecars \u00B7 8 kB"},
        {1204, 1, 0, "1,204 photos + 1 sidecar \u00B7 0 bytes"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SourceCounts::of(files(c.photos, c.sidecars, c.bytes)).text(), QString::fromUtf8(c.text));
}

TEST_F(SourceSizes, CountVideosAsVideos)
{
    QList<SourceFile> card;
    // Four files of 2,500 bytes make 10,000, shown as 10 kB. The sidecar adds to the size but is
    // counted apart from the photo.
    for (const char *name : {"/card/IMG_0001.HEIC", "/card/C0002.MOV", "/card/VID_0003.insv", "/card/IMG_0001.XMP"})
        card.append(SourceFile{.url = QString::fromLatin1(name), .size = 2'500});
    EXPECT_EQ(SourceCounts::of(card).text(), "1 photo and 2 videos + 1 sidecar \u00B7 10 kB");
}

using IncrementalDetail = EnglishDigits;

TEST_F(IncrementalDetail, SaysWhatThePlanCopiesAndSkips)
{
    // The flags pick the sentence and the counts fill it in. The row with 3 photos and 5 files
    // shows that the text names photos, not files; `history` decides whether skipped ones are said
    // to be still there.
    const struct
    {
        bool chosen, incremental, history;
        IngestCount photos;
        int files, skipped;
        const char *text;
    } cases[] = {
        {false, true, true, {0}, 0, 0, "Skips photos ingested before, wherever their copies are now."},
        {false, true, false, {0}, 0, 0, "Skips photos already ingested, as long as that copy is still there."},
        {false, false, true, {5}, 5, 0,
         "Every photo is copied, even ones ingested before. They go beside the first copies, never over them."},
        {true, false, false, {250}, 250, 0,
         "All 250 photos will be copied, including any ingested before. They go beside the first copies, never over "
         "them."},
        {true, true, true, {0}, 0, 1, "Nothing new: all 1 were ingested before."},
        {true, true, false, {1}, 1, 0, "1 photo to copy; none were ingested before."},
        {true, true, false, {87, 2}, 89, 0, "87 photos and 2 videos to copy; none were ingested before."},
        {true, true, false, {3}, 5, 12,
         "3 new photos will be copied. 12 were ingested before and are still there, so they're skipped."},
        {true, true, true, {1}, 1, 1200, "1 new photo will be copied. 1,200 were ingested before, so they're skipped."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IncrementalPanel::detail(c.chosen, c.incremental, c.history, c.photos, c.files, c.skipped),
                  QString::fromUtf8(c.text));
}
