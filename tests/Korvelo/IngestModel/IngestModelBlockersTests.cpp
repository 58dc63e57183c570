/*
 * Checks what the model tells the user before a start: blockers, which hold it back, and warnings,
 * mostly by their exact text. Most tests get a model from folderModel(), already read and planned;
 * a setting changed after that needs another wait before the lists are looked at. Drives are
 * plugged and unplugged by swapping the mount table of the shared Volumes, and one test mounts a
 * small file system of its own. The clock tests install a GatedClocks for the whole process and
 * take it out again at their end.
 */
#include "tests/Korvelo/IngestModel/ReplanFixture.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/CameraClocks.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>

namespace {

class IngestBlockers : public ReplanFixture
{
protected:
    // A folder model, its destinations set, its cards read and planned.
    std::unique_ptr<IngestModel> folderModel(const QStringList &cards, const QString &primary,
                                             const QString &backup = {})
    {
        // The destinations go in before the cards are read, so the plan waited for is already made
        // for them.
        auto model = std::make_unique<IngestModel>();
        model->setPmSourceKind(IngestModel::SourceKind::folders);
        model->options().setPrimary(primary);
        model->options().setBackup(backup);
        // An empty backup path means a run without backup, so the switch follows the path.
        model->options().setPmSecondary(!backup.isEmpty());
        // An ASSERT would not compile here, as it returns without a value; a failure is noted and
        // the test goes on with the model.
        EXPECT_TRUE(readAndPlanned(*model, cards));
        return model;
    }

    // One photo, with the same time for whatever name is given. No camera is passed, which makes
    // it a Canon EOS R5 in the texts expected below.
    QString card(const QString &name = QStringLiteral("CARD")) { return shots(name, {"2024:06:14 10:00:00"}); }
};

// A clock search that reports, waits for the test, and finds a clock shot on every
// camera whose photos it was handed: 30 seconds fast.
class GatedClocks : public ClockSearch
{
public:
    // Counts the call and reports 1,234 of 5,000 before anything can hold it up, so a test can see
    // the search under way. With `finds` off it returns at once and never touches the gate.
    Results search(const Photos &photos, bool, int, const std::function<bool()> &isCancelled,
                   const Progress &progress) const override
    {
        ++calls;
        progress(1234, 5000);
        if (!finds)
            return {};
        // Waits 5 ms at a time so that cancelling is noticed between tries. A plain acquire would
        // hang for good in the test that never opens the gate.
        while (!gate.tryAcquire(1, 5))
            if (isCancelled())
                return {};
        Results found;
        // The reading lies 30 seconds after the camera's time of the first photo, so offset()
        // comes to 30.0.
        for (auto key = photos.cbegin(); key != photos.cend(); ++key)
            found[key.key()].append({Reading{key->first().camera.addSecs(30), true, std::nullopt}, key->first().camera});
        return found;
    }
    std::optional<double> offset(const QList<Found> &readings, const QTimeZone &) const override
    {
        // Goes by the first reading alone, so the list must not be empty.
        return double(readings.first().camera.secsTo(readings.first().clock.time));
    }
    // Has to be set before the search is installed: a running search reads it without a lock.
    bool finds = true;
    // search() is const but must still take from the gate and count its calls, hence mutable. The
    // count is atomic because the test reads it while searches run on another thread.
    mutable QSemaphore gate;
    mutable std::atomic<int> calls = 0;
};

} // namespace

