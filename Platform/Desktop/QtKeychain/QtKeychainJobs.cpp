// Keyring's questions to the Secret Service through QtKeychain, inside the keyring module
// (LazyModule), which a launch never loads.

#include "Platform/Desktop/Keyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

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

// The library reads an item of a locked keyring whose password prompt was refused as no
// item at all; the Secret Service itself still lists the item among its locked ones. A
// service that can't be asked leaves the library's answer standing (a keyring not of the
// Secret Service kind).
void answerMissingOrLocked(const QString &service, const QString &account, std::function<void(Keyring::Lookup)> answered)
{
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                         QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.Secret.Service"),
                                                         QStringLiteral("SearchItems"));
    search.setAutoStartService(false);
    // The attributes the library files its items under.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    search << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("server"), service}, {QStringLiteral("user"), account}});
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(search));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [answered = std::move(answered)](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> found = *finished;
        const bool locked = found.isValid() && !found.argumentAt<1>().isEmpty();
        answered({locked ? Keyring::Lookup::Outcome::locked : Keyring::Lookup::Outcome::noItem, {}});
    });
}

const QString secretService = QStringLiteral("org.freedesktop.secrets");

bool serviceRunning()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(secretService).value();
}

} // namespace

extern "C" bool korveloKeyringServiceRunning()
{
    return serviceRunning();
}

// The keyring keeps an object under its prompt path for each prompt it shows until the
// prompt ends. Asked briefly: a keyring that doesn't answer this either is asking nobody.
extern "C" bool korveloKeyringPrompting()
{
    QDBusMessage introspect = QDBusMessage::createMethodCall(secretService, QStringLiteral("/org/freedesktop/secrets/prompt"),
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect"));
    introspect.setAutoStartService(false);
    const QDBusReply<QString> description = QDBusConnection::sessionBus().call(introspect, QDBus::Block, 2000);
    return description.isValid() && description.value().contains(QLatin1String("<node name="));
}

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
    QObject::connect(reading, &QKeychain::Job::finished, [service, account, answered = std::move(answered)](QKeychain::Job *finished) {
        switch (finished->error()) {
        case QKeychain::NoError:
            return answered({Keyring::Lookup::Outcome::found, static_cast<QKeychain::ReadPasswordJob *>(finished)->textData()});
        case QKeychain::EntryNotFound:
            return answerMissingOrLocked(service, account, answered);
        default:
            // A keyring still on the bus that failed the question kept quiet past the bus's
            // own limit (the library gives up on a frozen daemon after about 25 seconds).
            return answered({serviceRunning() ? Keyring::Lookup::Outcome::noAnswer : Keyring::Lookup::Outcome::unavailable, {}});
        }
    });
    reading->start();
}
