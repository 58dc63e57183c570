/*
 * Checks where IngestSettingsBuilder files photos, by building settings from a project, its cards
 * and the batch choices, then asking photoFolder for the folder of a photo on a given card. Batch
 * and card numbers depend on what already lies on disk, so tests create folders and files before
 * they build. The fixture supplies the project, the camera owners and a fixed time zone; tests
 * adjust its members and call build. The last test covers ingests without a project, which take
 * their destinations and naming from the input itself.
 */
#include "Korvelo/IngestModel/IngestSettingsBuilder.h"

#include "tests/Korvelo/IngestModel/IngestModelFixture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"

#include <QDir>

namespace {

// A project of three days from 1 June 2026 in a temporary folder, cameras owned by Lead
// (serial SN4711, a Z8) and Second (SN9999), on a pinned time zone.
class ProjectSettings : public IngestModelFixture
{
protected:
    void SetUp() override
    {
        IngestModelFixture::SetUp();
        Defaults::standard().setValue("cameraOwners", QVariantMap{{"SN4711", "Lead"}, {"SN9999", "Second"}});
        m_project.name = QStringLiteral("Summit");
        m_project.firstDay = QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::LocalTime);
        m_project.days = 3;
        // Kept in canonical form because the tests compare the resulting paths with it as plain
        // strings.
        m_project.folder = QDir(m_root.path()).canonicalPath() + QStringLiteral("/Summit");
        QDir().mkpath(m_project.folder);
    }

    // A file of a card in `card`, taken on `day` of June 2026 at 10:00.
    static SourceFile shot(const QString &card, const QString &name, int day, const QString &serial, qint64 size = 5)
    {
        SourceFile file;
        file.url = QStringLiteral("/media/") + card + QStringLiteral("/DCIM/100NIKON/") + name;
        // The default of 5 is the length of "12345", the content tests write for a photo that was
        // copied earlier, so the photo on the card and the one on disk agree in name and size.
        file.size = size;
        file.captureDate = QDateTime(QDate(2026, 6, day), QTime(10, 0), Qt::LocalTime);
        file.modified = file.captureDate;
        // Any serial but SN9999 gives a Z8, the empty one included, so a file without a serial
        // still has a model.
        file.camera = serial == "SN9999" ? QStringLiteral("NIKON Z 6_2") : QStringLiteral("Z8");
        file.serial = serial;
        return file;
    }

    static IngestSettingsBuilder::Card card(const QString &name, const QList<SourceFile> &files)
    {
        return {QStringLiteral("/media/") + name, name, files, files};
    }

    // Covers only notes and targets. A test that needs unfinished batches or window options fills
    // an Input of its own.
    IngestSettingsBuilder::Result build(const QList<IngestSettingsBuilder::Card> &cards)
    {
        IngestSettingsBuilder::Input input;
        input.project = m_project;
        input.batchNotes = m_notes;
        input.batchTarget = m_targets;
        input.cards = cards;
        return IngestSettingsBuilder::build(input);
    }

    // The path goes through rawsIn and so follows the project as it is at the time of the call. A
    // folder plan must be assigned before this is used.
    void existing(const QString &relative)
    {
        QDir().mkpath(m_project.rawsIn(m_project.folder) + u'/' + relative);
    }

    // Declared first, so the zone is set before SetUp makes local dates and is restored after the
    // other members are gone.
    ScopedTimeZone m_zone{"Europe/Berlin"};
    QTemporaryDir m_root;
    Project m_project;
    QMap<QString, QString> m_notes;
    QMap<QString, QString> m_targets;
};

// Batches 01 and 02 exist, so the next is 03. The slash in the note becomes a hyphen, as it would
// otherwise open another folder level, and the camera folder ends in the serial's last four
// characters.
TEST_F(ProjectSettings, aPlainProjectFilesByDayBatchOwnerAndCamera)
{
    existing("Day 2/01");
    existing("Day 2/02 Lunch");
    m_notes = {{"Day 2", "Keynote/AM"}};
    const SourceFile file = shot("CARD", "DSC_0001.NEF", 2, "SN4711");
    const auto built = build({card("CARD", {file})});
    ASSERT_TRUE(built.settings);
    const IngestSettings &settings = *built.settings;
    EXPECT_EQ(settings.photoFolder(file, 0), "Day 2/03 Keynote-AM/Lead/Z8 (4711)");
    EXPECT_EQ(settings.primary, m_project.folder);
    EXPECT_FALSE(settings.backup);
    EXPECT_EQ(settings.incrementalWithin, QStringList{m_project.folder});
    EXPECT_EQ(settings.layout, IngestSettings::Layout::direct);
    EXPECT_TRUE(settings.flattenCards);
    EXPECT_EQ(settings.renameTemplate.text(), "{original}");
    // No folder plan is set here, so there is no key function; the test with a plan below gets
    // one.
    EXPECT_FALSE(built.planBatchKey);
}

