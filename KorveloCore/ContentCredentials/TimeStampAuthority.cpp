#include "KorveloCore/ContentCredentials/TimeStampAuthority.h"

#include "Platform/Error.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ts.h>

#include <memory>

namespace TimeStampAuthority {

namespace {

constexpr int limitMs = 30'000;
// Far larger than any token; an answer beyond it is not one.
constexpr qint64 mostAnswer = 1 << 20;

Korvelo::Error failure(const QString &why)
{
    return Korvelo::Error(QStringLiteral("the time-stamp authority ") + why);
}

using Request = std::unique_ptr<TS_REQ, decltype(&TS_REQ_free)>;

Request requestFor(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
    Request request(TS_REQ_new(), TS_REQ_free);
    std::unique_ptr<TS_MSG_IMPRINT, decltype(&TS_MSG_IMPRINT_free)> imprint(TS_MSG_IMPRINT_new(), TS_MSG_IMPRINT_free);
    std::unique_ptr<X509_ALGOR, decltype(&X509_ALGOR_free)> algorithm(X509_ALGOR_new(), X509_ALGOR_free);
    unsigned char nonceBytes[8];
    RAND_bytes(nonceBytes, sizeof nonceBytes);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> nonceNumber(BN_bin2bn(nonceBytes, sizeof nonceBytes, nullptr), BN_free);
    std::unique_ptr<ASN1_INTEGER, decltype(&ASN1_INTEGER_free)> nonce(BN_to_ASN1_INTEGER(nonceNumber.get(), nullptr), ASN1_INTEGER_free);
    if (!request || !imprint || !algorithm || !nonce || X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) != 1
        || TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) != 1 || TS_MSG_IMPRINT_set_msg(imprint.get(), digest, int(length)) != 1
        || TS_REQ_set_version(request.get(), 1) != 1 || TS_REQ_set_msg_imprint(request.get(), imprint.get()) != 1
        || TS_REQ_set_nonce(request.get(), nonce.get()) != 1 || TS_REQ_set_cert_req(request.get(), 1) != 1)
        throw failure(QStringLiteral("request couldn't be made"));
    return request;
}

QByteArray der(TS_REQ *request)
{
    unsigned char *bytes = nullptr;
    const int length = i2d_TS_REQ(request, &bytes);
    QByteArray out = length > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), length) : QByteArray();
    OPENSSL_free(bytes);
    return out;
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

QByteArray stamp(const QUrl &authority, const QByteArray &data)
{
    const Request request = requestFor(data);
    const QByteArray answer = post(authority, der(request.get()));
    const auto *bytes = reinterpret_cast<const unsigned char *>(answer.constData());
    std::unique_ptr<TS_RESP, decltype(&TS_RESP_free)> response(d2i_TS_RESP(nullptr, &bytes, long(answer.size())), TS_RESP_free);
    if (!response)
        throw failure(QStringLiteral("answered with something other than a time-stamp"));
    // Whether the authority is trusted is the reader's question; here only that the token
    // answers this request: its imprint and nonce.
    std::unique_ptr<TS_VERIFY_CTX, decltype(&TS_VERIFY_CTX_free)> check(TS_REQ_to_TS_VERIFY_CTX(request.get(), nullptr), TS_VERIFY_CTX_free);
    if (!check || TS_RESP_verify_response(check.get(), response.get()) != 1)
        throw failure(QStringLiteral("refused, or stamped something else"));
    unsigned char *token = nullptr;
    const int length = i2d_PKCS7(TS_RESP_get_token(response.get()), &token);
    QByteArray out = length > 0 ? QByteArray(reinterpret_cast<const char *>(token), length) : QByteArray();
    OPENSSL_free(token);
    if (out.isEmpty())
        throw failure(QStringLiteral("answered without a token"));
    return out;
}

} // namespace TimeStampAuthority
