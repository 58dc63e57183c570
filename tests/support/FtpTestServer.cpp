#include "tests/support/FtpTestServer.h"

#include "tests/support/UploadTestAccount.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// Only what the tests need: local logins writing below their root, no daemon habits that
// a container refuses (network isolation, the system call filter, binding port 20). Uploads
// are held to 16 MB/s, so a test that stops the server mid-file finds the file still
// arriving however slowly it looks (a sanitized build polls many times slower), while the
// photos of the other tests arrive at once.
QByteArray configuration(const QString &work, int port, int passiveBase, const TestCertificate &certificate,
                         bool refusingRenames)
{
    const QString renames = refusingRenames ? QStringLiteral("cmds_denied=RNFR,RNTO\n") : QString();
    return (QStringLiteral(R"(listen=YES
listen_address=127.0.0.1
listen_port=%2
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
pam_service_name=kv-upload-test
userlist_enable=NO
chroot_local_user=YES
allow_writeable_chroot=YES
local_root=%1/root
secure_chroot_dir=%1/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=%3
pasv_max_port=%4
port_enable=YES
connect_from_port_20=NO
xferlog_enable=NO
local_max_rate=16000000
ssl_enable=YES
allow_anon_ssl=NO
force_local_logins_ssl=NO
force_local_data_ssl=NO
require_ssl_reuse=NO
rsa_cert_file=%5
rsa_private_key_file=%6
)")
                .arg(work)
                .arg(port)
                .arg(passiveBase)
                .arg(passiveBase + 20)
                .arg(certificate.certificate, certificate.key)
            + renames)
        .toUtf8();
}

} // namespace

FtpTestServer::FtpTestServer(const UploadTestAccount &account, bool refusingRenames)
{
    const QString work = m_work.path();
    QDir(work).mkpath(QStringLiteral("empty"));
    QDir(work).mkpath(QStringLiteral("root"));
    m_certificate = TestCertificate::make(work);
    if (!m_certificate.isValid()) {
        m_daemon.refuse(QStringLiteral("the openssl tool made no test certificate"));
        return;
    }
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_certificate.certificate));
    // The account logs in straight into its root and writes there; the server changes into
    // it as the account, which must be let through the test's folder.
    QFile::setPermissions(work, QFile::permissions(work) | QFile::ExeGroup | QFile::ExeOther);
    if (chown(QFile::encodeName(root()).constData(), account.uid(), gid_t(-1)) != 0) {
        m_daemon.refuse(QStringLiteral("the server's folder can't be given to the test account"));
        return;
    }
    m_port = LoopbackDaemon::freePort();
    QFile config(m_work.filePath(QStringLiteral("vsftpd.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(configuration(work, m_port, LoopbackDaemon::freePort(), m_certificate, refusingRenames)) < 0) {
        m_daemon.refuse(QStringLiteral("the server's configuration can't be written"));
        return;
    }
    config.close();
    m_daemon.start(QStringLiteral("/usr/sbin/vsftpd"), {config.fileName()}, m_port);
}
