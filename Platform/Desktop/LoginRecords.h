#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// When a user's login on this machine began.
namespace LoginRecords {

// The newest user-process record of `user` in the login records (`utmpFile`, the
// system's own when empty) on a local display line: an X display (":0") or a virtual
// console ("tty2"). Terminal windows and remote logins ("pts/3") are not a login at this
// machine. Whole seconds; records with other types, users or lines are skipped.
std::optional<QDateTime> latestLocalLogin(const QString &user, const QString &utmpFile = {});

// The start of this user's login as systemd-logind keeps it (org.freedesktop.login1,
// the user's "Timestamp"); none when logind does not answer.
std::optional<QDateTime> logindLoginTime();

// logind's answer, else the login records.
std::optional<QDateTime> latestLogin();

} // namespace LoginRecords
