/*
 * Redirects the program's Google endpoints to a local Python process and exchanges data with it
 * through files in a temporary folder. The constructor picks a port, stores the addresses and the
 * client, then starts the script. answer() leaves files in the folder, while requests() and sent()
 * read the log and the uploads from it. The destructor removes the addresses and the client again.
 */
#include "tests/support/FakeGoogle.h"

#include "KorveloCore/Delivery/GoogleClient.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Wait.h"

#include <QFile>

namespace {

using GoogleClient::Endpoint;

// The constructor and the destructor both walk this table, so an endpoint added here is set and
// removed alike.
const std::pair<Endpoint, const char *> paths[] = {
    {Endpoint::authorization, "/o/oauth2/v2/auth"},
    {Endpoint::token, "/token"},
    {Endpoint::revoke, "/revoke"},
    {Endpoint::userinfo, "/v1/userinfo"},
    {Endpoint::gmailSend, "/upload/gmail/v1/users/me/messages/send?uploadType=media"},
};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so requests() gives an empty list while there is
    // no log.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The client the fake knows, kept where the program looks for it; the keyring must run.
void keepClient(const std::optional<GoogleClient::Identity> &identity)
{
    // The optional tells "no answer yet" from an answer of false, so a failed store ends the wait
    // too.
    std::optional<bool> kept;
    GoogleClient::setIdentity(identity, [&kept](bool done) { kept = done; });
    Wait::until([&kept] { return kept.has_value(); });
}

} // namespace

FakeGoogle::FakeGoogle()
{
    m_port = LoopbackDaemon::freePort();
    for (const auto &[endpoint, path] : paths)
        Defaults::standard().setValue(GoogleClient::endpointKey(endpoint), QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)));
    keepClient(GoogleClient::Identity{QStringLiteral("test-client.apps.example"), QStringLiteral("test+secret")});
    m_daemon.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(KORVELO_SOURCE_DIR "/tests/support/fake-google.py"), QString::number(m_port), m_work.path()}, m_port);
}

FakeGoogle::~FakeGoogle()
{
    for (const auto &[endpoint, path] : paths)
        Defaults::standard().remove(GoogleClient::endpointKey(endpoint));
    keepClient(std::nullopt);
}

void FakeGoogle::answer(const QString &endpoint, int status, const QByteArray &body)
{
    QFile file(m_work.filePath(endpoint + QStringLiteral(".answer")));
    // The first line is the status and the rest the body: 400 with "{}" becomes "400", a newline
    // and "{}".
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::number(status) + '\n' + body);
}

QStringList FakeGoogle::requests() const
{
    return QString::fromUtf8(contentsOf(m_work.filePath(QStringLiteral("requests.log")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<QByteArray> FakeGoogle::sent() const
{
    QList<QByteArray> uploads;
    // Uploads are numbered from 1, and the first missing number ends the list.
    for (int index = 1; QFile::exists(m_work.filePath(QStringLiteral("sent-%1.eml").arg(index))); ++index)
        uploads.append(contentsOf(m_work.filePath(QStringLiteral("sent-%1.eml").arg(index))));
    return uploads;
}
