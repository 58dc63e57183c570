/*
 * Checks when a path counts as lying on a card, and that ingest refuses to copy onto the card it
 * reads from. The first test compares plain folders and links; the others mount a small tmpfs as
 * the card and are skipped where that fails. They reach the card through a link, a bind mount and
 * its own subfolders, and the last one carries the answer through to the blockers of IngestModel.
 */
#include "tests/Korvelo/IngestModel/ReplanFixture.h"

#include "Korvelo/IngestModel/Sources/IngestDrives.h"
#include "tests/support/BackupTestMount.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>


namespace {

class CardContainment : public ReplanFixture
{
protected:
    void SetUp() override
    {
        ReplanFixture::SetUp();
        // The cards here are real mounts, so this comes after the base set-up, which then cannot
        // replace the choice.
        Volumes::shared().useRealMounts();
    }

    // A mounted card with one photo in DCIM; skips the test where mounting is refused.
    static void makeCard(TmpfsMount &card)
    {
        ASSERT_TRUE(QDir().mkpath(card.path() + "/DCIM/100CANON"));
        Fixtures::writeJpeg(card.path() + "/DCIM/100CANON", "IMG_0001.JPG");
    }
};

TEST_F(CardContainment, pathsAreComparedAsTheDiskResolvesThem)
{
    for (const char *folder : {"/CARD/DCIM", "/CARD2", "/Jobs"})
        ASSERT_TRUE(QDir().mkpath(m_base + folder));
    ASSERT_TRUE(QFile::link(m_base + "/CARD", m_base + "/Jobs/into-card"));
    struct Case
    {
        const char *name;
        QString path;
        QString folder;
        bool inside;
    };
    // Only the path's existing part can be resolved on disk: for "Jobs/into-card/a/b/c" the link
    // leads to CARD, and the folders not made yet are carried along below it. "CARD2" shows that a
    // shared beginning of the text is not enough.
    const Case cases[] = {
        {"the folder itself", m_base + "/CARD", m_base + "/CARD", true},
        {"a folder below", m_base + "/CARD/DCIM", m_base + "/CARD", true},
        {"a folder with a longer name", m_base + "/CARD2", m_base + "/CARD", false},
        {"letter case matters", m_base + "/card/DCIM", m_base + "/CARD", false},
        {"a folder ending in a slash", m_base + "/CARD/DCIM", m_base + "/CARD/", true},
        {"up and back down", m_base + "/Jobs/../CARD/New", m_base + "/CARD", true},
        {"through a link", m_base + "/Jobs/into-card/Backup", m_base + "/CARD", true},
        {"a folder not made yet through a link", m_base + "/Jobs/into-card/a/b/c", m_base + "/CARD", true},
        {"beside the link", m_base + "/Jobs/Backup", m_base + "/CARD", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IngestDrives::isInside(c.path, c.folder), c.inside);
    }
}

TEST_F(CardContainment, aDestinationLinkedOrBoundOntoAMountedCardIsOnTheCard)
{
    TmpfsMount card(1024 * 1024);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    makeCard(card);
    ASSERT_TRUE(QFile::link(card.path(), m_base + "/Linked"));
    EXPECT_TRUE(IngestDrives::isInside(m_base + "/Linked/Jobs", card.path()));
    EXPECT_FALSE(IngestDrives::isInside(m_base + "/Jobs", card.path()));

    // A bind mount leaves no link to resolve: the path stays below "Bound", so only the file
    // system behind it shows that it is the card.
    const auto bound = BackupTestMount::bind(card.path() + "/DCIM", m_base + "/Bound");
    ASSERT_TRUE(bound) << "a bind mount needs the same rights as the tmpfs had";
    EXPECT_TRUE(IngestDrives::isInside(bound->path() + "/Jobs", card.path())) << "the same file system, reached elsewhere";
}

// A drive without a file-system UUID (a tmpfs) is known by its mount point's name, from
// any of its folders, so a card hidden by its base folder stays hidden by its mount.
TEST_F(CardContainment, aDriveIsKnownByItsMountFromAnyOfItsFolders)
{
    TmpfsMount card(1024 * 1024);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    makeCard(card);
    const QString name = QFileInfo(card.path()).fileName();
    EXPECT_EQ(IngestDrives::driveID(card.path()), name);
    EXPECT_EQ(IngestDrives::driveID(card.path() + "/DCIM/100CANON"), name);
    EXPECT_TRUE(IngestDrives::backupDriveConnected(card.path() + "/Backup"));
    EXPECT_TRUE(IngestDrives::backupDriveConnected(m_base + "/Backup")) << "a folder on this computer";
    // Remembered while the card is still mounted. After the unmount the same path is an ordinary
    // folder on this computer, which would count as connected like the one above, so the record is
    // what tells that its drive is gone.
    Volumes::shared().rememberDriveOf(card.path() + "/Backup");
    ASSERT_TRUE(card.unmount());
    EXPECT_FALSE(IngestDrives::backupDriveConnected(card.path() + "/Backup"));
    // The record lives in the shared defaults and would otherwise outlast this test.
    Defaults::standard().remove(Volumes::rememberedDrivesKey);
}

TEST_F(CardContainment, aLinkedDestinationIsRefusedAsTheCardBeingCopied)
{
    TmpfsMount card(1024 * 1024);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    makeCard(card);
    ASSERT_TRUE(QFile::link(card.path(), m_base + "/Linked"));
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    // The destination's text does not begin with the card's path; only following the link shows
    // that both are the same place.
    model.options().setPrimary(m_base + "/Linked/Jobs");
    ASSERT_TRUE(readAndPlanned(model, {card.path()}));
    // The list is searched for a whole entry, so the wording and the card's name, taken from its
    // mount folder, must match exactly.
    const QString refusal = QStringLiteral("Copy to is on %1, the card being copied: choose a folder on this computer "
                                           "or on another drive.")
                                .arg(QFileInfo(card.path()).fileName());
    // Cards are read and their facts gathered on workers that may replan once more.
    EXPECT_TRUE(Wait::until([&] { return model.blockers().contains(refusal); }))
        << model.blockers().join('\n').toStdString();

    model.options().setPrimary(m_base + "/Jobs");
    // The blockers are worked out again after the destination changes, so the refusal can only be
    // expected to be gone once the model has settled.
    ASSERT_TRUE(settled(model));
    EXPECT_FALSE(model.blockers().contains(refusal));
}

} // namespace
