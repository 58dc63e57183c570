#include "KorveloCore/ContentCredentials/TimeStampAuthority.h"

#include "Platform/Errors/Error.h"
#include "Platform/Network/Http.h"
#include "Platform/Process/LazyModule.h"

#include <QEventLoop>
#include <QFutureWatcher>

#include <chrono>
#include <stdexcept>

namespace TimeStampAuthority {

namespace {

constexpr std::chrono::seconds limit{30};
// Far larger than any token; an answer beyond it is not one.
constexpr qint64 mostAnswer = 1 << 20;

Korvelo::Error failure(const QString &why)
{
    return Korvelo::Error(QStringLiteral("the time-stamp authority ") + why);
}

// Waits in a local event loop, so the calling thread's own objects (a test's authority on
// the main thread) go on answering meanwhile.
Http::Answer answerOf(const QFuture<Http::Answer> &future)
{
    QEventLoop loop;
    QFutureWatcher<Http::Answer> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

QByteArray post(const QUrl &authority, const QByteArray &body)
{
    const Http::Answer answer =
        answerOf(Http::send({"POST", authority, {{"Content-Type", "application/timestamp-query"}}, body, limit, mostAnswer}));
    if (answer.stop == Http::Answer::Stop::tooLarge)
        throw failure(QStringLiteral("answered with something other than a time-stamp"));
    if (answer.stop == Http::Answer::Stop::timedOut)
        throw failure(QStringLiteral("didn't answer within 30 seconds"));
    if (!answer.error.isEmpty())
        throw failure(QStringLiteral("couldn't be reached (") + answer.error + QLatin1Char(')'));
    return answer.body;
}

} // namespace

// The request is made and the answer checked by the crypto library in the crypto module
// (LazyModule), which a launch never loads.
QByteArray stamp(const QUrl &authority, const QByteArray &data)
{
    using Request = QByteArray(const QByteArray &);
    using Token = QByteArray(const QByteArray &, const QByteArray &);
    static Request *const request = LazyModule::function<Request>("korvelo-crypto", "korveloTimeStampRequest");
    static Token *const token = LazyModule::function<Token>("korvelo-crypto", "korveloTimeStampToken");
    if (!request || !token)
        throw failure(QStringLiteral("request couldn't be made (a part of the program is missing)"));
    try {
        const QByteArray asked = request(data);
        return token(asked, post(authority, asked));
    } catch (const std::runtime_error &what) {
        throw failure(QString::fromLatin1(what.what()));
    }
}

} // namespace TimeStampAuthority
