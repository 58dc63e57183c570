/*
 * Sets up a private sshd and what a client needs to log in to it, then takes it down again. The
 * constructor runs its steps in order, each relying on the ones before: the work folder and keys,
 * an agent holding the client key, a private home, and a lent shell where files are served by a
 * separate process. A step that fails ends the setup before sshd starts. Members are filled in as
 * resources are gained, and the destructor releases just what they name.
 */
#include "tests/support/SftpTestServer.h"

#include "tests/support/UploadTestAccount.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How the server serves files: shut in with its own internal-sftp, or through the
// separate sftp-server.
QString serving(const QString &work, SftpTestServer::Kind kind)
{
    // Without ForceCommand and ChrootDirectory the account sees the whole file system, so its
    // paths are absolute here.
    if (kind == SftpTestServer::Kind::fileProcessApart)
        return QStringLiteral("Subsystem sftp ") + SftpTestServer::fileProcess + QLatin1Char('\n');
    // internal-sftp's -P turns the named requests away, as a locked-down server does.
    const QString denied = kind == SftpTestServer::Kind::refusingRenames ? QStringLiteral(" -P rename,posix-rename") : QString();
    return QStringLiteral("Subsystem sftp internal-sftp\nForceCommand internal-sftp%1\nChrootDirectory %2/root\n").arg(denied, work);
}

QByteArray configuration(const QString &work, int port, SftpTestServer::Kind kind)
{
    // The first arg fills each %1 with the work folder and the second fills %2 with the port. The
    // serving lines are added after both, so their text takes no part in the replacement.
    return QStringLiteral(R"(Port %2
ListenAddress 127.0.0.1
HostKey %1/host_key
PidFile none
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile %1/authorized_keys
StrictModes no
AllowUsers kv-upload-test
)")
               .arg(work)
               .arg(port)
               .toUtf8()
           + serving(work, kind).toUtf8();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

SftpTestServer::SftpTestServer(const UploadTestAccount &account, Kind kind)
{
    if (!prepare(account) || !startAgent() || !privateHome() || (kind == Kind::fileProcessApart && !lendShell()))
        return;
    m_port = LoopbackDaemon::freePort();
    const QString config = m_work + QStringLiteral("/sshd_config");
    if (!writeFile(config, configuration(m_work, m_port, kind))) {
        m_daemon.refuse(QStringLiteral("the server's configuration can't be written"));
        return;
    }
    // With -D sshd stays in the foreground instead of forking away from the process started here;
    // -e sends its log to standard error.
    m_daemon.start(QStringLiteral("/usr/sbin/sshd"), {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config}, m_port);
}

SftpTestServer::~SftpTestServer()
{
    // The id is 0 when no agent was started, and kill with 0 would signal the test's own process
    // group.
    if (m_agent > 0)
        kill(pid_t(m_agent), SIGTERM);
    // A detached unmount succeeds even while a process still uses the mount, as the server may:
    // m_daemon is destroyed after this body.
    for (const QString &mounted : {m_home, m_lentShell})
        if (!mounted.isEmpty())
            umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    if (!m_work.isEmpty())
        QDir(m_work).removeRecursively();
}

bool SftpTestServer::prepare(const UploadTestAccount &account)
{
    QByteArray pattern = "/run/kv-sftp-server-XXXXXX";
    // sshd keeps its privilege-separation jail here; a container may lack it.
    mkdir("/run/sshd", 0755);
    if (!mkdtemp(pattern.data())) {
        m_daemon.refuse(QStringLiteral("no folder can be made below /run"));
        return false;
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real path.
    m_work = QFile::decodeName(pattern);
    // mkdtemp makes the folder for its owner alone. The account must be able to pass through it to
    // reach its writable folder by absolute path, and sshd reads authorized_keys with the
    // account's rights.
    chmod(pattern.constData(), 0755);
    const QString writable = root() + QStringLiteral("/a");
    // mkpath makes root() and "/a" together, and only "/a" changes owner, since sshd refuses a
    // chroot that root doesn't own. The group id of -1 leaves the group as it is.
    if (!QDir().mkpath(writable) || chown(QFile::encodeName(writable).constData(), account.uid(), gid_t(-1)) != 0) {
        m_daemon.refuse(QStringLiteral("the server's folder can't be given to the test account"));
        return false;
    }
    const QString keygen = QStringLiteral("ssh-keygen");
    const QStringList quiet = {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString()};
    return m_daemon.runTool(keygen, quiet + QStringList{QStringLiteral("-f"), m_work + QStringLiteral("/host_key")})
           && m_daemon.runTool(keygen, quiet + QStringList{QStringLiteral("-f"), m_work + QStringLiteral("/client_key")})
           && QFile::copy(m_work + QStringLiteral("/client_key.pub"), m_work + QStringLiteral("/authorized_keys"));
}

// The key login goes through an agent, as a photographer's desktop offers it: the
// program passes no key of its own to sftp.
bool SftpTestServer::startAgent()
{
    const QString socket = m_work + QStringLiteral("/agent");
    QByteArray said;
    // With -s the agent prints shell commands that name its process and goes on in the background,
    // so that output is what tells the destructor whom to end.
    if (!m_daemon.runTool(QStringLiteral("ssh-agent"), {QStringLiteral("-s"), QStringLiteral("-a"), socket}, {}, &said))
        return false;
    const QRegularExpressionMatch pid = QRegularExpression(QStringLiteral("SSH_AGENT_PID=(\\d+)")).match(QString::fromLatin1(said));
    // For "SSH_AGENT_PID=4711;" this gives 4711; without a match the captured text is empty and
    // the id stays 0.
    m_agent = pid.captured(1).toLongLong();
    // Must be set before ssh-add runs, which finds the agent through it, as the sftp processes
    // started later do.
    qputenv("SSH_AUTH_SOCK", QFile::encodeName(socket));
    return m_daemon.runTool(QStringLiteral("ssh-add"), {QStringLiteral("-q"), m_work + QStringLiteral("/client_key")});
}

// ssh finds known_hosts through the password database, not HOME; a tmpfs over that home,
// seen only in this test's mount namespace, takes what sftp records.
bool SftpTestServer::privateHome()
{
    const passwd *self = getpwuid(getuid());
    const QString home = self ? QFile::decodeName(self->pw_dir) : QString();
    if (home.isEmpty() || mount("tmpfs", QFile::encodeName(home).constData(), "tmpfs", 0, "mode=0700") != 0) {
        m_daemon.refuse(QStringLiteral("no private home can be mounted (needs root in a mount namespace of its own)"));
        return false;
    }
    // Recorded only once the mount has succeeded, so the destructor never unmounts a home it
    // didn't cover.
    m_home = home;
    return true;
}

// Binds /bin/sh over the file the account's entry names as its shell, so the password database
// stays unchanged. That file must exist, or the mount fails and the server is refused.
bool SftpTestServer::lendShell()
{
    const passwd *account = getpwnam(UploadTestAccount::name.toUtf8().constData());
    const QByteArray shell = account ? QByteArray(account->pw_shell) : QByteArray();
    if (shell.isEmpty() || mount("/bin/sh", shell.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_daemon.refuse(QStringLiteral("no shell can stand in for the test account's"));
        return false;
    }
    m_lentShell = QFile::decodeName(shell);
    return true;
}
