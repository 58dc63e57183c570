#include "KorveloCore/Delivery/Uploader.h"

#include "tests/support/FtpTestServer.h"
#include "tests/support/SftpTestServer.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/UploadTestAccount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <future>
#include <memory>
#include <mutex>
#include <unistd.h>

// Uploads to real servers on loopback: vsftpd for FTP and FTPS, OpenSSH's sshd for SFTP,
// logging in as the test account, whose password holds a quote and a backslash.
namespace {

struct Launch
{
    QString tool;
    QStringList arguments;
};

class UploaderServer : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!account.isReady())
            GTEST_SKIP() << account.reason().toStdString();
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        Uploader::setLaunchObserver([this](const QString &tool, const QStringList &arguments) {
            std::scoped_lock lock(launchesMutex);
            launches.append({tool, arguments});
        });
    }

    void TearDown() override
    {
        Uploader::setLaunchObserver({});
        Uploader::setQuietLimit(std::chrono::seconds(60));
        qunsetenv("TMPDIR");
        // Whatever happened, the working folder is gone and the password was never an argument.
        EXPECT_TRUE(QDir(temporary.path()).entryList({QStringLiteral("kv-sftp-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
        std::scoped_lock lock(launchesMutex);
        for (const Launch &launch : launches) {
            for (const QString &argument : launch.arguments)
                EXPECT_FALSE(argument.contains(QStringLiteral("ss\\wörd"))) << launch.tool.toStdString();
        }
    }

    // Three photos whose names need quoting and encoding.
    QStringList photos()
    {
        QStringList made;
        const QString names[] = {QStringLiteral("with space.jpg"), QStringLiteral("hash#1.jpg"), QStringLiteral("grüße.jpg")};
        for (const QString &name : names) {
            const QString path = local.filePath(name);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(70000, 'x') + name.toUtf8());
            made.append(path);
        }
        return made;
    }

    static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    void expectArrived(const QStringList &sent, const QString &folder)
    {
        for (const QString &path : sent)
            EXPECT_EQ(contentsOf(folder + QLatin1Char('/') + QFileInfo(path).fileName()), contentsOf(path)) << path.toStdString();
    }

    static UploadConnection connection(UploadConnection::Kind kind, int port)
    {
        UploadConnection made;
        made.kind = kind;
        made.host = QStringLiteral("127.0.0.1");
        made.port = port;
        made.user = UploadTestAccount::name;
        return made;
    }

    static QString failureOf(const std::function<void()> &upload)
    {
        try {
            upload();
        } catch (const Uploader::Failure &failure) {
            return failure.sentence();
        }
        return QStringLiteral("(no failure)");
    }

    QString localFile(const QString &name, qint64 bytes)
    {
        const QString path = local.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.write(QByteArray(bytes, 'j')) == bytes);
        return path;
    }

    static QStringList everythingIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    static QStringList namesOf(const QStringList &paths)
    {
        QStringList names;
        for (const QString &path : paths)
            names.append(QFileInfo(path).fileName());
        names.sort();
        return names;
    }

    // Three photos go into `remote`, held on the server at `held`, a file system too small
    // for the fourth: the first three stand there whole, and nothing of the fourth.
    void expectAFullDiskKeepsOnlyWholeFiles(const UploadConnection &to, const QString &remote, const QString &held)
    {
        ASSERT_TRUE(QDir().mkpath(held));
        const TmpfsMount small(320 * 1024, held);
        if (!small.isMounted())
            GTEST_SKIP() << small.reason().toStdString();
        ASSERT_EQ(chown(QFile::encodeName(held).constData(), account.uid(), gid_t(-1)), 0);
        const QStringList whole = photos();
        const QString said = failureOf([&] {
            Uploader::upload(whole + QStringList{localFile(QStringLiteral("IMG_1004.JPG"), 272136)}, remote, to,
                             UploadTestAccount::password, progress);
        });
        EXPECT_TRUE(said.contains(QStringLiteral("disk is full"))) << said.toStdString();
        EXPECT_EQ(progressed, whole);
        EXPECT_EQ(everythingIn(held), namesOf(whole));
        expectArrived(whole, held);
    }

    // Starts a 64 MB upload into `remote` (held at `held` on the server), stops the server's
    // sessions (only those running `frozen`, when given) once the file's first bytes are
    // there, then runs `meanwhile` and returns the upload's failure, and in `stalledFor`
    // how long it took from the stop.
    QString stalledUpload(const UploadConnection &to, const QString &remote, const QString &held, LoopbackDaemon &daemon,
                          const ToolCancel &cancel, const std::function<void()> &meanwhile, const QString &frozen = {})
    {
        const QString big = localFile(QStringLiteral("big.jpg"), 64 * 1024 * 1024);
        std::future<QString> said = std::async(std::launch::async, [&] {
            return failureOf([&] { Uploader::upload({big}, remote, to, UploadTestAccount::password, progress, cancel); });
        });
        const bool started = Wait::until(
            [&] {
                const QStringList there = everythingIn(held);
                return !there.isEmpty() && QFileInfo(held + QLatin1Char('/') + there.first()).size() > 0;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(started);
        EXPECT_GT(daemon.freezeSessions(frozen), 0);
        QElapsedTimer sinceStop;
        sinceStop.start();
        meanwhile();
        // Far past any limit the tests set: an upload still running then would wait on the
        // stopped server for ever, and is let go on to its end.
        const bool ended = said.wait_for(std::chrono::minutes(3)) == std::future_status::ready;
        stalledFor = std::chrono::milliseconds(sinceStop.elapsed());
        daemon.thawSessions();
        EXPECT_TRUE(ended) << "the upload waited on the stopped server";
        return said.get();
    }

    std::chrono::milliseconds stalledFor{0};

    UploadTestAccount account;
    QTemporaryDir temporary;
    QTemporaryDir local;
    QStringList progressed;
    const Uploader::Progress progress = [this](const QString &file) { progressed.append(file); };
    std::mutex launchesMutex;
    QList<Launch> launches;
};

class UploaderFtp : public UploaderServer
{
protected:
    void SetUp() override
    {
        UploaderServer::SetUp();
        if (IsSkipped())
            return;
        server = std::make_unique<FtpTestServer>(account);
        if (!server->isRunning())
            GTEST_SKIP() << server->reason().toStdString();
    }

    std::unique_ptr<FtpTestServer> server;
};

class UploaderSftp : public UploaderServer
{
protected:
    void SetUp() override
    {
        UploaderServer::SetUp();
        if (IsSkipped())
            return;
        server = std::make_unique<SftpTestServer>(account);
        if (!server->isRunning())
            GTEST_SKIP() << server->reason().toStdString();
    }

    std::unique_ptr<SftpTestServer> server;
};

} // namespace

// Passive and active FTP, and FTPS with the server's certificate checked (passive: the
// curl of Debian 12 can't run an active TLS data connection).
TEST_F(UploaderFtp, ThreePhotosArriveByteForByteInTheNormalisedFolderWithProgressInOrder)
{
    struct Way
    {
        const char *name;
        UploadConnection::Kind kind;
        bool passive;
    };
    const Way ways[] = {{"ftp passive", UploadConnection::Kind::ftp, true},
                        {"ftp active", UploadConnection::Kind::ftp, false},
                        {"ftps", UploadConnection::Kind::ftps, true}};
    const QStringList sent = photos();
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        progressed.clear();
        QDir(server->root() + QStringLiteral("/a")).removeRecursively();
        UploadConnection ftp = connection(way.kind, server->port());
        ftp.passive = way.passive;
        Uploader::upload(sent, QStringLiteral("a//b/"), ftp, UploadTestAccount::password, progress);
        expectArrived(sent, server->root() + QStringLiteral("/a/b"));
        EXPECT_EQ(progressed, sent);
    }
}

TEST_F(UploaderFtp, AWrongPasswordOrPortFailsInAPlainSentenceWithCurlsWordsInTheLog)
{
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (QLatin1String(context.category) == QLatin1String("korvelo.delivery"))
                logged.append(message);
        });
    const QStringList sent = photos();
    const QString refused = failureOf([&] {
        Uploader::upload(sent, QStringLiteral("/"), connection(UploadConnection::Kind::ftp, server->port()), QStringLiteral("wrong"), progress);
    });
    const QString closed = failureOf([&] {
        Uploader::upload(sent, QStringLiteral("/"), connection(UploadConnection::Kind::ftp, LoopbackDaemon::freePort()),
                         UploadTestAccount::password, progress);
    });
    qInstallMessageHandler(previous);
    EXPECT_EQ(refused, QStringLiteral("The server (127.0.0.1) didn't accept the user name and password."));
    EXPECT_EQ(closed, QStringLiteral("Couldn't reach the server (127.0.0.1). It may be down, or the port may be wrong."));
    EXPECT_TRUE(progressed.isEmpty());
    EXPECT_FALSE(logged.filter(QStringLiteral("curl: (67) Access denied: 530")).isEmpty()) << logged.join('\n').toStdString();
    EXPECT_FALSE(logged.filter(QStringLiteral("curl: (7) Failed to connect")).isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(UploaderSftp, ThreePhotosArriveByteForByteByPasswordAndByKeyWithProgressAtTheEnd)
{
    const QStringList sent = photos();
    for (const std::optional<QString> &password : {std::optional<QString>(UploadTestAccount::password), std::optional<QString>()}) {
        SCOPED_TRACE(password ? "password" : "key");
        progressed.clear();
        QDir(server->root() + QStringLiteral("/a/b")).removeRecursively();
        Uploader::upload(sent, QStringLiteral("a//b/"), connection(UploadConnection::Kind::sftp, server->port()), password, progress);
        expectArrived(sent, server->root() + QStringLiteral("/a/b"));
        EXPECT_EQ(progressed, sent);
    }
}

TEST_F(UploaderSftp, ARefusedLoginOrAClosedPortFailsWithoutProgress)
{
    const QStringList sent = photos();
    const QString refused = failureOf([&] {
        Uploader::upload(sent, QStringLiteral("/a"), connection(UploadConnection::Kind::sftp, server->port()), QStringLiteral("wrong"), progress);
    });
    EXPECT_EQ(refused, QStringLiteral("The server (127.0.0.1) didn't accept the user name and password."));
    const QString closed = failureOf([&] {
        Uploader::upload(sent, QStringLiteral("/a"), connection(UploadConnection::Kind::sftp, LoopbackDaemon::freePort()),
                         UploadTestAccount::password, progress);
    });
    EXPECT_EQ(closed, QStringLiteral("Couldn't reach the server (127.0.0.1). It may be down, or the port may be wrong."));
    EXPECT_TRUE(progressed.isEmpty());
    EXPECT_TRUE(QDir(server->root() + QStringLiteral("/a")).isEmpty());
}

// The working folder goes even when sftp itself can't be started (here: made unrunnable
// in this test's own mount namespace).
TEST_F(UploaderSftp, AToolThatCannotStartLeavesNoWorkingFolder)
{
    QTemporaryDir blocker;
    const QString empty = blocker.filePath(QStringLiteral("not-a-program"));
    QFile(empty).open(QIODevice::WriteOnly);
    if (mount(QFile::encodeName(empty).constData(), "/usr/bin/sftp", nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "sftp can't be hidden in this mount namespace";
    const QString said = failureOf([&] {
        Uploader::upload(photos(), QStringLiteral("/a"), connection(UploadConnection::Kind::sftp, server->port()),
                         UploadTestAccount::password, progress);
    });
    umount2("/usr/bin/sftp", MNT_DETACH);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Couldn't start /usr/bin/sftp"))) << said.toStdString();
}

// A folder filled from a caption and a file named by a photo are outside input: a quote,
// a line feed and a shell escape must neither run nor send anything.
TEST_F(UploaderSftp, HostilePathsAreRefusedNamingThemAndNothingRunsOrArrives)
{
    const QString marker = local.filePath(QStringLiteral("marker"));
    const QString folder = QStringLiteral("/a/x\"\n!touch ") + marker;
    const QStringList sent = photos();
    const QString forFolder = failureOf([&] {
        Uploader::upload(sent, folder, connection(UploadConnection::Kind::sftp, server->port()), UploadTestAccount::password, progress);
    });
    EXPECT_TRUE(forFolder.contains(Uploader::normalisedFolder(folder))) << forFolder.toStdString();

    const QString named = local.filePath(QStringLiteral("line\nfeed.jpg"));
    QFile(named).open(QIODevice::WriteOnly);
    const QString forFile = failureOf([&] {
        Uploader::upload({named}, QStringLiteral("/a"), connection(UploadConnection::Kind::sftp, server->port()),
                         UploadTestAccount::password, progress);
    });
    EXPECT_TRUE(forFile.contains(named)) << forFile.toStdString();

    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(QDir(server->root() + QStringLiteral("/a")).isEmpty());
    EXPECT_TRUE(launches.isEmpty());
}

// Names sftp's batch parser would otherwise read: quotes, backslashes, glob characters.
TEST_F(UploaderSftp, NamesWithQuotesBackslashesAndGlobCharactersArriveAsTheyAre)
{
    const QString folder = QStringLiteral("/a/say \"hi\\\" [1] *?");
    const QString name = local.filePath(QStringLiteral("st*r \"q\" back\\slash?.jpg"));
    const QString lookalike = local.filePath(QStringLiteral("stXr \"q\" back\\slash?.jpg"));
    for (const QString &path : {name, lookalike}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
    }
    Uploader::upload({name}, folder, connection(UploadConnection::Kind::sftp, server->port()), UploadTestAccount::password);
    EXPECT_EQ(QDir(server->root() + folder).entryList(QDir::Files), QStringList{QFileInfo(name).fileName()});
    expectArrived({name}, server->root() + folder);
}

// A server whose disk fills part-way through a file: no half file under its name, the
// files before it whole, and the photographer told why.
TEST_F(UploaderFtp, AFullDiskLeavesTheWholeFilesAndNoPartOfTheFileThatDidNotFit)
{
    expectAFullDiskKeepsOnlyWholeFiles(connection(UploadConnection::Kind::ftp, server->port()), QStringLiteral("/full"),
                                       server->root() + QStringLiteral("/full"));
}

TEST_F(UploaderSftp, AFullDiskLeavesTheWholeFilesAndNoPartOfTheFileThatDidNotFit)
{
    expectAFullDiskKeepsOnlyWholeFiles(connection(UploadConnection::Kind::sftp, server->port()), QStringLiteral("/a/full"),
                                       server->root() + QStringLiteral("/a/full"));
}

// A server that hangs mid-file ends the upload once it has been quiet for the limit, and
// the part it took is removed.
TEST_F(UploaderFtp, AServerThatStallsMidFileEndsTheUploadAfterTheQuietLimit)
{
    Uploader::setQuietLimit(std::chrono::seconds(2));
    const QString said = stalledUpload(connection(UploadConnection::Kind::ftp, server->port()), QStringLiteral("/"), server->root(),
                                       server->daemon(), {}, [] {});
    EXPECT_EQ(said, QStringLiteral("The server (127.0.0.1) stopped answering, so the upload was ended. Check the internet "
                                   "connection, then upload again."));
    EXPECT_TRUE(everythingIn(server->root()).isEmpty()) << everythingIn(server->root()).join(' ').toStdString();
}

TEST_F(UploaderSftp, AServerThatStallsMidFileEndsTheUploadAfterTheQuietLimit)
{
    Uploader::setQuietLimit(std::chrono::seconds(2));
    const QString held = server->root() + QStringLiteral("/a");
    const QString said = stalledUpload(connection(UploadConnection::Kind::sftp, server->port()), QStringLiteral("/a"), held,
                                       server->daemon(), {}, [] {});
    EXPECT_EQ(said, QStringLiteral("The server (127.0.0.1) stopped answering, so the upload was ended. Check the internet "
                                   "connection, then upload again."));
    EXPECT_TRUE(everythingIn(held).isEmpty()) << everythingIn(held).join(' ').toStdString();
}

// A server whose file process hangs while sshd still answers the connection's keep-alives:
// what counts is the transfer's own progress, so the upload ends within the quiet limit of
// its last acknowledged byte, and the part it left is removed.
TEST_F(UploaderServer, AnSftpFileProcessThatStallsWhileSshdAnswersEndsTheUploadWithinTheQuietLimit)
{
    SftpTestServer server(account, SftpTestServer::Kind::fileProcessApart);
    if (!server.isRunning())
        GTEST_SKIP() << server.reason().toStdString();
    const std::chrono::seconds limit(5);
    Uploader::setQuietLimit(limit);
    const QString held = server.root() + QStringLiteral("/a");
    const QString said = stalledUpload(connection(UploadConnection::Kind::sftp, server.port()), held, held, server.daemon(), {}, [] {},
                                       SftpTestServer::fileProcess);
    EXPECT_EQ(said, QStringLiteral("The server (127.0.0.1) stopped answering, so the upload was ended. Check the internet "
                                   "connection, then upload again."));
    EXPECT_LT(stalledFor, limit + std::chrono::seconds(10));
    EXPECT_TRUE(everythingIn(held).isEmpty()) << everythingIn(held).join(' ').toStdString();
}

// Cancel doesn't wait for the quiet limit: the upload ends as soon as it is pressed, and
// neither the file nor its hidden temporary is left on the server.
TEST_F(UploaderFtp, CancelEndsAStalledTransferAtOnceAndLeavesNothing)
{
    const ToolCancel cancel;
    const QString said = stalledUpload(connection(UploadConnection::Kind::ftp, server->port()), QStringLiteral("/"), server->root(),
                                       server->daemon(), cancel, [&] { cancel.cancel(); });
    EXPECT_EQ(said, QStringLiteral("Cancelled."));
    EXPECT_LT(stalledFor, Uploader::quietLimit());
    EXPECT_TRUE(everythingIn(server->root()).isEmpty()) << everythingIn(server->root()).join(' ').toStdString();
}

TEST_F(UploaderSftp, CancelEndsAStalledTransferAtOnceAndLeavesNothing)
{
    const ToolCancel cancel;
    const QString held = server->root() + QStringLiteral("/a");
    const QString said = stalledUpload(connection(UploadConnection::Kind::sftp, server->port()), QStringLiteral("/a"), held,
                                       server->daemon(), cancel, [&] { cancel.cancel(); });
    EXPECT_EQ(said, QStringLiteral("Cancelled."));
    EXPECT_LT(stalledFor, Uploader::quietLimit());
    EXPECT_TRUE(everythingIn(held).isEmpty()) << everythingIn(held).join(' ').toStdString();
}

// The connection's test sends a file the way uploads do and removes it; a server that
// refuses renames is named as the reason uploads can't work there.
TEST_F(UploaderFtp, TheConnectionTestLeavesNothingAndNamesAServerThatRefusesRenames)
{
    EXPECT_NO_THROW(Uploader::testConnection(QStringLiteral("/a"), connection(UploadConnection::Kind::ftp, server->port()),
                                             UploadTestAccount::password));
    EXPECT_TRUE(everythingIn(server->root() + QStringLiteral("/a")).isEmpty());

    const FtpTestServer refusing(account, true);
    ASSERT_TRUE(refusing.isRunning()) << refusing.reason().toStdString();
    const QString said = failureOf([&] {
        Uploader::testConnection(QStringLiteral("/a"), connection(UploadConnection::Kind::ftp, refusing.port()),
                                 UploadTestAccount::password);
    });
    EXPECT_TRUE(said.startsWith(QStringLiteral("The server (127.0.0.1) refused to rename a file"))) << said.toStdString();
    EXPECT_TRUE(everythingIn(refusing.root() + QStringLiteral("/a")).isEmpty());
}

TEST_F(UploaderSftp, TheConnectionTestLeavesNothingAndNamesAServerThatRefusesRenames)
{
    EXPECT_NO_THROW(Uploader::testConnection(QStringLiteral("/a"), connection(UploadConnection::Kind::sftp, server->port()),
                                             UploadTestAccount::password));
    EXPECT_TRUE(everythingIn(server->root() + QStringLiteral("/a")).isEmpty());

    server.reset();
    const SftpTestServer refusing(account, SftpTestServer::Kind::refusingRenames);
    ASSERT_TRUE(refusing.isRunning()) << refusing.reason().toStdString();
    const QString said = failureOf([&] {
        Uploader::testConnection(QStringLiteral("/a"), connection(UploadConnection::Kind::sftp, refusing.port()),
                                 UploadTestAccount::password);
    });
    EXPECT_TRUE(said.startsWith(QStringLiteral("The server (127.0.0.1) refused to rename a file"))) << said.toStdString();
    EXPECT_TRUE(everythingIn(refusing.root() + QStringLiteral("/a")).isEmpty());
}
