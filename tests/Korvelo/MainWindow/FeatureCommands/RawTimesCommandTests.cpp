#include "Korvelo/MainWindow/FeatureCommands/RawTimesCommand.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/PhotoTools/RawDates.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The commands on the real main window over a folder of real RAWs, in a self-test run:
// no question asked, the end told through the command's callback.
class RawTimesCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"IMG_1.CR2", "IMG_2.CR2"})
            raws.append(ImageFiles::copySample(QStringLiteral("CanonRaw.cr2"), root.path(), QString::fromLatin1(name)));
        ImageFiles::copySample(QStringLiteral("Canon.jpg"), root.path(), QStringLiteral("IMG_3.JPG"));
        original = TestFiles::contents(raws[0]);
        controller.setQuiet(true);
        Beep::setListener([] {});
        controller.sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->visible().size() == 3; }));
    }
    void TearDown() override { Beep::setListener({}); }

    void giveSidecarTimes()
    {
        for (const QString &raw : raws)
            Tools::patchSidecar(Photo(raw), std::nullopt, [](const QString &text) {
                return Tools::patchCaptureDate(text, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 520)));
            });
    }

    // Runs a command on the chosen cells and waits for its end.
    std::pair<int, QStringList> run(void (RawTimesCommand::*command)(), const QStringList &names)
    {
        finished.reset();
        // The sheet sorts by capture time, which the commands change.
        QSet<int> chosen;
        for (int cell = 0; cell < 3; ++cell) {
            controller.sheetTargets().selectCells({cell});
            if (names.contains(controller.library()->photos().at(controller.sheetTargets().opPhotos().at(0)).name()))
                chosen.insert(cell);
        }
        controller.sheetTargets().selectCells(chosen);

        (rawTimes().*command)();
        EXPECT_TRUE(Wait::until([&] { return finished.has_value(); }));
        return finished.value_or(std::pair<int, QStringList>{-1, {}});
    }

    // The command, its end told to `finished`.
    RawTimesCommand rawTimes()
    {
        return RawTimesCommand(controller.commandNeighbours(), [this](int count, const QStringList &failures) { finished = {count, failures}; });
    }

    QString banner() const { return controller.windowMessages().banner().text.trimmed(); }

    QTemporaryDir root;
    QStringList raws;
    QByteArray original;
    MainController controller;
    std::optional<std::pair<int, QStringList>> finished;
};

} // namespace

// What the commands say when there is nothing for them to do.
TEST_F(RawTimesCommandTest, SayWhyNothingIsWritten)
{
    EXPECT_EQ(run(&RawTimesCommand::writeTimesIntoRaws, {"IMG_3.JPG"}).first, 0);
    EXPECT_EQ(banner(), QStringLiteral("No RAW files selected."));
    EXPECT_EQ(run(&RawTimesCommand::writeTimesIntoRaws, {"IMG_1.CR2", "IMG_2.CR2"}).first, 0);
    EXPECT_EQ(banner(), QStringLiteral("No capture time in these photos' sidecars to write."));
    EXPECT_EQ(run(&RawTimesCommand::putBackCameraTimes, {"IMG_1.CR2", "IMG_2.CR2"}).first, 0);
    EXPECT_EQ(banner(), QStringLiteral("None of these RAWs have had a time written in by Korvelo."));
}

// The sidecars' time goes into the RAWs, the camera's comes back from the log, and then
// there is nothing left to put back.
TEST_F(RawTimesCommandTest, WriteThenPutBackGivesTheCameraFiles)
{
    giveSidecarTimes();
    EXPECT_EQ(run(&RawTimesCommand::writeTimesIntoRaws, {"IMG_1.CR2", "IMG_2.CR2", "IMG_3.JPG"}), (std::pair<int, QStringList>{2, {}}));
    EXPECT_EQ(banner(), QStringLiteral("Times written into RAWs: 2 RAW files"));
    for (const QString &raw : raws)
        EXPECT_EQ(RawDates::read(raw)->date, QStringLiteral("2024:05:01 10:00:00"));
    EXPECT_EQ(run(&RawTimesCommand::writeTimesIntoRaws, {"IMG_1.CR2", "IMG_2.CR2"}).first, 0);
    EXPECT_EQ(banner(), QStringLiteral("These RAWs already have their sidecar's time."));

    EXPECT_EQ(run(&RawTimesCommand::putBackCameraTimes, {"IMG_1.CR2", "IMG_2.CR2"}), (std::pair<int, QStringList>{2, {}}));
    for (const QString &raw : raws)
        EXPECT_EQ(TestFiles::contents(raw), original);
    EXPECT_EQ(run(&RawTimesCommand::putBackCameraTimes, {"IMG_1.CR2", "IMG_2.CR2"}).first, 0);
    EXPECT_EQ(banner(), QStringLiteral("None of these RAWs have had a time written in by Korvelo."));
}

