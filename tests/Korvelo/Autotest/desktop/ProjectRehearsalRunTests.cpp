#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/BackupTestMount.h"
#include "tests/Korvelo/Autotest/desktop/RehearsalRun.h"
#include "tests/support/SelfTestRun.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// "--projecttest" on the real program: an event's ingest day rehearsed on two card
// folders with the backup on a drive of its own, checked by the lines it prints, what it
// leaves on disk and the settings it puts back.
namespace {

class ProjectRehearsalRun : public RehearsalRun
{
protected:
    ProjectRehearsalRun()
        : RehearsalRun(QStringLiteral("64m"))
    {
    }

    void SetUp() override
    {
        RehearsalRun::SetUp();
        if (IsSkipped())
            return;
        run.setVariable(QStringLiteral("BACKUP_DIR"), backup->path());
    }

    // A card folder of `names`, each a Nikon RAW taken a second apart on one July day.
    static QString card(const QString &folder, const QStringList &names, int firstSecond)
    {
        const QString dcim = folder + QStringLiteral("/DCIM/100NIKON");
        QDir().mkpath(dcim);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString file = dcim + u'/' + names[i];
            QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/Nikon.nef"), file);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            QProcess::execute(QStringLiteral("exiftool"),
                              {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original"),
                               QStringLiteral("-AllDates=2026:07:25 10:00:%1").arg(firstSecond + i, 2, 10, QLatin1Char('0')), file});
        }
        return folder;
    }

    void keepUserSettings()
    {
        Defaults settings(run.settingsFile());
        settings.setValue(ProjectStore::projectsKey, QStringList{QStringLiteral("/home/ana/Wed")});
        settings.setValue(ProjectStore::currentKey, QStringLiteral("/home/ana/Wed"));
        settings.setValue(QStringLiteral("unfinishedBatches"), QVariantMap{{"/home/ana/Wed|Day 1/Ana", "01 Ceremony"}});
        settings.sync();
        before = Defaults(run.settingsFile()).snapshot();
    }
};

} // namespace

TEST_F(ProjectRehearsalRun, IngestsBothCardsChecksTheBackupAndPutsEverySettingBack)
{
    keepUserSettings();
    const QString cardA = card(place.filePath(QStringLiteral("Card A")), {"DSC_0001.NEF", "DSC_0002.NEF"}, 1);
    const QString cardB = card(place.filePath(QStringLiteral("Card B")), {"DSC_0003.NEF"}, 3);

    const SelfTestRun answer = SelfTestRun::launch(run, {QStringLiteral("--projecttest"), cardA, cardB, root, out});

    EXPECT_TRUE(after(answer, QStringLiteral("made: ")).contains(QStringLiteral("RAWS"))) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("cards → Card A: .+, Card B: .+")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("project now: .+NEF, .+NEF, .+NEF")).size(), 1) << answer.all();
    EXPECT_EQ(after(answer, QStringLiteral("backup NEFs: ")), QStringLiteral("3")) << answer.all();
    for (const QString &line : {QStringLiteral("project ticked ingested: true"), QStringLiteral("FINALS JPEG on the backup: yes, identical")})
        EXPECT_TRUE(answer.lines.contains(line)) << line.toStdString() << '\n' << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("backup sidecar for .+\\.(xmp|XMP): has the 4 stars")).size(), 1) << answer.all();
    // The second hand-in: a note names a new batch, a chosen batch and a remembered
    // unfinished one take the new file into 01, as the plan that followed each change says.
    const QString newFile = QStringLiteral("/Test Camera A (D70 5678)/ZZ_9999.NEF");
    EXPECT_EQ(after(answer, QStringLiteral("second hand-in: ")), QStringLiteral("Day 1/Test/02 Breakout") + newFile) << answer.all();
    EXPECT_EQ(after(answer, QStringLiteral("add to 01:      ")), QStringLiteral("Day 1/Test/01 Keynote") + newFile) << answer.all();
    EXPECT_EQ(after(answer, QStringLiteral("after a stop:   ")), QStringLiteral("Day 1/Test/01 Keynote") + newFile) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral(R"(carries on: 01 Keynote of ["01 Keynote"])"))) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("again → new files: 1  blockers: []"))) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
    // The card folders are the run's own: the file that "came onto the card" is there.
    EXPECT_TRUE(QFile::exists(cardA + QStringLiteral("/DCIM/100NIKON/ZZ_9999.NEF")));
    // The program's own saves at quit (window frames, thumbnail size) are no part of it.
    const Defaults settings(run.settingsFile());
    for (const char *key : {"projects", "currentProject", "cameraOwners", "unfinishedBatches", "batchNotesRecent"})
        EXPECT_EQ(settings.value(QLatin1String(key)), before.value(QLatin1String(key))) << key;
}

