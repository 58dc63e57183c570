// Keyring's questions to the Secret Service through QtKeychain, inside the keyring module
// (LazyModule), which a launch never loads.

#include "Platform/Keyring.h"

#include <qt6keychain/keychain.h>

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

extern "C" void korveloKeyringStore(const QString &service, const QString &account, const std::optional<QString> &password,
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

extern "C" void korveloKeyringLookUp(const QString &service, const QString &account,
                                     std::function<void(Keyring::Lookup)> answered)
{
    auto *reading = job<QKeychain::ReadPasswordJob>(service, account);
    QObject::connect(reading, &QKeychain::Job::finished, [answered = std::move(answered)](QKeychain::Job *finished) {
        switch (finished->error()) {
        case QKeychain::NoError:
            return answered({Keyring::Lookup::Outcome::found, static_cast<QKeychain::ReadPasswordJob *>(finished)->textData()});
        case QKeychain::EntryNotFound:
            return answered({Keyring::Lookup::Outcome::noItem, {}});
        default:
            return answered({Keyring::Lookup::Outcome::unavailable, {}});
        }
    });
    reading->start();
}
