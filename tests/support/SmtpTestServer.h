#pragma once

#include "tests/support/LoopbackDaemon.h"
#include "tests/support/TestCertificate.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// An SMTP server (aiosmtpd, tests/support/smtp-server.py) on a free loopback port for one
// test: one user, TLS from its own certificate, which curl is made to trust, either from
// the first byte or through STARTTLS (required before login), each message kept as it
// arrived. Check isRunning() and skip with reason().
class SmtpTestServer
{
public:
    enum class Tls { implicit, starttls };

    SmtpTestServer(Tls tls, const QString &user, const QString &password);

    bool isRunning() const { return m_daemon.isRunning(); }
    const QString &reason() const { return m_daemon.reason(); }
    int port() const { return m_port; }

    // The messages received so far, in order, byte for byte.
    QList<QByteArray> messages() const;
    // The envelope of the message at `index`: its sender and recipients.
    QString sender(int index) const;
    QStringList recipients(int index) const;

private:
    QTemporaryDir m_work;
    TestCertificate m_certificate;
    int m_port = 0;
    LoopbackDaemon m_daemon;
};
