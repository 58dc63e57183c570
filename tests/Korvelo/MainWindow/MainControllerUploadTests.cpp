// Uploads from the sheet to a real SFTP server on loopback (OpenSSH's sshd), logging in as
// the upload test account: the JPEGs the saved export job makes, or the photos' own files.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/DeliveryWindows/UploadModel.h"
#include "Korvelo/DeliveryWindows/UploadView.h"
#include "Korvelo/MainWindow/FeatureCommands/UploadCommand.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/Info/InfoView.h"
#include "Korvelo/MetadataWindows/MacButton.h"
#include "KorveloCore/Export/ExportJob.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/TestAccountDelivery.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/SftpTestServer.h"
#include "tests/support/UploadTestAccount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

class MainControllerUpload : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (!account.isReady())
            GTEST_SKIP() << account.reason().toStdString();
        server = std::make_unique<SftpTestServer>(account);
        if (!server->isRunning())
            GTEST_SKIP() << server->reason().toStdString();
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        for (const QString &key : keys)
            Defaults::standard().remove(key);
        controller.sheetOutput().delivery = std::make_shared<TestAccountDelivery>();
        controller.setGrid(&grid);
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert.message + QStringLiteral(" | ") + alert.informative);
            return 0;
        });
        sftp.name = QStringLiteral("Client server");
        sftp.host = QStringLiteral("127.0.0.1");
        sftp.port = server->port();
        sftp.user = UploadTestAccount::name;
    }
    void TearDown() override
    {
        qunsetenv("TMPDIR");
        for (const QString &key : keys)
            Defaults::standard().remove(key);
        LibraryTest::TearDown();
    }

    void show()
    {
        controller.setLibrary(open());
        grid.reloadData();
    }
    // Waits for the end of the upload: the banner's words, or the alert.
    QString outcome()
    {
        EXPECT_TRUE(Wait::until([&] { return !alerts.isEmpty() || !banner().isEmpty(); }, std::chrono::minutes(1)));
        return alerts.isEmpty() ? banner() : alerts.join(QLatin1Char('\n'));
    }
    QString banner() const { return controller.windowMessages().banner().text.trimmed(); }
    // Every file below the server's folder, as relative paths.
    QStringList arrived(const QString &under = QStringLiteral("a")) const
    {
        QStringList files;
        const QDir root(server->root() + QLatin1Char('/') + under);
        for (QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files.append(root.relativeFilePath(it.next()));
        files.sort();
        return files;
    }
    // The account's folder on the server, emptied; the folder itself only root may make.
    void emptyServer() const
    {
        const QDir root(server->root() + QStringLiteral("/a"));
        for (const QFileInfo &entry : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
    }
    static QStringList transferred()
    {
        QStringList paths = Defaults::standard().stringListValue(QStringLiteral("transferredPaths")).value_or(QStringList());
        paths.sort();
        return paths;
    }

    const QStringList keys{QStringLiteral("transferredPaths"), ExportJob::defaultsKey, QStringLiteral("seqn"),
                           UploadModel::selectedKey, UploadModel::sendJPEGsKey, QStringLiteral("uploadConnections")};
    UploadTestAccount account;
    std::unique_ptr<SftpTestServer> server;
    QTemporaryDir temporary;
    GridView grid;
    MainController controller;
    QStringList alerts;
    UploadConnection sftp;
};

} // namespace

// A headline and a city that would climb out of the run folder and the remote folder, a
// line feed in the name: one cleanly named JPEG inside the folder, nothing left behind.
TEST_F(MainControllerUpload, NamesAndFolderFilledFromOutsideTextStayOneCleanNameEach)
{
    const QString photo = Fixtures::writeJpegWithXmp(
        folder(), QStringLiteral("IMG_0001.jpg"),
        {.properties = {{"photoshop:Headline", "../x\n!rm"}, {"photoshop:City", "../../etc"}}});
    show();
    ExportJob job;
    job.renameOn = true;
    job.rename = QStringLiteral("{headline}");
    ExportJob::setSaved(job);
    sftp.folder = QStringLiteral("a/{city}");
    controller.sheetOutput().runUpload(sftp, true, {0}, controller.library());
    EXPECT_EQ(outcome(), "Uploaded 1 photo to Client server");
    EXPECT_EQ(arrived(), QStringList{"etc/x-!rm.jpg"});
    EXPECT_EQ(transferred(), QStringList{photo});
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "the run folder is gone and nothing was written beside it";
}