// The first card in a reader of its own is a real card: the run writes nothing onto it.
// The run's other ways: a clock search first, Stop pressed at once, unfinished batches kept.
TEST_F(ProjectRehearsalRun, LeavesACardOnAnotherDriveUntouchedAfterAClockSearchAndAnEarlyStop)
{
    keepUserSettings();
    const std::optional<BackupTestMount> reader = BackupTestMount::mount(place.filePath(QStringLiteral("NIKON D70")));
    ASSERT_TRUE(reader);
    const QString cardA = card(reader->path(), {"DSC_0001.NEF"}, 1);
    const QString cardB = card(place.filePath(QStringLiteral("Card B")), {"DSC_0002.NEF"}, 2);
    run.setVariable(QStringLiteral("KEEP_UNFINISHED"), QString());
    run.setVariable(QStringLiteral("CLOCK_SYNC"), QString());
    run.setVariable(QStringLiteral("STOP_AFTER"), QStringLiteral("0"));

    const SelfTestRun answer = SelfTestRun::launch(run, {QStringLiteral("--projecttest"), cardA, cardB, root, out});

    EXPECT_TRUE(answer.lines.contains(QStringLiteral("card left untouched: ") + cardA)) << answer.all();
    EXPECT_FALSE(QFile::exists(cardA + QStringLiteral("/DCIM/100NIKON/ZZ_9999.NEF")));
    // A stop before the run began leaves it to copy on, and the clock search reports
    // the camera it looked for, then puts the user's choice back.
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("pressing Stop after 0 files"))) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral(R"(clock search \d+\.\d s: .*D70.* none)")).size(), 1) << answer.all();
    EXPECT_EQ(after(answer, QStringLiteral("backup NEFs: ")), QStringLiteral("2")) << answer.all();
    EXPECT_FALSE(Defaults(run.settingsFile()).contains(QStringLiteral("ingestClockSync")));
    // Kept unfinished batches skip the hand-in; the user's own stay.
    EXPECT_EQ(answer.matching(QStringLiteral("second hand-in: .*")).size(), 0) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("again → new files: 0  blockers: "
                                                     "[\"Everything on the chosen cards has been copied already.\"]")))
        << answer.all();
    EXPECT_EQ(Defaults(run.settingsFile()).value(QStringLiteral("unfinishedBatches")), before.value(QStringLiteral("unfinishedBatches")));
    EXPECT_EQ(answer.status, 0) << answer.all();
}

// A project laid out by a folder plan: its folders on both drives, where a pick would go,
// and the second hand-in planned on the plan's own first batch.
TEST_F(ProjectRehearsalRun, FollowsAFolderPlanOnBothDrives)
{
    FolderPlan plan;
    plan.parent = QStringLiteral("Shoot");
    for (const FolderPlan::Step::Kind kind : {FolderPlan::Step::Kind::day, FolderPlan::Step::Kind::batch})
        plan.steps.append({QUuid::createUuid(), kind});
    const QString planFile = place.filePath(QStringLiteral("plan.json"));
    {
        QFile file(planFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(plan.toJson()).toJson());
    }
    run.setVariable(QStringLiteral("PLAN_JSON"), planFile);
    const QString cardA = card(place.filePath(QStringLiteral("Card A")), {"DSC_0001.NEF"}, 1);
    const QString cardB = card(place.filePath(QStringLiteral("Card B")), {"DSC_0002.NEF"}, 2);

    const SelfTestRun answer = SelfTestRun::launch(run, {QStringLiteral("--projecttest"), cardA, cardB, root, out});

    EXPECT_EQ(answer.matching(QStringLiteral("plan: Shoot.*")).size(), 1) << answer.all();
    const QString folders = QStringLiteral("Shoot | Shoot/Day 1 | Shoot/Day 1/01 Keynote");
    EXPECT_EQ(after(answer, QStringLiteral("plan folders: ")), folders) << answer.all();
    EXPECT_EQ(after(answer, QStringLiteral("backup folders: ")), folders) << answer.all();
    EXPECT_TRUE(answer.lines.contains(
        QStringLiteral("Copy to Selects for Shoot/Day 1/01 Keynote/DSC_0001.NEF → /Shoot/Day 1/01 Keynote/Selects")))
        << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("plan batch key: Day 1"))) << answer.all();
    EXPECT_EQ(after(answer, QStringLiteral("second hand-in: ")), QStringLiteral("Day 1/02 Breakout/ZZ_9999.NEF")) << answer.all();
    EXPECT_EQ(after(answer, QStringLiteral("add to 01:      ")), QStringLiteral("Day 1/01 Keynote/ZZ_9999.NEF")) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
}
