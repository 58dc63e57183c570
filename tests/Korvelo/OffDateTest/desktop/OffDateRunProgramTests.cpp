#include "KorveloCore/Projects/Project.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/Korvelo/Autotest/desktop/RehearsalRun.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FrozenFileSystem.h"
#include "tests/support/FuseFolder.h"
#include "tests/support/SelfTestRun.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <optional>

#include <gtest/gtest.h>

// "--offdatetest" on the real program: two card folders, one shot on the project's day
// and one two days before, planned, chosen for, copied and audited. Checked by the lines
// it prints, what lands in the project, its exit status and the settings it puts back.
namespace {

class OffDateProgramRun : public RehearsalRun
{
protected:
    OffDateProgramRun()
        // Room for the copies beside the free space the backup queue keeps on a drive.
        : RehearsalRun(QStringLiteral("160m"))
    {
    }

    void SetUp() override
    {
        RehearsalRun::SetUp();
        if (IsSkipped())
            return;
        run.setVariable(QStringLiteral("PROJECT_DAY"), QStringLiteral("2024-06-01"));
        // The sample cameras have owners, so no unnamed camera blocks the ingest.
        run.setVariable(QStringLiteral("OWNERS"), QStringLiteral("12345678=Ana,560018150=Ana,613040000565=Ana"));
        Defaults settings(run.settingsFile());
        settings.setValue(QStringLiteral("projects"), QStringList{QStringLiteral("/home/ana/Wed")});
        settings.setValue(QStringLiteral("currentProject"), QStringLiteral("/home/ana/Wed"));
        settings.sync();
        before = Defaults(run.settingsFile()).snapshot();
    }

    // A card folder of camera samples, renamed and dated `day` a minute apart.
    QString card(const QString &name, const QStringList &samples, const QString &day)
    {
        const QString dcim = place.filePath(name) + QStringLiteral("/DCIM/100CAMERA");
        QDir().mkpath(dcim);
        int minute = 0;
        for (const QString &sample : samples) {
            const QString file = dcim + QStringLiteral("/IMG_%1.").arg(++minute, 4, 10, QLatin1Char('0'))
                                 + QFileInfo(sample).suffix().toUpper();
            QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/") + sample, file);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            QProcess::execute(QStringLiteral("exiftool"),
                              {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original"),
                               QStringLiteral("-AllDates=%1 10:%2:00").arg(day).arg(minute, 2, 10, QLatin1Char('0')), file});
        }
        return place.filePath(name);
    }

    // Card A on the project's day, Card B two days before it.
    QStringList twoCards()
    {
        return {card(QStringLiteral("Card A"), {QStringLiteral("Nikon.nef"), QStringLiteral("Nikon.nef")}, QStringLiteral("2024:06:01")),
                card(QStringLiteral("Card B"), {QStringLiteral("CanonRaw.cr3"), QStringLiteral("Canon.jpg")},
                     QStringLiteral("2024:05:30"))};
    }

    QStringList arguments(const QStringList &cards) const
    {
        return QStringList{QStringLiteral("--offdatetest"), root, out} + cards;
    }

    QString project() const { return QDir(root).filePath(QStringLiteral("OffDateTest")); }

