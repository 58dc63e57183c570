#include "Platform/Desktop/Keyring.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Process/LazyModule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>

namespace Keyring {

namespace {

// The keyring is asked in the keyring module, loaded on the first question; without it
// there is no keyring to ask, which the callers hear as such.
template<typename Function> Function *entry(const char *name)
{
    return LazyModule::function<Function>("korvelo-keyring", name);
}

std::optional<QString> passwordOf(const Lookup &answer)
{
    return answer.outcome == Lookup::Outcome::found ? std::optional(answer.password) : std::nullopt;
}

// One wait for an answer, shared with the answer's callback, which may run after the
// waiter gave up: it then finds no loop and drops the answer.
template<typename Answer> struct Waiting
{
    std::mutex lock;
    std::optional<Answer> answer;
    QEventLoop *loop = nullptr;
};

// Runs a local event loop on the calling thread until `ask` answers or answerLimit()
// passes with no password prompt of the keyring open; each limit that passes while one is
// open starts another, since the user is answering it. The keyring's replies are
// dispatched by the main thread's loop (the library behind it answers on the desktop's
// default main context), so a background thread waits while the main thread goes on, and
// the main thread itself must turn its own loop meanwhile. The loop quits through a queued call, so an answer given before the loop
// runs still ends it.
//
// A background thread's question is asked from the main thread: the library keeps one
// queue of jobs for the process, and a job started on another thread while the main
// thread has jobs of its own crashes it. The question is copied there whole, since the
// waiter may have given up before the main thread asks it.
template<typename Answer>
std::optional<Answer> waitFor(const std::function<void(std::function<void(Answer)>)> &ask)
{
    QEventLoop loop;
    const auto waiting = std::make_shared<Waiting<Answer>>();
    waiting->loop = &loop;
    const std::function<void(Answer)> answered = [waiting](Answer given) {
        const std::lock_guard guard(waiting->lock);
        if (!waiting->loop)
            return;
        waiting->answer = std::move(given);
        QMetaObject::invokeMethod(waiting->loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    QTimer limit;
    limit.setInterval(answerLimit());
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] {
        if (!prompting())
            loop.quit();
    });
    limit.start();
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(application, [ask, answered] { ask(answered); }, Qt::QueuedConnection);
    else
        ask(answered);
    loop.exec();
    const std::lock_guard guard(waiting->lock);
    waiting->loop = nullptr;
    return std::move(waiting->answer);
}

// Whether a keyring holds the session bus's Secret Service name: one that failed while it
// does refused (or, for a question, kept quiet past the bus's own limit).
bool serviceRunning()
{
    static const auto running = entry<bool()>("korveloKeyringServiceRunning");
    return running && running();
}

} // namespace

Stored storeNow(const QString &service, const QString &account, const std::optional<QString> &password)
{
    const std::optional<bool> done = waitFor<bool>([service, account, password](std::function<void(bool)> stored) {
        store(service, account, password, std::move(stored));
    });
    if (!done)
        return {Stored::Outcome::noAnswer};
    if (*done)
        return {Stored::Outcome::stored};
    return {serviceRunning() ? Stored::Outcome::refused : Stored::Outcome::unavailable};
}

bool prompting()
{
    static const auto asking = entry<bool()>("korveloKeyringPrompting");
    return asking && asking();
}

std::optional<QString> readNow(const QString &service, const QString &account)
{
    return passwordOf(lookUpNow(service, account));
}

Lookup lookUpNow(const QString &service, const QString &account)
{
    return waitFor<Lookup>([service, account](std::function<void(Lookup)> answered) {
               lookUp(service, account, std::move(answered));
           }).value_or(Lookup{Lookup::Outcome::noAnswer, {}});
}

std::chrono::seconds answerLimit()
{
    const qint64 seconds = Defaults::standard().integerValue(QStringLiteral("keyringWaitSeconds")).value_or(0);
    return std::chrono::seconds(seconds > 0 ? seconds : 30);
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
    lookUp(service, account, [found = std::move(found)](const Lookup &answer) { found(passwordOf(answer)); });
}

} // namespace Keyring
