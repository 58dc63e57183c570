/*
 * Delivers each post to the observers registered under its name at that moment, either inside
 * post() or through the main thread's event loop. One registry behind one mutex holds the
 * observations; post() copies the matching ones out and calls them unlocked, checking by token
 * before each call that the observation still stands. Removing the token, destroying the context
 * or destroying the hub takes an observation out of the registry.
 */
#include "Platform/Desktop/Notifications.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

struct Notifications::Registry
{
    struct Observer
    {
        Token token;
        QString name;
        Callback callback;
        Delivery delivery;
        // Empty until observe() has connected it, since the connection needs the token first.
        QMetaObject::Connection contextWatch;
    };

    mutable std::mutex mutex; // guards the members below
    std::vector<Observer> observers;
    Token lastToken = 0;

    // Hands out copies in order of registration, so callbacks can add or remove observers without
    // disturbing the loop in post().
    std::vector<Observer> observersOf(const QString &name) const
    {
        std::scoped_lock lock(mutex);
        std::vector<Observer> matching;
        std::copy_if(observers.cbegin(), observers.cend(), std::back_inserter(matching),
                     [&](const Observer &observer) { return observer.name == name; });
        return matching;
    }

    bool isObserving(Token token) const
    {
        std::scoped_lock lock(mutex);
        return std::any_of(observers.cbegin(), observers.cend(),
                           [&](const Observer &observer) { return observer.token == token; });
    }

    // Returns the watch on the observer's context, for the caller to disconnect outside
    // the lock.
    QMetaObject::Connection remove(Token token)
    {
        std::scoped_lock lock(mutex);
        auto found = std::find_if(observers.begin(), observers.end(),
                                  [&](const Observer &observer) { return observer.token == token; });
        // An unknown token gives an empty connection, which disconnecting ignores.
        if (found == observers.end())
            return {};
        QMetaObject::Connection watch = found->contextWatch;
        observers.erase(found);
        return watch;
    }
};

namespace {

bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is no loop to queue to, so any thread counts as the main
    // one and is called directly.
    return !application || QThread::currentThread() == application->thread();
}

} // namespace

Notifications &Notifications::center()
{
    static Notifications hub;
    return hub;
}

Notifications::Notifications()
    : m_registry(std::make_shared<Registry>())
{
}

Notifications::~Notifications()
{
    std::vector<QMetaObject::Connection> watches;
    {
        std::scoped_lock lock(m_registry->mutex);
        for (const Registry::Observer &observer : m_registry->observers)
            watches.push_back(observer.contextWatch);
        m_registry->observers.clear();
    }
    for (const QMetaObject::Connection &watch : watches)
        QObject::disconnect(watch);
}

void Notifications::post(const QString &name, QObject *sender, const QVariantMap &userInfo)
{
    const Notification notification{name, sender, userInfo};
    const bool onMainThread = isMainThread();
    for (const Registry::Observer &observer : m_registry->observersOf(name)) {
        if (observer.delivery == Delivery::MainThread && !onMainThread) {
            // The queued call holds the registry weakly, so it doesn't keep it alive after the hub
            // is gone. Token, callback and notification are captured by value because the copied
            // list ends with post().
            std::weak_ptr<Registry> registry = m_registry;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [registry, token = observer.token, callback = observer.callback, notification] {
                    std::shared_ptr<Registry> alive = registry.lock();
                    if (alive && alive->isObserving(token))
                        callback(notification);
                },
                Qt::QueuedConnection);
            continue;
        }
        // An earlier callback of this post may have ended this observation.
        if (m_registry->isObserving(observer.token))
            observer.callback(notification);
    }
}

Notifications::Token Notifications::observe(const QString &name, QObject *context, Callback callback,
                                            Delivery delivery)
{
    Q_ASSERT(context);
    Token token;
    {
        std::scoped_lock lock(m_registry->mutex);
        // Counted up before use, so the first token is 1 and 0 is never the token of a fresh hub's
        // first observer.
        token = ++m_registry->lastToken;
        m_registry->observers.push_back({token, name, std::move(callback), delivery, {}});
    }
    // Direct connection: runs in ~QObject on the destroying thread, before the context's
    // memory is gone, so no later post can reach it.
    std::weak_ptr<Registry> registry = m_registry;
    QMetaObject::Connection watch = QObject::connect(context, &QObject::destroyed, [registry, token] {
        if (std::shared_ptr<Registry> alive = registry.lock())
            alive->remove(token);
    });
    // The lock was released while connecting, so the entry is found again by token: the list may
    // have moved or the observation ended, in which case nothing is set.
    std::scoped_lock lock(m_registry->mutex);
    for (Registry::Observer &observer : m_registry->observers)
        if (observer.token == token)
            observer.contextWatch = watch;
    return token;
}

void Notifications::removeObserver(Token token)
{
    // remove() has released the lock by the time it returns, so the disconnect runs outside it.
    QObject::disconnect(m_registry->remove(token));
}