    // The photo files in the project, relative to it, sorted.
    QStringList photosInProject() const
    {
        QStringList photos;
        QDirIterator walk(project(), {QStringLiteral("*.NEF"), QStringLiteral("*.CR3"), QStringLiteral("*.JPG")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (walk.hasNext())
            photos.append(QDir(project()).relativeFilePath(walk.next()));
        photos.sort();
        return photos;
    }

    // The lines of the report titled `title`, its title line left out.
    static QStringList report(const SelfTestRun &answer, const QString &title)
    {
        const qsizetype first = answer.lines.indexOf(QStringLiteral("— ") + title);
        if (first < 0)
            return {};
        QStringList lines;
        for (qsizetype i = first + 1; i < answer.lines.size() && answer.lines[i].startsWith(QStringLiteral("  ")); ++i)
            lines.append(answer.lines[i]);
        return lines;
    }

    // A card of `photos` JPEGs of noise taken on the project's day.
    QString noisyCard(const QString &name, int photos)
    {
        Fixtures::writeNoisyJpegs(place.filePath(name) + QStringLiteral("/DCIM/100CAMERA"), 1, photos,
                                  {.dateTimeOriginal = QStringLiteral("2024:06:01 10:00:00")});
        return place.filePath(name);
    }

    // Whether the copy has put a photo into the project: it began, past its checks.
    bool copyBegan() const
    {
        QDirIterator copies(project(), {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories);
        return copies.hasNext();
    }

    // The run ran out of its wait for `what`, and of no other, failed and put the settings
    // back.
    void expectRanOutWaitingFor(const SelfTestRun &answer, const QString &what) const
    {
        EXPECT_EQ(answer.lines.filter(QStringLiteral("TIMED OUT")), QStringList{QStringLiteral("TIMED OUT waiting for ") + what})
            << answer.all();
        EXPECT_EQ(answer.status, 1) << answer.all();
        expectSettingsAsBefore();
    }

    void expectSettingsAsBefore() const { expectSettingsAsBefore(run); }
    void expectSettingsAsBefore(const ProgramRun &program) const
    {
        QVariantMap after = Defaults(program.settingsFile()).snapshot();
        // The sheet's tile size, which the main window writes as it closes in any run.
        after.remove(QStringLiteral("thumbSize"));
        EXPECT_EQ(after.keys(), before.keys());
        for (const QString &key : after.keys())
            EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
    }
};

} // namespace

TEST_F(OffDateProgramRun, AnOffDateGroupLeftOnTheCardStaysThereAndTheDayIsCopied)
{
    run.setVariable(QStringLiteral("OFFDATE"), QStringLiteral("2024-05-30=leave"));

    const SelfTestRun answer = SelfTestRun::launch(run, arguments(twoCards()));

    // Two days before a one-day event: copied and opened unless the user says otherwise.
    const QStringList opening = report(answer, QStringLiteral("as the window opens (default choices)"));
    EXPECT_TRUE(opening.contains(QStringLiteral("  Card B: 2 photos from 30 May (2 days before) → Copy and open")))
        << answer.all();
    EXPECT_TRUE(opening.contains(QStringLiteral("  Card A: "))) << answer.all();
    EXPECT_TRUE(opening.contains(QStringLiteral("  blockers: none"))) << answer.all();
    const QStringList chosen = report(answer, QStringLiteral("after OFFDATE=2024-05-30=leave"));
    EXPECT_TRUE(chosen.contains(QStringLiteral("  Card B: 2 photos from 30 May (2 days before) → Leave on card")))
        << answer.all();
    EXPECT_TRUE(chosen.contains(QStringLiteral("  copying 2 files (12 kB)"))) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("clocks: .*")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("opens for culling: .+")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("left on cards: 2 on Card B \\(.+\\)")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("  .+: 2 photos")).size(), 1) << answer.all();

    const QStringList photos = photosInProject();
    ASSERT_EQ(photos.size(), 2) << photos.join(u' ').toStdString();
    for (const QString &photo : photos)
        EXPECT_TRUE(photo.endsWith(QStringLiteral(".NEF"))) << photo.toStdString();
    EXPECT_EQ(answer.matching(QStringLiteral("TIMED OUT.*")), QStringList()) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
    expectSettingsAsBefore();
}

