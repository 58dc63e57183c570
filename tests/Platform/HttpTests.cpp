/*
 * Runs Http::send against a small TCP server in the same process and checks what comes back for
 * answers, redirects, limits and refused connections. LoopbackHttp maps a path to a ready response
 * and keeps the raw bytes of the last whole request. The server lives on the test's thread and
 * serves only while that thread handles events, so the tests wait through Wait::until before they
 * read a result. A second thread may block on a future only while the test's thread goes on
 * serving.
 */
#include "Platform/Network/Http.h"

#include "tests/support/Wait.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// An HTTP server on a loopback port: each path answers with its whole response, or never
// when it has none; the last request's bytes are kept.
class LoopbackHttp
{
public:
    LoopbackHttp()
    {
        // With no port given the system picks a free one, which url() reads back, so test runs
        // beside each other don't collide.
        m_server.listen(QHostAddress::LocalHost);
        // Several clients may be pending by the time the signal is handled, so the loop takes
        // connections until it gets null.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // The path is joined straight to the port, so it must begin with a slash.
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }
    void answer(const QString &path, const QByteArray &status, const QByteArray &body, const QByteArray &headers = {})
    {
        // Extra headers must each end with their own line break, because the blank line that ends
        // the head follows them directly. Answering a path again replaces its response.
        m_answers[path] = "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }
    // Refers to the server's own buffer, which the next whole request overwrites.
    const QByteArray &lastRequest() const { return m_last; }

private:
    void serve(QTcpSocket *socket)
    {
        // Each connection gathers its request in its own buffer, held by the handler, because the
        // bytes may arrive over several readyRead signals.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            const qsizetype headEnd = request->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            // Matched exactly as spelled here; a request without this line counts as having no
            // body.
            const QByteArray lengthLine = "Content-Length: ";
            const qsizetype lengthAt = request->indexOf(lengthLine);
            // Reads the digits between the header's name and the end of its line: "Content-Length:
            // 9" gives 9, the size of "the query".
            const qsizetype bodyLength =
                lengthAt < 0 ? 0 : request->mid(lengthAt + lengthLine.size(), request->indexOf("\r\n", lengthAt) - lengthAt - lengthLine.size()).toLongLong();
            // The 4 is the length of the blank-line mark itself, so the body starts at headEnd +
            // 4. Until all of it is in, the next readyRead tries again.
            if (request->size() < headEnd + 4 + bodyLength)
                return;
            m_last = *request;
            // The second word of the request line: "GET /feed HTTP/1.1" gives "/feed".
            const QString path = QString::fromLatin1(request->split(' ').value(1));
            // A path with no response leaves the connection open and silent, which is how the
            // /silent row reaches its time limit.
            if (m_answers.contains(path)) {
                socket->write(m_answers.value(path));
                // Closes only after the bytes written above have gone out.
                socket->disconnectFromHost();
            }
        });
    }

    QTcpServer m_server;
    QMap<QString, QByteArray> m_answers;
    QByteArray m_last;
};

// Keeps the test's thread handling events until the answer is in. The 20 seconds lie far above the
// 1 second limit the table sets, so a timeout is reported by the request itself and not by this
// wait.
Http::Answer answered(const Http::Request &request)
{
    QFuture<Http::Answer> future = Http::send(request);
    EXPECT_TRUE(Wait::until([&] { return future.isFinished(); }, std::chrono::seconds(20)));
    return future.result();
}

} // namespace

