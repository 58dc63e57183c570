/*
 * Pins the exact texts of a card's row: its counts, its status and its destination. The helpers
 * build a source, a plan and a progress with known numbers, and the tests hand these to
 * CardRowText directly, with no card, copy or widget involved. A plan belongs to a card when its
 * root equals the card's url, which is why both helpers use the same path. The locale is fixed for
 * the tests, because grouping and decimal signs come from it.
 */
#include "Korvelo/IngestWindow/Wizard/CardRowText.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Makes one file per size. An empty list still means a card that was read and found empty, which
// differs from files not being set at all.
IngestSource card(QList<qint64> sizes)
{
    IngestSource source;
    source.url = "/media/u/EOS_DIGITAL";
    source.isVolume = true;
    QList<SourceFile> files;
    for (qint64 size : sizes) {
        SourceFile file;
        file.size = size;
        files.append(file);
    }
    source.files = files;
    return source;
}

// Only the first copy gets the given name, since the destination is taken from it. With 0 copies
// the name goes unused.
SourcePlan plan(int copies, int alreadyCopied, const QString &firstName = "Day 1/IMG_0001.JPG")
{
    SourcePlan made;
    made.root = "/media/u/EOS_DIGITAL";
    for (int i = 0; i < copies; ++i) {
        PlannedCopy copy;
        copy.name = i == 0 ? firstName : QString("IMG_%1.JPG").arg(i);
        made.copies.append(copy);
    }
    made.alreadyCopied = alreadyCopied;
    return made;
}

// The state alone varies. The numbers leave 1500 - 1200 = 300 files not copied and 1.5 of 2 GB
// done.
SourceProgress progress(SourceProgress::State state)
{
    SourceProgress made;
    made.state = state;
    made.filesTotal = 1500;
    made.copied = 1200;
    made.bytesDone = 1'500'000'000;
    made.bytesTotal = 2'000'000'000;
    return made;
}

