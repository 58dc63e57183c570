/*
 * These tests cover how sources enter, change and leave the ingest model: cards found among the
 * mounts, folders and chosen files added by hand, and drives the user hides. Mostly the mount
 * table is faked, so plugging and unplugging a card means replacing the table, while the card
 * itself is an ordinary folder with small JPEGs. Joining, reading and collecting facts happen in
 * the background, so a test changes something and then waits for the model to catch up. One test
 * uses a real mount, and the last uses folders whose listing hangs, to check that the main thread
 * never does the listing.
 */
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"

#include "Korvelo/IngestModel/Sources/IngestDrives.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FuseFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QTimer>

#include <fstream>
#include <memory>

#include <unistd.h>

namespace {

class IngestSources : public IngestModelFixture
{
protected:
    // A card as a camera leaves it: DCIM/100CANON with `shots` small JPEGs.
    QString card(const QString &name, int shots = 2)
    {
        // The canonical path has symbolic links resolved, so it can be compared directly with the
        // paths the model reports.
        const QString root = QDir(m_root.path()).canonicalPath() + u'/' + name;
        fillCard(root, shots);
        return root;
    }

    static void fillCard(const QString &root, int shots)
    {
        const QString folder = root + QStringLiteral("/DCIM/100CANON");
        QDir().mkpath(folder);
        // Numbers are padded to four digits: shot 1 becomes IMG_0001.JPG.
        for (int shot = 1; shot <= shots; ++shot)
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(shot, 4, 10, QLatin1Char('0')));
    }

    // A plain folder without DCIM, for sources added by hand. The names may contain a subfolder,
    // as in "Shoot/A", and missing parents are created.
    QString folder(const QString &name, const QStringList &files)
    {
        const QString path = QDir(m_root.path()).canonicalPath() + u'/' + name;
        QDir().mkpath(path);
        for (const QString &file : files)
            Fixtures::writeJpeg(path, file);
        return path;
    }

    // Replaces the whole table, so a card left out of the list counts as unplugged and an empty
    // list leaves just the system disk.
    static void plug(const QStringList &cards)
    {
        QList<MountTable::Entry> table{fakeMount(QStringLiteral("/"), QStringLiteral("ext4"))};
        for (const QString &card : cards)
            table.append(fakeMount(card, QStringLiteral("vfat")));
        Volumes::shared().setFakeMounts(table);
    }

    static QStringList urls(const IngestModel &model)
    {
        QStringList list;
        for (const IngestSource &source : model.sources())
            list.append(source.url);
        return list;
    }

    // Holds the cards and folders of a test and removes them when the fixture is destroyed.
    QTemporaryDir m_root;
};

TEST_F(IngestSources, anInsertedCardJoinsIsReadAndGetsItsFacts)
{
    IngestModel model;
    EXPECT_TRUE(model.sources().isEmpty()); // the system disk never joins
    const QString eos = card("EOS_DIGITAL");
    plug({eos});
    ASSERT_TRUE(allRead(model, 1));
    const IngestSource &source = model.sources().first();
    EXPECT_EQ(source.url, eos);
    EXPECT_TRUE(source.isVolume);
    EXPECT_TRUE(source.selected);
    EXPECT_EQ(source.name(), "EOS_DIGITAL");
    EXPECT_EQ(source.files->size(), 2);
    // The facts arrive after the file list. The model is asked for its source again on each check,
    // because a reference taken earlier may not outlast a change to the list.
    ASSERT_TRUE(Wait::until([&] { return model.sources().first().info.has_value(); }));
    EXPECT_EQ(model.sources().first().info->cameras.size(), 1);
    EXPECT_EQ(model.sources().first().info->missing, 0);
    // A path deep inside a card leads back to the card's mount point, while the temporary folder
    // around it is no drive and gives nothing.
    EXPECT_EQ(IngestDrives::cardDrive(eos + "/DCIM/100CANON/IMG_0001.JPG"), eos);
    EXPECT_FALSE(IngestDrives::cardDrive(m_root.path()));

    plug({});
    EXPECT_TRUE(Wait::until([&] { return model.sources().isEmpty(); }));
}

TEST_F(IngestSources, aHiddenDriveStaysOutAndIsCounted)
{
    const QString a = card("CARD_A");
    const QString b = card("CARD_B");
    plug({a, b});
    IngestModel model;
    ASSERT_TRUE(allRead(model, 2));
    // The spy is set up before the drive is hidden, so the signal can't be missed.
    QSignalSpy counted(&model, &IngestModel::hiddenMountedChanged);
    model.hide(model.sources().first());
    ASSERT_TRUE(counted.wait());
    EXPECT_EQ(model.hiddenMounted(), 1);
    EXPECT_EQ(urls(model), QStringList{b});
    // The drive is remembered by its name and not by its path.
    EXPECT_EQ(Defaults::standard().stringListValue("ingestHiddenDrives"), QStringList{"CARD_A"});

    // A new model reads the stored names, so the drive stays out from the start and is still
    // counted, because it is mounted.
    IngestModel next;
    ASSERT_TRUE(allRead(next, 1));
    EXPECT_EQ(next.hiddenMounted(), 1);
}

