/*
 * Checks the small records that describe an import: how a SourceFile splits its name and builds
 * its ledger key, how a SourcePlan adds up its sizes, and how a SourceProgress starts. The tests
 * work on values alone, so the paths here need not exist.
 */
#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "KorveloCore/Ingest/SourceProgress.h"

#include <gtest/gtest.h>

namespace {

SourceFile file(const QString &url, std::int64_t size = 0, std::int64_t modifiedMs = 0, const QString &serial = {})
{
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(modifiedMs, Qt::UTC);
    // Filled by position, so the values have to follow the order of SourceFile's fields; the
    // change time serves as the capture time too.
    return SourceFile{url, size, modified, modified, QStringLiteral("Canon EOS R5"), serial};
}

} // namespace

TEST(SourceFile, SplitsTheNameAtTheLastPoint)
{
    struct Case
    {
        const char *url, *ext, *stem;
    };
    // A point splits the name when something stands on both sides of it; a leading or trailing one
    // stays in the stem. Points in folder names don't count, as in card.d/clip.
    const Case cases[] = {
        {"/media/card/DCIM/100EOS/IMG_0001.CR3", "CR3", "IMG_0001"},
        {"/media/card/DCIM/IMG_0001.tar.gz", "gz", "IMG_0001.tar"},
        {"/media/card/README", "", "README"},
        {"/media/card/.hidden", "", ".hidden"},
        {"/media/card/trailing.", "", "trailing."},
        {"/media/card.d/clip", "", "clip"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.url);
        const SourceFile source = file(QString::fromUtf8(row.url));
        EXPECT_EQ(source.ext(), QString::fromUtf8(row.ext));
        EXPECT_EQ(source.stem(), QString::fromUtf8(row.stem));
    }
}

TEST(SourceFile, LedgerKeyNamesSerialFileSizeAndWholeSeconds)
{
    struct Case
    {
        const char *name;
        SourceFile source;
        const char *key;
    };
    // Milliseconds are cut off, not rounded: 1714555812900 gives 1714555812. Below zero the cut
    // goes up, so -1500 gives -1 where rounding down would give -2.
    const Case cases[] = {
        {"with serial", file("/card/DCIM/IMG_0001.CR3", 25000000, 1714555812900, "032021001234"),
         "032021001234|IMG_0001.CR3|25000000|1714555812"},
        {"no serial", file("/card/IMG_0001.CR3", 1, 0), "|IMG_0001.CR3|1|0"},
        {"unknown size", file("/card/a.JPG", 0, 12900, "model:X"), "model:X|a.JPG|0|12"},
        {"before 1970 cuts toward zero", file("/card/a.JPG", 7, -500, "s"), "s|a.JPG|7|0"},
        {"before 1970, whole seconds", file("/card/a.JPG", 7, -1500, "s"), "s|a.JPG|7|-1"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.source.ledgerKey(), QString::fromUtf8(row.key));
    }
    // Two cameras, same card file: only the serial tells them apart.
    EXPECT_NE(file("/a/IMG_0001.CR3", 5, 1000, "A").ledgerKey(), file("/b/IMG_0001.CR3", 5, 1000, "B").ledgerKey());
    // The folder isn't in the key, so a card mounted elsewhere gives the same one.
    EXPECT_EQ(file("/a/IMG_0001.CR3", 5, 1000, "A").ledgerKey(), file("/b/IMG_0001.CR3", 5, 1000, "A").ledgerKey());
}

TEST(SourcePlan, AddsUpTheSizesOfItsCopies)
{
    SourcePlan plan{QStringLiteral("/media/card"), {}, 0};
    EXPECT_EQ(plan.bytes(), 0);
    // 3000000000 is past the largest signed 32-bit number, 2147483647, so the sum needs 64 bits.
    plan.copies = {{file("/card/a.CR3", 3000000000), QStringLiteral("a.CR3"), {}},
                   {file("/card/b.CR3", 2), QStringLiteral("b.CR3"), QStringLiteral("0002")}};
    EXPECT_EQ(plan.bytes(), 3000000002);
    EXPECT_EQ(plan.sameNames, 0);
}

TEST(SourceProgress, StartsWaitingWithNothingDone)
{
    const SourceProgress progress;
    EXPECT_EQ(progress.state, SourceProgress::State::waiting);
    EXPECT_EQ(progress.filesDone, 0);
    EXPECT_EQ(progress.bytesDone, 0);
    EXPECT_TRUE(progress.failures.isEmpty());
    EXPECT_FALSE(progress.started.has_value());
    EXPECT_FALSE(progress.finished.has_value());
}
