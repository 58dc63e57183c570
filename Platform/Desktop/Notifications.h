#pragma once

#include "Platform/Desktop/Notification.h"

#include <functional>
#include <memory>

// A hub of named notifications: any code posts a name with a sender and a dictionary of
// details, and every observer of that name hears of it. The names are part of the
// program's contract ("KorveloProjectsChanged", "Korvelo.ingested"), so they are texts.
//
// Thread safety: every member may be called from any thread. No lock is held while an
// observer's callback runs, so callbacks may post, observe and remove observers.
class Notifications
{
public:
    enum class Delivery {
        // The callback runs inside post(), on the posting thread: for callbacks that are
        // thread-safe, or observers that only post from their own thread.
        PostingThread,
        // The callback runs on the main thread (the thread of the application object):
        // inside post() when posting there, else queued to it and run by its event loop.
        MainThread,
    };

    using Token = quint64;
    using Callback = std::function<void(const Notification &)>;

    // The process-wide hub.
    static Notifications &center();

    Notifications();
    ~Notifications();
    Notifications(const Notifications &) = delete;
    Notifications &operator=(const Notifications &) = delete;

    void post(const QString &name, QObject *sender = nullptr, const QVariantMap &userInfo = {});

    // Calls `callback` for every later post of `name` until `context` is destroyed or the
    // token is removed. A notification queued to the main thread is dropped when its
    // observation ended before it could run. `context` must not be null.
    Token observe(const QString &name, QObject *context, Callback callback,
                  Delivery delivery = Delivery::PostingThread);
    // Ends an observation; unknown or already ended tokens are ignored.
    void removeObserver(Token token);

private:
    struct Registry;
    // Shared with the callbacks this hub queues and the watches on contexts, which may
    // outlive a hub made for a test.
    std::shared_ptr<Registry> m_registry;
};
