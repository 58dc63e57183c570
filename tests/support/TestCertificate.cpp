/*
 * Runs the openssl command to write a throwaway key and certificate into a folder, and hands back
 * their paths when the command succeeded.
 */
#include "tests/support/TestCertificate.h"

#include <QProcess>

TestCertificate TestCertificate::make(const QString &folder)
{
    const TestCertificate made{folder + QStringLiteral("/certificate.pem"), folder + QStringLiteral("/key.pem")};
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), made.key, QStringLiteral("-out"), made.certificate});
    // A program that never started fails waitForFinished as well, so a missing openssl also gives
    // empty paths.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return {};
    return made;
}