TEST_F(IngestBlockers, whatStopsAStartIsSaidPlainly)
{
    const QString cardFolder = card();
    const QString dest = m_base + "/Dest";
    // The third row names one folder twice, told apart only by a trailing slash, which must not
    // hide that they are the same. In the last row only {bogus} is reported, as {original} is a
    // known name.
    const struct
    {
        QString primary;
        QString backup;
        QString renameTemplate;
        QString blocker;
    } cases[] = {
        {"", "", "", "Choose where to copy to."},
        {"/", "", "", "Choose where to copy to: not the top of the system disk."},
        {dest, dest + "/", "", "Copy to and Backup to are the same folder."},
        {dest, "", "{bogus} {original}", "Unknown in Rename: {bogus}"},
    };
    for (const auto &c : cases) {
        auto model = folderModel({cardFolder}, c.primary, c.backup);
        model->options().setRenameTemplate(c.renameTemplate);
        // The template was changed after the first plan, so the blockers are settled again before
        // they are read.
        ASSERT_TRUE(settled(*model));
        EXPECT_TRUE(model->blockers().contains(c.blocker)) << model->blockers().join('\n').toStdString();
        // Holds for the row with one folder for both as well: the blocker already says it, and the
        // warning would only repeat it.
        EXPECT_FALSE(model->warnings().contains("Backup is on the same drive as Copy to."));
    }
}

TEST_F(IngestBlockers, nothingChosenSaysWhatIsMissing)
{
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    ASSERT_TRUE(settled(model));
    // first() also pins the order: the missing source is named ahead of whatever else is wrong.
    EXPECT_EQ(model.blockers().first(), "No folder or drive chosen.");
    model.setProject(project());
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.blockers().first(), "Insert a card, or add a folder of photos.");
    // An empty folder does count as chosen, so the complaint moves from the choice to the lack of
    // photos.
    QDir().mkpath(m_base + "/Empty");
    ASSERT_TRUE(readAndPlanned(model, {m_base + "/Empty"}));
    EXPECT_TRUE(model.blockers().contains("Nothing to copy from the chosen cards."));
}

TEST_F(IngestBlockers, drivesAreToldApartByTheirMounts)
{
    const QString media = m_base + "/media";
    const QString backupDrive = m_base + "/BackupDrive";
    QDir().mkpath(media + "/CARD");
    QDir().mkpath(backupDrive);
    // The media folder itself is no mount and only has one below it, which is what marks it as the
    // list of drives.
    QList<MountTable::Entry> table{fakeMount("/", "ext4"), fakeMount(media + "/CARD", "vfat"),
                                   fakeMount(backupDrive, "ext4")};
    Volumes::shared().setFakeMounts(table);
    const QString folder = card();

    auto mountPlace = folderModel({folder}, media);
    EXPECT_TRUE(mountPlace->blockers().contains(
        QStringLiteral("Copy to is the list of drives (%1): choose a folder on this computer or on a drive.").arg(media)));

    // Neither folder lies below one of the other mounts, so both belong to the system disk and
    // share a drive.
    auto sameDrive = folderModel({folder}, m_base + "/Jobs", m_base + "/Spare");
    EXPECT_TRUE(sameDrive->warnings().contains("Backup is on the same drive as Copy to."));
    EXPECT_FALSE(sameDrive->warnings().contains("No backup: only one copy will exist."));

    // Remembered while its mount is still in the table. removeLast() then drops that very entry,
    // and the path is known to belong to a drive that is away instead of passing for a folder on
    // the system disk.
    Volumes::shared().rememberDriveOf(backupDrive + "/Jobs");
    table.removeLast();
    Volumes::shared().setFakeMounts(table);
    auto unplugged = folderModel({folder}, m_base + "/Jobs", backupDrive + "/Jobs");
    EXPECT_TRUE(unplugged->warnings().contains(
        "The backup drive (BackupDrive) isn't connected: photos are copied to this computer now and backed up once "
        "it's plugged back in. Don't format the cards until then."))
        << unplugged->warnings().join('\n').toStdString();
    // settingsKeys() does not list this key, so the remembered drive would otherwise stay in the
    // settings.
    Defaults::standard().remove(Volumes::rememberedDrivesKey);
}

