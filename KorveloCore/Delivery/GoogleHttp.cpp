#include "KorveloCore/Delivery/GoogleHttp.h"

#include "KorveloCore/Delivery/GoogleAuth.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThread>

#include <memory>

namespace GoogleHttp {

namespace {

// One manager on one thread for the whole process; requests are handed to it queued.
class Network
{
public:
    static Network &shared()
    {
        static Network network;
        return network;
    }

    QFuture<Reply> request(std::function<QNetworkReply *(QNetworkAccessManager &)> make)
    {
        auto promise = std::make_shared<QPromise<Reply>>();
        promise->start();
        QFuture<Reply> future = promise->future();
        QMetaObject::invokeMethod(m_manager, [manager = m_manager, promise, make = std::move(make)] {
            QNetworkReply *reply = make(*manager);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (!status.isValid() && reply->error() != QNetworkReply::NoError)
                    promise->setException(std::make_exception_ptr(GoogleAuth::Failure::other(reply->errorString())));
                else
                    promise->addResult(Reply{status.toInt(), reply->readAll()});
                promise->finish();
                reply->deleteLater();
            });
        });
        return future;
    }

private:
    Network()
    {
        m_thread.setObjectName(QStringLiteral("Google requests"));
        m_thread.start();
        m_manager = new QNetworkAccessManager;
        m_manager->moveToThread(&m_thread);
    }

    ~Network()
    {
        QMetaObject::invokeMethod(m_manager, [manager = m_manager] { delete manager; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QThread m_thread;
    QNetworkAccessManager *m_manager = nullptr;
};

QNetworkRequest requestFor(const QUrl &url, const Headers &headers, std::chrono::seconds limit)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(int(std::chrono::milliseconds(limit).count()));
    return request;
}

} // namespace

QFuture<Reply> get(const QUrl &url, const Headers &headers, std::chrono::seconds limit)
{
    const QNetworkRequest request = requestFor(url, headers, limit);
    return Network::shared().request([request](QNetworkAccessManager &manager) { return manager.get(request); });
}

QFuture<Reply> post(const QUrl &url, const Headers &headers, const QByteArray &body, std::chrono::seconds limit)
{
    const QNetworkRequest request = requestFor(url, headers, limit);
    return Network::shared().request([request, body](QNetworkAccessManager &manager) { return manager.post(request, body); });
}

} // namespace GoogleHttp
