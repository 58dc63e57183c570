/*
 * Exercises the video ingest model from finding cards to choosing where copies go, without running
 * an ingest. Folders and mounted volumes are read in the background, so tests wait for each card's
 * file list before they look at its clips. The fixture's empty settings and fake mount table
 * decide what a new model finds; the choices made on one model are stored and picked up by the
 * next. The card's choice of camera is tested apart, on cards filled by hand.
 */
#include "tests/Korvelo/IngestModel/VideoIngestFixture.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"

namespace {

// Only the path and serial are set and no file exists; the path lies under the card folder the
// test below uses.
SourceFile clipOf(const QString &name, const QString &serial)
{
    SourceFile file;
    file.url = QStringLiteral("/media/me/CARD/PRIVATE/M4ROOT/CLIP/") + name;
    file.serial = serial;
    return file;
}

} // namespace

using VideoIngestModelTests = VideoIngestFixture;

TEST(VideoIngestCard, theCameraIsTheSerialMostClipsCarry)
{
    struct Case
    {
        const char *name;
        QList<SourceFile> video;
        std::optional<QString> camera; // the camera clip's name
        QString key;
    };
    // In the first case X has three clips against two for Y, so X wins although Y comes first, and
    // its earliest clip, 2.MP4, stands for the camera. An empty serial does not compete: S9 wins
    // with a single clip. Sidecars are passed over even when they carry a serial, so a card with
    // only 1.XML has no camera clip and is keyed by its folder name.
    const QList<Case> cases{
        {"most clips win", {clipOf("1.MP4", "Y"), clipOf("2.MP4", "X"), clipOf("3.MP4", "X"), clipOf("4.MP4", "Y"), clipOf("5.MP4", "X")},
         "2.MP4", "X"},
        {"no serial: the first clip, keyed by the card's name", {clipOf("1.XML", ""), clipOf("2.MP4", ""), clipOf("3.MP4", "")},
         "2.MP4", "unknown:CARD"},
        {"a serial on one clip only", {clipOf("1.MP4", ""), clipOf("2.MP4", "S9")}, "2.MP4", "S9"},
        {"no clip", {clipOf("1.XML", "S9")}, std::nullopt, "unknown:CARD"},
    };
    for (const Case &c : cases) {
        VideoIngestModel::Card card;
        card.url = QStringLiteral("/media/me/CARD");
        card.video = c.video;
        const auto camera = card.camera();
        EXPECT_EQ(camera ? std::optional<QString>(QFileInfo(camera->url).fileName()) : std::nullopt, c.camera) << c.name;
        EXPECT_EQ(card.cameraKey(), c.key) << c.name;
    }
}

TEST_F(VideoIngestModelTests, foldersAreReadOnceAndAFolderWithoutClipsStaysWithNone)
{
    sonyCard(path("sony"));
    clip(path("clips/A.MP4"));
    TestFiles::put(path("clips/notes.txt"), "not video");
    TestFiles::put(path("photos/DCIM/100/A.JPG"), "jpeg");
    VideoIngestModel model({path("sony"), path("clips"), path("photos")});
    // Has to come before the wait below, which runs the event loop and lets the results in.
    EXPECT_EQ(model.problem(), "Reading the cards…") << "nothing is read before the loop runs";
    ASSERT_TRUE(allRead(model, 3));
    const auto &cards = model.cards();
    EXPECT_EQ(cards[0].video.size(), 2) << "the clip and its sidecar";
    EXPECT_EQ(cards[0].clips().size(), 1);
    EXPECT_EQ(cards[0].cameraKey(), "S01A1A2B");
    EXPECT_EQ(cards[1].clips().size(), 1);
    // A folder added by hand stays listed without clips, unlike a mounted card, which leaves.
    EXPECT_TRUE(cards[2].clips().isEmpty());

    // Checked without waiting, so a duplicate entry or a list emptied for a new read would show at
    // once.
    model.add(path("clips"), false);
    EXPECT_EQ(model.cards().size(), 3);
    EXPECT_TRUE(model.cards()[1].files) << "a folder listed already is not read again";
}

TEST_F(VideoIngestModelTests, mountedVideoCardsAreListedAndPhotoCardsLeave)
{
    sonyCard(path("SONY"));
    TestFiles::put(path("NIKON/DCIM/100NIKON/A.JPG"), "jpeg");
    TestFiles::put(path("BOTH/DCIM/100/A.JPG"), "jpeg");
    sonyCard(path("BOTH"));
    // The mounts must be in place before the model is made, as it is given no folders and finds
    // its cards among the volumes.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(path("SONY"), "exfat"), fakeMount(path("NIKON"), "vfat"),
                                     fakeMount(path("BOTH"), "exfat")});
    VideoIngestModel model;
    // The count alone would not do: a card is listed before it is read, so both file lists must be
    // there before the clips are checked.
    ASSERT_TRUE(Wait::until([&] {
        return model.cards().size() == 2 && model.cards()[0].files && model.cards()[1].files;
    })) << "the photo card leaves once read";
    for (const VideoIngestModel::Card &card : model.cards()) {
        EXPECT_TRUE(card.isVolume);
        ASSERT_EQ(card.clips().size(), 1) << card.url.toStdString();
        EXPECT_EQ(VideoProject::relativePath(card.clips()[0], card.url), "PRIVATE/M4ROOT/CLIP/C0001.MP4")
            << "a card with photos is read with the clips beside its DCIM folder";
    }
    // The cards keep the order of the mount table, with NIKON gone from between them.
    EXPECT_EQ(model.cards()[0].url, path("SONY"));
    EXPECT_EQ(model.cards()[1].url, path("BOTH"));

    // Only the mounts change; the folders stay on disk, so it is the missing volume that makes the
    // cards leave.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
    model.refreshVolumes();
    EXPECT_TRUE(Wait::until([&] { return model.cards().isEmpty(); })) << "an unplugged card that took no part leaves";
}

