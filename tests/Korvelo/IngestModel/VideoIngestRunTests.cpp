/*
 * Takes the video ingest from cards to copied files and checks which folder each clip lands in,
 * what is kept in the registry and when a run may start. A test usually builds cards in a
 * temporary folder, waits until the model has read them, looks at the planned rolls and then runs
 * the ingest. Planning only shows a roll; starting the run is what reserves it on the destination,
 * so a roll can still change in between. The fixture records chimes in a list instead of playing
 * them.
 */
#include "tests/Korvelo/IngestModel/VideoIngestFixture.h"

#include "Korvelo/Common/Desktop/Chime.h"
#include "Korvelo/IngestWindow/Video/VideoIngestTexts.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/ScopedTimeZone.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QStandardPaths>

namespace {

// Ends in a slash, so a roll such as A001 can be appended directly.
const QString sonyCameraFolder = QString::fromUtf8("Video/2025-06-14/Unnamed camera 1A2B/A-Cam (ILCE-7SM3 \u00b71A2B)/");

// Every file below `root`, by path relative to it, the registry and reports left out;
// one a line, so a failure shows them.
std::string filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator walk(root, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = QDir(root).relativeFilePath(walk.next());
        // The registry lies directly in the root, so asking for this prefix leaves it out.
        if (file.startsWith(QStringLiteral("Video/")))
            files.append(file);
    }
    // The directory walk promises no order; sorting lets the result be compared with one fixed
    // text.
    files.sort();
    return files.join('\n').toStdString();
}

} // namespace

class VideoIngestRunTests : public VideoIngestFixture
{
protected:
    void SetUp() override
    {
        VideoIngestFixture::SetUp();
        // The chime's sound, where the tests' own data folder holds the theme.
        TestFiles::put(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + "/sounds/freedesktop/stereo/complete.oga",
                       "");
        // Keeps the file's name without its last suffix, so complete.oga is noted as "complete".
        Chime::setPlayer([this](const QString &file) { m_chimes.append(QFileInfo(file).completeBaseName()); });
    }
    // The order matters: the player writes to a member of this fixture, so queued chimes are
    // delivered while it is still set, and it is taken out before the fixture goes away.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(); // chimes still queued, heard here
        Chime::setPlayer({});
        VideoIngestFixture::TearDown();
    }

    QStringList m_chimes;
};

TEST_F(VideoIngestRunTests, eachCardsClipsLandInTheirRollOnBothDrivesAndAgainOnlyTheNewOnes)
{
    sonyCard(path("SONY"));
    clip(path("clips/B.MP4"));
    TestFiles::put(path("SONY/STILLS/A.JPG"), "a photo beside the video is not copied");
    QDir().mkpath(path("backup drive"));
    VideoIngestModel model({path("SONY"), path("clips")});
    model.setDestination(chosenFolder(path("D")));
    model.setBackup(chosenFolder(path("backup drive/copy")));
    ASSERT_TRUE(allRead(model, 2));
    const auto shown = model.rolls();
    ASSERT_TRUE(shown);
    // The plan is asked for before the start, so these are the folders the run is expected to use
    // if nobody else takes a roll.
    EXPECT_EQ(shown->folders.value(path("SONY")), sonyCameraFolder + "A001");
    EXPECT_EQ(shown->folders.value(path("clips")), "Video/2025-06-14/Other cameras/B-Cam (Camera)/B001");
    EXPECT_FALSE(QFile::exists(path("D/.korvelo-video.json"))) << "showing the rolls keeps nothing";

    ASSERT_TRUE(ingest(model));
    const QStringList expected{"Video/2025-06-14/Other cameras/B-Cam (Camera)/B001/B.MP4",
                               sonyCameraFolder + "A001/PRIVATE/M4ROOT/CLIP/C0001.MP4", sonyCameraFolder + "A001/PRIVATE/M4ROOT/CLIP/C0001M01.XML"};
    EXPECT_EQ(filesBelow(path("D")), expected.join('\n').toStdString());
    EXPECT_EQ(filesBelow(path("backup drive/copy")), expected.join('\n').toStdString());
    EXPECT_EQ(VideoProject::Registry::load(path("D")).rolls.size(), 2) << "the rolls are kept once started";
    ASSERT_TRUE(model.cards()[0].progress);
    EXPECT_EQ(model.cards()[0].progress->state, SourceProgress::State::done);
    // The chime may still be queued when the run has ended, so the test waits for it before it
    // compares.
    ASSERT_TRUE(Wait::until([&] { return !m_chimes.isEmpty(); }));
    EXPECT_EQ(m_chimes, QStringList{"complete"}) << "the end of a run sounds";

    sonyCard(path("SONY"), {"C0002"});
    // No destination is set here; the files still have to go to the one chosen on the first model.
    VideoIngestModel again({path("SONY")});
    ASSERT_TRUE(allRead(again, 1));
    ASSERT_TRUE(ingest(again));
    ASSERT_TRUE(again.cards()[0].progress);
    // The card now holds four files, two clips with a sidecar each. C0001.MP4 and C0001M01.XML are
    // there from the first run, which leaves two.
    EXPECT_EQ(again.cards()[0].progress->filesTotal, 2) << "only the clip and sidecar not copied before";
    EXPECT_TRUE(QFile::exists(path("D/") + sonyCameraFolder + "A001/PRIVATE/M4ROOT/CLIP/C0002.MP4")) << "the card keeps its roll";
}

