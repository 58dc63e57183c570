/*
 * Checks what an ingest into a project adds to the plain one: settings built in the background,
 * linked projects, copy and backup folders, templates and the rename example, along with camera
 * clock corrections. The fixture saves a three-day project in a temporary folder, and most tests
 * hand it to a model, add a folder with one photo and wait until it is read or planned. Folder
 * dialogs and alerts are replaced by functions, so changing a destination runs through without a
 * window. The time zone is fixed, because project days and capture times are local.
 */
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScopedTimeZone.h"

#include <QDir>
#include <QFileInfo>

namespace {

class IngestProject : public IngestModelFixture
{
protected:
    void SetUp() override
    {
        IngestModelFixture::SetUp();
        // A static switch that reaches every model in the process, so TearDown has to put it back.
        IngestModel::ignoreVolumes = true;
        // The temporary folder may be reached through a symbolic link. Expected paths are compared
        // as text, so they must start from the resolved one.
        m_base = QDir(m_root.path()).canonicalPath();
        m_project.name = QStringLiteral("Summit");
        // Local midnight of 14 June: with three days, the project runs to 16 June, and the photo
        // of the 15th falls on Day 2.
        m_project.firstDay = QDateTime(QDate(2024, 6, 14), QTime(0, 0), Qt::LocalTime);
        m_project.days = 3;
        m_project.folder = m_base + QStringLiteral("/Summit");
        QDir().mkpath(m_project.folder);
        // Saved to disk, not just held in memory, because tests load the project back from its
        // folder.
        m_project.save();
    }

    void TearDown() override
    {
        IngestModel::ignoreVolumes = false;
        IngestModelFixture::TearDown();
    }

    // A folder of one JPEG taken 2024-06-15 14:30:05.42 (local time) by a camera without
    // serial number.
    QString shots()
    {
        const QString folder = m_base + QStringLiteral("/card");
        QDir().mkpath(folder);
        Fixtures::writeJpeg(folder, QStringLiteral("IMG_0001.JPG"));
        return folder;
    }

    // A model whose folder chooser answers `answers` in turn and whose alerts are kept.
    std::unique_ptr<IngestModel> modelChoosing(QStringList answers)
    {
        auto model = std::make_unique<IngestModel>();
        // The lambda owns its copy of the answers and uses them up, hence `mutable`. Once they are
        // gone it returns no folder.
        model->setFolderChooser([answers](const QString &, const QString &) mutable -> std::optional<QString> {
            return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
        });
        // Captures the fixture, so the model must not outlive the test.
        model->setAlert([this](const QString &message, const QString &) { m_alerts.append(message); });
        model->setProject(m_project);
        return model;
    }

    // Declared first, so the zone is in place before the other members are built and is restored
    // after they are gone.
    ScopedTimeZone m_zone{"Europe/Berlin"};
    QTemporaryDir m_root;
    QString m_base;
    Project m_project;
    QStringList m_alerts;
};

struct ClockCase
{
    const char *name;
    // Seconds to add to the capture time. Empty means that no offset is known for the camera.
    std::optional<double> offset;
    QTime local;
};

class ClockCorrections : public IngestProject, public testing::WithParamInterface<ClockCase>
{
};

TEST_P(ClockCorrections, moveTheLocalCaptureTimeOrLeaveIt)
{
    IngestModel model;
    model.setClassic(true);
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    model.addSource(shots(), false, std::nullopt);
    ASSERT_TRUE(allRead(model, 1));
    model.options().setClockSync(true);
    // The offsets are looked up by camera key. Asking clockKeys() for it keeps the test
    // independent of how a camera without serial number is named.
    const QString key = IngestNames::clockKeys(*model.sources().first().files).first();
    model.clocks().setOffsets({{key, GetParam().offset}});
    const QList<SourceFile> files = model.correctedFiles(model.sources().first());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().captureDate.toLocalTime().time(), GetParam().local);
}

