#include "KorveloCore/ContentCredentials/TimeStampAuthority.h"

#include "Platform/Error.h"
#include "Platform/LazyModule.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace TimeStampAuthority {

namespace {

constexpr int limitMs = 30'000;
// Far larger than any token; an answer beyond it is not one.
constexpr qint64 mostAnswer = 1 << 20;

Korvelo::Error failure(const QString &why)
{
    return Korvelo::Error(QStringLiteral("the time-stamp authority ") + why);
}

QByteArray post(const QUrl &authority, const QByteArray &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(authority);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/timestamp-query"));
    request.setTransferTimeout(limitMs);
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    QEventLoop loop;
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        tooLarge = received > mostAnswer;
        if (tooLarge)
            reply->abort();
    });
    loop.exec();
    if (tooLarge)
        throw failure(QStringLiteral("answered with something other than a time-stamp"));
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw failure(QStringLiteral("didn't answer within 30 seconds"));
    if (reply->error() != QNetworkReply::NoError)
        throw failure(QStringLiteral("couldn't be reached (") + reply->errorString() + QLatin1Char(')'));
    return reply->readAll();
}

} // namespace

// The request is made and the answer checked by the crypto library in the crypto module
// (LazyModule), which a launch never loads.
QByteArray stamp(const QUrl &authority, const QByteArray &data)
{
    using Request = QByteArray(const QByteArray &);
    using Token = QByteArray(const QByteArray &, const QByteArray &);
    static Request *const request = LazyModule::function<Request>("korvelo-crypto", "korveloTimeStampRequest");
    static Token *const token = LazyModule::function<Token>("korvelo-crypto", "korveloTimeStampToken");
    if (!request || !token)
        throw failure(QStringLiteral("request couldn't be made (a part of the program is missing)"));
    try {
        const QByteArray asked = request(data);
        return token(asked, post(authority, asked));
    } catch (const std::runtime_error &what) {
        throw failure(QString::fromLatin1(what.what()));
    }
}

} // namespace TimeStampAuthority
