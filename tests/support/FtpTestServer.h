#pragma once

#include "tests/support/LoopbackDaemon.h"
#include "tests/support/TestCertificate.h"

#include <QTemporaryDir>

class UploadTestAccount;

// vsftpd on a free loopback port for one test, taking the upload test account's logins
// into root() (as the account's "/"), passive and active, and explicit TLS with a test
// certificate that curl is made to trust; with `refusingRenames`, a server that answers
// RNFR and RNTO with "550 Permission denied". Check isRunning() and skip with reason().
class FtpTestServer
{
public:
    explicit FtpTestServer(const UploadTestAccount &account, bool refusingRenames = false);

    bool isRunning() const { return m_daemon.isRunning(); }
    const QString &reason() const { return m_daemon.reason(); }
    int port() const { return m_port; }
    // What the users see as "/".
    QString root() const { return m_work.filePath(QStringLiteral("root")); }
    LoopbackDaemon &daemon() { return m_daemon; }

private:
    // Straight below /tmp, whatever TMPDIR says: the account passes through it.
    QTemporaryDir m_work{QStringLiteral("/tmp/kv-ftp-server-XXXXXX")};
    TestCertificate m_certificate;
    int m_port = 0;
    LoopbackDaemon m_daemon;
};