TEST_F(OffDateProgramRun, AFolderLeftOutOfTheTreeStaysOnTheCardAndAPlanOnlyRunCopiesNothing)
{
    const QStringList cards = twoCards();
    run.setVariable(QStringLiteral("OFFDATE"), QStringLiteral("2024-05-30=copy"));
    run.setVariable(QStringLiteral("TREE"), QString());
    const QString picture = place.filePath(QStringLiteral("window.png"));
    run.setVariable(QStringLiteral("SNAPSHOT_AFTER"), picture);

    // First without leaving anything out, to learn the folder Card A's photos go to.
    run.setVariable(QStringLiteral("PLAN_ONLY"), QString());
    const SelfTestRun planned = SelfTestRun::launch(run, arguments(cards));
    // Without folders to leave out, a plan-only run ends on its first plan.
    EXPECT_EQ(planned.matching(QStringLiteral("— after OFFDATE=.*")), QStringList()) << planned.all();
    const QStringList tree = report(planned, QStringLiteral("as the window opens (default choices)"));
    const QStringList dayRows = SelfTestRun::matching(tree, QStringLiteral(" +\\[x\\] Day 1.*: 2"));
    ASSERT_EQ(dayRows.size(), 1) << planned.all();
    EXPECT_EQ(photosInProject(), QStringList()) << planned.all();
    EXPECT_EQ(planned.status, 0) << planned.all();

    const QString day = dayRows[0].trimmed().mid(4).section(u':', 0, 0);
    run.setVariable(QStringLiteral("LEAVE_OUT"), day + QStringLiteral(",Nowhere"));
    const SelfTestRun plannedOut = SelfTestRun::launch(run, arguments(cards));
    const QStringList leftOut = report(plannedOut, QStringLiteral("after LEAVE_OUT=") + day + QStringLiteral(",Nowhere"));
    EXPECT_EQ(SelfTestRun::matching(leftOut, QStringLiteral(" +\\[ \\] ") + QRegularExpression::escape(day)
                                                 + QStringLiteral(": 2 left on the card"))
                  .size(),
              1)
        << plannedOut.all();
    EXPECT_TRUE(plannedOut.lines.contains(QStringLiteral("no folder called Nowhere in the tree"))) << plannedOut.all();
    EXPECT_TRUE(plannedOut.lines.contains(QStringLiteral("saved window.png"))) << plannedOut.all();
    EXPECT_GT(QFileInfo(picture).size(), 0);
    EXPECT_EQ(photosInProject(), QStringList()) << plannedOut.all();

    // And copied: Card A's day stays on its card, Card B's day before is copied.
    run.removeVariable(QStringLiteral("PLAN_ONLY"));
    run.setVariable(QStringLiteral("LEAVE_OUT"), day);
    const SelfTestRun copied = SelfTestRun::launch(run, arguments(cards));
    EXPECT_EQ(copied.matching(QStringLiteral("left on cards: 2 on Card A \\(.+\\)")).size(), 1) << copied.all();
    const QStringList photos = photosInProject();
    ASSERT_EQ(photos.size(), 2) << copied.all();
    EXPECT_TRUE(photos[0].endsWith(QStringLiteral(".CR3")) || photos[1].endsWith(QStringLiteral(".CR3"))) << copied.all();
    EXPECT_EQ(QDir(cards[0] + QStringLiteral("/DCIM/100CAMERA")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(copied.status, 0) << copied.all();
    expectSettingsAsBefore();
}

TEST_F(OffDateProgramRun, MalformedSettingsArePassedOverAndAMissingProjectDayEndsTheRunAtOnce)
{
    run.setVariable(QStringLiteral("PROJECT_DAYS"), QStringLiteral("two"));
    run.setVariable(QStringLiteral("OWNERS"),
                    QStringLiteral("A123=Studio,B456,=C,D=E=F,12345678=Ana,560018150=Ana,613040000565=Ana"));
    run.setVariable(QStringLiteral("OFFDATE"), QStringLiteral("2024-05-30=maybe"));
    // A name is taken as given: with a blank in front it is no folder of the tree.
    run.setVariable(QStringLiteral("LEAVE_OUT"), QStringLiteral(" Day 1"));
    run.setVariable(QStringLiteral("PLAN_ONLY"), QString());
    const QStringList cards = twoCards();

    const SelfTestRun answer = SelfTestRun::launch(run, arguments(cards));

    for (const char *piece : {"B456", "=C", "D=E=F"})
        EXPECT_TRUE(answer.lines.contains(QStringLiteral("OWNERS: skipped \"%1\" (serial=owner expected)").arg(QLatin1String(piece))))
            << piece << '\n' << answer.all();
    // A project of one day, the default choice kept, nothing left out and nothing copied.
    EXPECT_TRUE(report(answer, QStringLiteral("after OFFDATE=2024-05-30=maybe"))
                    .contains(QStringLiteral("  Card B: 2 photos from 30 May (2 days before) → Copy and open")))
        << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("no folder called  Day 1 in the tree"))) << answer.all();
    EXPECT_TRUE(report(answer, QStringLiteral("after LEAVE_OUT= Day 1")).contains(QStringLiteral("  copying 4 files (68 kB)")))
        << answer.all();
    EXPECT_EQ(photosInProject(), QStringList()) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
    expectSettingsAsBefore();

    for (const QString &day : {QStringLiteral("2024-13-45"), QStringLiteral("2024-6-1"), QString()}) {
        SCOPED_TRACE(day.toStdString());
        QDir(project()).removeRecursively();
        ProgramRun missing(QStringLiteral(KORVELO_BINARY));
        if (!day.isEmpty())
            missing.setVariable(QStringLiteral("PROJECT_DAY"), day);
        Defaults(missing.settingsFile()).restore(before);
        const SelfTestRun refused = SelfTestRun::launch(missing, arguments(cards));
        EXPECT_EQ(refused.lines, QStringList{QStringLiteral("PROJECT_DAY=yyyy-MM-dd needed")}) << refused.all();
        EXPECT_EQ(refused.status, 2) << refused.all();
        EXPECT_FALSE(QFileInfo::exists(project()));
        expectSettingsAsBefore(missing);
    }
}

