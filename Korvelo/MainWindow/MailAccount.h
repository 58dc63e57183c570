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
};
