/*
 * Checks what a replan publishes: the plans, the folder tree, the counts of days outside the
 * project, and the preview. Planning finishes after the call that asked for it, so the tests wait
 * for it to settle before they read a result. A result is dropped when a newer replan or a running
 * ingest has overtaken it, and a start request waits for the plan of a rescan. Photos are written
 * with chosen capture dates, because the dates decide the project day, the folder and whether a
 * photo is copied at all.
 */
#include "tests/Korvelo/IngestModel/ReplanFixture.h"

#include "Korvelo/IngestModel/Video/VideoRolls.h"
#include "tests/support/TestFiles.h"

namespace {

class IngestReplan : public ReplanFixture
{
};

// Clips by extension, as the video ingest tells them apart on a card.
class MovClips : public VideoRolls
{
public:
    // Returns the urls of the clips, by which the planner can tell them from photos. Case is
    // ignored, since cards often write .MOV in capitals.
    QSet<QString> videoFiles(const QList<SourceFile> &files, const QString &) const override
    {
        QSet<QString> clips;
        for (const SourceFile &file : files)
            if (file.ext().compare(QStringLiteral("mov"), Qt::CaseInsensitive) == 0)
                clips.insert(file.url);
        return clips;
    }
    class Letters : public Registry
    {
    public:
        QString letter(const QString &) override { return QStringLiteral("A"); }
        QString roll(const QString &, const QString &) override { return QStringLiteral("A001"); }
        bool reserve(const QString &) const override { return true; }
    };
    std::shared_ptr<Registry> load(const QString &) const override { return std::make_shared<Letters>(); }
    QString root() const override { return QStringLiteral("Video"); }
    QString cameraFolder(const QString &letter, const QString &, const QString &) const override { return letter; }
    QString cardKey(const QString &camera, const QList<SourceFile> &) const override { return camera; }
};

} // namespace

TEST_F(IngestReplan, withoutDestinationTheCardIsPlannedButNothingIsSettledOrDrawn)
{
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 10:00:01"})}));
    ASSERT_EQ(model.plans().size(), 1);
    // Both files are counted as new even though there is nowhere to copy them. Settings and tree
    // need a destination and stay empty.
    EXPECT_EQ(model.newFiles(), 2);
    EXPECT_FALSE(model.settings());
    EXPECT_TRUE(model.tree().rows.isEmpty());
    EXPECT_TRUE(model.tree().rootName.isEmpty());
}

TEST_F(IngestReplan, twoQuickReplansPublishOnlyTheSecond)
{
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    model.options().setPrimary(m_base + "/Dest");
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    // Set up after the first plan has arrived, so the count covers just the two replans below.
    QSignalSpy published(&model, &IngestModel::plansChanged);
    model.replan();
    // Follows without a return to the event loop, so the first replan cannot have been published
    // yet.
    model.replan();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(model.tree().rootName, "Dest");
}

TEST_F(IngestReplan, aPlanArrivingAfterTheRunStartedIsDropped)
{
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    QSignalSpy published(&model, &IngestModel::plansChanged);
    model.replan();
    // The plan asked for above is still on its way here. Publishing it would swap the list of
    // copies under a run that is using it.
    model.setRunState(true, false);
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(published.count(), 0);
}

TEST_F(IngestReplan, aStartRequestWaitingOnARescanStartsFromTheRescansPlan)
{
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    // Makes the first read cover unlocked files only, so that project mode has a reason to read
    // the card again.
    model.options().setPmLockFilter(IngestSettings::LockFilter::unlocked);
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 11:00:00"})}));
    QSignalSpy started(&model, &IngestModel::startNow);
    // Project mode reads every file, locked or not: the card is read again.
    model.setProject(project());
    // Asked for while the card is being read again. Starting at once would copy from the plan of
    // the narrower read.
    model.requestStart();
    ASSERT_TRUE(started.wait(10000));
    // The request is used up by one start; a later plan must not start a second run.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(model.sources().first().readFor, IngestSettings::LockFilter::both);
    EXPECT_EQ(model.newFiles(), 2);
}