// A wedding season copied and backed up, then edited: the shoot whose backup folder holds
// an unfinished copy keeps its name and says why, the others are renamed and made.
TEST_F(OffDateProgramRun, ShootEditsAfterTheBackupRenameWhatIsFreeAndListTheRefusedShoot)
{
    run.setVariable(QStringLiteral("WEDDING"), QStringLiteral("2024-06-01=Harbour;2024-06-08=Meadow"));
    run.setVariable(QStringLiteral("BACKUP_TO"), backup->path());
    run.setVariable(QStringLiteral("EDIT_WAIT"), QString());
    run.setVariable(QStringLiteral("EDIT_PARTIAL"), QString());
    run.setVariable(QStringLiteral("EDIT_SHOOTS"),
                    QStringLiteral("rename:2024-06-01=East;rename:2024-06-08=North;add:2024-06-15=South;add:soon=Never"));
    const QStringList cards{card(QStringLiteral("Card A"), {QStringLiteral("Nikon.nef"), QStringLiteral("Nikon.nef")},
                                 QStringLiteral("2024:06:01"))};

    const SelfTestRun answer = SelfTestRun::launch(run, arguments(cards));

    EXPECT_EQ(answer.matching(QStringLiteral("backup caught up after \\d+\\.\\d s")).size(), 1) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("edited shoots; couldn't rename: 2024-06-01 Harbour (still being copied or "
                                                     "backed up: rename it once that's finished)")))
        << answer.all();
    for (const char *folder : {"RAWS/2024-06-01 Harbour", "RAWS/2024-06-08 North", "RAWS/2024-06-15 South"})
        EXPECT_TRUE(answer.lines.contains(QStringLiteral("  folder: ") + QLatin1String(folder))) << folder << '\n' << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("  folder: RAWS/2024-06-08 Meadow|  folder: .*Never.*")), QStringList()) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("  photo: RAWS/2024-06-01 Harbour/.+\\.NEF")).size(), 2) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();

    const std::optional<Project> season = Project::load(project());
    ASSERT_TRUE(season && season->shoots) << answer.all();
    QStringList clients;
    for (const Project::Shoot &shoot : *season->shoots)
        clients.append(shoot.clients);
    EXPECT_EQ(clients, (QStringList{"Harbour", "North", "South"}));
    expectSettingsAsBefore();
}

