/*
 * Calls the functions of ProjectRehearsal and NewProjectRenders directly and compares what they
 * return, without starting the program. Numbers and plans that can't be used are expected back as
 * an empty optional, so a caller can tell them from a real 0 or an empty plan. Files and folders
 * live in a QTemporaryDir that goes when its test ends. Two tests depend on the machine: one
 * changes variables of the whole test process, and one needs a second mounted file system and
 * skips itself without it.
 */
#include "Korvelo/Autotest/ProjectRehearsal.h"

#include "Korvelo/Autotest/NewProjectRenders.h"
#include "tests/support/BackupTestMount.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The rules the project rehearsal and the New Project renders read their input by: what
// a script may hand them through the environment, well or badly formed.

TEST(ProjectRehearsalRules, IntegersAreWholeDecimalsOnly)
{
    // A sign is allowed, but a leading space, a fraction or a hex prefix rejects the whole text
    // instead of yielding the digits that could be read. The last case is all digits yet exceeds
    // 2147483647, the largest 32-bit int, so it must give nothing rather than a wrapped number.
    const QList<std::pair<QString, std::optional<int>>> cases{
        {QStringLiteral("12"), 12},      {QStringLiteral("+3"), 3},        {QStringLiteral("-2"), -2},
        {QStringLiteral("0"), 0},        {QString(), std::nullopt},       {QStringLiteral("ten"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt}, {QStringLiteral(" 4"), std::nullopt}, {QStringLiteral("0x10"), std::nullopt},
        {QStringLiteral("99999999999"), std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ProjectRehearsal::integer(text), expected) << text.toStdString();
}

TEST(ProjectRehearsalRules, FolderNamesKeepLettersAndDigitsOrTheDateAlone)
{
    const QDateTime day(QDate(2026, 7, 25), QTime(0, 0));
    // The expected date comes from the project's own formatter, so these checks hold the shape of
    // the name, not how a date is spelled.
    const QString date = Project::folderDate(day, Project::isoFolderDates());
    EXPECT_EQ(ProjectRehearsal::folderName(QStringLiteral("Test Event"), day), QStringLiteral("TestEvent_") + date);
    // Spaces, the ampersand, the apostrophe and the exclamation mark drop out without a
    // substitute, while ë stays: letters are not limited to ASCII.
    EXPECT_EQ(ProjectRehearsal::folderName(QStringLiteral("Zoë & Ana's 2nd!"), day), QStringLiteral("ZoëAnas2nd_") + date);
    // Only punctuation: the date names the folder, never an empty or hidden name.
    EXPECT_EQ(ProjectRehearsal::folderName(QStringLiteral("...!?"), day), date);
}

TEST(ProjectRehearsalRules, APlanFileThatIsNoPlanGivesNone)
{
    QTemporaryDir dir;
    // Returns the full path, ready for planFrom. The QFile closes as the lambda returns, so the
    // bytes are on disk before they are read back. The check is an EXPECT because ASSERT can't be
    // used in a function that returns a value.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    EXPECT_FALSE(ProjectRehearsal::planFrom(QString()));
    EXPECT_FALSE(ProjectRehearsal::planFrom(dir.filePath(QStringLiteral("missing.json"))));
    EXPECT_FALSE(ProjectRehearsal::planFrom(write(QStringLiteral("text.json"), "not json at all")));
    EXPECT_FALSE(ProjectRehearsal::planFrom(write(QStringLiteral("list.json"), "[1, 2]")));
    // Valid JSON and an object, but with a number and a text where the plan has other types: this
    // too gives no plan, not one filled with defaults.
    EXPECT_FALSE(ProjectRehearsal::planFrom(write(QStringLiteral("odd.json"), R"({"parent": 7, "topFolders": "x"})")));
    FolderPlan plan;
    plan.parent = QStringLiteral("Shoot");
    const QString good = write(QStringLiteral("plan.json"), QJsonDocument(plan.toJson()).toJson());
    // Stops the test here if there is no plan, since the next line dereferences the optional.
    ASSERT_TRUE(ProjectRehearsal::planFrom(good));
    EXPECT_EQ(ProjectRehearsal::planFrom(good)->parent, plan.parent);
}

TEST(ProjectRehearsalRules, TheEnvironmentIsReadAsGivenWithEmptyDeliveryPieces)
{
    QTemporaryDir root;
    qputenv("DELIVERY", "Day 1,,Keynote, Panel");
    qputenv("TEST_LIMIT", "two");
    qputenv("STOP_AFTER", "+5");
    // These two must be absent, or values from the developer's shell would hide the defaults
    // checked below: the name "Test Event" and the Backup folder under the root.
    qunsetenv("BACKUP_DIR");
    qunsetenv("PROJECT_NAME");
    const ProjectRehearsal::Environment environment = ProjectRehearsal::Environment::read(root.path());
    qunsetenv("DELIVERY");
    qunsetenv("TEST_LIMIT");
    qunsetenv("STOP_AFTER");
    // The text splits at its three commas into four pieces. The empty one keeps its place and "
    // Panel" keeps its space.
    EXPECT_EQ(environment.delivery, (QStringList{"Day 1", "", "Keynote", " Panel"}));
    EXPECT_EQ(environment.testLimit, std::nullopt);
    EXPECT_EQ(environment.stopAfter, 5);
    EXPECT_EQ(environment.name, QStringLiteral("Test Event"));
    EXPECT_EQ(environment.backupRoot, QDir(root.path()).filePath(QStringLiteral("Backup")));
}

TEST(ProjectRehearsalRules, KeptUnfinishedBatchesAreTheRunsAndTheUsersOwn)
{
    const QString root = QStringLiteral("/tmp/run");
    const QVariantMap now{{"/tmp/run/Work/A|Day 1/Test", "01 Keynote"}, {"/home/ana/Wed|Day 1/Ana", "02 Late"}};
    const QVariantMap saved{{"/home/ana/Wed|Day 1/Ana", "01 Ceremony"}, {"/tmp/run/Work/Old|Day 1/Test", "03 Old"},
                            {"/tmp/runner/X|Day 1/Test", "04 Other"}};
    // Entries below the root come from now, the others from saved. So Keynote stays, Ana's "02
    // Late" gives way to her saved "01 Ceremony", and the saved "03 Old" goes because it lies in
    // the run's folder. "/tmp/runner" only begins with the same letters as "/tmp/run" and counts
    // as outside it.
    const QMap<QString, QString> kept = ProjectRehearsal::keptUnfinished(now, saved, root);
    EXPECT_EQ(kept, (QMap<QString, QString>{{"/tmp/run/Work/A|Day 1/Test", "01 Keynote"},
                                            {"/home/ana/Wed|Day 1/Ana", "01 Ceremony"},
                                            {"/tmp/runner/X|Day 1/Test", "04 Other"}}));
    // A value that is no text spoils its whole dictionary.
    const QVariantMap spoiled{{"/home/ana/Wed|Day 1/Ana", 3}};
    // With saved unusable, Ana's entry in now isn't taken as a substitute: only the run's own
    // entry is left.
    EXPECT_EQ(ProjectRehearsal::keptUnfinished(now, spoiled, root),
              (QMap<QString, QString>{{"/tmp/run/Work/A|Day 1/Test", "01 Keynote"}}));
}

// A card on another drive than the run's folder is a real card: the run adds nothing to it.
TEST(ProjectRehearsalRules, OnlyCardFoldersOnTheRunsOwnDriveAreWrittenTo)
{
    QTemporaryDir place;
    // Neither folder has been created, so the answer must also work for paths that don't exist
    // yet.
    EXPECT_TRUE(ProjectRehearsal::ownsCard(place.filePath(QStringLiteral("Card A")), place.filePath(QStringLiteral("Root"))));
    // Declared after place, so it is destroyed before the temporary folder that holds its mount
    // point.
    const std::optional<BackupTestMount> card = BackupTestMount::mount(place.filePath(QStringLiteral("NIKON")));
    if (!card)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_FALSE(ProjectRehearsal::ownsCard(card->path(), place.filePath(QStringLiteral("Root"))));
}

TEST(NewProjectRendersRules, RepliesAreSummedUpWithDashesForWhatTheyLack)
{
    BriefImport::Reply headingsOnly;
    headingsOnly.delivery = {QStringLiteral("Day 1"), QStringLiteral("Day 2")};
    // The two headings count as day sets but not as days, hence "days 0" beside "2 day sets". The
    // missing name and first day show as en dashes.
    EXPECT_EQ(NewProjectRenders::replySummary(QStringLiteral("r.txt"), headingsOnly),
              QStringLiteral("brief r.txt: name \u2013, first day \u2013, days 0, 2 day sets, 0 collections, 0 checks"));
    // Its render: no name, today, one day, the reply attached and both sections open.
    const NewProjectRenders::State state = NewProjectRenders::replyState(NewProjectForm{}, headingsOnly);
    EXPECT_EQ(state.form.name, QString());
    EXPECT_EQ(state.form.days, 1);
    EXPECT_EQ(state.form.firstDay.date(), QDate::currentDate());
    EXPECT_TRUE(state.form.dateTouched);
    EXPECT_EQ(state.form.delivery, QStringLiteral("Day 1\nDay 2"));
    EXPECT_EQ(state.form.reply, headingsOnly);
    EXPECT_TRUE(state.opening.briefOpen && state.opening.collectionsStartOpen);
    EXPECT_EQ(state.size, QSize(600, 1700));
}
