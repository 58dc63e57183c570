#include "Platform/Keyring.h"

#include <qt6keychain/keychain.h>

namespace Keyring {

namespace {

// Each job reports once and then deletes itself (the library's default).
template<typename Job>
Job *job(const QString &service, const QString &account)
{
    auto *made = new Job(service);
    // Never the library's plain-text fallback: a password belongs in the keyring or nowhere.
    made->setInsecureFallback(false);
    made->setKey(account);
    return made;
}

} // namespace

void store(const QString &service, const QString &account, const std::optional<QString> &password,
           std::function<void(bool succeeded)> done)
{
    if (!password) {
        auto *removal = job<QKeychain::DeletePasswordJob>(service, account);
        QObject::connect(removal, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *finished) {
            done(finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound);
        });
        removal->start();
        return;
    }
    auto *write = job<QKeychain::WritePasswordJob>(service, account);
    write->setTextData(*password);
    QObject::connect(write, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job *finished) {
        done(finished->error() == QKeychain::NoError);
    });
    write->start();
}

void read(const QString &service, const QString &account, std::function<void(std::optional<QString> password)> found)
{
    auto *reading = job<QKeychain::ReadPasswordJob>(service, account);
    QObject::connect(reading, &QKeychain::Job::finished, [found = std::move(found)](QKeychain::Job *finished) {
        if (finished->error() != QKeychain::NoError)
            return found(std::nullopt);
        found(static_cast<QKeychain::ReadPasswordJob *>(finished)->textData());
    });
    reading->start();
}

} // namespace Keyring