TEST_F(IngestReplan, theTestLimitKeepsTheFirstCopiesAndANegativeOneIsIgnored)
{
    const QString card = shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 10:00:01", "2024:06:14 10:00:02"});
    const struct
    {
        // Counts copies: 2 keeps the first two of three, 0 keeps none and is not taken as "no
        // limit", and -1 is ignored, so all three stay.
        std::optional<int> limit;
        int planned;
    } cases[] = {{std::nullopt, 3}, {2, 2}, {0, 0}, {-1, 3}};
    for (const auto &c : cases) {
        IngestModel::testLimit = c.limit;
        IngestModel model;
        model.setPmSourceKind(IngestModel::SourceKind::folders);
        model.options().setPrimary(m_base + "/Dest");
        model.options().setPmCopyInto(IngestModel::CopyInto::dated);
        ASSERT_TRUE(readAndPlanned(model, {card}));
        // 99 marks the case without a limit in a failure message.
        EXPECT_EQ(model.newFiles(), c.planned) << c.limit.value_or(99);
        // The three photos share a day and so one dated folder. The limit cuts the copies but not
        // the tree: even at 0 the folder is shown.
        EXPECT_EQ(model.tree().rows.size(), 1) << "the tree shows every folder";
    }
}

TEST_F(IngestReplan, photosWithoutOrWithAbsurdCaptureDatesArePlanned)
{
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    // A missing date, a zeroed one and one in the year 9999: a photo must not be lost from the
    // plan because its date is of no use.
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"", "0000:00:00 00:00:00", "9999:12:31 23:59:59"})}));
    EXPECT_EQ(model.newFiles(), 3);
}

// ---- Off-date days ------------------------------------------------------------------------

TEST_F(IngestReplan, offDatePhotosNearTheProjectStayAndFarOnesWaitForAChoiceOnEveryCard)
{
    VideoRolls::install(std::make_shared<MovClips>());
    const QString first = shots("CARD1", {"2024:06:14 12:00:00", "2024:06:13 05:30:00", "2024:06:09 12:00:00"});
    TestFiles::put(first + "/CLIP_0001.MOV", "a clip from no project day");
    const QString second = shots("CARD2", {"2024:06:09 13:00:00", "2024:06:09 14:00:00"});
    IngestModel model;
    model.setProject(project());
    model.options().setPrimary(m_base + "/Dest");
    ASSERT_TRUE(readAndPlanned(model, {first, second}));

    using Days = QList<Replanning::OffDate>;
    // 05:30 on the 13th belongs to the 12th: two days before, kept; the 9th is five days
    // before and left on the card; the clip is neither dropped nor counted.
    EXPECT_EQ(model.offDates().value(first), (Days{{"2024-06-09", 1}, {"2024-06-12", 1}}));
    EXPECT_EQ(model.offDates().value(second), (Days{{"2024-06-09", 2}}));
    // The photos of the 14th and the 12th, and the clip.
    EXPECT_EQ(model.newFiles(), 3);

    // Given by day, not by card, so one choice covers both cards: one photo of the first and two
    // of the second make 3 + 3 = 6 new files.
    model.setOffDateChoices({{"2024-06-09", IngestModel::OffDateChoice::copy}});
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.newFiles(), 6);
    // The count stays after the choice, so the day can still be listed and the choice changed.
    EXPECT_EQ(model.offDates().value(second), (Days{{"2024-06-09", 2}}));
    VideoRolls::install(nullptr);
}

TEST_F(IngestReplan, theDefaultChoiceFollowsTheDistanceFromTheProject)
{
    Project event = project();
    Project wedding = event;
    wedding.wedding = true;
    Project::Shoot threeDays;
    // Three days from 10 June cover the 10th to the 12th, so the 13th is one day off and the 14th
    // two.
    threeDays.date = QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::LocalTime);
    threeDays.days = 3;
    Project::Shoot oneDay;
    oneDay.date = QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::LocalTime);
    wedding.shoots = QList<Project::Shoot>{threeDays, oneDay};
    Project noShoots = wedding;
    // A wedding with no list of shoots at all: there is no day to measure a distance from.
    noShoots.shoots.reset();

    using Choice = IngestModel::OffDateChoice;
    // An ordinary project takes in days up to two away: from 14 June the 12th and the 16th are
    // copied, the 11th and the 17th left. A wedding allows one day around each shoot: 2 July
    // follows the shoot of 1 July and is copied, 3 July is left. A key that is no date is left
    // too.
    const struct
    {
        const Project *project;
        const char *key;
        Choice expected;
    } cases[] = {
        {&event, "2024-06-12", Choice::copyOpen}, {&event, "2024-06-11", Choice::leave},
        {&event, "2024-06-16", Choice::copyOpen}, {&event, "2024-06-17", Choice::leave},
        {&event, "not a day", Choice::leave},     {&wedding, "2024-06-13", Choice::copyOpen},
        {&wedding, "2024-06-14", Choice::leave},  {&wedding, "2024-07-02", Choice::copyOpen},
        {&wedding, "2024-07-03", Choice::leave},  {&noShoots, "2024-06-14", Choice::leave},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IngestModel::defaultChoice(c.key, *c.project), c.expected) << c.key;
}