TEST(Http, AnswersStopsAndFailuresEachSayWhatHappened)
{
    LoopbackHttp server;
    server.answer(QStringLiteral("/feed"), "200 OK", "the feed");
    server.answer(QStringLiteral("/gone"), "404 Not Found", "no such page");
    server.answer(QStringLiteral("/huge"), "200 OK", QByteArray(4096, 'x'));
    // The target is a plain http address, so the same path serves both /away rows: followed to the
    // feed by default, stopped when only https redirects are allowed.
    server.answer(QStringLiteral("/away"), "302 Found", {}, "Location: " + server.url(QStringLiteral("/feed")).toEncoded() + "\r\n");
    using Stop = Http::Answer::Stop;
    const struct
    {
        const char *path;
        bool httpsRedirectsOnly;
        // Status and body are compared only in rows whose stop is none; in the others they are not
        // checked.
        int status;
        QByteArray body;
        bool failed;
        Stop stop;
    } rows[] = {
        {"/feed", false, 200, "the feed", false, Stop::none},
        {"/gone", false, 404, "no such page", true, Stop::none},
        {"/huge", false, 200, {}, true, Stop::tooLarge},
        {"/away", false, 200, "the feed", false, Stop::none},
        {"/away", true, 302, {}, true, Stop::insecureRedirect},
        {"/silent", false, 0, {}, true, Stop::timedOut},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        Http::Request request{"GET", server.url(QString::fromLatin1(row.path))};
        request.limit = std::chrono::seconds(1);
        // The 4096 bytes of /huge pass this cap, while the other bodies are at most 12 bytes long.
        request.mostBytes = 1024;
        request.httpsRedirectsOnly = row.httpsRedirectsOnly;
        const Http::Answer answer = answered(request);
        EXPECT_EQ(answer.stop, row.stop);
        // A 404 sets the error text too, though nothing stopped the request and its body still
        // arrives.
        EXPECT_EQ(answer.error.isEmpty(), !row.failed) << answer.error.toStdString();
        if (row.stop == Stop::none) {
            EXPECT_EQ(answer.status, row.status);
            EXPECT_EQ(answer.body, row.body);
        }
    }

    // Nothing listens on the port: no HTTP answer, and the network's words.
    const QUrl closed(QStringLiteral("http://127.0.0.1:1/"));
    const Http::Answer refused = answered({"GET", closed});
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST(Http, APostCarriesItsHeadersAndBody)
{
    LoopbackHttp server;
    server.answer(QStringLiteral("/stamp"), "200 OK", "token");
    const Http::Answer answer =
        answered({"POST", server.url(QStringLiteral("/stamp")), {{"Content-Type", "application/timestamp-query"}}, "the query"});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "token");
    // These look at the raw bytes received: the request line first, the header on a line of its
    // own, and the body right after the blank line with nothing behind it.
    EXPECT_TRUE(server.lastRequest().startsWith("POST /stamp HTTP/1.1\r\n"));
    EXPECT_TRUE(server.lastRequest().contains("\r\nContent-Type: application/timestamp-query\r\n"));
    EXPECT_TRUE(server.lastRequest().endsWith("\r\n\r\nthe query"));
}

// A background task waits for its answer on a thread of its own while the network's thread,
// which finished the answer, lets it go: each answer read there is read whole.
TEST(Http, AnswersWaitedForOnAnotherThreadArriveWhole)
{
    LoopbackHttp server;
    server.answer(QStringLiteral("/feed"), "200 OK", "the feed");
    // Built before the thread starts, so the waiter uses only a copied address and never touches
    // the server, which belongs to this thread.
    const QUrl feed = server.url(QStringLiteral("/feed"));
    constexpr int requests = 20;
    std::atomic<int> whole = 0;
    std::atomic<bool> done = false;
    std::thread waiter([&] {
        for (int request = 0; request < requests; ++request) {
            const Http::Answer answer = Http::send({"GET", feed}).result();
            whole += answer.status == 200 && answer.body == "the feed";
        }
        done = true;
    });
    // Must come before the join: the waiter blocks on answers that this thread's server has to
    // give, so joining first would leave both waiting.
    EXPECT_TRUE(Wait::until([&] { return done.load(); }, std::chrono::seconds(120)));
    waiter.join();
    EXPECT_EQ(whole, requests);
}

// What a caller gives the work that follows an answer reaches it whole on the network's
// thread, which finishes the answer and runs that work.
TEST(Http, TheWorkThatFollowsAnAnswerRunsWithWhatItWasGiven)
{
    LoopbackHttp server;
    server.answer(QStringLiteral("/feed"), "200 OK", "the feed");
    const QByteArray expected = "the feed";
    QFuture<bool> matched =
        Http::send({"GET", server.url(QStringLiteral("/feed"))}).then([expected](const Http::Answer &answer) {
            return answer.body == expected;
        });
    EXPECT_TRUE(Wait::until([&] { return matched.isFinished(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(matched.result());
}
