/*
 * Stores and looks up mail passwords in the keyring under the lower-cased address. Both reading
 * functions ask testPassword() first and turn to the keyring only when it has no say;
 * setPassword() confirms a stored password by reading it back through password().
 */
#include "KorveloCore/Support/MailKeychain.h"

#include "Platform/Desktop/Keyring.h"

#include <QStringList>

namespace MailKeychain {

namespace {

// With the test server's variables set the keyring is not asked at all: the outer
// optional says whether they answer, the inner one what they answer.
std::optional<std::optional<QString>> testPassword(const QString &address)
{
    if (qEnvironmentVariableIsEmpty("KV_SMTP_URL") || !qEnvironmentVariableIsSet("KV_SMTP_PASSWORDS"))
        return std::nullopt;
    const QString wanted = address.toLower();
    for (const QString &entry : qEnvironmentVariable("KV_SMTP_PASSWORDS").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // Entries without a name or without a password are skipped.
        if (equals <= 0 || equals == entry.size() - 1)
            continue;
        // Only the first "=" divides the entry, so "name=a=b" gives the password "a=b"; a comma
        // can't be part of one. The first matching entry wins.
        if (entry.left(equals).toLower() == wanted)
            return std::optional<QString>(entry.mid(equals + 1));
    }
    // The outer optional is filled and the inner one empty: the variables answer that there is no
    // password, and the keyring stays out of it.
    return std::optional<QString>();
}

QString account(const QString &address)
{
    return address.toLower();
}

} // namespace

void setPassword(const std::optional<QString> &password, const QString &address, std::function<void(bool succeeded)> done)
{
    const bool keep = password && !password->isEmpty();
    Keyring::store(service, account(address), keep ? password : std::nullopt,
                   [keep, password, address, done = std::move(done)](bool stored) {
        // After a removal or a failed store there is nothing to read back, so the store's own
        // result is reported.
        if (!stored || !keep)
            return done(stored);
        MailKeychain::password(address, [password, done](std::optional<QString> readBack) { done(readBack == password); });
    });
}

void password(const QString &address, std::function<void(std::optional<QString> password)> found)
{
    if (const std::optional<std::optional<QString>> fromTest = testPassword(address))
        return found(*fromTest);
    Keyring::read(service, account(address), std::move(found));
}

std::optional<QString> passwordNow(const QString &address)
{
    if (const std::optional<std::optional<QString>> fromTest = testPassword(address))
        return *fromTest;
    return Keyring::readNow(service, account(address));
}

} // namespace MailKeychain
