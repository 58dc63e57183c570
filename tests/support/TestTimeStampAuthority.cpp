/*
 * Answers time-stamp requests over a loopback socket with tokens signed by a key made for each
 * object. A connection goes to serve(), which gathers bytes until one HTTP request is whole,
 * counts it and, unless the authority is to stay silent, sends back what reply() makes of the
 * body. All of it runs from socket signals, so the owning thread's event loop has to turn for an
 * answer to leave.
 */
#include "tests/support/TestTimeStampAuthority.h"

#include "tests/support/FixedTime.h"

#include <QTcpSocket>

#include <openssl/evp.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

struct TestTimeStampAuthority::Signer
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = X509_new();

    Signer()
    {
        X509_set_version(certificate, X509_VERSION_3);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 9);
        // Valid from ten 365-day years ago to one year ahead, so a token stating a past time
        // within that span still falls inside the certificate's validity.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600L * 24 * 365 * 10);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 365);
        X509_set_pubkey(certificate, key);
        X509_NAME *name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Test Clock"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        // OpenSSL takes a certificate for signing time-stamps only if its extended key usage is
        // critical and names timeStamping alone.
        X509_EXTENSION *usage = X509V3_EXT_conf_nid(nullptr, &context, NID_ext_key_usage, "critical,timeStamping");
        X509_add_ext(certificate, usage, -1);
        X509_EXTENSION_free(usage);
        X509_sign(certificate, key, EVP_sha256());
    }
    ~Signer()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

TestTimeStampAuthority::TestTimeStampAuthority(const QDateTime &time, Answer answer)
    : m_time(time)
    , m_answer(answer)
    , m_signer(std::make_unique<Signer>())
{
    // With no port given the system picks a free one, which url() reads back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

TestTimeStampAuthority::~TestTimeStampAuthority() = default;

QUrl TestTimeStampAuthority::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/tsa").arg(m_server.serverPort()));
}

// The buffer is shared with the lambda because a request may arrive in several pieces; each
// readyRead adds to it and returns early until headers and body are complete.
void TestTimeStampAuthority::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray headers = buffer->left(headerEnd).toLower();
        const qsizetype at = headers.indexOf("content-length:");
        // For "content-length: 59" the 15 characters of the name and colon are skipped and 59 is
        // read. As the last header it has no line end after it, and the negative length then makes
        // mid() take the rest.
        const qsizetype length = at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (buffer->size() < headerEnd + 4 + length)
            return;
        // Counted once the request is whole and before the answer is chosen, so silent and garbage
        // authorities count too.
        ++m_requests;
        if (m_answer == Answer::silence)
            return;
        const QByteArray body = reply(buffer->mid(headerEnd + 4, length));
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/timestamp-reply\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
}

QByteArray TestTimeStampAuthority::reply(const QByteArray &request) const
{
    if (m_answer == Answer::garbage)
        return QByteArrayLiteral("<html>not a time-stamp</html>");
    TS_RESP_CTX *context = TS_RESP_CTX_new();
    TS_RESP_CTX_set_signer_cert(context, m_signer->certificate);
    TS_RESP_CTX_set_signer_key(context, m_signer->key);
    ASN1_OBJECT *policy = OBJ_txt2obj("1.2.3.4.1", 1);
    TS_RESP_CTX_set_def_policy(context, policy);
    // SHA-256 is the only digest accepted; a request made with another gets a response that
    // carries a rejection instead of a token.
    TS_RESP_CTX_add_md(context, EVP_sha256());
    qint64 seconds = m_time.toSecsSinceEpoch();
    // The callback is handed the address of a local, which has to live until the response has been
    // created below.
    TS_RESP_CTX_set_time_cb(context, fixedTime, &seconds);
    BIO *requestBio = BIO_new_mem_buf(request.constData(), int(request.size()));
    TS_RESP *response = TS_RESP_create_response(context, requestBio);
    unsigned char *bytes = nullptr;
    // i2d_TS_RESP allocates the buffer itself because bytes is null; its content is copied into
    // answer before being freed. Without a response the answer is empty.
    const int length = response ? i2d_TS_RESP(response, &bytes) : 0;
    const QByteArray answer = length > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), length) : QByteArray();
    OPENSSL_free(bytes);
    TS_RESP_free(response);
    BIO_free(requestBio);
    ASN1_OBJECT_free(policy);
    TS_RESP_CTX_free(context);
    return answer;
}
