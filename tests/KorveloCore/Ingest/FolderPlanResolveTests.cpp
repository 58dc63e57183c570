/*
 * Checks how a FolderPlan turns its steps and the facts of one photo into a list of folder names,
 * and how it reads such names back. The helpers build the fixtures: step and plan make the plan,
 * photo makes a baseline that tests alter field by field, and path splits a readable text into the
 * expected levels. Besides full paths, the tests cover the path above one kind of step, the place
 * of the selects folder, and the folders a plan holds without any photo. Most cases sit in tables
 * whose row name is traced on failure.
 */
#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

using Kind = FolderPlan::Step::Kind;
using Step = FolderPlan::Step;

// Each call makes a new random id, so two steps of the same kind have different keys. A test that
// refers to a step by key() must keep the Step it put in the plan.
Step step(Kind kind, const QString &name = {}, int dateStyle = 0, bool perStar = false)
{
    return Step{QUuid::createUuid(), kind, name, dateStyle, perStar};
}

// Passing std::nullopt as the parent takes away the "RAWS" level, so paths begin with the first
// step.
FolderPlan plan(const QList<Step> &steps, std::optional<QString> parent = QStringLiteral("RAWS"))
{
    return FolderPlan{.steps = steps, .parent = parent, .selectsName = QString(), .selectsAt = QStringLiteral("top")};
}

// Shooter B's second visit of card 3 on 14 June 2027, two stars in the camera.
FolderPlan::Photo photo()
{
    FolderPlan::Photo made{.captureDate = QDateTime(QDate(2027, 6, 14), QTime(15, 0), Qt::UTC),
                           .day = QStringLiteral("Day 2"),
                           .owner = QStringLiteral("Shooter B"),
                           .batch = QStringLiteral("Ceremony"),
                           .camera = QStringLiteral("Shooter B Camera A"),
                           .card = 3,
                           .stars = 2};
    // A second visit adds "- Ingest 2" to the card's folder. With cardIngest at 1, as in
    // StepNames, the suffix is left out.
    made.cardIngest = 2;
    return made;
}

// The separator includes its blanks: "RAWS / Day 2" gives two levels. An empty text would give one
// empty level, not an empty list, so rows that expect no folders use QStringList() instead.
QStringList path(const char *slashed)
{
    return QString::fromUtf8(slashed).split(QStringLiteral(" / "));
}

} // namespace