// A backup drive known to the program but never plugged in: the copies wait for it, and
// the run says they do instead of reporting a backup that never happened.
TEST_F(OffDateProgramRun, ABackupThatNeverCatchesUpIsAFinding)
{
    {
        Defaults settings(run.settingsFile());
        Volumes(settings).rememberDriveOf(backup->path());
        settings.sync();
    }
    before = Defaults(run.settingsFile()).snapshot();
    ASSERT_TRUE(backup->unmount());
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("5"));
    run.setVariable(QStringLiteral("BACKUP_TO"), backup->path());
    run.setVariable(QStringLiteral("BACKUP_WAIT"), QString());
    const QStringList cards{card(QStringLiteral("Card A"), {QStringLiteral("Nikon.nef"), QStringLiteral("Nikon.nef")},
                                 QStringLiteral("2024:06:01"))};

    const SelfTestRun answer = SelfTestRun::launch(run, arguments(cards));

    EXPECT_TRUE(answer.lines.contains(QStringLiteral("backup NOT caught up after 5 s: 2"))) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("backup caught up.*|TIMED OUT.*")), QStringList()) << answer.all();
    EXPECT_EQ(photosInProject().size(), 2) << answer.all();
    EXPECT_EQ(answer.status, 1) << answer.all();
    expectSettingsAsBefore();
}

// Chosen RAW files alone, from cameras nobody owned until the run named them.
TEST_F(OffDateProgramRun, OnlyTheNamedRawFilesAreChosenAndUnownedCamerasAreNamed)
{
    run.removeVariable(QStringLiteral("OWNERS"));
    run.setVariable(QStringLiteral("NAME_CAMERAS"), QString());
    run.setVariable(QStringLiteral("ONLY"), QStringLiteral("img_0001,IMG_9999"));
    run.setVariable(QStringLiteral("TREE"), QString());
    const QString picture = place.filePath(QStringLiteral("first.png"));
    run.setVariable(QStringLiteral("SNAPSHOT"), picture);

    const SelfTestRun answer = SelfTestRun::launch(run, arguments(twoCards()));

    EXPECT_TRUE(answer.lines.contains(QStringLiteral("selected: IMG_0001.CR3, IMG_0001.NEF"))) << answer.all();
    const QStringList opening = report(answer, QStringLiteral("as the window opens (default choices)"));
    EXPECT_EQ(SelfTestRun::matching(opening, QStringLiteral("  1 selected in 100CAMERA: .*")).size(), 2) << answer.all();
    EXPECT_EQ(SelfTestRun::matching(opening, QStringLiteral(" +\\[x\\] Other 5678: 1")).size(), 1) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("saved first.png"))) << answer.all();
    EXPECT_GT(QFileInfo(picture).size(), 0);
    for (const char *name : {"IMG_0001.NEF", "IMG_0001.CR3"})
        EXPECT_TRUE(answer.lines.contains(QStringLiteral("  copied ") + QLatin1String(name))) << name << '\n' << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("  copied IMG_0002.*")), QStringList()) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
    expectSettingsAsBefore();
}

// Cards that are never read (their listing blocks): the wait for them runs out within the
// test's limit, says what it waited for, fails the run and puts the settings back.
TEST_F(OffDateProgramRun, CardsThatAreNeverReadRunOutTheWaitAndFailTheRun)
{
    FuseFolder neverRead(FuseFolder::Kind::blockingListing);
    if (!neverRead.isMounted())
        GTEST_SKIP() << neverRead.reason().toStdString();
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("3"));
    // The card's listing is let go once the run has given up on it, so the program can end.
    const SelfTestRun answer = SelfTestRun::launch(run, arguments({neverRead.path()}), ProgramRun::startUp, [&neverRead](const QString &line) {
        if (line.startsWith(QStringLiteral("TIMED OUT")))
            neverRead.release();
    });
    expectRanOutWaitingFor(answer, QStringLiteral("the cards to be read"));
}

