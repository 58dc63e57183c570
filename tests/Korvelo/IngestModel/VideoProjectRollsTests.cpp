/*
 * Checks how the real rolls and their registry fit into the settings of a project ingest. Letters
 * and rolls are first given in a loaded registry and become binding when reserve writes them to
 * the project folder. The second test lets two registries compete for the same roll.
 */
#include "Korvelo/IngestModel/Video/VideoProjectRolls.h"

#include "Korvelo/IngestModel/IngestSettingsBuilder.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/VideoRollsProject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Describes a file without creating it; the tests work from its path, date, camera and serial.
SourceFile cardFile(const QString &path, const QString &serial)
{
    SourceFile made;
    made.url = QStringLiteral("/media/CARD/") + path;
    made.captureDate = QDateTime(QDate(2026, 6, 2), QTime(10, 0), Qt::UTC);
    made.camera = QStringLiteral("FX6");
    made.serial = serial;
    return made;
}

} // namespace

TEST(VideoProjectRolls, aProjectCardsClipsGoToTheirCameraAndRollFolder)
{
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"SN4711", "Lead"}});
    QTemporaryDir root;
    IngestSettingsBuilder::Input input = videoProjectInput(root.path(), std::make_shared<VideoProjectRolls>());
    const QList<SourceFile> files{cardFile("DCIM/100/DSC_0001.JPG", "SN4711"), cardFile("PRIVATE/M4ROOT/CLIP/C0001.MP4", "SN4711"),
                                  cardFile("PRIVATE/M4ROOT/CLIP/C0001M01.XML", "SN4711")};
    input.cards = {{"/media/CARD", "CARD", files, files}};
    const auto built = IngestSettingsBuilder::build(input);
    ASSERT_TRUE(built.settings->videoRoll);
    // The photo beside the clip doesn't matter for the roll. The camera folder shows 4711, the end
    // of the serial SN4711.
    EXPECT_EQ(built.settings->videoRoll(0, {}), QString::fromUtf8("Video/Day 2/Lead/A-Cam (FX6 \u00b74711)/A001"));
    ASSERT_TRUE(built.videoRegistry);
    EXPECT_TRUE(built.videoRegistry->reserve(root.path()));
    // The key names C0001.MP4, not the photo that comes first in the list.
    EXPECT_EQ(VideoProject::Registry::load(root.path()).rolls.value("SN4711|C0001.MP4|0"), "A001");
    Defaults::standard().remove("cameraOwners");
}

TEST(VideoProjectRolls, anIngestWhoseRollWasTakenMeanwhileMustPlanAgain)
{
    QTemporaryDir project;
    const VideoProjectRolls rolls;
    const std::shared_ptr<VideoRolls::Registry> first = rolls.load(project.path());
    // Loaded before either one reserves, so both registries see an empty project and both give out
    // A001.
    const std::shared_ptr<VideoRolls::Registry> second = rolls.load(project.path());
    EXPECT_EQ(first->roll("S1|C0001.MP4|10", first->letter("S1")), "A001");
    EXPECT_EQ(second->roll("S1|C0100.MP4|10", second->letter("S1")), "A001");

    EXPECT_TRUE(first->reserve(project.path()));
    EXPECT_FALSE(second->reserve(project.path())) << "two cards must not share roll A001";
    EXPECT_TRUE(first->reserve(project.path())) << "claiming again changes nothing";

    // Loading anew shows the first card's claim, so this card moves on to A002 and can reserve it.
    const std::shared_ptr<VideoRolls::Registry> again = rolls.load(project.path());
    EXPECT_EQ(again->roll("S1|C0100.MP4|10", again->letter("S1")), "A002");
    EXPECT_TRUE(again->reserve(project.path()));
    EXPECT_EQ(VideoProject::Registry::load(project.path()).rolls.size(), 2);
}
