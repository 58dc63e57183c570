/*
 * Asks the update feed for its newest release and turns the answer into an alert or into silence.
 * The timer reaches check() through checkIfDue(), while a user's request calls it directly; the
 * HTTP answer goes to finish(), which passes it to fail() or report(). Those two end a check and
 * emit checked(). m_checking holds back a second request, and m_userAsked remembers whether
 * somebody waits for an answer.
 */
#include "Korvelo/Shell/Updates/UpdateChecker.h"

#include "Korvelo/Shell/Updates/UpdateFeed.h"
#include "Platform/Settings/Defaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QVersionNumber>

namespace {

const QString lastCheckKey = QStringLiteral("lastUpdateCheck");
constexpr qint64 maximumFeedBytes = 1024 * 1024;
constexpr std::chrono::seconds transferTimeout{20};
constexpr int firstCheckDelayMs = 60 * 1000;
constexpr int dueCheckIntervalMs = 60 * 60 * 1000;

// Plain http is allowed only for a test feed on this machine.
bool isAllowedFeed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    return url.scheme() == QLatin1String("https")
           || (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
}

} // namespace

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent)
    , alertRunner([](const Alert &alert) { return alert.runModal(); })
{
    m_daily.setSingleShot(false);
    // The first tick comes after 60 seconds and each tick sets the interval to an hour, so a
    // program left running notices a due check within about an hour.
    connect(&m_daily, &QTimer::timeout, this, [this] {
        m_daily.setInterval(dueCheckIntervalMs);
        checkIfDue();
    });
}

QString UpdateChecker::shippedFeed()
{
    return QStringLiteral(KORVELO_UPDATE_FEED);
}

QString UpdateChecker::feedAddress()
{
    return Defaults::standard().stringValue(QStringLiteral("testUpdateFeed")).value_or(shippedFeed());
}

void UpdateChecker::startDailyChecks()
{
    m_daily.start(firstCheckDelayMs);
}

void UpdateChecker::checkIfDue()
{
    const std::optional<QDateTime> last = Defaults::standard().dateValue(lastCheckKey);
    // No stored date counts as due. A check 23 and a half hours old (84,600 of 86,400 seconds)
    // waits for a later tick.
    if (!last || last->secsTo(QDateTime::currentDateTimeUtc()) >= 24 * 60 * 60)
        check(false);
}

void UpdateChecker::check(bool userAsked)
{
    // Only ever raised here, before the early return: a request during an automatic check makes
    // the running one answer, and an automatic tick cannot silence a check the user asked for.
    m_userAsked = m_userAsked || userAsked;
    if (m_checking)
        return;
    const QUrl feed(feedAddress(), QUrl::StrictMode);
    // Refused before m_checking is set, since no answer would come to clear it and later checks
    // would be blocked.
    if (!isAllowedFeed(feed)) {
        fail(tr("The update feed address “%1” isn't a secure web address.").arg(feedAddress()));
        return;
    }
    m_checking = true;
    Http::Request request{"GET", feed};
    request.limit = transferTimeout;
    request.mostBytes = maximumFeedBytes;
    request.httpsRedirectsOnly = true;
    Http::send(request).then(this, [this](const Http::Answer &answer) { finish(answer); });
}

void UpdateChecker::finish(const Http::Answer &answer)
{
    m_checking = false;
    // The two stops are told apart before the general error because they have their own wording.
    if (answer.stop == Http::Answer::Stop::insecureRedirect)
        fail(tr("The update feed sent the check to an address that isn't secure."));
    else if (answer.stop == Http::Answer::Stop::tooLarge)
        fail(tr("The update feed is larger than 1 MB."));
    else if (!answer.error.isEmpty())
        fail(answer.error);
    else
        report(answer.body);
}

void UpdateChecker::fail(const QString &reason)
{
    // The flag is cleared before the alert runs: a modal alert keeps handling events, and a check
    // begun meanwhile must start with its own flag.
    if (std::exchange(m_userAsked, false))
        alertRunner(Alert{tr("Couldn't check for updates"), reason, {tr("OK")}});
    emit checked();
}

void UpdateChecker::report(const QByteArray &feed)
{
    const std::variant<UpdateFeed::Release, QString> newest = UpdateFeed::newest(feed);
    if (const QString *problem = std::get_if<QString>(&newest)) {
        fail(*problem);
        return;
    }
    // Written only once the feed was read, so after a failure the old date stands and the next
    // hourly tick tries again.
    Defaults::standard().setValue(lastCheckKey, QDateTime::currentDateTimeUtc());
    const bool userAsked = std::exchange(m_userAsked, false);
    const UpdateFeed::Release &release = std::get<UpdateFeed::Release>(newest);
    const QString current = QCoreApplication::applicationVersion();
    // fromString stops at the first part that is no number: "0.1.0+git1234.g0f11b94" compares as
    // 0.1.0, so release 0.1.0 is not offered to that build, but 0.1.1 is.
    if (release.version > QVersionNumber::fromString(current)) {
        const Alert alert{tr("Korvelo %1 is out").arg(release.version.toString()),
                          tr("You have %1. Its download page opens in your browser; install it from there.").arg(current),
                          {tr("Open Download Page"), tr("Later")}};
        // 0 is the place of "Open Download Page" in the button list above; reordering the buttons
        // means changing this test.
        if (alertRunner(alert) == 0)
            QDesktopServices::openUrl(release.page);
    } else if (userAsked) {
        alertRunner(Alert{tr("You're up to date"), tr("Korvelo %1 is the newest version.").arg(current), {tr("OK")}});
    }
    emit checked();
}