TEST_F(IngestReplan, theOffDateLineSaysHowFarTheDayLies)
{
    IngestModel model;
    model.setProject(project());
    const struct
    {
        const char *key;
        // Photos first, then videos; a kind with none is not mentioned.
        IngestCount count;
        // The distance from 14 June is told up to seven days: 21 June is "7 days after", while 6
        // June, eight days before, has the date alone. The year appears when it differs from the
        // project's. A key that cannot be read as a date is shown as it stands.
        const char *text;
    } cases[] = {
        {"2024-06-13", {3}, "3 photos from 13 Jun (the day before)"},
        {"2024-06-20", {0, 2}, "2 videos from 20 Jun (6 days after)"},
        {"2024-06-13", {1, 2}, "1 photo and 2 videos from 13 Jun (the day before)"},
        {"undated", {1}, "1 photo without a capture date"},
        {"2024-06-10", {1}, "1 photo from 10 Jun (4 days before)"},
        {"2024-06-21", {2}, "2 photos from 21 Jun (7 days after)"},
        {"2024-06-06", {1234}, "1,234 photos from 6 Jun"},
        {"2024-05-02", {12}, "12 photos from 2 May"},
        {"2023-12-20", {2}, "2 photos from 20 Dec 2023"},
        {"someday", {1}, "1 photo from someday"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.offDateText(c.key, c.count), c.text);
    Project wedding = project();
    wedding.wedding = true;
    model.setProject(wedding);
    // A wedding's shoots can lie far apart, so the line speaks of the list of shoots instead of a
    // distance.
    EXPECT_EQ(model.offDateText("2024-06-13", {1}), "1 photo from 13 Jun, with no shoot on the list that day");
}

TEST_F(IngestReplan, aFolderLeftOutOfTheTreeLeavesItsPhotosOnTheCardButStaysInTheTree)
{
    // Two photos of the project's first day and one from two days before, which is near enough to
    // be copied by default.
    const QString card = shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 11:00:00", "2024:06:12 12:00:00"});
    IngestModel model;
    model.setProject(project());
    ASSERT_TRUE(readAndPlanned(model, {card}));
    ASSERT_EQ(model.newFiles(), 3);
    model.setFolder("Day 1", false);
    ASSERT_TRUE(settled(model));
    // The two photos of 14 June are counted as left out, for the card they are on.
    EXPECT_EQ(model.leftOutPhotos().value(card), IngestCount{2});
    ASSERT_EQ(model.newFiles(), 1);
    EXPECT_TRUE(model.plans().first().copies.first().name.startsWith("2024-06-12"));
    const auto row = std::find_if(model.tree().rows.cbegin(), model.tree().rows.cend(),
                                  [](const FolderTree::Row &r) { return r.path == "Day 1"; });
    ASSERT_NE(row, model.tree().rows.cend());
    // The row has to stay, marked as left out; without it there would be nothing in the tree to
    // switch back on.
    EXPECT_TRUE(row->leftOut);
    model.setFolder("Day 1", true);
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.newFiles(), 3);
    // No entry with a zero count may stay behind for the card.
    EXPECT_TRUE(model.leftOutPhotos().isEmpty());
}

TEST_F(IngestReplan, thePreviewShowsWhereTheFirstCopyGoes)
{
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    model.options().setPrimary(m_base + "/Dest");
    model.options().setPmCopyInto(IngestModel::CopyInto::dated);
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    // Taken from the tree, so the test does not depend on how dated folders are named. value(0)
    // gives an empty row if there is none, and the check below then fails instead of the test
    // crashing.
    const QString folder = model.tree().rows.value(0).name;
    EXPECT_EQ(model.preview(), "IMG_0001.JPG  →  Dest › " + folder + " › IMG_0001.JPG");
}
