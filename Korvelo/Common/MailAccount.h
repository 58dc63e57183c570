#pragma once

#include <QString>

#include <optional>

// The mail account an e-mail goes out through. Its secrets (an app password, or a Google
// refresh token after "Sign in with Google") live in the keyring, never here.
struct MailAccount
{
    enum class Provider { gmail, icloud, other };
    Provider provider = Provider::other;
    QString address;
    std::optional<bool> googleSignIn;

    // "mailAccount": the saved account, as JSON with "provider" ("gmail", "icloud",
    // "other"), "address" and optionally "googleSignIn"; none when missing or unreadable.
    static inline const QString savedKey = QStringLiteral("mailAccount");
    static std::optional<MailAccount> saved();
};