// A card that stops answering once its photos' metadata has been read (a card reader
// failing halfway through a photo): the clock search, which looks at the pictures, never
// ends, and its wait runs out.
TEST_F(OffDateProgramRun, AClockSearchThatNeverEndsRunsOutTheWaitAndFailsTheRun)
{
    QMap<QString, QByteArray> photos;
    for (const QString &photo : Fixtures::writeNoisyJpegs(place.filePath(QStringLiteral("Photos")), 1, 2,
                                                          {.dateTimeOriginal = QStringLiteral("2024:06:01 10:00:00")})) {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        photos.insert(QFileInfo(photo).fileName(), file.readAll());
    }
    FuseFolder failing(FuseFolder::Kind::stallingReads, photos);
    if (!failing.isMounted())
        GTEST_SKIP() << failing.reason().toStdString();
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("10"));
    // The pictures are let go once the run has given up on them, so the program can end.
    const SelfTestRun answer = SelfTestRun::launch(run, arguments({failing.path()}), ProgramRun::startUp, [&failing](const QString &line) {
        if (line.startsWith(QStringLiteral("TIMED OUT")))
            failing.release();
    });
    expectRanOutWaitingFor(answer, QStringLiteral("the clock search"));
}

// Every plan slower than the run's wait for it (a disk that hardly answers): the wait for
// the ingest's plan runs out, and nothing is copied.
TEST_F(OffDateProgramRun, APlanThatNeverComesRunsOutTheWaitAndFailsTheRun)
{
    run.setVariable(QStringLiteral("PLAN_DELAY"), QStringLiteral("15"));
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("5"));
    const QStringList cards{card(QStringLiteral("Card A"), {QStringLiteral("Nikon.nef")}, QStringLiteral("2024:06:01"))};
    const SelfTestRun answer = SelfTestRun::launch(run, arguments(cards));
    expectRanOutWaitingFor(answer, QStringLiteral("the plan of the ingest"));
    EXPECT_EQ(photosInProject(), QStringList()) << answer.all();
}

// The project's drive stops taking writes once the copy has begun: the copy never ends,
// and the wait for it runs out.
TEST_F(OffDateProgramRun, ACopyThatNeverEndsRunsOutTheWaitAndFailsTheRun)
{
    const auto projectDrive = BackupTestMount::image(place.filePath(QStringLiteral("project.img")), root);
    if (!projectDrive)
        GTEST_SKIP() << "a project drive of its own needs root, a loop device and a private mount namespace";
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("10"));
    // The noise's camera writes no serial number: it is known by its model.
    run.setVariable(QStringLiteral("OWNERS"), QStringLiteral("model:Canon EOS R5=Ana"));
    std::optional<FrozenFileSystem> frozen;
    const SelfTestRun answer = SelfTestRun::launch(run, arguments({noisyCard(QStringLiteral("Card A"), 24)}), ProgramRun::startUp,
                                                   [&](const QString &line) {
        // The copy starts once the report of the window's first plan is out.
        if (line == QStringLiteral("— as the window opens (default choices)") && Wait::until([&] { return copyBegan(); }))
            frozen.emplace(root);
        // The copy's threads wait in their writes: the program ends once they can go on.
        if (line.startsWith(QStringLiteral("TIMED OUT")) && frozen)
            frozen->thaw();
    });
    ASSERT_TRUE(frozen && frozen->wasFrozen()) << answer.all();
    expectRanOutWaitingFor(answer, QStringLiteral("the copy to finish"));
}

// A project with a video folder whose reports never come: the wait for them runs out (its
// two minutes shortened to the test's limit), and the run ends without a report line.
TEST_F(OffDateProgramRun, VideoReportsThatNeverComeEndTheRunWithoutAReportLine)
{
    QDir().mkpath(project() + QStringLiteral("/Video"));
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("20"));
    const SelfTestRun answer = SelfTestRun::launch(run, arguments(twoCards()));
    EXPECT_EQ(answer.lines.filter(QStringLiteral("report: ")), QStringList()) << answer.all();
    EXPECT_EQ(answer.lines.filter(QStringLiteral("opens for culling: ")).size(), 1) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
    expectSettingsAsBefore();
}