TEST_F(IngestBlockers, aProjectWhoseDrivesAreGoneSaysWhichOne)
{
    // Only the folder on disk is deleted; the project in memory goes on pointing at it. Copy to is
    // a second place that nothing here creates, so each of the two gets a blocker of its own.
    Project gone = project();
    gone.copyTo = m_base + "/Elsewhere/Summit";
    QDir(gone.folder).removeRecursively();
    IngestModel model;
    model.setProject(gone);
    ASSERT_TRUE(readAndPlanned(model, {card()}));
    EXPECT_TRUE(model.blockers().contains("The project's drive isn't connected."));
    EXPECT_TRUE(model.blockers().contains(
        "The Copy to drive (this computer) isn't connected: plug it in, or Change… Copy to."))
        << model.blockers().join('\n').toStdString();
}

TEST_F(IngestBlockers, theCardsOwnDriveIsNoBackup)
{
    const QString cardRoot = m_base + "/EOS_DIGITAL";
    // The comma makes the folder first and then hands on its path, as the photo needs the folder
    // to be there.
    Fixtures::writeJpeg((QDir().mkpath(cardRoot + "/DCIM/100CANON"), cardRoot + "/DCIM/100CANON"), "IMG_0001.JPG");
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(cardRoot, "vfat")});
    // The backup lies inside the mount the photos come from, so a copy there would be lost along
    // with the card.
    auto model = folderModel({cardRoot}, m_base + "/Dest", cardRoot + "/Backup");
    EXPECT_TRUE(model->blockers().contains("Backup to is on EOS_DIGITAL, the card being copied: choose a folder on "
                                           "this computer or on another drive."))
        << model->blockers().join('\n').toStdString();
}

TEST_F(IngestBlockers, aFullDestinationSaysWhatIsNeededAndAnUnpluggedOneNothing)
{
    // The small drive below is really mounted, which a fake table would not show.
    Volumes::shared().useRealMounts();
    const QString folder = card();
    // The zeros follow a whole JPEG, so the file still begins as a readable photo. Its 200,000
    // extra bytes are more than the 65,536 of the drive can hold, whatever else is on it.
    TestFiles::put(folder + "/BIG.JPG", TestFiles::contents(folder + "/IMG_0001.JPG") + QByteArray(200 * 1000, '\0'));
    for (const bool onBackup : {false, true}) {
        SCOPED_TRACE(onBackup ? "Backup to" : "Copy to");
        TmpfsMount drive(64 * 1024);
        ASSERT_TRUE(drive.isMounted()) << drive.reason().toStdString();
        const QString small = drive.path() + "/Jobs";
        const QString roomy = m_base + (onBackup ? "/Jobs" : "/Backup");
        // The small drive takes the copies in one pass and the backup in the other. The second
        // destination of the backup pass has room, so just one space message is expected.
        auto model = onBackup ? folderModel({folder}, roomy, small) : folderModel({folder}, small);
        // Added up from the plans themselves, so the text is checked against the bytes the run
        // would really write.
        qint64 needed = 0;
        for (const SourcePlan &plan : model->plans())
            needed += plan.bytes();
        const QString name = QFileInfo(drive.path()).fileName();
        const QStringList full = model->blockers().filter("Not enough space");
        EXPECT_EQ(full, QStringList{QStringLiteral("Not enough space on %1: needs %2, has %3.")
                                        .arg(name, SizeText::bytes(needed), SizeText::bytes(IngestPlanner::freeSpace(drive.path())))})
            << model->blockers().join('\n').toStdString();
        EXPECT_TRUE(model->checks().blockers({{small, needed}}).filter("Not enough space").isEmpty());
        ASSERT_TRUE(drive.unmount());
        // Once unmounted, the path no longer leads to the small drive, so nothing may be said
        // about its space.
        EXPECT_TRUE(model->checks().blockers({{small, 65536}}).filter("Not enough space").isEmpty());
        drive.mountAgain();
    }
}

