/*
 * Checks the search for updates from the feed's text up to the alert the user sees. UpdateFeed is
 * tested on feeds built in memory, while the Updater test runs real requests against FeedServer on
 * loopback. The testUpdateFeed setting points the checker at one of the server's paths,
 * checkedAlerts runs a check and gathers its alerts, and OpenedPages catches the page that would
 * go to the browser. One checker serves the whole test, so the order of its steps matters.
 */
#include "Korvelo/Shell/Updates/UpdateChecker.h"
#include "Korvelo/Shell/Updates/UpdateFeed.h"
#include "Korvelo/Shell/Updates/Updater.h"
#include "Platform/Settings/Defaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMap>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Versions and links go in as they are, without XML escaping, so they mustn't contain characters
// such as & or <.
QByteArray feedOf(const QList<std::pair<const char *, const char *>> &items)
{
    QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Korvelo</title>";
    for (const auto &[version, link] : items)
        feed += QByteArray("<item><title>Korvelo ") + version + "</title><version>" + version + "</version><link>" + link + "</link></item>";
    return feed + "</channel></rss>";
}

// A real HTTP server on loopback: answers each path with its whole response.
class FeedServer : public QObject
{
    Q_OBJECT

public:
    FeedServer()
    {
        // No port is given, so the system picks a free one and address() has to ask for it.
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }

    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Stores the complete response for a path, replacing an earlier one. Each extra header must
    // bring its own line end, because the blank line that closes the headers is added right after
    // them.
    void serve(const QString &path, const QByteArray &body, const QByteArray &status = "200 OK", const QByteArray &extraHeaders = {})
    {
        m_responses[path] = "HTTP/1.1 " + status + "\r\nContent-Type: application/rss+xml\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    void answer(QTcpSocket *socket)
    {
        // A request can arrive in pieces, so they are gathered for each socket until the blank
        // line that ends the headers.
        m_requests[socket] += socket->readAll();
        if (!m_requests[socket].contains("\r\n\r\n"))
            return;
        // The path is the second word of the request: "GET /feed HTTP/1.1" gives /feed. Taking the
        // entry out also forgets the socket.
        const QString path = QString::fromLatin1(m_requests.take(socket).split(' ').value(1));
        // A path that was never served gets a 404, which the "missing" row below relies on.
        socket->write(m_responses.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        // Closes only once the bytes written above have gone out.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QString, QByteArray> m_responses;
    QMap<QTcpSocket *, QByteArray> m_requests;
};

class OpenedPages : public QObject
{
    Q_OBJECT

public:
    // Qt calls the handler by its name, so open has to remain a slot. Only https links come here.
    OpenedPages() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~OpenedPages() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Runs one check to its end, answering every alert with `button`; gives the alerts.
QList<Alert> checkedAlerts(UpdateChecker &checker, bool userAsked, int button = 0)
{
    QList<Alert> alerts;
    // Refers to variables of this call, so it must not run after the return; the next check sets a
    // runner of its own first.
    checker.alertRunner = [&](const Alert &alert) {
        alerts << alert;
        return button;
    };
    // Set up before the check starts, since a check may end within the call itself and its signal
    // would be missed.
    QSignalSpy checked(&checker, &UpdateChecker::checked);
    checker.check(userAsked);
    // Waits only if the signal hasn't come yet: wait looks for a further one and would run out
    // after ten seconds.
    if (checked.isEmpty())
        EXPECT_TRUE(checked.wait(10000));
    return alerts;
}

} // namespace

TEST(UpdateFeed, TheNewestReleaseWithASecurePage)
{
    // 2.10 beats 2.9 because versions are compared number by number, not as text. 9.0 would be the
    // highest but its link isn't https, and the item without a version is passed over.
    const auto newest = UpdateFeed::newest(feedOf({{"2.1", "https://korvelo.app/2.1"},
                                                   {"2.10", "https://korvelo.app/2.10"},
                                                   {"9.0", "file:///bin/sh"},
                                                   {"", "https://korvelo.app/none"},
                                                   {"2.9", "https://korvelo.app/2.9"}}));
    ASSERT_TRUE(std::holds_alternative<UpdateFeed::Release>(newest));
    EXPECT_EQ(std::get<UpdateFeed::Release>(newest).version, QVersionNumber(2, 10));
    EXPECT_EQ(std::get<UpdateFeed::Release>(newest).page, QUrl(QStringLiteral("https://korvelo.app/2.10")));

    // No feed at all, a feed cut short, one without items and no data: each gives a text instead
    // of a release.
    for (const QByteArray &bad : {QByteArray("<html></html>"), QByteArray("<rss><channel><item>"), feedOf({}), QByteArray()}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_TRUE(std::holds_alternative<QString>(UpdateFeed::newest(bad)));
    }
}

// A build that ships no feed was installed by the package manager, which brings its
// updates: its "Check for Updates..." is greyed with the reason. One that ships its own
// feed checks it.
TEST(Updater, ABuildWithoutAFeedOfItsOwnLeavesUpdatesToThePackageManager)
{
    EXPECT_EQ(Updater::whyNoChecks(QString()),
              QStringLiteral("Korvelo's updates come from the package manager that installed it."));
    EXPECT_EQ(Updater::whyNoChecks(QStringLiteral("https://updates.example.org/korvelo.rss")), std::nullopt);
    // (the tests' build ships the program's feed)
    EXPECT_EQ(Updater::whyNoChecks(UpdateChecker::shippedFeed()), std::nullopt);
    EXPECT_EQ(UpdateChecker::feedAddress(), UpdateChecker::shippedFeed());
}

TEST(Updater, CheckForUpdatesReportsTheNewerVersionAndOpensItsPage)
{
    FeedServer server;
    server.serve(QStringLiteral("/feed"), feedOf({{"2.0", "https://korvelo.app/2.0"}, {"2.2", "https://korvelo.app/download/2.2"}}));
    // Names a version newer than the program's but breaks off, so it must end as a failure and not
    // as a release.
    server.serve(QStringLiteral("/broken"), "<rss><channel><item><version>2.3");
    // Ten bytes over 1 MB (1,048,586 in all).
    server.serve(QStringLiteral("/huge"), QByteArray(1024 * 1024 + 10, ' '));
    server.serve(QStringLiteral("/away"), {}, "302 Found", "Location: http://127.0.0.1:1/feed\r\n");
    // Lies between the two versions in the feed, so only 2.2 counts as newer.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1"));
    OpenedPages opened;

    // The setting is read again at each check: the rows below change it and keep the same checker.
    Defaults::standard().setValue(QStringLiteral("testUpdateFeed"), server.address(QStringLiteral("/feed")));
    Updater::start();
    UpdateChecker *checker = Updater::checker();
    ASSERT_TRUE(checker);
    QList<Alert> alerts = checkedAlerts(*checker, true);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Korvelo 2.2 is out"));
    // The alert was answered with button 0, which opens the page of the newer version.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://korvelo.app/download/2.2"))});
    Updater::start();
    EXPECT_EQ(Updater::checker(), checker); // never a second checker

    const struct
    {
        const char *name;
        QString feed;
    } failures[] = {
        {"malformed", server.address(QStringLiteral("/broken"))},
        {"over 1 MB", server.address(QStringLiteral("/huge"))},
        {"a redirect off https", server.address(QStringLiteral("/away"))},
        {"missing", server.address(QStringLiteral("/none"))},
        {"plain http elsewhere", QStringLiteral("http://example.org/feed")},
        {"empty", QString()},
    };
    for (const auto &row : failures) {
        SCOPED_TRACE(row.name);
        Defaults::standard().setValue(QStringLiteral("testUpdateFeed"), row.feed);
        alerts = checkedAlerts(*checker, true);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Couldn't check for updates"));
        EXPECT_FALSE(alerts[0].informative.isEmpty());
        EXPECT_TRUE(checkedAlerts(*checker, false).isEmpty()); // the automatic check stays silent
    }

    // Now equal to the newest version in the feed, so nothing is newer. Only a check the user
    // asked for says so.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.2"));
    Defaults::standard().setValue(QStringLiteral("testUpdateFeed"), server.address(QStringLiteral("/feed")));
    alerts = checkedAlerts(*checker, true);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("You're up to date"));
    EXPECT_TRUE(checkedAlerts(*checker, false).isEmpty());

    // "Check for Updates..." goes through the same checker.
    QList<Alert> asked;
    checker->alertRunner = [&](const Alert &alert) {
        asked << alert;
        return 1;
    };
    // A new spy, as checkNow is called directly here and not through checkedAlerts.
    QSignalSpy checked(checker, &UpdateChecker::checked);
    Updater::checkNow();
    ASSERT_TRUE(checked.wait(10000));
    EXPECT_EQ(Updater::checker(), checker);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, QStringLiteral("You're up to date"));
    // The checker stays with Updater after this test, so its runner must no longer refer to the
    // local list.
    checker->alertRunner = [](const Alert &) { return 1; };

    // Still the one page from the first check: neither the failures nor the up-to-date answers
    // opened another.
    EXPECT_EQ(opened.urls.size(), 1);
    // The version and the setting are shared by the whole process, so both are cleared for the
    // tests that follow.
    QCoreApplication::setApplicationVersion(QString());
    Defaults::standard().remove(QStringLiteral("testUpdateFeed"));
}

#include "UpdaterTests.moc"