TEST_F(VideoIngestModelTests, theProblemNamesTheFirstThingMissing)
{
    // Just the parent exists. A backup folder that is yet to be made is accepted when its parent
    // is there, while "gone drive/new" has no parent and counts as a missing drive.
    QDir().mkpath(path("backup drive"));
    struct Case
    {
        const char *name;
        bool ticked;
        bool projectMode;
        std::optional<QString> destination;
        std::optional<QString> backup;
        std::optional<QString> problem;
    };
    // Each failing case lacks one thing, and the expected text is what the user would read. No
    // problem at all is an empty optional, as in the fourth case.
    const QList<Case> cases{
        {"nothing ticked", false, false, path("out"), {}, "Insert a video card, or add a folder of clips."},
        {"no project", true, true, path("out"), {}, "Choose a project."},
        {"no destination", true, false, {}, {}, "Choose where to copy to."},
        {"the backup folder is made by the run", true, false, path("out"), path("backup drive/new"), std::nullopt},
        {"the backup drive is gone", true, false, path("out"), path("gone drive/new"), "The backup drive isn't connected."},
    };
    clip(path("clips/A.MP4"));
    VideoIngestModel model({path("clips")});
    // Without this wait the first message could still be the one about reading the cards.
    ASSERT_TRUE(allRead(model, 1));
    model.setProject(std::nullopt);
    // One model serves all the cases, so each sets all four choices again and inherits nothing
    // from the case before.
    for (const Case &c : cases) {
        model.setSelected(path("clips"), c.ticked);
        model.setProjectMode(c.projectMode);
        model.setDestination(c.destination);
        model.setBackup(c.backup);
        EXPECT_EQ(model.problem(), c.problem) << c.name;
    }
}

TEST_F(VideoIngestModelTests, theCopiesGoToTheProjectsCameraFilesAndTheRegistryToItsFolder)
{
    Project project;
    project.folder = path("job");
    struct Case
    {
        const char *name;
        std::optional<bool> rawsAndFinals;
        std::optional<FolderPlan> plan;
        std::optional<QString> backupPath;
        QString primary;
        std::optional<QString> backup;
    };
    FolderPlan withParent;
    withParent.parent = QStringLiteral("Camera: files");
    // A folder plan overrides the RAWS setting: with a parent the copies go there, and without one
    // they go straight to the project folder even though rawsAndFinals is true. The colon in
    // "Camera: files" becomes a dash in the folder name. A backup gets the same subfolder as the
    // primary, so path("copy") turns into copy/RAWS.
    const QList<Case> cases{
        {"the project folder", std::nullopt, std::nullopt, std::nullopt, path("job"), std::nullopt},
        {"RAWS apart from finals", true, std::nullopt, path("copy"), path("job/RAWS"), path("copy/RAWS")},
        {"a plan's parent folder", true, withParent, path("copy"), path("job/Camera- files"), path("copy/Camera- files")},
        {"a plan without a parent", true, FolderPlan{}, std::nullopt, path("job"), std::nullopt},
    };
    VideoIngestModel model;
    model.setProjectMode(true);
    for (const Case &c : cases) {
        project.rawsAndFinals = c.rawsAndFinals;
        project.folderPlan = c.plan;
        project.backupPath = c.backupPath;
        model.setProject(project);
        EXPECT_EQ(model.primary(), c.primary) << c.name;
        EXPECT_EQ(model.backupDest(), c.backup) << c.name;
        // The registry stays at the top of the project folder whichever subfolder the copies use.
        EXPECT_EQ(model.registryFolder(), path("job")) << c.name;
    }
}

TEST_F(VideoIngestModelTests, theChosenFoldersAndModeAreKeptForTheNextWindow)
{
    {
        // The inner scope destroys this model first, so what the next one knows must come from the
        // stored settings.
        VideoIngestModel model;
        model.setProjectMode(true);
        model.setDestination(path("out"));
        model.setBackup(path("copy"));
    }
    VideoIngestModel next;
    EXPECT_TRUE(next.projectMode());
    EXPECT_EQ(next.destination(), path("out"));
    EXPECT_EQ(next.backup(), path("copy"));
    next.setBackup(std::nullopt);
    // A third, fresh model shows that clearing the backup is stored too, and not just forgotten by
    // the model it was cleared on.
    EXPECT_FALSE(VideoIngestModel().backup());
}