// The cases of what goes: JPEGs named alike get free names, "{seqn}" numbers from the
// stored sequence, original files go with their pair, and a server that can't be reached
// keeps the numbers taken and marks nothing.
TEST_F(MainControllerUpload, WhatIsSentAndWhatIsMarked)
{
    const QString one = Fixtures::writeJpeg(folder(), QStringLiteral("A.jpg"));
    Fixtures::writeJpeg(folder(), QStringLiteral("B.jpg")); // the RAW's pair
    const QString raw = LibraryTest::raw(QStringLiteral("B"));
    show();
    const int a = indexOf(*controller.library(), QStringLiteral("A.jpg"));
    const int b = indexOf(*controller.library(), QStringLiteral("B.CR3"));
    const struct
    {
        const char *name;
        QString rename; // empty: renaming off
        bool jpegs;
        bool reachable;
        QString outcome;
        QStringList arrived;
        QStringList transferred;
        QString seqnAfter;
    } cases[] = {
        {"one name for both", "Smith", true, true, "Uploaded 2 photos to Client server",
         {"Smith-A.jpg", "Smith.jpg"}, {one, raw}, "0001"},
        {"numbered", "Smith {seqn}", true, true, "Uploaded 2 photos to Client server",
         {"Smith 0001.jpg", "Smith 0002.jpg"}, {one, raw}, "0003"},
        {"originals", "", false, true, "Uploaded 2 photos to Client server",
         {"A.jpg", "B.CR3", "B.jpg", "B.xmp"}, {one, raw}, "0001"},
        {"unreachable", "{seqn}", true, false, "The upload to Client server didn't finish | ", {}, {}, "0003"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        emptyServer();
        for (const QString &key : keys)
            Defaults::standard().remove(key);
        alerts.clear();
        controller.windowMessages().showBanner(QString(), true, false);
        ExportJob job;
        job.renameOn = !row.rename.isEmpty();
        job.rename = row.rename;
        ExportJob::setSaved(job);
        UploadConnection to = sftp;
        to.folder = QStringLiteral("/a");
        if (!row.reachable)
            to.port = 1;
        controller.sheetOutput().runUpload(to, row.jpegs, {a, b}, controller.library());
        EXPECT_TRUE(outcome().startsWith(row.outcome)) << outcome().toStdString();
        EXPECT_EQ(arrived(), row.arrived);
        EXPECT_EQ(transferred(), row.transferred);
        EXPECT_EQ(SequenceNumber::current().text(), row.seqnAfter);
    }
}

// The upload sheet sends the photos it was opened for to the chosen connection; the Info
// window's upload sends at once to the connection the sheet left chosen, or opens the
// sheet on the Info window when there is none.
TEST_F(MainControllerUpload, TheSheetAndTheInfoWindowReachTheServer)
{
    const QString photo = Fixtures::writeJpeg(folder(), QStringLiteral("A.jpg"));
    show();
    sftp.folder = QStringLiteral("/a");
    UploadConnection::setSaved({sftp});
    Defaults::standard().setValue(UploadModel::selectedKey, sftp.id.toString(QUuid::WithoutBraces));
    Defaults::standard().setValue(UploadModel::sendJPEGsKey, false);
    UploadCommand(controller.commandNeighbours()).present({0}, nullptr);
    auto *view = controller.window()->findChild<UploadView *>();
    ASSERT_TRUE(view);
    QPushButton *upload = named<QPushButton>(view, QStringLiteral("Upload"));
    ASSERT_TRUE(upload && upload->isEnabled());
    upload->click();
    EXPECT_EQ(outcome(), "Uploaded 1 photo to Client server");
    EXPECT_EQ(arrived(), QStringList{"A.jpg"});

    emptyServer();
    controller.windowMessages().showBanner(QString(), true, false);
    Defaults::standard().remove(UploadModel::sendJPEGsKey);
    controller.sheetOutput().uploadAfterInfoSave(0, nullptr);
    EXPECT_EQ(outcome(), "Uploaded 1 photo to Client server");
    EXPECT_EQ(arrived(), QStringList{"A.jpg"}) << "a JPEG made by the export job, unset meaning JPEGs";
    EXPECT_EQ(transferred(), QStringList{photo});

    QList<int> presented;
    QWidget infoWindow;
    QWidget *presentedOn = nullptr;
    controller.sheetOutput().presentUpload = [&](const QList<int> &photos, QWidget *on) {
        presented = photos;
        presentedOn = on;
    };
    UploadConnection::setSaved({});
    controller.sheetOutput().uploadAfterInfoSave(0, &infoWindow);
    EXPECT_EQ(presented, QList<int>{0});
    EXPECT_EQ(presentedOn, &infoWindow);
    controller.sheetOutput().uploadAfterInfoSave(5, &infoWindow);
    EXPECT_EQ(presented, QList<int>{0}) << "an index outside the sheet does nothing";
}

// Save, Upload & Next in the Info window, wired as the program wires it: the headline just
// typed names the JPEG that arrives.
TEST_F(MainControllerUpload, TheInfoWindowsUploadCarriesWhatItJustSaved)
{
    Fixtures::writeJpeg(folder(), QStringLiteral("A.jpg"));
    Fixtures::writeJpeg(folder(), QStringLiteral("B.jpg"));
    show();
    ExportJob job;
    job.renameOn = true;
    job.rename = QStringLiteral("{headline}");
    ExportJob::setSaved(job);
    sftp.folder = QStringLiteral("/a");
    UploadConnection::setSaved({sftp});
    Defaults::standard().setValue(UploadModel::selectedKey, sftp.id.toString(QUuid::WithoutBraces));
    controller.metadataPanels().uploadAfterInfoSave = [this](int photo) {
        controller.sheetOutput().uploadAfterInfoSave(photo, controller.metadataPanels().infoWindow());
    };
    grid.setSelection({0});
    controller.metadataPanels().showInfo();
    HostedWindow *window = controller.metadataPanels().infoWindow();
    ASSERT_TRUE(window);
    auto *view = window->findChild<InfoView *>();
    auto *model = window->findChild<InfoModel *>();
    ASSERT_TRUE(view && model);
    model->setValue(QStringLiteral("Headline"), QStringLiteral("Ceremony"));
    MacButton *button = view->button(QStringLiteral("Save, Upload & Next ▶"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(outcome(), "Uploaded 1 photo to Client server");
    EXPECT_EQ(arrived(), QStringList{"Ceremony.jpg"});
    EXPECT_EQ(model->k(), 1) << "on to the next photo";
    window->close();
}
