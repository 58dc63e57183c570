/*
 * Starts GET and POST requests through Http and turns each answer into a Reply, while a request
 * that got no HTTP answer ends the future with a GoogleAuth failure.
 */
#include "KorveloCore/Delivery/GoogleHttp.h"

#include "KorveloCore/Delivery/GoogleAuth.h"

namespace GoogleHttp {

namespace {

QFuture<Reply> sent(Http::Request request)
{
    return Http::send(request).then([](const Http::Answer &answer) {
        // An HTTP error status such as 401 still passes as a Reply, for the caller to judge.
        if (answer.status == 0 && !answer.error.isEmpty())
            throw GoogleAuth::Failure::other(answer.error);
        return Reply{answer.status, answer.body};
    });
}

} // namespace

QFuture<Reply> get(const QUrl &url, const Headers &headers, std::chrono::seconds limit)
{
    return sent({"GET", url, headers, {}, limit});
}

QFuture<Reply> post(const QUrl &url, const Headers &headers, const QByteArray &body, std::chrono::seconds limit)
{
    return sent({"POST", url, headers, body, limit});
}

} // namespace GoogleHttp