// The plan says A001, then another card claims A001 before the start. The run has to look at the
// registry again and move on to A002 instead of mixing two cards in one folder.
TEST_F(VideoIngestRunTests, aRollTakenByAnotherIngestMeanwhileIsNotGivenTwice)
{
    sonyCard(path("SONY"));
    VideoIngestModel model({path("SONY")});
    model.setDestination(chosenFolder(path("D")));
    ASSERT_TRUE(allRead(model, 1));
    EXPECT_EQ(model.rolls()->folders.value(path("SONY")), sonyCameraFolder + "A001");
    // A photo ingest into the same folder gives another card of this camera a roll now.
    QDir().mkpath(path("D"));
    VideoProject::Registry::reserve(path("D"), [](VideoProject::Registry &registry) {
        // The same serial gets the same letter A, but the card key is a different one, so this
        // card takes A001. The letter is fetched first because the roll's name is built from it.
        registry.roll(QStringLiteral("S01A1A2B|C0100.MP4|5"), registry.letter(QStringLiteral("S01A1A2B")));
    });
    ASSERT_TRUE(ingest(model));
    EXPECT_EQ(filesBelow(path("D")),
              (sonyCameraFolder + "A002/PRIVATE/M4ROOT/CLIP/C0001.MP4\n" + sonyCameraFolder + "A002/PRIVATE/M4ROOT/CLIP/C0001M01.XML").toStdString());
    // The map gives its values in the order of the card keys, not of the rolls, hence the sort.
    QStringList kept = VideoProject::Registry::load(path("D")).rolls.values();
    kept.sort();
    EXPECT_EQ(kept.join(' ').toStdString(), "A001 A002");
}

