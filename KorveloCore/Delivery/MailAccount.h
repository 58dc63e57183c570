#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The one outgoing mail account: who sends, through which provider, and how its server is
// reached. Its secrets (an app password, or a Google refresh token after "Sign in with
// Google") live in the keyring, never here.
struct MailAccount
{
    enum class Provider { gmail, icloud, other };
    enum class Security { ssl, starttls };

    Provider provider = Provider::gmail;
    QString name;
    QString address;
    // Host, port and security are the account's own only for Provider::other.
    QString host;
    qint64 port = 465;
    Security security = Security::ssl;
    // Gmail only: true sends through the Gmail API after a Google sign-in.
    std::optional<bool> googleSignIn;

    bool operator==(const MailAccount &) const = default;

    struct Server
    {
        QString host;
        qint64 port = 0;
        Security security = Security::ssl;
    };

    bool usesGoogleSignIn() const;
    // Where delivery connects: the provider's own server for Gmail and iCloud Mail.
    Server server() const;
    // An address with "@" and a server host; nothing else is judged.
    bool isComplete() const;

    // The texts the user reads, which are also the stored values.
    static QString toString(Provider provider);
    static QString toString(Security security);
    static QList<Provider> allProviders();

    // "googleSignIn" is written only when present; reading needs every other key.
    QJsonObject toJson() const;
    static std::optional<MailAccount> fromJson(const QJsonObject &object);

    // "mailAccount": the saved account; none when missing or unreadable.
    static inline const QString savedKey = QStringLiteral("mailAccount");
    static std::optional<MailAccount> saved();
    // Stores the account; none removes it.
    static void setSaved(const std::optional<MailAccount> &account);
};