// Batches are counted within the owner's folder, so the note's key is "Day 2/Lead" instead of "Day
// 2". The camera folder now carries the owner's name and a camera letter as well.
TEST_F(ProjectSettings, photographerFirstPutsTheOwnerAboveTheBatch)
{
    m_project.photographerFirst = true;
    existing("Day 2/Lead/01");
    existing("Day 2/Lead/02");
    m_notes = {{"Day 2/Lead", "Keynote/AM"}};
    const SourceFile file = shot("CARD", "DSC_0001.NEF", 2, "SN4711");
    // A file whose metadata could not be read lands beside the card's other files.
    SourceFile unread = shot("CARD", "DSC_0002.NEF", 2, QString());
    const auto built = build({card("CARD", {file, unread})});
    EXPECT_EQ(built.settings->photoFolder(file, 0), "Day 2/Lead/03 Keynote-AM/Lead Camera A (Z8 4711)");
    EXPECT_EQ(built.settings->photoFolder(unread, 0), "Day 2/Lead/03 Keynote-AM/Lead Camera A (Z8 4711)");
}

// A new batch is one above the highest on disk and grows past two digits, 99 giving 100. An
// unfinished batch, keyed by project folder and day, is continued under its full name "04 Gala".
// An empty target overrides that and starts 05, while a missing target does not. A note of blanks
// adds nothing to the number.
TEST_F(ProjectSettings, batchNumbersTargetsAndNotes)
{
    const SourceFile file = shot("CARD", "DSC_0001.NEF", 1, "SN4711");
    struct Case
    {
        const char *name;
        QStringList folders;
        QMap<QString, QString> notes, targets, unfinished;
        QString batch;
    };
    const QList<Case> cases = {
        {"first", {}, {}, {}, {}, "01"},
        {"hundredth", {"Day 1/99 Late"}, {}, {}, {}, "100"},
        {"chosenTarget", {"Day 1/01"}, {}, {{"Day 1", "01"}}, {}, "01"},
        {"unfinishedContinued", {"Day 1/04 Gala"}, {}, {}, {{m_project.folder + "|Day 1", "04 Gala"}}, "04 Gala"},
        {"emptyTargetStartsNew", {"Day 1/04 Gala"}, {}, {{"Day 1", ""}}, {{m_project.folder + "|Day 1", "04 Gala"}}, "05"},
        {"blankNote", {}, {{"Day 1", "  "}}, {}, {}, "01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Folders left by the case before would raise the next batch number, so each case starts
        // from an empty place.
        QDir(m_project.folder).removeRecursively();
        for (const QString &folder : c.folders)
            existing(folder);
        IngestSettingsBuilder::Input input;
        input.project = m_project;
        input.batchNotes = c.notes;
        input.batchTarget = c.targets;
        input.unfinishedBatches = c.unfinished;
        input.cards = {card("CARD", {file})};
        const auto built = IngestSettingsBuilder::build(input);
        EXPECT_EQ(built.settings->photoFolder(file, 0), "Day 1/" + c.batch + "/Lead/Z8 (4711)");
    }
}

// The card OLD holds a photo that already lies in "Card 2 - Lead" with the same name and size. The
// card is therefore taken as card 2 again, and its other photo goes to that card's "Ingest 2"
// folder. The card NEW matches nothing and gets 3, the first number after 1 and 2.
TEST_F(ProjectSettings, aPlanWithParentAndCardStepKnowsACardSeenBefore)
{
    FolderPlan plan;
    plan.parent = QStringLiteral("RAW");
    for (auto kind : {FolderPlan::Step::Kind::day, FolderPlan::Step::Kind::batch, FolderPlan::Step::Kind::card})
        plan.steps.append(FolderPlan::Step{QUuid::createUuid(), kind});
    m_project.folderPlan = plan;
    existing("Day 2/01/Card 1 - Lead");
    TestFiles::put(m_project.folder + "/RAW/Day 2/01/Card 2 - Lead/DCIM/DSC_0001.NEF", "12345");
    // Choosing batch 01 keeps the build in the batch that holds the earlier cards; without a
    // target a new batch would be started.
    m_targets = {{"Day 2", "01"}};
    const SourceFile seen = shot("OLD", "DSC_0001.NEF", 2, "SN4711");
    const SourceFile more = shot("OLD", "DSC_0002.NEF", 2, "SN4711");
    const SourceFile fresh = shot("NEW", "DSC_0100.NEF", 2, "SN4711");
    const auto built = build({card("OLD", {seen, more}), card("NEW", {fresh})});
    EXPECT_EQ(built.settings->photoFolder(more, 0), "Day 2/01/Card 2 - Lead - Ingest 2");
    EXPECT_EQ(built.settings->photoFolder(fresh, 1), "Day 2/01/Card 3 - Lead");
    EXPECT_EQ(built.settings->primary, m_project.folder + "/RAW");
    ASSERT_TRUE(built.planBatchKey);
    // The key names the place in which batches are counted, here the day, without a batch number.
    EXPECT_EQ((*built.planBatchKey)(fresh, 1), "Day 2");
}

// The earlier copy lies under Day 2 although the photo is dated 13 June, the shoot's first day.
// The card is still recognised and keeps number 1 on both days, and the second card gets 2 even
// though Day 1 has no folder yet.
TEST_F(ProjectSettings, weddingCardsGoBackIntoTheirFolderAndNewOnesAreNumbered)
{
    m_project.wedding = true;
    Project::Shoot shoot;
    shoot.date = QDateTime(QDate(2026, 6, 13), QTime(0, 0), Qt::LocalTime);
    shoot.clients = QStringLiteral("Anna & Ben");
    shoot.kind = QStringLiteral("Wedding");
    shoot.days = 2;
    m_project.shoots = QList<Project::Shoot>{shoot};
    const QString folder = shoot.folderName();
    TestFiles::put(m_project.folder + u'/' + folder + "/Day 2/Card 1 - Lead/DCIM/100NIKON/DSC_0001.NEF", "12345");
    const SourceFile saturday = shot("LEAD", "DSC_0001.NEF", 13, "SN4711");
    const SourceFile sunday = shot("LEAD", "DSC_0002.NEF", 14, "SN4711");
    const SourceFile second = shot("SECOND", "DSC_0500.NEF", 13, "SN9999");
    IngestSettingsBuilder::Card lead = card("LEAD", {saturday, sunday});
    const auto built = build({lead, card("SECOND", {second})});
    EXPECT_EQ(built.settings->photoFolder(saturday, 0), folder + "/Day 1/Card 1 - Lead");
    EXPECT_EQ(built.settings->photoFolder(sunday, 0), folder + "/Day 2/Card 1 - Lead");
    EXPECT_EQ(built.settings->photoFolder(second, 1), folder + "/Day 1/Card 2 - Second");
}

// The project covers 1 to 3 June, so 20 June is outside. Only the start of the path is checked,
// which leaves the folders below it open.
TEST_F(ProjectSettings, outsideTheProjectDaysAPhotoGoesToItsOffDateFolder)
{
    const SourceFile early = shot("CARD", "DSC_0001.NEF", 20, "SN4711");
    const auto built = build({card("CARD", {early})});
    EXPECT_TRUE(built.settings->photoFolder(early, 0).startsWith(IngestSettings::offDateFolder(early.captureDate)));
}

TEST(IngestSettingsOutsideProjects, needAPrimaryAndTakeTheWindowsOptions)
{
    IngestSettingsBuilder::Input input;
    input.job = QStringLiteral(" \tGala ");
    input.renameTemplate = QStringLiteral("{seqn}_{original}");
    // Without a project there is no folder to fall back on, so a missing primary yields no
    // settings.
    EXPECT_FALSE(IngestSettingsBuilder::build(input).settings);
    input.primary = QStringLiteral("/srv/photos");
    input.backup = QStringLiteral("/srv/backup");
    // The template and the backup are given, but their options are still off: names stay
    // "{original}", no sequence number is used and no backup is set. The blanks and the tab around
    // the job are trimmed from the folder name.
    const auto off = IngestSettingsBuilder::build(input).settings;
    ASSERT_TRUE(off);
    EXPECT_EQ(off->folder, "Gala");
    EXPECT_EQ(off->renameTemplate.text(), "{original}");
    EXPECT_FALSE(off->seqn);
    EXPECT_FALSE(off->backup);
    ASSERT_TRUE(off->pm);
    input.options.rename = true;
    input.options.secondary = true;
    // This option wins over the incremental option set to false on the next line, so the result is
    // incremental.
    input.options.liveForcesIncremental = true;
    input.options.incremental = false;
    const auto on = IngestSettingsBuilder::build(input).settings;
    EXPECT_EQ(on->renameTemplate.text(), "{seqn}_{original}");
    EXPECT_TRUE(on->seqn);
    EXPECT_EQ(on->backup, "/srv/backup");
    EXPECT_TRUE(on->incremental);
}

} // namespace
