#pragma once

#include <QtGlobal>

// The local time zone as the C library (and with it Qt's local time) has it.
namespace LocalZone {

// The offset from UTC, in seconds, at a moment given in seconds since 1970. The zone
// (TZ, else /etc/localtime) is read again at most once a second, so a change of zone
// while the program runs takes effect within a second, and callers that ask for every
// shot of a card do not each pay for a file check. Safe from any thread.
qint64 offsetAt(qint64 secondsSinceEpoch);

} // namespace LocalZone