TEST_F(IngestBlockers, aProjectWhoseBackupTravelsWithItWaitsForItsBackupDrive)
{
    const QString backupDrive = m_base + "/BackupDrive";
    QDir().mkpath(backupDrive + "/Summit");
    // The backup folder stays on disk throughout, so the mount table alone decides whether its
    // drive counts as plugged in.
    const QList<MountTable::Entry> unplugged{fakeMount("/", "ext4")};
    const QList<MountTable::Entry> plugged = unplugged + QList{fakeMount(backupDrive, "ext4")};
    Volumes::shared().setFakeMounts(plugged);
    Volumes::shared().rememberDriveOf(backupDrive + "/Summit");
    Project p = project();
    p.folderPlan = FolderPlan{};
    p.folderPlan->steps = {FolderPlan::Step{QUuid::createUuid(), FolderPlan::Step::Kind::day}};
    p.backupPath = backupDrive + "/Summit";
    // Names the camera's owner, since the whole list of blockers is compared and the question
    // about the camera would join it.
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    // Of the four combinations only one blocks: backed up together with the drive away. Through
    // the queue, the backup can follow later.
    for (const bool together : {true, false}) {
        SCOPED_TRACE(together ? "backed up together" : "backed up through the queue");
        p.folderPlan->backupTogether = together;
        p.save();
        for (const bool pluggedIn : {true, false}) {
            SCOPED_TRACE(pluggedIn ? "plugged in" : "unplugged");
            // Set before the model is made, so that it never sees the table of the pass before.
            Volumes::shared().setFakeMounts(pluggedIn ? plugged : unplugged);
            IngestModel model;
            model.setProject(p);
            ASSERT_TRUE(readAndPlanned(model, {card()}));
            const QStringList expected = together && !pluggedIn
                ? QStringList{"The backup drive (BackupDrive) isn't connected."}
                : QStringList{};
            EXPECT_EQ(model.blockers(), expected) << model.blockers().join('\n').toStdString();
        }
    }
    Defaults::standard().remove(Volumes::rememberedDrivesKey);
}

TEST_F(IngestBlockers, aProjectAsksWhoseEachUnnamedCameraIsOnce)
{
    IngestModel model;
    model.setProject(project());
    // Three cards but two cameras: ONE and TWO share the Canon, which must be asked about once.
    ASSERT_TRUE(readAndPlanned(model, {card("ONE"), card("TWO"), shots("THREE", {"2024:06:14 10:00:00"}, "Nikon Z 9")}));
    EXPECT_EQ(model.blockers().filter("Whose camera"),
              (QStringList{"Whose camera is Canon EOS R5? Its name becomes the photographer's folder.",
                           "Whose camera is Nikon Z 9? Its name becomes the photographer's folder."}))
        << model.blockers().join('\n').toStdString();
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    // The owner was written straight into the settings, so the test itself asks for the new plan.
    model.replan();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.blockers().filter("Whose camera"),
              QStringList{"Whose camera is Nikon Z 9? Its name becomes the photographer's folder."});
}

TEST_F(IngestBlockers, emptyFilesAreNamedOnceAndCountedInWords)
{
    const QString one = card("ONE");
    TestFiles::put(one + "/EMPTY.JPG", {});
    const QString five = card("FIVE");
    for (int i = 1; i <= 5; ++i)
        TestFiles::put(five + QStringLiteral("/E%1.JPG").arg(i), {});
    auto model = folderModel({one, five}, m_base + "/Dest");
    // Picks out the sentences about empty files, one for each card and in the order the cards were
    // given.
    const QStringList empty = model->warnings().filter("empty (");
    ASSERT_EQ(empty.size(), 2);
    EXPECT_EQ(empty[0], "1 file on ONE is empty (EMPTY.JPG): the card may have a problem. Don't format it until "
                        "you've checked.");
    // The first three in the card's order.
    const QRegularExpression plural("^5 files on FIVE are empty \\((E\\d\\.JPG, ){2}E\\d\\.JPG…\\): the card may have "
                                    "a problem\\. Don't format it until you've checked\\.$");
    // Two names with commas and a third before the dots, as in "E1.JPG, E2.JPG, E3.JPG…". Any
    // digit will do, so the test does not rest on the order in which the files are listed.
    EXPECT_TRUE(plural.match(empty[1]).hasMatch()) << empty[1].toStdString();
    EXPECT_TRUE(model->warnings().contains("No backup: only one copy will exist."));
}

