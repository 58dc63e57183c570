// Http's requests through Qt Network, inside the network module (LazyModule), which a
// launch never loads.

#include "Platform/Network/Http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThread>

#include <memory>

namespace {

// One manager on one thread for the whole process; requests are handed to it queued.
class Network
{
public:
    // Built by the first request, which also starts the thread; C++ makes this initialization safe
    // when several threads ask at once.
    static Network &shared()
    {
        static Network network;
        return network;
    }

    // Returns at once. The manager lives on m_thread, so the call is queued there, with `request`
    // copied because the caller's may be gone before it runs. The promise is shared because
    // QPromise can't be copied and the reply's handler needs it later.
    QFuture<Http::Answer> send(const Http::Request &request)
    {
        auto promise = std::make_shared<QPromise<Http::Answer>>();
        promise->start();
        QFuture<Http::Answer> future = promise->future();
        QMetaObject::invokeMethod(m_manager, [manager = m_manager, promise, request] { start(*manager, request, promise); });
        return future;
    }

private:
    // The manager has no parent, which moveToThread() requires, and is moved by the thread that
    // made it, the only one allowed to push it away.
    Network()
    {
        m_thread.setObjectName(QStringLiteral("Network requests"));
        m_thread.start();
        m_manager = new QNetworkAccessManager;
        m_manager->moveToThread(&m_thread);
    }

    // Deletes the manager on its own thread while the loop still runs, and blocks until that is
    // done; quitting first would leave the blocking call unanswered.
    ~Network()
    {
        QMetaObject::invokeMethod(m_manager, [manager = m_manager] { delete manager; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    static QNetworkRequest networkRequest(const Http::Request &request)
    {
        QNetworkRequest made(request.url);
        for (const auto &[name, value] : request.headers)
            made.setRawHeader(name, value);
        made.setTransferTimeout(int(request.limit.count()));
        // Under this policy a redirect waits for redirectAllowed(), which start() emits for https
        // targets only.
        if (request.httpsRedirectsOnly)
            made.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        return made;
    }

    // A GET drops the request's body; verbs other than GET and POST are sent with it.
    static QNetworkReply *made(QNetworkAccessManager &manager, const Http::Request &request)
    {
        const QNetworkRequest asked = networkRequest(request);
        if (request.verb == "GET")
            return manager.get(asked);
        if (request.verb == "POST")
            return manager.post(asked, request.body);
        return manager.sendCustomRequest(asked, request.verb, request.body);
    }

    // Runs on the manager's thread and connects its handlers before returning to the event loop.
    // The finished handler is where the promise gets its result.
    static void start(QNetworkAccessManager &manager, const Http::Request &request,
                      const std::shared_ptr<QPromise<Http::Answer>> &promise)
    {
        QNetworkReply *reply = made(manager, request);
        // Why the reply was aborted here, if it was.
        auto stop = std::make_shared<Http::Answer::Stop>(Http::Answer::Stop::none);
        // The reason is stored first because abort() emits finished() before it returns, and that
        // handler reads `stop`.
        const auto abort = [reply, stop](Http::Answer::Stop why) {
            *stop = why;
            reply->abort();
        };
        if (request.httpsRedirectsOnly) {
            QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, abort](const QUrl &target) {
                if (target.scheme() == QLatin1String("https"))
                    emit reply->redirectAllowed();
                else
                    abort(Http::Answer::Stop::insecureRedirect);
            });
        }
        if (request.mostBytes >= 0) {
            // `total` is -1 while the size is unknown, so then only `received` can pass the cap.
            // With a cap of 1000, an announced 5000 stops the reply at the first progress signal.
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                             [most = request.mostBytes, abort](qint64 received, qint64 total) {
                                 if (received > most || total > most)
                                     abort(Http::Answer::Stop::tooLarge);
                             });
        }
        // The reply is emitting this signal, so it is deleted later from the event loop.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, stop] {
            promise->addResult(answer(*reply, *stop));
            promise->finish();
            reply->deleteLater();
        });
    }

    // Turns a finished reply into an Answer. A 404 has both an error and its body, since only a
    // stop withholds the body.
    static Http::Answer answer(QNetworkReply &reply, Http::Answer::Stop stop)
    {
        Http::Answer answer;
        // With no HTTP response the attribute is invalid and toInt() gives 0.
        answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The transfer's time limit aborts the reply as a cancel would.
        if (stop == Http::Answer::Stop::none && reply.error() == QNetworkReply::OperationCanceledError)
            stop = Http::Answer::Stop::timedOut;
        answer.stop = stop;
        if (stop == Http::Answer::Stop::tooLarge)
            answer.error = QStringLiteral("The answer is larger than it may be.");
        else if (stop == Http::Answer::Stop::insecureRedirect)
            answer.error = QStringLiteral("The request was sent on to an address that isn't secure.");
        else if (reply.error() != QNetworkReply::NoError)
            answer.error = reply.errorString();
        // A stopped reply is closed, and its part of a body no answer.
        if (stop == Http::Answer::Stop::none)
            answer.body = reply.readAll();
        return answer;
    }

    QThread m_thread;
    // Deleted by the destructor on m_thread; other threads use the pointer only to queue calls.
    QNetworkAccessManager *m_manager = nullptr;
};

} // namespace

// C linkage keeps the name unmangled, so Http::send() can find it by its text.
extern "C" QFuture<Http::Answer> korveloHttpSend(const Http::Request &request)
{
    return Network::shared().send(request);
}
