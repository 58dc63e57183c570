/*
 * Checks a hub that passes a posted notification to the callbacks observing its name, either on
 * the posting thread or through the main thread's event loop. Received supplies callbacks that log
 * each delivery, and the tests compare those logs. An observation ends with its context object or
 * its token, also when a delivery is already queued. The last tests call the hub from inside a
 * callback and from several threads at once.
 */
#include "Platform/Desktop/Notifications.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A log of deliveries: the same index in each list belongs to the same one. It has no lock, so one
// log must not be written by two threads at once.
struct Received
{
    QStringList names;
    QList<QThread *> threads;
    QList<QVariantMap> userInfos;
    QList<QObject *> senders;

    // The callback writes through this object's address, so the log must outlive the deliveries
    // and not be moved.
    Notifications::Callback recorder()
    {
        return [this](const Notification &notification) {
            names << notification.name;
            threads << QThread::currentThread();
            userInfos << notification.userInfo;
            senders << notification.sender.data();
        };
    }
};

// The application object lives on the main thread, so its thread is the one main-thread deliveries
// must run on.
QThread *mainThread()
{
    return QCoreApplication::instance()->thread();
}

} // namespace

TEST(Notifications, ObserversOfTheNameHearNameSenderAndDetails)
{
    Notifications hub;
    QObject context;
    QObject sender;
    Received first;
    Received second;
    Received other;
    // No delivery is named here, which means the posting thread; the second observer asks for the
    // main thread.
    hub.observe("KorveloProjectsChanged", &context, first.recorder());
    hub.observe("KorveloProjectsChanged", &context, second.recorder(), Notifications::Delivery::MainThread);
    hub.observe("Korvelo.ingested", &context, other.recorder());

    hub.post("KorveloProjectsChanged", &sender, {{"project", "Smith wedding"}});

    // Posting on the main thread delivers both kinds at once.
    for (Received *received : {&first, &second}) {
        ASSERT_EQ(received->names, QStringList{"KorveloProjectsChanged"});
        EXPECT_EQ(received->senders.first(), &sender);
        EXPECT_EQ(received->userInfos.first().value("project"), "Smith wedding");
    }
    EXPECT_TRUE(other.names.isEmpty());
}

TEST(Notifications, ObservationEndsWithItsContextOrItsToken)
{
    Notifications hub;
    Received byContext;
    Received byToken;
    auto context = std::make_unique<QObject>();
    QObject keeper;
    hub.observe("PeopleScanner.changed", context.get(), byContext.recorder());
    const Notifications::Token token = hub.observe("PeopleScanner.changed", &keeper, byToken.recorder());

    hub.post("PeopleScanner.changed");
    // Destroying the context is enough to end its observation; the hub is not told separately.
    context.reset();
    hub.removeObserver(token);
    // Removing a token a second time does nothing.
    hub.removeObserver(token);
    hub.post("PeopleScanner.changed");

    EXPECT_EQ(byContext.names.size(), 1);
    EXPECT_EQ(byToken.names.size(), 1);
}

TEST(Notifications, DeliversOnThePostingThreadOrQueuesToTheMainThread)
{
    Notifications hub;
    QObject context;
    Received onPoster;
    Received onMain;
    hub.observe("Korvelo.ingested", &context, onPoster.recorder());
    hub.observe("Korvelo.ingested", &context, onMain.recorder(), Notifications::Delivery::MainThread);

    QThread *poster = nullptr;
    std::thread worker([&] {
        // Taken inside the worker, since only there does currentThread give its object. After the
        // join the pointer is only compared, never followed.
        poster = QThread::currentThread();
        for (int i = 0; i < 3; ++i)
            hub.post("Korvelo.ingested", nullptr, {{"index", i}});
    });
    // All three posts are over after the join, and this thread has handled no events since, so the
    // main-thread log must still be empty.
    worker.join();

    EXPECT_TRUE(onMain.names.isEmpty()) << "main-thread delivery must wait for the main loop";
    ASSERT_TRUE(Wait::until([&] { return onMain.names.size() == 3; }));
    EXPECT_EQ(onPoster.threads, QList<QThread *>(3, poster));
    EXPECT_EQ(onMain.threads, QList<QThread *>(3, mainThread()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(onMain.userInfos[i].value("index"), i) << "queued deliveries keep their order";
}

TEST(Notifications, QueuedDeliveryIsDroppedWhenTheObserverIsGoneFirst)
{
    Notifications hub;
    auto context = std::make_unique<QObject>();
    Received received;
    hub.observe("KorveloProjectsChanged", context.get(), received.recorder(), Notifications::Delivery::MainThread);
    // The join makes sure the delivery is queued before the context goes; otherwise the test would
    // only show that an ended observer is not called.
    std::thread([&] { hub.post("KorveloProjectsChanged"); }).join();
    context.reset();

    std::atomic<bool> marker = false;
    // Queued behind the delivery on the same thread, so once the marker is set, a delivery that
    // was still going to happen would have happened.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(Wait::until([&] { return marker.load(); }));
    EXPECT_TRUE(received.names.isEmpty());
}

TEST(Notifications, CallbacksMayUseTheHubWhileBeingCalled)
{
    Notifications hub;
    QObject context;
    QStringList order;
    // Filled in only after the first callback is registered, which is why that callback captures
    // it by reference; it is set before anything is posted.
    Notifications::Token second = 0;
    hub.observe("first", &context, [&](const Notification &) {
        order << "first";
        hub.removeObserver(second); // ends an observer this same post would call next
        hub.post("nested");
    });
    second = hub.observe("first", &context, [&](const Notification &) { order << "second"; });
    hub.observe("nested", &context, [&](const Notification &) { order << "nested"; });

    hub.post("first");

    // The nested post is delivered inside the first callback, and the removed observer is skipped
    // although the post had already begun.
    EXPECT_EQ(order, (QStringList{"first", "nested"}));
}

TEST(Notifications, ManyThreadsPostingAndObservingAtOnce)
{
    Notifications hub;
    QObject context;
    // Atomic, because the callback runs on whichever of the four threads posted.
    std::atomic<int> heard = 0;
    hub.observe("tick", &context, [&](const Notification &) { ++heard; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            QObject local;
            for (int i = 0; i < 500; ++i) {
                // Nobody posts "other": adding and removing this observer only changes the hub's
                // list while the other threads are posting.
                const auto token = hub.observe("other", &local, [](const Notification &) {});
                hub.post("tick");
                hub.removeObserver(token);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // 4 threads with 500 posts each give 2000. Delivery happens inside post, so the count is final
    // once the threads have joined.
    EXPECT_EQ(heard.load(), 2000);
}
