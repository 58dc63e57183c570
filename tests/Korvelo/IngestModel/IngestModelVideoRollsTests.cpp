/*
 * Runs whole ingests of a photo card and a video card into a project and checks how video rolls
 * are named, reserved and reported. Each test plans first, names the owners, then emits startNow
 * and looks at the files and the registry left in the project folder. The registry on disk is
 * shared with other ingests, so two tests change it or lock it around the planning. The fixture
 * installs the roll service for the length of a test.
 */
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/IngestModel/Video/VideoProjectRolls.h"
#include "Korvelo/IngestModel/Video/VideoReports.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "tests/support/ImmutableFile.h"

#include <QDirIterator>

namespace {

class IngestModelVideoRolls : public RunFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the roll service is installed
        // only while the base fixture stands.
        RunFixture::SetUp();
        VideoRolls::install(std::make_shared<VideoProjectRolls>());
    }
    void TearDown() override
    {
        VideoRolls::install(nullptr);
        RunFixture::TearDown();
    }

    // A video card: one clip where a Sony camera keeps it.
    static QString videoCard(const QString &root)
    {
        const QString clips = root + "/PRIVATE/M4ROOT/CLIP";
        // QFile does not create missing folders, so the path must exist before the clip is opened
        // for writing.
        QDir().mkpath(clips);
        QFile file(clips + "/C0001.MP4");
        file.open(QIODevice::WriteOnly);
        file.write("clip");
        return root;
    }
};

} // namespace

// The plan was made while A and A001 were free. Once the registry gives both to others, the same
// clip has to end up under B-Cam and B001.
TEST_F(IngestModelVideoRolls, aRollAnotherIngestTookAfterPlanningMakesTheStartPlanAgain)
{
    const Project summit = project("Summit");
    IngestModel model;
    model.setProject(summit);
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Stills", 1), videoCard(m_base + "/Clips")}));
    ASSERT_TRUE(ownersNamed(model));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    // Another ingest into the project gives A and A001 to its own camera and card.
    VideoProject::Registry{{{"other camera", "A"}}, {{"other card", "A001"}}}.save(summit.folder);

    emit model.startNow();
    // The start does not run with the outdated plan: nothing is running right after the signal,
    // and the run follows once the new plan is ready.
    EXPECT_FALSE(model.isRunning());
    ASSERT_TRUE(finished(model));
    QStringList clips;
    for (QDirIterator it(summit.folder + "/Video", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        clips.append(it.next());
    // Exactly one clip shows that nothing was also copied under the roll first planned.
    ASSERT_EQ(clips.size(), 1) << clips.join('\n').toStdString();
    EXPECT_TRUE(clips[0].endsWith("/B-Cam (Camera)/B001/PRIVATE/M4ROOT/CLIP/C0001.MP4")) << clips[0].toStdString();
    const VideoProject::Registry registry = VideoProject::Registry::load(summit.folder);
    EXPECT_EQ(registry.rolls.value("other card"), "A001");
    // The other card's entry survives and this card's roll is added beside it, which makes two.
    EXPECT_EQ(registry.rolls.size(), 2);
}

TEST_F(IngestModelVideoRolls, aRegistryThatCantBeWrittenStopsTheStartAndSaysWhichAndWhy)
{
    const Project summit = project("Summit");
    const QString registry = summit.folder + "/" + VideoProject::Registry::fileName();
    VideoProject::Registry{{{"other camera", "A"}}, {{"other card", "A001"}}}.save(summit.folder);
    // The registry has to be saved before this line, as an immutable file refuses writes. Setting
    // the flag takes a privilege and a file system that supports it, hence the skip.
    const ImmutableFile unchangeable(registry);
    if (!unchangeable.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    IngestModel model;
    QStringList alerts;
    // Both parts of an alert are joined, so the checks below find the path and the reason in
    // whichever part carries them.
    model.setAlert([&](const QString &message, const QString &informative) { alerts.append(message + " " + informative); });
    model.setProject(summit);
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Stills", 1), videoCard(m_base + "/Clips")}));
    ASSERT_TRUE(ownersNamed(model));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();

    emit model.startNow();
    EXPECT_FALSE(model.isRunning()) << "no card starts with a roll nobody reserved";
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(registry)) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains("Operation not permitted")) << alerts[0].toStdString();
    // The refusal comes before any copying, so not even the Video folder exists.
    EXPECT_FALSE(QFileInfo::exists(summit.folder + "/Video"));
}

// Clips met on a photo card leave their roll's hash list and report, and the model lists
// what was written.
TEST_F(IngestModelVideoRolls, theClipsOfAPhotoIngestLeaveTheirRollsReports)
{
    // Only the report writer is replaced in a copy of the current services; the others stay as
    // they were.
    IngestServices services = IngestServices::current();
    services.videoReports = VideoReports::write;
    IngestServices::setCurrent(std::move(services));
    const Project summit = project("Summit");
    IngestModel model;
    model.setProject(summit);
    ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + "/Stills", 1), videoCard(m_base + "/Clips")}));
    ASSERT_TRUE(ownersNamed(model));
    emit model.startNow();
    ASSERT_TRUE(finished(model));
    const bool written = Wait::until([&] { return !model.runner().videoReportsWritten().isEmpty(); });
    IngestServices::setCurrent(IngestServices::standIns());
    ASSERT_TRUE(written);
    QStringList names;
    for (const QString &file : model.runner().videoReportsWritten())
        names.append(QFileInfo(file).fileName());
    EXPECT_EQ(names.size(), 2) << names.join('\n').toStdString();
    EXPECT_TRUE(names.contains("A001.mhl")) << names.join('\n').toStdString();
    for (const QString &file : model.runner().videoReportsWritten())
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}
