#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// An RFC 3161 time-stamp authority over HTTP on a loopback port, answering in the
// thread that owns it (a caller waiting in a local event loop there is answered). Its
// tokens state `time` and are signed by a throwaway key with a self-signed certificate.
class TestTimeStampAuthority : public QObject
{
public:
    // silence: takes the request and never answers.
    enum class Answer { token, garbage, silence };

    explicit TestTimeStampAuthority(const QDateTime &time, Answer answer = Answer::token);
    ~TestTimeStampAuthority() override;

    QUrl url() const;
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket);
    QByteArray reply(const QByteArray &request) const;

    QTcpServer m_server;
    QDateTime m_time;
    Answer m_answer;
    int m_requests = 0;
    struct Signer;
    std::unique_ptr<Signer> m_signer;
};
