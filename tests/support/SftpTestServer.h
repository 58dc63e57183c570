#pragma once

#include "tests/support/LoopbackDaemon.h"

#include <QString>

class UploadTestAccount;

// OpenSSH's sshd on a free loopback port for one test: SFTP only, the upload test account
// shut in root() (which sshd wants owned by root, so the account gets "/a" to write in),
// logging in by password or by a key the test's own ssh-agent holds. The known hosts that
// sftp records go to a fresh home of root's in this test's mount namespace, never the real
// one. Check isRunning() and skip with reason().
class SftpTestServer
{
public:
    enum class Kind {
        standard,
        // Refuses every rename ("Permission denied").
        refusingRenames,
        // Serves files through a process of its own, /usr/lib/openssh/sftp-server (which
        // daemon().freezeSessions(fileProcess) stops while sshd still answers), without the shut-in:
        // the account writes in the absolute path root() + "/a".
        fileProcessApart,
    };

    explicit SftpTestServer(const UploadTestAccount &account, Kind kind = Kind::standard);
    ~SftpTestServer();
    SftpTestServer(const SftpTestServer &) = delete;
    SftpTestServer &operator=(const SftpTestServer &) = delete;

    bool isRunning() const { return m_daemon.isRunning(); }
    const QString &reason() const { return m_daemon.reason(); }
    int port() const { return m_port; }
    QString root() const { return m_work + QStringLiteral("/root"); }
    LoopbackDaemon &daemon() { return m_daemon; }
    static inline const QString fileProcess = QStringLiteral("/usr/lib/openssh/sftp-server");

private:
    // sshd starts a subsystem through the account's shell, which the account lacks: a
    // shell stands in for it in this test's mount namespace while the server lives.
    bool lendShell();

    bool prepare(const UploadTestAccount &account);
    bool startAgent();
    bool privateHome();

    QString m_work; // below /run: sshd refuses a chroot below a folder others may write in
    QString m_home;
    QString m_lentShell;
    int m_port = 0;
    qint64 m_agent = 0;
    LoopbackDaemon m_daemon;
};
