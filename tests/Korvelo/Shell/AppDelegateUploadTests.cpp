// A running upload as the application routes it, against OpenSSH's sshd on loopback whose
// file process (sftp-server) is stopped, so the upload waits on it while the connection
// still answers: its own row in the Tasks list, which an export started meanwhile keeps;
// Cancel on that row ends it at once; a quit asks first and, told to, cancels it.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Delivery/Uploader.h"
#include "KorveloCore/Export/ExportJob.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/TestAccountDelivery.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SftpTestServer.h"
#include "tests/support/UploadTestAccount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppDelegateUpload : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (!account.isReady())
            GTEST_SKIP() << account.reason().toStdString();
        server = std::make_unique<SftpTestServer>(account, SftpTestServer::Kind::fileProcessApart);
        if (!server->isRunning())
            GTEST_SKIP() << server->reason().toStdString();
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        delegate.didFinishLaunching();
        main().sheetOutput().delivery = std::make_shared<TestAccountDelivery>();
        main().setGrid(&grid);
        to.name = QStringLiteral("Client server");
        to.host = QStringLiteral("127.0.0.1");
        to.port = server->port();
        to.user = UploadTestAccount::name;
        to.folder = held();
    }
    void TearDown() override
    {
        qunsetenv("TMPDIR");
        LibraryTest::TearDown();
    }

    MainController &main() { return delegate.main(); }
    Sidebar &navigator() { return *main().views().navigator; }
    QString held() const { return server->root() + QStringLiteral("/a"); }
    QStringList onServer() const { return QDir(held()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // A photo's own file of 64 MB goes up, and the server's file process is stopped as
    // soon as the session has one: the upload then waits on it.
    void startStalledUpload()
    {
        touch(QStringLiteral("Big.CR3"), QByteArray(64 * 1024 * 1024, 'r'));
        main().setLibrary(open());
        grid.reloadData();
        main().sheetOutput().runUpload(to, false, {indexOf(*main().library(), QStringLiteral("Big.CR3"))}, main().library());
        ASSERT_TRUE(Wait::until([&] { return server->daemon().freezeSessions(SftpTestServer::fileProcess) > 0; },
                                std::chrono::minutes(1)));
    }
    // The Cancel button of the row titled `title`, none while no row offers one.
    QPushButton *cancelOf(const QString &title)
    {
        const RowList &list = *navigator().tasksList();
        for (int row = 0; row < list.count(); ++row)
            for (QPushButton *button : list.rowView(row)->findChildren<QPushButton *>())
                if (button->accessibleName() == QStringLiteral("Cancel") && button->accessibleDescription() == title)
                    return button;
        return nullptr;
    }
    QStringList titles()
    {
        QStringList shown;
        for (const TaskRow &row : navigator().tasks())
            shown.append(row.title);
        return shown;
    }
    QString banner() { return main().windowMessages().banner().text.trimmed(); }

    UploadTestAccount account;
    std::unique_ptr<SftpTestServer> server;
    QTemporaryDir temporary;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    GridView grid;
    UploadConnection to;
};

const QString uploading = QStringLiteral("Uploading to Client server");

} // namespace

// An export started while the upload waits adds its own row; Cancel on the upload's row,
// pressed as a user does, ends the upload well before the quiet limit and leaves nothing.
TEST_F(AppDelegateUpload, EachRunKeepsItsRowAndTheUploadsCancelEndsItAtOnce)
{
    startStalledUpload();
    Fixtures::writeJpeg(folder(), QStringLiteral("A.jpg"));
    main().setLibrary(open());
    const QList<int> photo{indexOf(*main().library(), QStringLiteral("A.jpg"))};
    ExportJob job;
    job.location = ExportJob::Location::Folder;
    job.folderPath = temporary.filePath(QStringLiteral("out"));
    ExportCommand(main().commandNeighbours()).runExport(job, photo, main().sheetTargets().contexts(photo), std::nullopt);
    EXPECT_EQ(titles(), QStringList({uploading, QStringLiteral("Exporting 1 photos")}));
    ASSERT_TRUE(Wait::until([&] { return banner().startsWith(QStringLiteral("Exported")); }, std::chrono::minutes(1)));
    EXPECT_EQ(titles(), QStringList{uploading}) << "the export's end takes only its own row";

    QPushButton *cancel = cancelOf(uploading);
    ASSERT_TRUE(cancel);
    QElapsedTimer pressed;
    pressed.start();
    cancel->click();
    ASSERT_TRUE(Wait::until([&] { return !main().sheetOutput().uploadRunning(); }, std::chrono::minutes(3)));
    EXPECT_LT(std::chrono::milliseconds(pressed.elapsed()), Uploader::quietLimit());
    EXPECT_EQ(banner(), QStringLiteral("The upload to Client server was cancelled"));
    EXPECT_TRUE(titles().isEmpty());
    server->daemon().thawSessions();
    EXPECT_TRUE(onServer().isEmpty()) << onServer().join(' ').toStdString();
}

// Quit asks while the upload runs, as it does for unsaved text: Keep Running keeps the
// program and the upload; Cancel Upload lets the quit go ahead and ends the upload, so no
// process is left without windows waiting on the server.
TEST_F(AppDelegateUpload, QuitAsksAndCancelUploadEndsTheUpload)
{
    startStalledUpload();
    QStringList asked;
    int answer = 0;
    delegate.alertRunner = [&](const Alert &alert) {
        asked.append(alert.message + QStringLiteral(" | ") + alert.buttons.join(QLatin1Char('/')));
        return answer;
    };
    EXPECT_FALSE(delegate.shouldTerminate());
    EXPECT_EQ(asked, QStringList{"An upload is still running | Keep Running/Cancel Upload"});
    EXPECT_TRUE(main().sheetOutput().uploadRunning());
    EXPECT_TRUE(cancelOf(uploading));

    answer = 1;
    EXPECT_TRUE(delegate.shouldTerminate());
    ASSERT_TRUE(Wait::until([&] { return !main().sheetOutput().uploadRunning(); }, std::chrono::minutes(3)));
    server->daemon().thawSessions();
    EXPECT_TRUE(onServer().isEmpty()) << onServer().join(' ').toStdString();
}
