#pragma once

#include <QString>

// The account the upload tests log in to their own FTP and SFTP servers with
// (scripts/install-deps.sh makes it, without a shell and locked). While an object lives it
// holds the account alone (tests in other processes wait for it) with the password below
// set; the account is locked again when it ends. Needs root; otherwise isReady() is false
// and reason() says why, for GTEST_SKIP.
class UploadTestAccount
{
public:
    static inline const QString name = QStringLiteral("kv-upload-test");
    // Quotes and backslashes, which the tools' own formats would read as escapes.
    static inline const QString password = QStringLiteral("pa\"ss\\wörd 1");

    UploadTestAccount();
    ~UploadTestAccount();
    UploadTestAccount(const UploadTestAccount &) = delete;
    UploadTestAccount &operator=(const UploadTestAccount &) = delete;

    bool isReady() const { return m_reason.isEmpty(); }
    const QString &reason() const { return m_reason; }
    unsigned uid() const { return m_uid; }

private:
    bool setPassword(const QByteArray &line);

    int m_lock = -1;
    unsigned m_uid = 0;
    QString m_reason;
};
