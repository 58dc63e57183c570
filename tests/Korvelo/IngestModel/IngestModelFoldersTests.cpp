/*
 * Checks which folders the runner names as holding a run's copies, and how it makes the folders a
 * project wants inside its day folders. Both are asked of the runner once the cards are read and
 * planned; no run is started. The project tests share a plan of day and camera folders from
 * plannedProject().
 */
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include <QFileInfo>

namespace {

class IngestFolders : public RunFixture
{
protected:
    // Photos on the project's day and `offDay` photos six days later.
    QString card(int onDay, int offDay)
    {
        fillCard(m_base + "/Card", onDay);
        const QString folder = m_base + "/Card/DCIM/101CANON";
        QDir().mkpath(folder);
        // The number becomes the seconds of the time, padded to two digits, so there can be at
        // most 60 of these photos.
        for (int i = 0; i < offDay; ++i) {
            Fixtures::JpegFields fields;
            fields.dateTimeOriginal = QStringLiteral("2024:06:20 12:00:%1").arg(i, 2, 10, QLatin1Char('0'));
            Fixtures::writeJpeg(folder, QStringLiteral("OFF_%1.JPG").arg(i), fields);
        }
        return m_base + "/Card";
    }

    // A project whose day folders each get an "Edits" folder of their own.
    Project plannedProject(const std::optional<QString> &backup)
    {
        Project p = project();
        FolderPlan plan;
        // Kept in a variable because the "Edits" entry is filed under this step's own key; a
        // second day step would have another.
        const FolderPlan::Step day{QUuid::createUuid(), FolderPlan::Step::Kind::day};
        plan.steps = {day, FolderPlan::Step{QUuid::createUuid(), FolderPlan::Step::Kind::camera}};
        plan.inside.insert(day.key(), {"Edits"});
        p.folderPlan = plan;
        p.backupPath = backup;
        p.save();
        return p;
    }

    // Takes off the temporary folder, whose name changes with each run, so the tables can hold
    // plain paths.
    QStringList relative(const QStringList &folders) const
    {
        QStringList names;
        for (const QString &folder : folders)
            names.append(QDir(m_base).relativeFilePath(folder));
        return names;
    }
};

} // namespace

TEST_F(IngestFolders, keptCardFoldersAreStrippedFromTheFoldersOfCopies)
{
    using Structure = IngestModel::SourceStructure;
    const struct
    {
        Structure structure;
        QStringList folders;
    } cases[] = {
        {Structure::preserve, {"Dest/Job"}}, // Job/DCIM/100CANON/IMG_0001.JPG
        {Structure::ignore, {"Dest"}},       // Job/IMG_0001.JPG: shorter than the card's two folders
    };
    const QString card = fillCard(m_base + "/Card", 2);
    for (const auto &c : cases) {
        IngestModel model;
        model.setPmSourceKind(IngestModel::SourceKind::folders);
        model.options().setPrimary(m_base + "/Dest");
        model.options().setPmCopyInto(IngestModel::CopyInto::named);
        model.options().setPmFolderName("Job");
        model.options().setPmStructure(c.structure);
        ASSERT_TRUE(readAndPlanned(model, {card}));
        ASSERT_TRUE(model.settings());
        EXPECT_EQ(relative(model.runner().copiedFolders(*model.settings())), c.folders) << int(c.structure);
    }
}

TEST_F(IngestFolders, inAProjectOffDatePhotosCountOnlyWhenSetToCopyAndOpen)
{
    const QString source = card(2, 2);
    const QString onDay = "Summit/Day 1/Unnamed Canon EOS R5 Camera A (R5)";
    const QString offDay = "Summit/2024-06-20, not a project day/Unnamed Canon EOS R5 Camera A (R5)";
    using Choice = IngestModel::OffDateChoice;
    // Both choices plan the photos of 20 June, but only copyOpen adds their folder to the list.
    const struct
    {
        Choice choice;
        QStringList folders;
    } cases[] = {{Choice::copy, {onDay}}, {Choice::copyOpen, {onDay, offDay}}};
    for (const auto &c : cases) {
        IngestModel model;
        model.setProject(plannedProject(std::nullopt));
        // Set before the cards are read, so that the plan is made with the choice.
        model.setOffDateChoices({{"2024-06-20", c.choice}});
        ASSERT_TRUE(readAndPlanned(model, {source}));
        ASSERT_TRUE(model.settings());
        EXPECT_EQ(relative(model.runner().copiedFolders(*model.settings())), c.folders);
    }
}

TEST_F(IngestFolders, ownFoldersAreMadeOnTheMainAndTheBackupRootButNeverWhereTheDriveIsGone)
{
    const QString backup = m_base + "/BackupDrive";
    QDir().mkpath(backup);
    const QString source = card(2, 0);
    // The first root exists. Of the second not even the parent does, as when a drive is away.
    for (const QString &root : {backup, m_base + "/Unplugged/Backup"}) {
        IngestModel model;
        const Project p = plannedProject(root);
        model.setProject(p);
        ASSERT_TRUE(readAndPlanned(model, {source}));
        // Made beforehand with something inside, to show that an "Edits" folder already there is
        // not replaced.
        QDir().mkpath(p.folder + "/Day 1/Edits/kept");
        model.runner().makeOwnFolders();
        EXPECT_TRUE(QFileInfo(p.folder + "/Day 1/Edits/kept").isDir()) << "an existing folder is left as it is";
        EXPECT_EQ(QFileInfo(root + "/Day 1/Edits").isDir(), root == backup) << root.toStdString();
    }
    // Making the missing root would leave a folder on this computer that passes for the drive.
    EXPECT_FALSE(QFileInfo::exists(m_base + "/Unplugged"));
}

TEST_F(IngestFolders, aPlanWithoutOwnFoldersMakesNone)
{
    IngestModel model;
    Project p = plannedProject(std::nullopt);
    // The saved file still lists "Edits"; the model is handed this changed copy.
    p.folderPlan->inside.clear();
    model.setProject(p);
    ASSERT_TRUE(readAndPlanned(model, {card(2, 0)}));
    model.runner().makeOwnFolders();
    // Not even the day folder may appear, as nothing has been copied yet.
    EXPECT_FALSE(QFileInfo::exists(p.folder + "/Day 1"));
}