// An offset of -3600 moves 14:30:05.42 to 13:30:05.42. The 4 ms of tooSmallToTell lie below the
// hundredths the photo's time is written in, so the time must stay at exactly 420 ms. NaN and a
// missing offset leave the time alone as well, rather than making it invalid.
INSTANTIATE_TEST_SUITE_P(IngestModel, ClockCorrections,
                         testing::Values(ClockCase{"anHourBack", -3600.0, QTime(13, 30, 5, 420)},
                                         ClockCase{"tooSmallToTell", 0.004, QTime(14, 30, 5, 420)},
                                         ClockCase{"notANumber", std::nan(""), QTime(14, 30, 5, 420)},
                                         ClockCase{"noClockShot", std::nullopt, QTime(14, 30, 5, 420)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IngestProject, theBackgroundBuildPublishesWhatTheMainThreadWouldBuild)
{
    // Stored to be overruled: with this filter a classic ingest would read locked files only.
    Defaults::standard().setValue("ingestPMLock", IngestSettings::toString(IngestSettings::LockFilter::locked));
    IngestModel model;
    model.setProject(m_project);
    EXPECT_TRUE(model.projectMode());
    model.addSource(shots(), false, std::nullopt);
    ASSERT_TRUE(allRead(model, 1));
    // A project ingest reads every file, locked or not.
    EXPECT_EQ(model.sources().first().readFor, IngestModel::LockFilter::both);
    model.setBatchNotes({{"Day 2", "Keynote"}});
    model.replan(); // at once rather than after the typing pause; earlier plans are dropped
    ASSERT_TRUE(planned(model));
    ASSERT_TRUE(model.settings());
    const SourceFile file = model.sources().first().files->first();
    // Built here on the calling thread from the same state, to compare with the settings the
    // background plan has published.
    const auto here = model.buildSettings();
    EXPECT_EQ(model.settings()->photoFolder(file, 0), here->photoFolder(file, 0));
    // Pins the text too, since two equal but wrong folders would pass the line above. The photo of
    // 15 June lies on the second day, and the note for that day follows the number 01.
    EXPECT_EQ(here->photoFolder(file, 0), "Day 2/01 Keynote/Unnamed Canon EOS R5/Canon EOS R5");
}

TEST_F(IngestProject, aLinkedProjectIsTakenFromItsHomeAndANewFolderForgetsTheLeftOutFolders)
{
    // Makes a second place for the project, whose loaded form points back through `home` to the
    // project's own folder.
    const QString location = m_project.makeLocation(m_base + "/Drive");
    const std::optional<Project> linked = Project::load(location);
    ASSERT_TRUE(linked && linked->home);
    IngestModel model;
    model.setLeftOutFolders({"Day 1/01"});
    model.setProject(*linked);
    ASSERT_TRUE(model.project());
    // The model must work on the home project. Keeping the link would save later changes to the
    // copy on the drive.
    EXPECT_EQ(model.project()->folder, m_project.folder);
    EXPECT_FALSE(model.project()->home);
    EXPECT_TRUE(model.leftOutFolders().isEmpty());
    model.setLeftOutFolders({"Day 1/01"});
    model.setProject(model.project()); // the same folder keeps them
    EXPECT_EQ(model.leftOutFolders().size(), 1);
}

TEST_F(IngestProject, changingTheCopyDestinationKeepsEveryEarlierOne)
{
    const QString a = m_base + "/A", b = m_base + "/B", c = m_base + "/C";
    for (const QString &folder : {a, b, c})
        QDir().mkpath(folder);
    auto model = modelChoosing({a, b, c});
    for (int i = 0; i < 3; ++i)
        model->changeCopyTo();
    ASSERT_TRUE(model->project());
    // The project's name is added to the chosen folder. Each change sets copyTo and appends to the
    // locations, so A and B stay on the list in the order they were chosen.
    EXPECT_EQ(model->project()->copyTo, c + "/Summit");
    EXPECT_EQ(model->project()->locations, (QStringList{a + "/Summit", b + "/Summit", c + "/Summit"}));
    // Loaded afresh from disk: the change must be saved with the project, not just held by the
    // model.
    EXPECT_EQ(Project::load(m_project.folder)->copyTo, c + "/Summit");
    EXPECT_TRUE(m_alerts.isEmpty());

    // The project folder itself takes the copies back home.
    auto home = modelChoosing({m_project.folder});
    home->changeCopyTo();
    EXPECT_FALSE(home->project()->copyTo);
}

struct BackupCase
{
    const char *name;
    const char *chosen; // relative to the temporary folder
    bool refused;
};

class BackupTargets : public IngestProject, public testing::WithParamInterface<BackupCase>
{
};

// A backup inside the project or the folder the copies go to would be read as part of the
// project, each photo twice, and mirrored into itself.
TEST_P(BackupTargets, insideTheProjectOrItsCopiesAreRefused)
{
    // Gives the project a copy folder outside its own, so that both forbidden places exist.
    m_project.copyTo = m_base + "/Copies/Summit";
    m_project.save();
    auto model = modelChoosing({m_base + u'/' + GetParam().chosen});
    model->changeBackup();
    if (GetParam().refused) {
        EXPECT_EQ(m_alerts, QStringList{"The backup can't be the project's own folder"});
        // A refusal tells the user and leaves the project without a backup, not with a half-made
        // one.
        EXPECT_FALSE(model->project()->backupPath);
    } else {
        EXPECT_TRUE(m_alerts.isEmpty());
        // The project's name is added to the chosen folder, and the resulting folder is created
        // right away.
        EXPECT_EQ(model->project()->backupPath, m_base + "/Drive/Summit");
        EXPECT_TRUE(QFileInfo(m_base + "/Drive/Summit").isDir());
    }
}

// "Copies" lies outside the folder of the copies, yet it is refused: with the project's name
// added, the backup would land in Copies/Summit, which is that very folder. A check of the chosen
// folder alone would let it through.
INSTANTIATE_TEST_SUITE_P(IngestModel, BackupTargets,
                         testing::Values(BackupCase{"theProject", "Summit", true},
                                         BackupCase{"insideTheProject", "Summit/Backups", true},
                                         BackupCase{"theCopies", "Copies", true},
                                         BackupCase{"insideTheCopies", "Copies/Summit/Spare", true},
                                         BackupCase{"anotherDrive", "Drive", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IngestProject, templatesFollowTheModeAndOfferOnlyPlainValuesToNames)
{
    MetadataTemplate global;
    const auto &fields = IPTC::fields();
    // Eight fields are ticked, but the first two have empty values, so six count as filled.
    for (int i = 0; i < 8; ++i) {
        global.apply.insert(fields[i].id);
        global.values.insert(fields[i].id, i < 2 ? QString() : QStringLiteral("v%1").arg(i));
    }
    // A value holding a variable still counts as filled in the summary, but must not be offered to
    // file names as plain text.
    global.values.insert(fields[2].id, QStringLiteral("{city}"));
    MetadataTemplate::setGlobal(global);
    IngestModel model;
    model.setProject(m_project);
    model.setClassic(true);
    EXPECT_FALSE(model.projectMode());
    model.options().setTemplateSource(IngestModel::TemplateSource::global);
    const QStringList filled{fields[2].id, fields[3].id, fields[4].id, fields[5].id};
    // Four filled fields are named and the rest are counted: six less four gives "and 2 more".
    EXPECT_EQ(model.templateSummary(), filled.join(", ") + " and 2 more");
    // While the template is not applied, its values must not reach the names either.
    EXPECT_TRUE(model.nameIPTC().isEmpty());
    model.options().setApplyTemplate(true);
    EXPECT_FALSE(model.nameIPTC().contains(fields[2].id));
    EXPECT_EQ(model.nameIPTC().value(fields[3].id), "v3");
    // The model has a project, but classic mode is on, so there is no project rename to show.
    EXPECT_FALSE(model.projectRenameExample());
}

TEST_F(IngestProject, theRenameExampleUsesTheFirstPhotoOfTheChosenSources)
{
    IngestModel model;
    model.setProject(m_project);
    model.options().setProjectRename(true);
    model.options().setProjectRenameTemplate("{job}_{original}");
    model.addSource(shots(), false, std::nullopt);
    ASSERT_TRUE(allRead(model, 1));
    // {job} gives the project's name and {original} the file name without its extension, which is
    // added again at the end.
    EXPECT_EQ(model.projectRenameExample(), "Summit_IMG_0001.JPG");
}

} // namespace