// A project whose backup drive is unplugged: the alert names the drive and no file is
// touched, the copies on that drive being due the same times.
TEST_F(RawTimesCommandTest, AnUnpluggedBackupDriveIsNamedAndNothingIsWritten)
{
    giveSidecarTimes();
    QTemporaryDir drive;
    const QString backups = drive.filePath(QStringLiteral("Backups"));
    QDir().mkpath(backups);
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = root.path();
    project.backupPath = backups;
    project.save();
    Project::forgetLookups();
    const QString mountPoint = QFileInfo(drive.path()).canonicalFilePath();
    const QVariant remembered = Defaults::standard().value(Volumes::rememberedDrivesKey);
    Volumes::shared().setFakeMounts({fakeMount(QStringLiteral("/"), QStringLiteral("ext4")), fakeMount(mountPoint, QStringLiteral("ext4"))});
    Volumes::shared().rememberDriveOf(backups);
    Volumes::shared().setFakeMounts({fakeMount(QStringLiteral("/"), QStringLiteral("ext4"))});
    QList<Alert> alerts;
    controller.setQuiet(false);
    controller.windowMessages().setAlertRunner([&](const Alert &alert) {
        alerts.append(alert);
        return 0;
    });

    controller.sheetTargets().selectCells({0, 1, 2});
    rawTimes().writeTimesIntoRaws();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Plug in the backup drive"));
    EXPECT_EQ(alerts[0].informative, QFileInfo(mountPoint).fileName()
                                         + QStringLiteral(" holds the backup copies; they get the same times, so it needs to be connected."));
    for (const QString &raw : raws)
        EXPECT_EQ(TestFiles::contents(raw), original);

    Volumes::shared().useRealMounts();
    Defaults::standard().setValue(Volumes::rememberedDrivesKey, remembered);
    Project::forgetLookups();
}

// Outside a self-test the command waits for the backup to be made, then asks before it
// writes; Cancel leaves every file as it was.
TEST_F(RawTimesCommandTest, WaitsForTheBackupAndAsksFirst)
{
    giveSidecarTimes();
    QList<Alert> alerts;
    controller.setQuiet(false);
    controller.windowMessages().setAlertRunner([&](const Alert &alert) {
        alerts.append(alert);
        return int(alert.buttons.indexOf(Alert::cancel));
    });
    const std::shared_ptr<BackupQueue> queue = BackupQueue::create(root.filePath(QStringLiteral("Pending backups.txt")));
    queue->hold(); // the copy waits, as it does while its drive is busy
    BackupQueue::setShared(queue);
    const QString source = root.filePath(QStringLiteral("IMG_1.CR2"));
    const QByteArray bytes = TestFiles::contents(source);
    queue->add({BackupJob(source, root.filePath(QStringLiteral("Backup/IMG_1.CR2")),
                          QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()), std::nullopt,
                          bytes.size())});

    controller.sheetTargets().selectCells({0, 1, 2});
    rawTimes().writeTimesIntoRaws();
    BackupQueue::setShared(nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("The backup is still being made"));

    rawTimes().writeTimesIntoRaws();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].message, QStringLiteral("Write the capture time into 2 RAW files?"));
    EXPECT_EQ(alerts[1].buttons, (QStringList{QStringLiteral("Write Times"), Alert::cancel}));
    for (const QString &raw : raws)
        EXPECT_EQ(TestFiles::contents(raw), original);
}
