#pragma once

#include <QDateTime>

// Dates as the analysis files store them: seconds since 2001-01-01 00:00:00 UTC with a
// fraction, as every date the program writes.
namespace StoredDate {

double seconds(const QDateTime &date);
// Kept to the millisecond.
QDateTime fromSeconds(double seconds);

} // namespace StoredDate
