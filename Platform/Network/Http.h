#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>

// HTTP requests made by one network manager on a thread of its own, inside the network
// module (LazyModule): Qt Network brings Kerberos, the proxy resolver and their libraries
// with it, which no launch needs. A caller on any thread gets a future and needs no event
// loop of its own.
namespace Http {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request
{
    QByteArray verb; // "GET" or "POST"
    QUrl url;
    Headers headers;
    QByteArray body;
    // No byte for this long ends the request (Stop::timedOut).
    std::chrono::milliseconds limit{30'000};
    // An answer announced or received beyond this is stopped (Stop::tooLarge); -1: no cap.
    qint64 mostBytes = -1;
    // Redirects are followed only to https addresses (else Stop::insecureRedirect); when
    // false, to any address but from https to http.
    bool httpsRedirectsOnly = false;
};

struct Answer
{
    // Why the request was stopped before its end.
    enum class Stop { none, timedOut, tooLarge, insecureRedirect };

    int status = 0; // 0: no HTTP answer
    QByteArray body;
    // Empty when the request succeeded, else the network's own words (an HTTP error status
    // too), or that the part of the program making requests is missing.
    QString error;
    Stop stop = Stop::none;
};

// The answer never ends the future with an exception: a failure is in Answer::error.
QFuture<Answer> send(const Request &request);

} // namespace Http