class CardRowTexts : public testing::Test
{
protected:
    // The default locale holds for the whole process, so TearDown sets it back to the C locale for
    // tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(CardRowTexts, CountsSayWhatWasFoundHowMuchIsNewAndHowFarTheCopyCame)
{
    IngestSource unread = card({});
    // Without a file list the card counts as unread, even though its card info is there and a plan
    // exists.
    unread.files.reset();
    unread.info = CardInfo{};
    // The card holds one file of 10 bytes, so the expected 1,200 of 1,500 can only come from the
    // progress.
    IngestSource copying = card({10});
    copying.progress = progress(SourceProgress::State::copying);
    struct Case
    {
        const char *name;
        IngestSource source;
        QList<SourcePlan> plans;
        QString counts;
    };
    // The unit is chosen before rounding: 999,999,999 bytes is still under a gigabyte and so reads
    // 1,000.0 MB, not 1.00 GB. The part after the dot needs a plan for this card: with 96 copied
    // before and 1,204 new it names both, with none copied before it says all new.
    const Case cases[] = {
        {"not read yet, card facts known", unread, {plan(1, 0)}, "Reading card…"},
        {"one file keeps the plural", card({1'500'000'000}), {}, "1 files, 1.50 GB"},
        {"just under a gigabyte", card({999'999'999}), {}, "1 files, 1,000.0 MB"},
        {"nothing in it", card({}), {}, "0 files, 0 bytes"},
        {"no plan: no suffix", card({500'000, 500'000}), {}, "2 files, 1.0 MB"},
        {"a plan with nothing copied before", card({400'000}), {plan(0, 0)}, "1 files, 400 kB · all new"},
        {"some copied before", card(QList<qint64>(1300, 1000)), {plan(1204, 96)},
         "1,300 files, 1.3 MB · 1,204 new, 96 already in this project"},
        {"another card's plan doesn't count", card({1}), {[] { SourcePlan p = plan(1, 5); p.root = "/other"; return p; }()},
         "1 files, 1 bytes"},
        {"copying", copying, {plan(1, 0)}, "1,200 of 1,500 copied · 1.50 GB of 2.00 GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardRowText::counts(c.source, c.plans), c.counts) << c.name;
}

TEST_F(CardRowTexts, TheStatusFollowsTheCardsProgress)
{
    using Kind = CardRowText::Status::Kind;
    const auto with = [](SourceProgress p) {
        IngestSource source = card({1});
        source.progress = p;
        return source;
    };
    // Done with no files in total means there was nothing to copy, which must not read as
    // verified.
    SourceProgress empty = progress(SourceProgress::State::done);
    empty.filesTotal = 0;
    SourceProgress backing = progress(SourceProgress::State::backingUp);
    backing.backupDone = 1000;
    backing.backupTotal = 1500;
    // The rest of the backup, 1500 - 1000 = 500 files, now waits for the drive; this replaces the
    // running count in the detail.
    SourceProgress unplugged = backing;
    unplugged.backupWaiting = 500;
    SourceProgress taken = progress(SourceProgress::State::failed);
    taken.removed = true;
    SourceProgress failedNoCount = progress(SourceProgress::State::failed);
    // Both stopped and failed: the failures win, so that they aren't hidden behind "Stopped".
    SourceProgress stoppedWithFailures = progress(SourceProgress::State::failed);
    stoppedWithFailures.stopped = true;
    stoppedWithFailures.failures = QStringList(1234, "IMG: gone");
    SourceProgress stopped = progress(SourceProgress::State::failed);
    stopped.stopped = true;
    // A waiting card with no bytes would give the bar an empty range, so the total is raised to 1.
    SourceProgress tiny = progress(SourceProgress::State::waiting);
    tiny.bytesDone = 0;
    tiny.bytesTotal = 0;
    struct Case
    {
        const char *name;
        IngestSource source;
        Kind kind;
        QString text;
        QString detail;
    };
    const Case cases[] = {
        {"not started", card({1}), Kind::none, "", ""},
        {"backing up", with(backing), Kind::backingUp, "Copied to this computer", "Backing up 1,000 of 1,500 · don't format yet"},
        {"backup drive gone", with(unplugged), Kind::backingUp, "Copied to this computer",
         "Backup drive unplugged · 500 waiting · don't format yet"},
        {"nothing to copy", with(empty), Kind::nothingNew, "Nothing new", ""},
        {"verified", with(progress(SourceProgress::State::done)), Kind::verified, "Verified · safe to format", ""},
        {"taken out", with(taken), Kind::takenOut, "Taken out · 300 not copied", ""},
        {"failed without a count", with(failedNoCount), Kind::failed, "0 failed", ""},
        {"failures in plain digits", with(stoppedWithFailures), Kind::failed, "1234 failed", ""},
        {"stopped", with(stopped), Kind::stopped, "Stopped · 300 not copied", ""},
    };
    for (const Case &c : cases) {
        const CardRowText::Status status = CardRowText::status(c.source);
        EXPECT_EQ(status.kind, c.kind) << c.name;
        EXPECT_EQ(status.text, c.text) << c.name;
        EXPECT_EQ(status.detail, c.detail) << c.name;
    }
    const CardRowText::Status bar = CardRowText::status(with(progress(SourceProgress::State::copying)));
    EXPECT_EQ(bar.kind, Kind::bar);
    // The bar runs on bytes, not on the 1,200 of 1,500 files, so large files weigh as much as they
    // should.
    EXPECT_EQ(bar.value, 1'500'000'000);
    EXPECT_EQ(bar.total, 2'000'000'000);
    EXPECT_EQ(CardRowText::status(with(tiny)).total, 1) << "an empty total counts as 1";
}

TEST_F(CardRowTexts, TheDestinationShowsUpToFourFoldersOfTheFirstCopy)
{
    const IngestSource source = card({1});
    // The path has five parts and the first four are kept, so the file name drops off.
    EXPECT_EQ(CardRowText::destination(source, {plan(1, 0, "RAWS/Day 1/Anna/Camera A/IMG_0001.CR3")}),
              "→ RAWS › Day 1 › Anna › Camera A");
    EXPECT_EQ(CardRowText::destination(source, {plan(1, 0, "IMG_0001.CR3")}), "→ IMG_0001.CR3");
    // Empty parts from the leading and the doubled slash are skipped. Two parts remain, fewer than
    // four, so the file name still shows.
    EXPECT_EQ(CardRowText::destination(source, {plan(1, 0, "/Day 1//IMG_0001.CR3")}), "→ Day 1 › IMG_0001.CR3");
    // No value is returned here, as opposed to an empty text, when there is no first copy to read
    // a path from.
    EXPECT_FALSE(CardRowText::destination(source, {plan(0, 3)})) << "a plan without copies";
    EXPECT_FALSE(CardRowText::destination(source, {})) << "no plan";
}
