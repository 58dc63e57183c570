/*
 * Builds a time-stamp request around a digest and a nonce, and later takes the token out of the
 * authority's answer. The two steps share no state: the DER bytes that the first returns must be
 * handed unchanged to the second, which decodes them to learn what the answer has to match.
 * Sending the request in between is the caller's part. The extern "C" functions at the end only
 * forward to these two.
 */
#include "KorveloCore/ContentCredentials/OpenSSL/OpenSslTimeStamps.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ts.h>

#include <memory>
#include <stdexcept>

namespace OpenSslTimeStamps {

namespace {

using Request = std::unique_ptr<TS_REQ, decltype(&TS_REQ_free)>;

QByteArray takeDer(unsigned char *bytes, int length)
{
    QByteArray der = length > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), length) : QByteArray();
    OPENSSL_free(bytes);
    return der;
}

} // namespace

QByteArray request(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Only this digest goes into the request; the data itself doesn't.
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
    Request request(TS_REQ_new(), TS_REQ_free);
    std::unique_ptr<TS_MSG_IMPRINT, decltype(&TS_MSG_IMPRINT_free)> imprint(TS_MSG_IMPRINT_new(), TS_MSG_IMPRINT_free);
    std::unique_ptr<X509_ALGOR, decltype(&X509_ALGOR_free)> algorithm(X509_ALGOR_new(), X509_ALGOR_free);
    // Eight random bytes make it practically impossible for two requests to share a nonce, so an
    // answer to an earlier request for the same data doesn't pass the check in token().
    unsigned char nonceBytes[8];
    RAND_bytes(nonceBytes, sizeof nonceBytes);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> nonceNumber(BN_bin2bn(nonceBytes, sizeof nonceBytes, nullptr), BN_free);
    std::unique_ptr<ASN1_INTEGER, decltype(&ASN1_INTEGER_free)> nonce(BN_to_ASN1_INTEGER(nonceNumber.get(), nullptr), ASN1_INTEGER_free);
    // The imprint and request setters store copies, so each local object is still freed by its own
    // pointer. The algorithm is set on the imprint before the imprint is copied into the request.
    if (!request || !imprint || !algorithm || !nonce || X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) != 1
        || TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) != 1 || TS_MSG_IMPRINT_set_msg(imprint.get(), digest, int(length)) != 1
        || TS_REQ_set_version(request.get(), 1) != 1 || TS_REQ_set_msg_imprint(request.get(), imprint.get()) != 1
        || TS_REQ_set_nonce(request.get(), nonce.get()) != 1 || TS_REQ_set_cert_req(request.get(), 1) != 1)
        throw std::runtime_error("request couldn't be made");
    unsigned char *bytes = nullptr;
    const int derLength = i2d_TS_REQ(request.get(), &bytes);
    return takeDer(bytes, derLength);
}

QByteArray token(const QByteArray &requestDer, const QByteArray &answer)
{
    const auto *requestBytes = reinterpret_cast<const unsigned char *>(requestDer.constData());
    const Request request(d2i_TS_REQ(nullptr, &requestBytes, long(requestDer.size())), TS_REQ_free);
    if (!request)
        throw std::runtime_error("request couldn't be made");
    const auto *bytes = reinterpret_cast<const unsigned char *>(answer.constData());
    std::unique_ptr<TS_RESP, decltype(&TS_RESP_free)> response(d2i_TS_RESP(nullptr, &bytes, long(answer.size())), TS_RESP_free);
    if (!response)
        throw std::runtime_error("answered with something other than a time-stamp");
    // Whether the authority is trusted is the reader's question; here only that the token
    // answers this request: its imprint and nonce.
    std::unique_ptr<TS_VERIFY_CTX, decltype(&TS_VERIFY_CTX_free)> check(TS_REQ_to_TS_VERIFY_CTX(request.get(), nullptr), TS_VERIFY_CTX_free);
    // This also looks at the response's status, so an answer in which the authority declines ends
    // here as well.
    if (!check || TS_RESP_verify_response(check.get(), response.get()) != 1)
        throw std::runtime_error("refused, or stamped something else");
    unsigned char *token = nullptr;
    // The token still belongs to the response, so it is encoded into a separate buffer and not
    // freed on its own.
    const int length = i2d_PKCS7(TS_RESP_get_token(response.get()), &token);
    QByteArray out = takeDer(token, length);
    if (out.isEmpty())
        throw std::runtime_error("answered without a token");
    return out;
}

} // namespace OpenSslTimeStamps

// The module's entries for TimeStampAuthority.
extern "C" QByteArray korveloTimeStampRequest(const QByteArray &data)
{
    return OpenSslTimeStamps::request(data);
}

extern "C" QByteArray korveloTimeStampToken(const QByteArray &requestDer, const QByteArray &answer)
{
    return OpenSslTimeStamps::token(requestDer, answer);
}