TEST_F(IngestSources, aSelectionFromTwoFoldersGivesTwoSourcesAndUnticksTheWholeFolder)
{
    const QString shoot = folder("Shoot", {});
    const QString a = folder("Shoot/A", {"one.JPG", "two.JPG", "three.JPG"});
    const QString b = folder("Shoot/B", {"four.JPG"});
    IngestModel model;
    // No list of chosen files means the whole folder.
    model.addSource(shoot, false, std::nullopt);
    // Three files from two folders become two sources. The folder B is named first here, yet the
    // sources come out with A before B, after the whole folder added earlier.
    model.addSelection({b + "/four.JPG", a + "/one.JPG", a + "/two.JPG"});
    ASSERT_TRUE(allRead(model, 3));
    EXPECT_EQ(urls(model), (QStringList{shoot, a, b}));
    EXPECT_FALSE(model.sources()[0].selected);
    EXPECT_EQ(model.sources()[1].name(), "2 selected in A");
    EXPECT_EQ(model.sources()[2].name(), "1 selected in B");
    EXPECT_EQ(model.sources()[1].files->size(), 2);
    EXPECT_EQ(model.pmSourceKind(), IngestModel::SourceKind::folders);

    // Adding the same folder again changes nothing; a whole folder over a selection comes
    // unticked, so the chosen files are not copied twice.
    model.addSource(b, false, model.sources()[2].only);
    EXPECT_EQ(model.sources().size(), 3);
    // The same rule in the other order: here the selection is present first and the whole folder,
    // added later, arrives unticked.
    IngestModel later;
    later.addSelection({a + "/one.JPG"});
    later.addSource(shoot, false, std::nullopt);
    EXPECT_FALSE(later.sources().last().selected);
}

TEST_F(IngestSources, aNewCardAfterAFinishedIngestStartsTheNextOne)
{
    const QString first = card("FIRST");
    plug({first});
    IngestModel model;
    ASSERT_TRUE(allRead(model, 1));
    // Puts the model into the finished state without running an ingest: the first flag is running,
    // the second finished.
    model.setRunState(false, true);
    const QString second = card("SECOND");
    plug({first, second});
    // The new card alone clears the finished state; the first card stays in the list beside it.
    ASSERT_TRUE(Wait::until([&] { return !model.isFinished(); }));
    ASSERT_TRUE(allRead(model, 2));
    EXPECT_EQ(urls(model), (QStringList{first, second}));
}

// After a finished ingest a reset has to forget the chosen files and the settings for that one
// ingest, but keep the whole folder as a source.
TEST_F(IngestSources, resetAfterAnIngestOfChosenFilesDropsThemAndReadsTheRestAfresh)
{
    const QString whole = folder("Whole", {"one.JPG"});
    const QString chosen = folder("Chosen", {"two.JPG", "three.JPG"});
    IngestModel model;
    model.addSource(whole, false, std::nullopt);
    model.addSelection({chosen + "/two.JPG"});
    ASSERT_TRUE(allRead(model, 2));
    model.setRunState(false, true);
    // Both are set away from their defaults, so the checks below can tell whether the reset
    // cleared them.
    model.setCopyAll(true);
    model.setBatchTarget({{"Day 1", "01"}});
    model.reset();
    EXPECT_FALSE(model.isFinished());
    EXPECT_FALSE(model.copyAll());
    EXPECT_TRUE(model.batchTarget().isEmpty());
    EXPECT_EQ(model.pmSourceKind(), IngestModel::SourceKind::cards);
    EXPECT_EQ(urls(model), QStringList{whole});
    EXPECT_FALSE(model.sources().first().files); // read afresh
    EXPECT_TRUE(allRead(model, 1));
}

TEST_F(IngestSources, aCardReadAgainWhenTheLockFilterChanges)
{
    plug({card("CARD")});
    IngestModel model;
    ASSERT_TRUE(allRead(model, 1));
    model.options().setPmLockFilter(IngestModel::LockFilter::locked);
    ASSERT_TRUE(Wait::until([&] {
        const IngestSource &source = model.sources().first();
        // The old list stays valid for the old filter, so the test also asks which filter the list
        // was read for; a list alone wouldn't prove a second reading.
        return source.files && source.readFor == IngestModel::LockFilter::locked;
    }));
    EXPECT_TRUE(model.sources().first().files->isEmpty()); // nothing on it is protected
}

