#include "Platform/Keyring.h"

#include "Platform/LazyModule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace Keyring {

namespace {

// The keyring is asked in the keyring module, loaded on the first question; without it
// there is no keyring to ask, which the callers hear as such.
template<typename Function> Function *entry(const char *name)
{
    return LazyModule::function<Function>("korvelo-keyring", name);
}

// Runs a local event loop on the calling thread until `ask` answers. The keyring's
// replies are dispatched by the main thread's loop (the library behind it answers on the
// desktop's default main context), so a background thread waits while the main thread
// goes on, and the main thread itself must turn its own loop meanwhile. The loop quits
// through a queued call, so an answer given before the loop runs still ends it.
//
// A background thread's question is asked from the main thread: the library keeps one
// queue of jobs for the process, and a job started on another thread while the main
// thread has jobs of its own crashes it. The answer reaches the waiting thread through
// its loop's queued quit, which also orders the write of `answer` before the read.
template<typename Answer>
Answer waitFor(const std::function<void(std::function<void(Answer)>)> &ask)
{
    QEventLoop loop;
    std::optional<Answer> answer;
    const auto answered = [&](Answer given) {
        answer = std::move(given);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(application, [&] { ask(answered); }, Qt::QueuedConnection);
    else
        ask(answered);
    loop.exec();
    return *answer;
}

} // namespace

bool storeNow(const QString &service, const QString &account, const std::optional<QString> &password)
{
    return waitFor<bool>([&](std::function<void(bool)> done) { store(service, account, password, std::move(done)); });
}

std::optional<QString> readNow(const QString &service, const QString &account)
{
    return waitFor<std::optional<QString>>(
        [&](std::function<void(std::optional<QString>)> found) { read(service, account, std::move(found)); });
}

Lookup lookUpNow(const QString &service, const QString &account)
{
    return waitFor<Lookup>([&](std::function<void(Lookup)> answered) { lookUp(service, account, std::move(answered)); });
}

void store(const QString &service, const QString &account, const std::optional<QString> &password,
           std::function<void(bool succeeded)> done)
{
    using Store = void(const QString &, const QString &, const std::optional<QString> &, std::function<void(bool)>);
    static const auto stored = entry<Store>("korveloKeyringStore");
    if (stored)
        stored(service, account, password, std::move(done));
    else
        done(false);
}

void lookUp(const QString &service, const QString &account, std::function<void(Lookup)> answered)
{
    static const auto asked = entry<void(const QString &, const QString &, std::function<void(Lookup)>)>("korveloKeyringLookUp");
    if (asked)
        asked(service, account, std::move(answered));
    else
        answered({Lookup::Outcome::unavailable, {}});
}

void read(const QString &service, const QString &account, std::function<void(std::optional<QString> password)> found)
{
    lookUp(service, account, [found = std::move(found)](const Lookup &answer) {
        found(answer.outcome == Lookup::Outcome::found ? std::optional(answer.password) : std::nullopt);
    });
}

} // namespace Keyring