TEST(FolderPlanResolve, WorkedPaths)
{
    FolderPlan::Photo locked = photo();
    locked.locked = true;
    FolderPlan::Photo jpeg = photo();
    jpeg.isJPEG = false;
    // The locked and rated steps are splits: they add a level just for photos they apply to, and
    // that ends the path. The baseline photo passes the locked step and ends in "Rated in camera /
    // 2 stars", while the locked one stops at "Locked" and gets no rated level.
    const QList<Step> full = {step(Kind::date, {}, 2), step(Kind::person), step(Kind::card), step(Kind::locked),
                              step(Kind::rated, {}, 0, true)};
    // A step's name replaces the standard word at the front of the value, so "Day 2" under "Shoot"
    // becomes "Shoot 2". With names off, the camera also loses its owner: "Shooter B Camera A"
    // becomes "Camera A".
    FolderPlan namesOff = plan({step(Kind::day, QStringLiteral("Shoot")), step(Kind::camera)});
    namesOff.names = false;

    const struct
    {
        const char *name;
        FolderPlan plan;
        FolderPlan::Photo photo;
        const char *path;
    } rows[] = {
        {"date person card locked rated", plan(full), photo(),
         "RAWS / 14 June 2027 / Shooter B / Card 3 - Shooter B - Ingest 2 / Rated in camera / 2 stars"},
        {"locked photo", plan(full), locked, "RAWS / 14 June 2027 / Shooter B / Card 3 - Shooter B - Ingest 2 / Locked"},
        {"named day, names off", namesOff, photo(), "RAWS / Shoot 2 / Camera A"},
        {"named camera", plan({step(Kind::day), step(Kind::camera, QStringLiteral("Body"))}), photo(),
         "RAWS / Day 2 / Shooter B Body A"},
        {"jpeg step, not a jpeg", plan({step(Kind::jpeg), step(Kind::day)}), jpeg, "RAWS / Day 2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.plan.folders(row.photo), path(row.path));
    }
}

TEST(FolderPlanResolve, StepNames)
{
    FolderPlan::Photo one = photo();
    one.stars = 1;
    FolderPlan::Photo none = photo();
    // A negative count is treated as no rating, so the rated step adds no level and the batch step
    // still follows.
    none.stars = -1;
    FolderPlan::Photo noOwner = photo();
    noOwner.owner.clear();
    // A first visit and no owner leave nothing to add after the number, so the folder is plain
    // "Card 3".
    noOwner.cardIngest = 1;
    FolderPlan::Photo friday = photo();
    // "Friday" doesn't begin with the word "Day", so the step name "Shoot" has nothing to replace
    // and the day is used as it stands.
    friday.day = QStringLiteral("Friday");
    FolderPlan::Photo otherCamera = photo();
    // The owner "Shooter B" matches the first letters here but not a whole word. Removing it on a
    // bare prefix match would leave "X Camera A".
    otherCamera.camera = QStringLiteral("Shooter BX Camera A");
    // The owner typed precomposed, the camera name as a file system may give it back.
    FolderPlan::Photo decomposed = photo();
    decomposed.owner = QStringLiteral("Jos\u00E9");
    // The accent is U+00E9 in the owner but "e" plus U+0301 here. Compared code unit by code unit
    // the two differ, and the owner would stay in the folder name although names are off.
    decomposed.camera = QStringLiteral("Jose\u0301 Camera A");
    FolderPlan::Photo jpeg = photo();
    jpeg.isJPEG = true;

    // Turning names off removes the owner from both camera and card, but the visit number stays,
    // because it keeps two visits of the same card apart.
    FolderPlan namesOff = plan({step(Kind::camera), step(Kind::card)}, std::nullopt);
    namesOff.names = false;
    const FolderPlan namesOn = plan({step(Kind::card)}, std::nullopt);

    const struct
    {
        const char *name;
        FolderPlan plan;
        FolderPlan::Photo photo;
        QStringList path;
    } rows[] = {
        {"one star per star", plan({step(Kind::rated, {}, 0, true)}), one, path("RAWS / Rated in camera / 1 star")},
        {"no stars", plan({step(Kind::rated), step(Kind::batch)}), none, path("RAWS / Ceremony")},
        {"card without owner", namesOn, noOwner, path("Card 3")},
        {"card names off", namesOff, photo(), path("Camera A / Card 3 - Ingest 2")},
        {"camera not by owner", namesOff, otherCamera, path("Shooter BX Camera A / Card 3 - Ingest 2")},
        {"camera by decomposed owner", namesOff, decomposed, path("Camera A / Card 3 - Ingest 2")},
        {"named day not beginning Day", plan({step(Kind::day, QStringLiteral("Shoot"))}), friday, path("RAWS / Friday")},
        {"jpeg aside ends the path", plan({step(Kind::jpeg, QStringLiteral("Originals")), step(Kind::day)}), jpeg,
         path("RAWS / Originals")},
        {"no steps", plan({}, std::nullopt), photo(), QStringList()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.plan.folders(row.photo), row.path);
    }
}

// Texts that look like path parts must come out as plain single levels. "../../etc" is cut at its
// slashes, the pieces made of dots are dropped, and "etc" remains as one name.
TEST(FolderPlanResolve, HostileTextsNeverLeaveOrHideInTheProject)
{
    FolderPlan hostile = plan({step(Kind::person), step(Kind::batch), step(Kind::camera), step(Kind::day)},
                              QStringLiteral(".."));
    FolderPlan::Photo sneaky = photo();
    sneaky.owner = QStringLiteral("../../etc");
    sneaky.batch = QStringLiteral(".");
    sneaky.camera = QStringLiteral(".hidden");
    sneaky.day = QStringLiteral("Day\n2");
    // A name that cleans to nothing keeps its level: the step's word, or "Untitled".
    EXPECT_EQ(hostile.folders(sneaky), (QStringList{"Untitled", "etc", "Batch", "hidden", "Day2"}));
    hostile.topFolders = {QStringLiteral(".git")};
    // The key of inside is the top folder's text as typed, ".git", while the result holds the
    // cleaned "git". Looking it up by the cleaned name would miss the entry.
    hostile.inside = {{QStringLiteral(".git"), {QStringLiteral("..")}}};
    EXPECT_EQ(hostile.projectFolders(), (QList<QStringList>{{"Untitled"}, {"git"}, {"git", "Untitled"}}));
    hostile.selectsName = QStringLiteral("../..");
    // "Elsewhere" lies outside the plan's parent, so the selects folder goes directly below it.
    // The name "../.." cleans to nothing and falls back to "Selects".
    EXPECT_EQ(hostile.selectsFolders({"Elsewhere"}), (QStringList{"Elsewhere", "Selects"}));
    hostile.selectsName = QStringLiteral(" \n.");
    EXPECT_EQ(hostile.selectsFolderName(), QStringLiteral("Selects"));
}

// The date of a folder depends on the zone in force when date() is called, and on the offset valid
// at the photo's own moment.
TEST(FolderPlanResolve, DateStylesInTheCurrentZone)
{
    ScopedTimeZone zone("America/New_York");
    // The spring change: at 07:00 UTC on 14 March 2027 clocks in New York go to 03:00 EDT.
    const QDateTime beforeChange(QDate(2027, 3, 14), QTime(6, 30), Qt::UTC); // 01:30 EST
    const QDateTime lateEvening(QDate(2027, 3, 14), QTime(3, 59), Qt::UTC);  // 22:59 EST on the 13th
    // With the summer offset of -4 hours this is 00:30 on the 15th. Using the winter offset of -5
    // would put the photo into the folder of the 14th.
    const QDateTime afterChange(QDate(2027, 3, 15), QTime(4, 30), Qt::UTC);  // 00:30 EDT, 23:30 EST
    const struct
    {
        QDateTime moment;
        // Styles outside 0 to 4 fall to the nearest end: -1 reads like 0 and 7 like 4.
        int style;
        const char *text;
    } rows[] = {
        {beforeChange, 0, "2027-03-14"}, {beforeChange, -1, "2027-03-14"}, {beforeChange, 1, "14-03-2027"},
        {beforeChange, 2, "14 March 2027"}, {beforeChange, 3, "2027-03"}, {beforeChange, 4, "2027"},
        {beforeChange, 7, "2027"}, {lateEvening, 2, "13 March 2027"}, {afterChange, 0, "2027-03-15"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(FolderPlan::date(row.moment, row.style), QLatin1String(row.text));
    }
    // The same moment, 03:59 UTC, is 12:59 on the 14th in Tokyo but still the 13th in New York.
    // Tokyo is declared last and so is destroyed first, which lets each object undo its own change
    // in turn.
    ScopedTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(FolderPlan::date(lateEvening, 2), "14 March 2027");
}

// Given a kind, folders() returns the levels above that step. The result has three forms: a path,
// an empty list when nothing stands above the step, and nullopt when the photo doesn't reach such
// a step.
TEST(FolderPlanResolve, PathAboveAStepKind)
{
    FolderPlan::Photo locked = photo();
    locked.locked = true;
    const FolderPlan batches = plan({step(Kind::day), step(Kind::batch), step(Kind::camera)});
    const FolderPlan lockedFirst = plan({step(Kind::locked), step(Kind::day), step(Kind::batch)});
    const FolderPlan batchThenCard = plan({step(Kind::batch), step(Kind::card)});

    EXPECT_EQ(batches.folders(photo(), Kind::batch), path("RAWS / Day 2"));
    EXPECT_EQ(batches.folders(photo(), Kind::card), std::nullopt);
    // The locked split ends the path before the batch step, so there is no answer even though the
    // plan has that step. The unlocked photo below goes on and gets one.
    EXPECT_EQ(lockedFirst.folders(locked, Kind::batch), std::nullopt);
    EXPECT_EQ(lockedFirst.folders(photo(), Kind::batch), path("RAWS / Day 2"));
    // A batch level above the asked step comes back as the marker U+0001 instead of "Ceremony".
    EXPECT_EQ(batchThenCard.folders(photo(), Kind::card), (QStringList{"RAWS", QStringLiteral("\u0001")}));
    EXPECT_EQ(plan({step(Kind::batch)}, std::nullopt).folders(photo(), Kind::batch), QStringList());
    EXPECT_EQ(plan({}, std::nullopt).folders(photo(), Kind::day), std::nullopt);

    // The marker is the plan's own: a real batch that holds it is cleaned like any name.
    FolderPlan::Photo marked = photo();
    marked.batch = QStringLiteral("\u0001");
    // Cleaning removes control characters, so a batch made of the marker alone is left empty and
    // falls back to the step's word. A real folder name therefore can't be mistaken for the
    // marker.
    EXPECT_EQ(batchThenCard.folders(marked), (QStringList{"RAWS", "Batch", "Card 3 - Shooter B - Ingest 2"}));
}

// A name is read as the word, one blank and a number in ASCII digits, followed by the end or by "
// - ". The word is matched with its case, so "card 3" fails, and "Card 3x" or "Card 3 -Shooter B"
// fail after the digits.
TEST(FolderPlanResolve, ReadsCardFolderNames)
{
    using Visit = FolderPlan::CardVisit;
    const struct
    {
        QString name;
        const char *word;
        // The pair is card number and visit, with the visit at 1 unless a readable "Ingest" number
        // ends the name: "Card 12 - Ingest 4" gives {12, 4}. A visit number too large to hold
        // falls back to 1, but a card number too large to hold refuses the whole name.
        std::optional<Visit> visit;
    } rows[] = {
        {QStringLiteral("Card 3"), "Card", Visit{3, 1}},
        {QStringLiteral("Card 3 - Shooter B"), "Card", Visit{3, 1}},
        {QStringLiteral("Card 3 - Shooter B - Ingest 2"), "Card", Visit{3, 2}},
        {QStringLiteral("Card 12 - Ingest 4"), "Card", Visit{12, 4}},
        {QStringLiteral("Card 03"), "Card", Visit{3, 1}},
        {QStringLiteral("Card 3 - Ingest 99999999999999999999"), "Card", Visit{3, 1}},
        {QStringLiteral("Card 3 - Ingest \u0663"), "Card", Visit{3, 1}},
        {QStringLiteral("Reader 2 - Ingest 3"), "Reader", Visit{2, 3}},
        {QStringLiteral("Card"), "Card", std::nullopt},
        {QStringLiteral("Card A"), "Card", std::nullopt},
        {QStringLiteral("Card 3x"), "Card", std::nullopt},
        {QStringLiteral("Card 3 -Shooter B"), "Card", std::nullopt},
        {QStringLiteral("Cards 3"), "Card", std::nullopt},
        {QStringLiteral("card 3"), "Card", std::nullopt},
        {QStringLiteral("Card \u0663"), "Card", std::nullopt},
        {QStringLiteral("Card 99999999999"), "Card", std::nullopt},
        {QStringLiteral("Card 2"), "Reader", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(FolderPlan::cardVisit(row.name, QLatin1String(row.word)), row.visit);
    }
}

TEST(FolderPlanResolve, SelectsFolders)
{
    // Both steps are made once and shared, because selectsAt and selectsBy refer to them by keys
    // taken from their random ids.
    const Step day = step(Kind::day);
    const Step camera = step(Kind::camera);
    // selectsAt names the level that holds the selects folder, and selectsBy the levels repeated
    // inside it. For day and camera, "RAWS / Day 2 / Camera A" becomes "RAWS / Day 2 / Selects /
    // Camera A".
    const auto selects = [&](const QString &at, const QStringList &by) {
        FolderPlan made = plan({day, step(Kind::locked), camera});
        made.selectsAt = at;
        made.selectsBy = by;
        return made;
    };
    const struct
    {
        const char *name;
        FolderPlan plan;
        const char *photoIn;
        const char *selects;
    } rows[] = {
        {"top", selects(QStringLiteral("top"), {}), "RAWS / Day 2 / Camera A", "RAWS / Selects"},
        {"top by day", selects(QStringLiteral("top"), {day.key()}), "RAWS / Day 2 / Camera A", "RAWS / Selects / Day 2"},
        {"in day by camera", selects(day.key(), {camera.key()}), "RAWS / Day 2 / Camera A",
         "RAWS / Day 2 / Selects / Camera A"},
        {"locked aside", selects(day.key(), {camera.key()}), "RAWS / Day 2 / Locked", "RAWS / Day 2 / Selects"},
        {"outside the parent", selects(day.key(), {camera.key()}), "Imports / Card 1", "Imports / Card 1 / Selects"},
        {"unknown place", selects(QStringLiteral("step:nothing"), {camera.key()}), "RAWS / Day 2 / Camera A",
         "RAWS / Day 2 / Camera A / Selects"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // "Locked" is no camera level, so nothing is repeated below "Selects" for it. When the
        // place can't be found in the path, or the path lies outside the parent, "Selects" goes at
        // the very end and selectsBy has no effect.
        EXPECT_EQ(row.plan.selectsFolders(path(row.photoIn)), path(row.selects));
    }

    // An empty path stays relative: the parent is not put in front of "Selects".
    EXPECT_EQ(selects(QStringLiteral("top"), {}).selectsFolders({}), QStringList{"Selects"});
    FolderPlan named = selects(QStringLiteral("top"), {});
    named.selectsName = QStringLiteral(" Picks/Best ");
    EXPECT_EQ(named.selectsFolders(path("RAWS / Day 2")), path("RAWS / Picks-Best"));
    // A name that cleans to nothing would drop the copies among the originals.
    named.selectsName = QStringLiteral("  ");
    EXPECT_EQ(named.selectsFolders(path("RAWS / Day 2")), path("RAWS / Selects"));
}

TEST(FolderPlanResolve, ProjectAndOwnFolders)
{
    FolderPlan fixed = plan({});
    fixed.finals = QStringLiteral("FINALS");
    fixed.topFolders = {QStringLiteral("Admin ")};
    // "parent" and "finals" are fixed keys for those two folders. Other folders are found by their
    // text as typed, here with its trailing blank, though the result has "Admin" without it.
    fixed.inside = {{QStringLiteral("parent"), {QStringLiteral("Video")}},
                    {QStringLiteral("finals"), {QStringLiteral("Web"), QStringLiteral("Print")}},
                    {QStringLiteral("Admin "), {QStringLiteral("Contracts")}}};
    // Each folder comes before those inside it, in the order parent, finals, top folders, so the
    // list can be created from front to back.
    const QList<QStringList> expected = {path("RAWS"),   path("RAWS / Video"), path("FINALS"), path("FINALS / Web"),
                                         path("FINALS / Print"), path("Admin"), path("Admin / Contracts")};
    EXPECT_EQ(fixed.projectFolders(), expected);

    const Step day = step(Kind::day);
    FolderPlan own = plan({day, step(Kind::locked), step(Kind::camera)});
    // Folders inside a step's level are listed under the step's key, not under a folder name,
    // since the name changes with the photo.
    own.inside = {{day.key(), {QStringLiteral("Picks")}}};
    EXPECT_EQ(own.ownFolders(path("RAWS / Day 2 / Camera A")), QList<QStringList>{path("RAWS / Day 2 / Picks")});
    // This path ends above the day level, so there is no day folder to hold "Picks".
    EXPECT_TRUE(own.ownFolders(path("RAWS")).isEmpty());
    EXPECT_TRUE(plan({}).ownFolders(path("RAWS / Day 2")).isEmpty());
}