TEST_F(IngestSources, withAutomaticIngestAReadCardAsksForAStart)
{
    IngestModel model;
    model.options().setPmAutoIngest(true);
    QSignalSpy started(&model, &IngestModel::startNow);
    plug({card("AUTO")});
    ASSERT_TRUE(allRead(model, 1));
    // The signal may already have come while the card was being read, and a spy's wait notices
    // only new ones. The count is therefore checked first.
    ASSERT_TRUE(started.count() > 0 || started.wait(10000));
    EXPECT_FALSE(model.startWhenPlanned());
    EXPECT_EQ(model.newFiles(), 2);
}

TEST_F(IngestSources, oddNamesAndBrokenFilesAreListedWithoutHoldingTheWindow)
{
    const QString odd = card("ODD", 1);
    // The file ends after four bytes, long before any picture data, yet it must still be listed.
    TestFiles::put(odd + "/DCIM/100CANON/CUT.JPG", QByteArray("\xFF\xD8\xFF\xE1", 4));
    // A name in Latin-1, as old cameras and card readers leave them: no UTF-8.
    std::ofstream(QFile::encodeName(odd).toStdString() + "/DCIM/100CANON/\xE9t\xE9.JPG")
        << TestFiles::contents(odd + "/DCIM/100CANON/IMG_0001.JPG").toStdString();
    plug({odd});
    IngestModel model;
    ASSERT_TRUE(allRead(model, 1));
    // One good photo, the one cut short and the one with the Latin-1 name: none may be dropped or
    // stop the reading.
    EXPECT_EQ(model.sources().first().files->size(), 3);
}

// The real mount table holds whatever else the machine has mounted: only the test's own
// drive, at its own mount point, is asked about.
TEST_F(IngestSources, aRealDriveJoinsAtStartAndLeavesWhenUnmounted)
{
    Volumes::shared().useRealMounts();
    // Held by pointer so that the test can unmount the drive while the model is still watching.
    auto drive = std::make_unique<TmpfsMount>(4 * 1024 * 1024);
    if (!drive->isMounted())
        GTEST_SKIP() << drive->reason().toStdString();
    fillCard(drive->path(), 1);
    // The mount table is searched by the real mount point, so links in the drive's path are
    // resolved first.
    const QString mountPoint = QDir(drive->path()).canonicalPath();
    // Made after the drive is mounted, so the drive has to be found at the start and not through a
    // later change.
    IngestModel model;
    ASSERT_TRUE(readAt(model, mountPoint));
    EXPECT_TRUE(sourceAt(model, mountPoint)->isVolume);
    EXPECT_EQ(sourceAt(model, mountPoint)->files->size(), 1);
    drive.reset();
    EXPECT_TRUE(Wait::until([&] { return !sourceAt(model, mountPoint); }));
}

} // namespace

// Reading a folder, its facts and the destination's listings belong on workers: a folder
// whose listing hangs (a sleeping drive, a network share) must leave the window answering.
// Both folders here hold every listing until the test lets go, and note which thread
// asked; the main thread must never be among them.
TEST_F(IngestSources, aFolderWhoseListingHangsLeavesTheMainThreadAnswering)
{
    FuseFolder source(FuseFolder::Kind::blockingListing);
    FuseFolder destination(FuseFolder::Kind::blockingListing);
    if (!source.isMounted() || !destination.isMounted())
        GTEST_SKIP() << (source.isMounted() ? destination : source).reason().toStdString();
    // Thread ids from the system are what the folders note for each reader, so the main thread is
    // recorded in the same form.
    const pid_t mainThread = gettid();
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    model.options().setPrimary(destination.path());
    model.addSource(source.path(), false, std::nullopt);
    // From here on a listing is known to be stuck, so the checks that follow really happen during
    // the hang.
    ASSERT_TRUE(source.waitUntilListingHeld());

    bool answered = false;
    // A timer of zero fires as soon as the event loop turns, so it stays silent if the main thread
    // is stuck in a listing.
    QTimer::singleShot(0, &model, [&] { answered = true; });
    EXPECT_TRUE(Wait::until([&] { return answered; })) << "the event loop answers while the folder is read";
    model.options().setRenameTemplate(QStringLiteral("{original}-{seqn}"));
    // Planning again during the hang must return at once too, without listing either folder on
    // this thread.
    model.replan();
    EXPECT_FALSE(model.sources().first().files) << "still being read";

    // Both folders have to let go before the wait below, or the reading could never finish.
    source.release();
    destination.release();
    ASSERT_TRUE(allRead(model, 1));
    EXPECT_TRUE(model.sources().first().files->isEmpty());
    // Workers may still be listing after the source has been read. Waiting for them and delivering
    // what they posted completes the record of readers before it is checked.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    // Without a recorded reader, the check that the main thread isn't among them would prove
    // nothing.
    EXPECT_FALSE(source.readers().isEmpty());
    for (const FuseFolder *folder : {&source, &destination})
        EXPECT_FALSE(folder->readers().contains(mainThread)) << folder->path().toStdString();
}