TEST_F(VideoIngestRunTests, aRegistryThatCantBeWrittenCopiesNothingAndTheStatusSaysWhichAndWhy)
{
    sonyCard(path("SONY"));
    QDir().mkpath(path("D"));
    // Has to be written before the file is made immutable, and with entries of its own, so that
    // the ingest finds a registry it can read but not extend.
    VideoProject::Registry{{{"other camera", "A"}}, {{"other card", "A001"}}}.save(path("D"));
    const QString registry = path("D/") + VideoProject::Registry::fileName();
    // Stays in scope to the end of the test, so the registry is still locked when the destination
    // changes below.
    const ImmutableFile unchangeable(registry);
    if (!unchangeable.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    VideoIngestModel model({path("SONY")});
    model.setDestination(chosenFolder(path("D")));
    ASSERT_TRUE(allRead(model, 1));

    model.start();
    EXPECT_FALSE(model.running()) << "no card starts with a roll nobody reserved";
    EXPECT_EQ(filesBelow(path("D")), "");
    const QString status = VideoIngestTexts::status(model).value_or(QString());
    EXPECT_TRUE(status.contains(registry)) << status.toStdString();
    // This is the system's text for EPERM, which Linux returns on writing to an immutable file,
    // even to root.
    EXPECT_TRUE(status.contains("Operation not permitted")) << status.toStdString();

    model.setDestination(chosenFolder(path("elsewhere")));
    EXPECT_FALSE(model.startFailure()) << "another registry folder is another try";
}

TEST_F(VideoIngestRunTests, theDayFolderIsTheEarliestClipsDateOrProjectDay)
{
    // The dates below are local times, so the zone is fixed before the first of them is made.
    const ScopedTimeZone zone("Europe/Berlin");
    Project project;
    project.folder = path("job");
    project.firstDay = QDateTime(QDate(2025, 6, 14), QTime(0, 0));
    project.days = 3;
    struct Case
    {
        bool projectMode;
        QDateTime earliest;
        QString day;
    };
    // In project mode the small hours still belong to the day before: 15 June 03:00 counts as 14
    // June, Day 1, while 07:00 is Day 2. The three days end with 16 June, so 17 June 02:00 is
    // still Day 3 but 08:00 is outside. Such a day is named by its date after the same shift: 20
    // June 05:00 gives 2025-06-19. Without project mode the calendar date stands, even at 00:30.
    const QList<Case> cases{
        {false, QDateTime(QDate(2025, 6, 15), QTime(0, 30)), "2025-06-15"},
        {true, QDateTime(QDate(2025, 6, 15), QTime(3, 0)), "Day 1"},
        {true, QDateTime(QDate(2025, 6, 15), QTime(7, 0)), "Day 2"},
        {true, QDateTime(QDate(2025, 6, 17), QTime(2, 0)), "Day 3"},
        {true, QDateTime(QDate(2025, 6, 17), QTime(8, 0)), "2025-06-17, not a project day"},
        {true, QDateTime(QDate(2025, 6, 20), QTime(5, 0)), "2025-06-19, not a project day"},
    };
    for (const Case &c : cases) {
        const QString card = path("card " + c.day);
        // The later clip is written first and lies a day after the other, so taking the first file
        // or the newest one would give the wrong day.
        clip(card + "/late.MP4", c.earliest.addDays(1));
        clip(card + "/early.MP4", c.earliest);
        VideoIngestModel model({card});
        model.setProjectMode(c.projectMode);
        model.setProject(project);
        model.setDestination(chosenFolder(path("D")));
        ASSERT_TRUE(allRead(model, 1));
        // The folder reads Video/day/owner/camera/roll; the section with index 1 is the day.
        EXPECT_EQ(model.rolls()->folders.value(card).section('/', 1, 1), c.day) << c.earliest.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(VideoIngestRunTests, aVideographersNameBecomesOneFolder)
{
    sonyCard(path("SONY"));
    VideoIngestModel model({path("SONY")});
    model.setDestination(chosenFolder(path("D")));
    ASSERT_TRUE(allRead(model, 1));
    // A slash would split the name into two folders, so it becomes a hyphen, as does the colon.
    // Two dots would lead to the parent folder and give "Unnamed" instead. Control characters such
    // as the bell and the line break are dropped.
    const QList<std::pair<QString, QString>> cases{
        {"Left/Right: cam", "Left-Right- cam"},
        {"..", "Unnamed"},
        {"Ann\u0007\nBo", "AnnBo"},
    };
    for (const auto &[name, folder] : cases) {
        Defaults::standard().setValue("cameraOwners", QVariantMap{{"S01A1A2B", name}});
        // One model serves all three names, so it has to be told that the owners in the settings
        // have changed.
        model.noteOwnersChanged();
        EXPECT_EQ(model.rolls()->folders.value(path("SONY")).section('/', 2, 2), folder) << name.toStdString();
    }
}

TEST_F(VideoIngestRunTests, nothingStartsWhileSomethingIsMissingOrARunIsGoing)
{
    clip(path("clips/B.MP4"));
    VideoIngestModel model({path("clips")});
    ASSERT_TRUE(allRead(model, 1));
    model.start();
    EXPECT_FALSE(model.running()) << "no destination";
    model.setDestination(chosenFolder(path("D")));
    model.start();
    // Holding the pointer keeps the first run alive, so an equal pointer below can't be a new run
    // at the same address.
    const std::shared_ptr<IngestRun> first = model.run();
    model.start();
    EXPECT_EQ(model.run(), first) << "a start while running starts nothing";
    // Lets the copying and the reports finish before the test's folders are cleared away.
    EXPECT_TRUE(Wait::until([&] { return model.finished() && !model.writingReports(); }, std::chrono::seconds(60)));
}

TEST_F(VideoIngestRunTests, aCardThatTookPartStaysListedWithItsProgressWhenUnplugged)
{
    sonyCard(path("SONY"));
    sonyCard(path("SPARE"));
    // Set before the model is made, since the model is given no folders and has to find its cards
    // among the mounts.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(path("SONY"), "exfat"), fakeMount(path("SPARE"), "exfat")});
    VideoIngestModel model;
    model.setDestination(chosenFolder(path("D")));
    ASSERT_TRUE(allRead(model, 2));
    // Unticked, SPARE takes no part in the run, and that alone decides which of the two cards
    // leaves the list later.
    model.setSelected(path("SPARE"), false);
    ASSERT_TRUE(ingest(model));

    // Both cards disappear at once; SONY has to stay although its mount is gone.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
    model.refreshVolumes();
    ASSERT_TRUE(Wait::until([&] { return model.cards().size() == 1; })) << "the unticked card leaves";
    EXPECT_EQ(model.cards()[0].url, path("SONY"));
    ASSERT_TRUE(model.cards()[0].progress);
    EXPECT_EQ(model.cards()[0].progress->filesTotal, 2);
}

TEST_F(VideoIngestRunTests, aFolderWithoutClipsTakesNoPartAndTheRunStillEnds)
{
    TestFiles::put(path("stills/A.JPG"), "jpeg");
    VideoIngestModel model({path("stills")});
    model.setDestination(chosenFolder(path("D")));
    ASSERT_TRUE(allRead(model, 1));
    EXPECT_FALSE(model.problem());
    // The plan exists but holds no folder: a source without clips uses up no roll number.
    EXPECT_TRUE(model.rolls()->folders.isEmpty());
    ASSERT_TRUE(ingest(model));
    EXPECT_EQ(filesBelow(path("D")), "") << "a photo is never copied";
    // Progress stays unset for a source that took no part, which differs from a progress of zero
    // files.
    EXPECT_FALSE(model.cards()[0].progress);
}
