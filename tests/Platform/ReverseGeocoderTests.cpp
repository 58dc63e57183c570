/*
 * Asks for the place at a position and compares the answer with what a small HTTP server in the
 * same process was told to send. askAt starts the lookup and waits for its callback, and the
 * server's handlers run on that same thread, so the wait has to let the event loop turn. The
 * server also keeps the query of each request, which shows what was asked and, for a position off
 * the globe, that nothing was.
 */
#include "Platform/Network/ReverseGeocoder.h"

#include "tests/support/Wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A Nominatim server on a loopback port: every GET of /reverse gets `status` and `body`,
// and the question asked is kept.
class FakeNominatim
{
public:
    FakeNominatim(QByteArray status, QByteArray body) : m_status(std::move(status)), m_body(std::move(body))
    {
        // No port is given, so the system picks a free one and url() has to read it back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    const QList<QUrlQuery> &questions() const { return m_questions; }

private:
    void serve(QTcpSocket *socket)
    {
        // The socket goes when its connection ends, not when the server does.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request may arrive in pieces. The handler holds this buffer by shared pointer, so the
        // pieces add up over several readyRead signals.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // The blank line ends the headers, and a GET has no body to wait for.
            if (!request->contains("\r\n\r\n"))
                return;
            // "GET /reverse?lat=51.4545 HTTP/1.1" splits at its spaces into method, target and
            // version, and the query is what follows the question mark.
            const QByteArray target = request->split(' ').value(1);
            m_questions.append(QUrlQuery(QString::fromUtf8(target.mid(target.indexOf('?') + 1))));
            socket->write("HTTP/1.1 " + m_status + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
            // Closes only after the pending bytes are written, so the answer isn't cut short.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QByteArray m_status;
    QByteArray m_body;
    QList<QUrlQuery> m_questions;
};

std::optional<ReverseGeocoder::Place> askAt(const QString &server, double latitude, double longitude)
{
    // The outer optional tells whether the callback has run, the inner one whether it named a
    // place. Without the outer one, "no place" would look like "no answer yet".
    std::optional<std::optional<ReverseGeocoder::Place>> answer;
    ReverseGeocoder::lookUpLater(latitude, longitude, [&](const auto &place) { answer = place; }, server);
    EXPECT_TRUE(Wait::until([&] { return answer.has_value(); }));
    return answer.value_or(std::nullopt);
}

struct Case
{
    const char *name;
    QByteArray status;
    QByteArray body;
    std::optional<ReverseGeocoder::Place> place;
};

} // namespace

// Nominatim's answers as the command takes them: the city, else the town, village or
// hamlet as the city, the suburb or else the place's own name as the sublocation, the
// country code in capitals; an error or a failed request as no place.
TEST(ReverseGeocoder, readsThePlaceNominatimNames)
{
    using Place = ReverseGeocoder::Place;
    // "village-without-suburb" has a hamlet too: the village becomes the city and Alp the
    // sublocation. "hamlet-alone" gives Tomdoun as both. "sea" comes with status 200, so success
    // of the request alone doesn't mean a place.
    const Case cases[] = {
        {"city-and-suburb", "200 OK",
         R"({"lat":"51.4545","lon":"-2.5879","display_name":"Clifton, Bristol, England, United Kingdom",
             "address":{"road":"Sion Hill","suburb":"Clifton","city":"Bristol","state":"England",
                        "country":"United Kingdom","country_code":"gb"}})",
         Place{QStringLiteral("Bristol"), QStringLiteral("England"), QStringLiteral("United Kingdom"), QStringLiteral("GB"),
               QStringLiteral("Clifton")}},
        {"village-without-suburb", "200 OK",
         R"({"lat":"46.5","lon":"8.0","display_name":"Alp, Grindelwald",
             "address":{"hamlet":"Alp","village":"Grindelwald","country":"Schweiz","country_code":"ch"}})",
         Place{QStringLiteral("Grindelwald"), std::nullopt, QStringLiteral("Schweiz"), QStringLiteral("CH"), QStringLiteral("Alp")}},
        {"town", "200 OK",
         R"({"lat":"54.6","lon":"-3.13","name":"Market Square","display_name":"Market Square, Keswick, Cumbria, England",
             "address":{"road":"Market Square","town":"Keswick","county":"Cumbria","state":"England",
                        "country":"United Kingdom","country_code":"gb"}})",
         Place{QStringLiteral("Keswick"), QStringLiteral("England"), QStringLiteral("United Kingdom"), QStringLiteral("GB"),
               QStringLiteral("Market Square")}},
        {"hamlet-alone", "200 OK",
         R"({"lat":"57.1","lon":"-4.7","display_name":"Tomdoun, Highland, Scotland",
             "address":{"hamlet":"Tomdoun","state":"Scotland","country":"United Kingdom","country_code":"gb"}})",
         Place{QStringLiteral("Tomdoun"), QStringLiteral("Scotland"), QStringLiteral("United Kingdom"), QStringLiteral("GB"),
               QStringLiteral("Tomdoun")}},
        {"city-before-town", "200 OK",
         R"({"lat":"51.5","lon":"-0.1","display_name":"Westminster, London",
             "address":{"town":"Westminster","city":"London","country_code":"gb"}})",
         Place{QStringLiteral("London"), std::nullopt, std::nullopt, QStringLiteral("GB"), QStringLiteral("Westminster")}},
        {"sea", "200 OK", R"({"error":"Unable to geocode"})", std::nullopt},
        {"refused", "429 Too Many Requests", "{}", std::nullopt},
        {"not-json", "200 OK", "<html>maintenance</html>", std::nullopt},
    };
    // A position of its own for each case, so each question is told apart.
    double longitude = -2.5871;
    for (const Case &each : cases) {
        FakeNominatim server(each.status, each.body);
        // The first case asks at about -2.5872, the next at about -2.5873.
        longitude -= 0.0001;
        EXPECT_EQ(askAt(server.url(), 51.4545, longitude), each.place) << each.name;
        ASSERT_EQ(server.questions().size(), 1) << each.name;
        EXPECT_EQ(server.questions()[0].queryItemValue(QStringLiteral("lat")).toDouble(), 51.4545) << each.name;
        // Compared exactly: the repeated subtraction can leave a long fraction, so the request
        // must carry enough digits to read back as the same double.
        EXPECT_EQ(server.questions()[0].queryItemValue(QStringLiteral("lon")).toDouble(), longitude) << each.name;
    }
}

// No server listening and a position off the globe: no place, and nothing thrown.
TEST(ReverseGeocoder, noPlaceWithoutAnAnswer)
{
    // A port taken and given back is one where nothing listens, so the connection fails without a
    // real server being asked.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString gone = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    EXPECT_EQ(askAt(gone, 10, 10), std::nullopt);
    FakeNominatim server("200 OK", "{}");
    // Latitude ends at 90. The empty list of questions below shows that 95 is turned down before a
    // request goes out, not by the server's answer.
    EXPECT_EQ(askAt(server.url(), 95, 10), std::nullopt);
    EXPECT_TRUE(server.questions().isEmpty());
}
