/*
 * Finds when the user's login began by asking logind over the system bus first and scanning the
 * login records only when that gives nothing. Either way yields a UTC time in whole seconds, or
 * none. The scan uses the C library's process-wide record cursor, so it rewinds, walks and closes
 * it within one call, and two scans must not overlap.
 */
#include "Platform/Desktop/LoginRecords.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>

#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <utmpx.h>

namespace LoginRecords {

namespace {

// The fields are fixed-size and need not end in a zero byte.
QString fieldText(const char *field, std::size_t size)
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, size)));
}

bool isLocalDisplayLine(const QString &line)
{
    return line.startsWith(u':') || line.startsWith(QLatin1String("tty"));
}

QString currentUserName()
{
    // The entry points into storage the C library reuses, so the name is copied out at once. A
    // user id with no entry gives an empty name.
    const passwd *entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

std::optional<QDateTime> latestLocalLogin(const QString &user, const QString &utmpFile)
{
    // utmpxname() switches the process-wide file that getutxent() reads; it is set back
    // to the system's own afterwards so no other reader is left on a test's file.
    const QByteArray file = QFile::encodeName(utmpFile);
    if (!utmpFile.isEmpty() && utmpxname(file.constData()) != 0)
        return std::nullopt;
    std::optional<qint64> latest;
    setutxent();
    while (const utmpx *record = getutxent()) {
        if (record->ut_type != USER_PROCESS)
            continue;
        if (fieldText(record->ut_user, sizeof record->ut_user) != user
            || !isLocalDisplayLine(fieldText(record->ut_line, sizeof record->ut_line)))
            continue;
        const qint64 seconds = record->ut_tv.tv_sec;
        // Records are not taken to be in time order: times 100, 300, 200 leave 300.
        if (!latest || seconds > *latest)
            latest = seconds;
    }
    endutxent();
    if (!utmpFile.isEmpty())
        utmpxname(_PATH_UTMPX);
    if (!latest)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*latest, Qt::UTC);
}

std::optional<QDateTime> logindLoginTime()
{
    const QString service = QStringLiteral("org.freedesktop.login1");
    QDBusInterface manager(service, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                           QDBusConnection::systemBus());
    if (!manager.isValid())
        return std::nullopt;
    // The method takes an unsigned 32-bit user id, and the cast makes the argument's D-Bus type
    // match.
    const QDBusReply<QDBusObjectPath> userPath = manager.call(QStringLiteral("GetUser"), quint32(getuid()));
    if (!userPath.isValid())
        return std::nullopt;
    QDBusInterface user(service, userPath.value().path(), QStringLiteral("org.freedesktop.login1.User"), QDBusConnection::systemBus());
    const QVariant timestamp = user.property("Timestamp"); // microseconds since 1970
    // A zero time counts as no answer, so latestLogin() goes on to the records instead of
    // reporting 1970.
    if (!timestamp.isValid() || timestamp.toULongLong() == 0)
        return std::nullopt;
    // Whole division drops the fraction: 1700000000999999 microseconds become 1700000000 seconds,
    // as coarse as the records.
    return QDateTime::fromSecsSinceEpoch(qint64(timestamp.toULongLong() / 1000000), Qt::UTC);
}

std::optional<QDateTime> latestLogin()
{
    if (const std::optional<QDateTime> time = logindLoginTime())
        return time;
    return latestLocalLogin(currentUserName());
}

} // namespace LoginRecords
