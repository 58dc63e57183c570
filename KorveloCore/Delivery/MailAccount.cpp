/*
 * Turns a mail account into JSON and back, keeps it in the settings and works out which server and
 * sign-in it uses. Two tables pair the enum values with their texts, and writing and reading
 * search the same tables, so the two directions agree. Loading goes from the settings' bytes
 * through a JSON object to an account, and a step that doesn't fit yields none instead of a
 * half-filled account.
 */
#include "KorveloCore/Delivery/MailAccount.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>

namespace {

template<typename Value>
struct Named
{
    Value value;
    const char *text;
};

// Changing a text here makes accounts saved with the old one unreadable. The row order is also the
// order allProviders() returns.
constexpr Named<MailAccount::Provider> providers[] = {
    {MailAccount::Provider::gmail, "Gmail"},
    {MailAccount::Provider::icloud, "iCloud Mail"},
    {MailAccount::Provider::other, "Other"},
};

constexpr Named<MailAccount::Security> securities[] = {
    {MailAccount::Security::ssl, "SSL/TLS"},
    {MailAccount::Security::starttls, "STARTTLS"},
};

template<typename Value, size_t count>
QString textOf(const Named<Value> (&table)[count], Value value)
{
    for (const Named<Value> &entry : table) {
        if (entry.value == value)
            return QString::fromUtf8(entry.text);
    }
    // Reached only by a value without a row, so a new enum value needs one in its table; otherwise
    // it is stored as an empty text that valueOf refuses.
    return {};
}

template<typename Value, size_t count>
std::optional<Value> valueOf(const Named<Value> (&table)[count], const QJsonValue &json)
{
    // The match is exact, case included: "Gmail" gives Provider::gmail, while "gmail" or a number
    // gives none.
    for (const Named<Value> &entry : table) {
        if (json.isString() && json.toString() == QString::fromUtf8(entry.text))
            return entry.value;
    }
    return std::nullopt;
}

} // namespace

bool MailAccount::usesGoogleSignIn() const
{
    // The provider is checked too, so a flag left true has no effect once the account moves to
    // another provider. A missing flag counts as false.
    return provider == Provider::gmail && googleSignIn.value_or(false);
}

MailAccount::Server MailAccount::server() const
{
    // The fixed servers win over whatever host, port and security the account holds; those fields
    // stay as they are.
    switch (provider) {
    case Provider::gmail: return {QStringLiteral("smtp.gmail.com"), 465, Security::ssl};
    case Provider::icloud: return {QStringLiteral("smtp.mail.me.com"), 587, Security::starttls};
    case Provider::other: break;
    }
    return {host, port, security};
}

bool MailAccount::isComplete() const
{
    // Asks server() and not the host field: a Gmail account with an empty host is complete, one of
    // Provider::other isn't.
    return address.contains(QLatin1Char('@')) && !server().host.isEmpty();
}

QString MailAccount::toString(Provider value)
{
    return textOf(providers, value);
}

QString MailAccount::toString(Security value)
{
    return textOf(securities, value);
}

QList<MailAccount::Provider> MailAccount::allProviders()
{
    QList<Provider> all;
    for (const Named<Provider> &entry : providers)
        all.append(entry.value);
    return all;
}

QJsonObject MailAccount::toJson() const
{
    QJsonObject object{
        {QStringLiteral("provider"), toString(provider)},
        {QStringLiteral("name"), name},
        {QStringLiteral("address"), address},
        {QStringLiteral("host"), host},
        {QStringLiteral("port"), port},
        {QStringLiteral("security"), toString(security)},
    };
    // Leaving the key out keeps "never chosen" apart from false when the account is read back.
    if (googleSignIn)
        object.insert(QStringLiteral("googleSignIn"), *googleSignIn);
    return object;
}

std::optional<MailAccount> MailAccount::fromJson(const QJsonObject &object)
{
    const std::optional<Provider> provider = valueOf(providers, object.value(QStringLiteral("provider")));
    const std::optional<Security> security = valueOf(securities, object.value(QStringLiteral("security")));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue address = object.value(QStringLiteral("address"));
    const QJsonValue host = object.value(QStringLiteral("host"));
    const QJsonValue port = object.value(QStringLiteral("port"));
    const QJsonValue signIn = object.value(QStringLiteral("googleSignIn"));
    // Only whole numbers pass: 465 reads as 465 on both sides, but 465.5 has no exact integer, so
    // toInteger() gives its default 0 and the comparison fails.
    const bool portReads = port.isDouble() && port.toDouble() == double(port.toInteger());
    // One missing key or wrong type refuses the whole account. The sign-in flag may be absent, but
    // a null there is neither undefined nor a bool and is refused as well.
    if (!provider || !security || !name.isString() || !address.isString() || !host.isString() || !portReads
        || !(signIn.isUndefined() || signIn.isBool()))
        return std::nullopt;
    MailAccount account;
    account.provider = *provider;
    account.name = name.toString();
    account.address = address.toString();
    account.host = host.toString();
    account.port = port.toInteger();
    account.security = *security;
    if (signIn.isBool())
        account.googleSignIn = signIn.toBool();
    return account;
}

std::optional<MailAccount> MailAccount::saved()
{
    const std::optional<QByteArray> data = Defaults::standard().dataValue(savedKey);
    if (!data)
        return std::nullopt;
    // Bytes that don't parse give a null document, for which isObject() is false.
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    return document.isObject() ? fromJson(document.object()) : std::nullopt;
}

void MailAccount::setSaved(const std::optional<MailAccount> &account)
{
    if (!account) {
        Defaults::standard().remove(savedKey);
        return;
    }
    Defaults::standard().setValue(savedKey, QJsonDocument(account->toJson()).toJson(QJsonDocument::Compact));
}
