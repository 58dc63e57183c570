/*
 * Starts a Python SMTP server with a fresh certificate and reads back what it stored. Server and
 * test share the "received" folder: message n is n.eml with its envelope in n.json, counted from
 * 1. The accessors read the files anew on each call, so they follow the server as mail arrives.
 */
#include "tests/support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A file that can't be opened gives empty bytes, which parse to an empty JSON object: an unknown
// index has an empty sender and no recipients.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SmtpTestServer::SmtpTestServer(Tls tls, const QString &user, const QString &password)
{
    m_certificate = TestCertificate::make(m_work.path());
    if (!m_certificate.isValid() || !QDir(m_work.path()).mkdir(QStringLiteral("received"))) {
        m_daemon.refuse(QStringLiteral("the openssl tool made no test certificate"));
        return;
    }
    // Set for the whole test process, and needed before curl looks for its trusted certificates.
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_certificate.certificate));
    m_port = LoopbackDaemon::freePort();
    // Debian's interpreter, which has the python3-aiosmtpd package, whatever PATH says.
    m_daemon.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(KORVELO_SOURCE_DIR "/tests/support/smtp-server.py"), QString::number(m_port),
                    tls == Tls::implicit ? QStringLiteral("implicit") : QStringLiteral("starttls"), m_certificate.certificate,
                    m_certificate.key, user, password, m_work.filePath(QStringLiteral("received"))},
                   m_port);
}

QList<QByteArray> SmtpTestServer::messages() const
{
    QList<QByteArray> received;
    // Counts up until a number is absent, so a message stored after a gap is not seen.
    for (int index = 1; QFile::exists(m_work.filePath(QStringLiteral("received/%1.eml").arg(index))); ++index)
        received.append(contentsOf(m_work.filePath(QStringLiteral("received/%1.eml").arg(index))));
    return received;
}

QString SmtpTestServer::sender(int index) const
{
    // Callers count from 0 and the files from 1: index 0 reads 1.json.
    const QJsonObject facts = QJsonDocument::fromJson(contentsOf(m_work.filePath(QStringLiteral("received/%1.json").arg(index + 1)))).object();
    return facts.value(QStringLiteral("from")).toString();
}

QStringList SmtpTestServer::recipients(int index) const
{
    const QJsonObject facts = QJsonDocument::fromJson(contentsOf(m_work.filePath(QStringLiteral("received/%1.json").arg(index + 1)))).object();
    QStringList all;
    for (const QJsonValue &recipient : facts.value(QStringLiteral("to")).toArray())
        all.append(recipient.toString());
    return all;
}