TEST_F(IngestBlockers, theClockSearchShowsItsProgressAndSwitchingOffStoresNothing)
{
    auto clocks = std::make_shared<GatedClocks>();
    ClockSearch::install(clocks);
    auto model = folderModel({card()}, m_base + "/Dest");
    model->options().setClockSync(true);
    // The gate is never released here, so the search stays at this count until it is cancelled.
    ASSERT_TRUE(Wait::until([&] { return model->clocks().search() == CameraClocks::Progress{1234, 5000}; }));
    // Has the blockers worked out again now that there is a count to show.
    model->replan();
    EXPECT_TRUE(Wait::until([&] {
        return model->blockers().contains("Finding each camera's clock shot… 1,234 of 5,000 photos looked at");
    }));
    model->options().setClockSync(false);
    // Checked before any waiting: the progress must go the moment the setting is switched off.
    EXPECT_FALSE(model->clocks().search());
    ASSERT_TRUE(settled(*model));
    // The cancelled search came back with nothing, and that must not be stored as a result.
    EXPECT_TRUE(model->clocks().offsets().isEmpty());
    ClockSearch::install(nullptr);
}

TEST_F(IngestBlockers, aCameraWithoutClockShotIsNamedInTheWarnings)
{
    auto clocks = std::make_shared<GatedClocks>();
    clocks->finds = false;
    ClockSearch::install(clocks);
    auto model = folderModel({card()}, m_base + "/Dest");
    model->options().setClockSync(true);
    // No search running is also true before it has begun, so the offsets are awaited as well. A
    // camera without a clock shot gets an entry there too, which marks it as searched.
    ASSERT_TRUE(Wait::until([&] { return !model->clocks().search() && !model->clocks().offsets().isEmpty(); }));
    ASSERT_TRUE(settled(*model));
    ASSERT_EQ(model->clocks().missing().size(), 1);
    EXPECT_EQ(model->clocks().missing().first().photos, 1);
    EXPECT_TRUE(model->warnings().contains(
        "No clock shot in Canon EOS R5's first or last 40 frames: its photos keep the camera's own time."))
        << model->warnings().join('\n').toStdString();
    ClockSearch::install(nullptr);
}

TEST_F(IngestBlockers, aSecondCardOfASearchedCameraSearchesNothing)
{
    auto clocks = std::make_shared<GatedClocks>();
    // Each search takes one permit, so ten let both expected searches through without waiting.
    clocks->gate.release(10);
    ClockSearch::install(clocks);
    auto model = folderModel({card("ONE")}, m_base + "/Dest");
    model->options().setClockSync(true);
    ASSERT_TRUE(Wait::until([&] { return !model->clocks().search() && !model->clocks().offsets().isEmpty(); }));
    ASSERT_EQ(model->clocks().offsets().size(), 1);
    EXPECT_EQ(model->clocks().offsets().first(), 30.0);
    ASSERT_TRUE(readAndPlanned(*model, {card("TWO")}));
    // The new card holds the same camera, whose offset is known already; the Nikon below is new
    // and brings the count to two.
    EXPECT_EQ(clocks->calls, 1);
    ASSERT_TRUE(readAndPlanned(*model, {shots("THREE", {"2024:06:14 10:00:00"}, "Nikon Z 9")}));
    EXPECT_EQ(clocks->calls, 2);
    ClockSearch::install(nullptr);
}
