#include "Korvelo/Shell/ApplicationBus.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/Shell/desktop/ApplicationIdOwned.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

// The real program, started as a user or the desktop would, in this test's own X server,
// session bus and XDG folders.
namespace {

class RunningCopy : public testing::Test
{
protected:
    void TearDown() override
    {
        for (QProcess *process : {&first, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    static void start(QProcess &process, const QStringList &arguments, const QString &folder = QString())
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!folder.isEmpty())
            process.setWorkingDirectory(folder);
        process.start(QStringLiteral(KORVELO_BINARY), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    QProcess first;
    QProcess second;
};

} // namespace

// A second launch hands its files, made absolute against its own folder, to the copy
// that owns the session's application id, and ends.
TEST_F(RunningCopy, ASecondLaunchHandsItsFilesToTheOwnerAndEnds)
{
    ApplicationBus owner;
    ASSERT_EQ(owner.claim(), ApplicationBus::Claim::owned);
    QStringList received;
    QObject::connect(&owner, &ApplicationBus::openRequested, [&](const QStringList &urls) { received = urls; });

    QTemporaryDir here;
    start(second, {QStringLiteral("a.jpg"), QStringLiteral("/y/b.jpg")}, here.path());
    ASSERT_TRUE(ProgramRun::finished(second));

    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(received, (QStringList{QUrl::fromLocalFile(here.filePath(QStringLiteral("a.jpg"))).toString(),
                                     QStringLiteral("file:///y/b.jpg")}));
}

TEST_F(RunningCopy, ASecondLaunchWithoutFilesAsksTheOwnerToComeForward)
{
    ApplicationBus owner;
    ASSERT_EQ(owner.claim(), ApplicationBus::Claim::owned);
    int reopened = 0;
    QObject::connect(&owner, &ApplicationBus::reopenRequested, [&] { ++reopened; });

    start(second, {});
    ASSERT_TRUE(ProgramRun::finished(second));

    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(reopened, 1);
}

// The program itself owns the id; a second launch reaches it and ends while the first
// keeps running, and SIGTERM ends the first through its orderly quit.
TEST_F(RunningCopy, TheProgramAnswersASecondLaunchAndQuitsInOrderOnSigterm)
{
    QTemporaryDir photos;
    start(first, {});
    ASSERT_TRUE(Wait::until(applicationIdOwned, ProgramRun::startUp));

    start(second, {photos.path()});
    ASSERT_TRUE(ProgramRun::finished(second));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(ProgramRun::finished(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// A quiet launch at login has restored nothing when it is ended: the saved session must
// still be there for the next launch.
TEST_F(RunningCopy, EndingAQuietLaunchAtLoginKeepsTheSavedSession)
{
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Korvelo/Defaults.json");
    const QStringList tabs{QStringLiteral("/photos/one"), QStringLiteral("+sub /photos/two")};
    {
        Defaults saved(settings);
        saved.setValue(QStringLiteral("sessionTabs"), tabs);
        saved.sync();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KV_SIMULATE_LOGIN"), QStringLiteral("1"));
    first.setProcessEnvironment(environment);
    start(first, {});
    ASSERT_TRUE(Wait::until(applicationIdOwned, ProgramRun::startUp));

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(ProgramRun::finished(first));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(Defaults(settings).stringListValue(QStringLiteral("sessionTabs")), tabs);
}
