/*
 * Checks how planned copies and the batch folders already on disk become batch summaries: the next
 * number, the existing names, the batch the copies go into and the shot count of wedding cards.
 * One helper spreads batch folders over two locations, so an answer read from a single location
 * comes out wrong. The other builds plans from names alone, with no photos behind them. Two tests
 * ask the same questions through IngestModel, one with a saved unfinished batch and one with a
 * shot that is read and planned.
 */
#include "Korvelo/IngestModel/BatchSummary.h"

#include "tests/Korvelo/IngestModel/ReplanFixture.h"
#include "tests/support/TestFiles.h"

namespace {

class Batches : public ReplanFixture
{
protected:
    // One plan with a copy per name; the source keeps only the last part, so "Day 1/03/Studio
    // A/Cam (1234)/IMG_1.JPG" comes from "/card/IMG_1.JPG".
    static QList<SourcePlan> planned(const QStringList &names)
    {
        SourcePlan plan;
        for (const QString &name : names) {
            PlannedCopy copy;
            copy.name = name;
            copy.source.url = "/card/" + name.section('/', -1);
            plan.copies.append(copy);
        }
        return {plan};
    }

    // A project with a second location, and batch folders left in both.
    Project twoLocations()
    {
        Project p = project();
        p.locations = QStringList{m_base + "/Second/Summit"};
        for (const QString &folder : {p.folder + "/Day 1/01 Keynote", p.folder + "/Day 1/02",
                                      m_base + "/Second/Summit/Day 1/03 Lunch"})
            QDir().mkpath(folder);
        // A plain file beside the batch folders, which must not turn up among the existing
        // batches.
        TestFiles::put(p.folder + "/Day 1/notes.txt", "notes");
        return p;
    }
};

} // namespace

TEST_F(Batches, theNextNumberAndTheExistingBatchesSpanEveryLocation)
{
    const Project p = twoLocations();
    const QStringList roots = BatchSummary::roots(p);
    // The first location ends at 02 and the second holds 03, so the next number is 04.
    EXPECT_EQ(BatchSummary::next(roots, "Day 1"), "04");
    EXPECT_EQ(BatchSummary::existing(roots, "Day 1"), (QStringList{"01 Keynote", "02", "03 Lunch"}));
    // An unlistable or missing folder counts as empty.
    EXPECT_EQ(BatchSummary::next(roots, "Day 2"), "01");
    EXPECT_EQ(BatchSummary::next({m_base + "/unplugged"}, "Day 1"), "01");
    EXPECT_TRUE(BatchSummary::existing({m_base + "/unplugged"}, "Day 1").isEmpty());
}

TEST_F(Batches, anUnfinishedBatchIsFoundUnderAnyLocationUnlessANewBatchWasAskedFor)
{
    const Project p = twoLocations();
    QDir().mkpath(m_base + "/Second/Summit/Day 1/02 Keynote");
    IngestModel model;
    model.setProject(p);
    Defaults::standard().setValue(IngestModel::Keys::unfinishedBatches,
                                  QVariantMap{{model.unfinishedKey("Day 1"), "02 Keynote"}});
    EXPECT_EQ(model.existingTarget("Day 1"), "02 Keynote");
    EXPECT_EQ(model.existingTarget("Day 2"), std::nullopt);
    // An empty target asks for a new batch and overrides the saved one; a name picks that batch
    // instead.
    model.setBatchTarget({{"Day 1", ""}});
    EXPECT_EQ(model.existingTarget("Day 1"), std::nullopt);
    model.setBatchTarget({{"Day 1", "01 Keynote"}});
    EXPECT_EQ(model.existingTarget("Day 1"), "01 Keynote");
}

TEST_F(Batches, photographersOfOneSlotShareItsRecord)
{
    Project p = twoLocations();
    // Studio A appears twice but is listed once, and "Day 1/short.JPG" has too few folders to give
    // a batch.
    const auto plans = planned({"Day 1/03/Studio A/Cam (1234)/IMG_1.JPG", "Day 1/03/Studio B/Cam (5678)/IMG_2.JPG",
                                "Day 1/03/Studio A/Cam (1234)/IMG_3.JPG", "Day 1/short.JPG"});
    EXPECT_EQ(BatchSummary::batches(plans, p, std::nullopt),
              (QList<BatchSummary::Batch>{{"Day 1", "Studio A, Studio B", "Day 1", "04", "03"}}));
    // The photographer's folder now stands above the number, so batches are counted in "Day
    // 1/Studio A", where the disk has none: next is 01, though the copies go into 02.
    p.photographerFirst = true;
    EXPECT_EQ(BatchSummary::batches(planned({"Day 1/Studio A/02/Cam (1234)/IMG_1.JPG"}), p, std::nullopt),
              (QList<BatchSummary::Batch>{{"Day 1/Studio A", "Cam (1234)", "Day 1 · Studio A", "01", "02"}}));
    p.wedding = true;
    EXPECT_TRUE(BatchSummary::batches(plans, p, std::nullopt).isEmpty());
}

TEST_F(Batches, weddingCardsCountShotsOncePerCardFolderInNaturalOrder)
{
    // IMG_1.CR3 and IMG_1.JPG are one shot. "Card 3x" and "Cards 3" are not card folders, and Card
    // 10 sorts after Card 3 although it is planned first.
    const auto plans = planned({"Ceremony/Card 10/IMG_9.CR3", "Ceremony/Card 2 - Studio B/IMG_1.CR3",
                                "Ceremony/Card 2 - Studio B/IMG_1.JPG", "Ceremony/Card 3x/IMG_4.CR3",
                                "Ceremony/Cards 3/IMG_5.CR3", "Ceremony/Card 3/IMG_6.CR3"});
    EXPECT_EQ(BatchSummary::weddingCards(plans), (QList<BatchSummary::WeddingCard>{
                                                     {"Ceremony › Card 2 - Studio B", 1},
                                                     {"Ceremony › Card 3", 1},
                                                     {"Ceremony › Card 10", 1},
                                                 }));
}

TEST_F(Batches, aPlannedHandInNamesItsSlotAndTheBatchItStarts)
{
    const Project p = twoLocations();
    IngestModel model;
    model.setProject(p);
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    ASSERT_EQ(model.batches().size(), 1);
    EXPECT_EQ(model.batches().first().key, "Day 1");
    EXPECT_EQ(model.batches().first().next, "04");
    EXPECT_EQ(model.batches().first().into, "04");
    EXPECT_TRUE(model.weddingCards().isEmpty());
}
