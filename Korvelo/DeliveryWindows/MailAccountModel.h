#pragma once

#include "KorveloCore/Delivery/GoogleAuth.h"
#include "KorveloCore/Delivery/MailAccount.h"
#include "KorveloCore/Support/MailKeychain.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What the mail account editor edits: a working copy of the one outgoing account, the
// password typed for it, and the sign-in, test and save under way. Nothing is stored
// until Save or Remove Account; either, and Cancel, end the editing with `finished`.
//
// Main thread only; the test e-mail, sign-in and sign-out run on pool threads and come
// back on the main thread while the model lives.
class MailAccountModel : public QObject
{
    Q_OBJECT

public:
    // Stores a password for an address (none removes it) and reports whether the keyring
    // kept it. The keyring's own unless a test puts in one that can refuse.
    using PasswordStore = std::function<void(const std::optional<QString> &password, const QString &address,
                                             std::function<void(bool kept)> done)>;
    static inline PasswordStore storePassword = MailKeychain::setPassword;

    struct Outcome
    {
        bool ok = false;
        QString text;
    };

    struct Help
    {
        QString text;
        std::optional<QUrl> link;
    };

    // No account starts a new Gmail one, on the Google sign-in path when a Google client
    // is kept, else on the app-password path, which works without one. The stored
    // password (else "KV_SMTP_PASSWORD") and whether a client is kept arrive from the
    // keyring after the model is made.
    explicit MailAccountModel(const std::optional<MailAccount> &account, QObject *parent = nullptr);
    ~MailAccountModel() override;

    const MailAccount &account() const { return m_account; }
    const QString &password() const { return m_password; }
    bool testing() const { return m_testing; }
    bool signingIn() const { return m_signingIn; }
    bool saving() const { return m_saving; }
    const std::optional<Outcome> &result() const { return m_result; }

    // Until the keyring has answered for the stored password and the Google client.
    bool lookingUp() const { return !m_passwordKnown || !m_hasGoogleClient.has_value(); }

    // Gmail without an app password: the account proves itself with a Google sign-in.
    bool google() const;
    // Why Sign in with Google can't be pressed: no Google client is kept, and Google would
    // only show its error page. None once one is.
    std::optional<QString> signInUnavailable() const;
    bool keepingGoogleClient() const { return m_keepingClient; }
    // On the Google path with a refresh token kept for the working address.
    bool signedIn() const;
    bool canSave() const;
    // Where the provider's app passwords are made.
    static Help help(MailAccount::Provider provider);
    // Whether there is a stored account to remove.
    static bool hasStoredAccount();

    void setProvider(MailAccount::Provider provider);
    void setName(const QString &name);
    void setAddress(const QString &address);
    void setPassword(const QString &password);
    void setHost(const QString &host);
    void setPort(qint64 port);
    void setSecurity(MailAccount::Security security);
    void useAppPasswordInstead();
    void signInWithGoogleInstead();
    // Keeps the Google client the user brings (its ID and secret) in the keyring.
    void keepGoogleClient(const QString &id, const QString &secret);

    void signIn();
    void cancelSignIn();
    void signOut();
    // Sends the test e-mail to the account's own address.
    void test();
    // Stores the account and its password; `finished` with the account once both are kept.
    void save();
    void cancel();
    // Clears the stored account, its password and Google sign-in, and those of the
    // working address when the user changed it.
    void removeAccount();

signals:
    void changed();
    void finished(const std::optional<MailAccount> &account);
    // A sign-in came back from the browser, whichever way it ended.
    void signInFinished();

private:
    void signInEnded(const QFuture<GoogleAuth::Session> &signIn);
    void lookUpToken();
    void lookUpGoogleClient();
    void commit();
    void edit(const std::function<void(MailAccount &)> &change);

    MailAccount m_account;
    QString m_password;
    bool m_passwordTyped = false;
    bool m_testing = false;
    bool m_signingIn = false;
    bool m_saving = false;
    bool m_useAppPassword = false;
    bool m_pathChosen = false; // the user picked the Google or the app-password path
    bool m_passwordKnown = false;
    std::optional<bool> m_hasGoogleClient; // none until the keyring answered
    bool m_keepingClient = false;
    std::optional<QString> m_tokenAddress; // lower case; the address a refresh token was found for
    QFuture<GoogleAuth::Session> m_signIn;
    std::optional<Outcome> m_result;
};
