/*
 * Converts between dates and seconds from a fixed UTC reference, by way of whole milliseconds.
 */
#include "KorveloCore/Analysis/StoredDate.h"

#include <QTimeZone>

#include <cmath>

namespace StoredDate {

namespace {

const QDateTime &reference()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

} // namespace

double seconds(const QDateTime &date)
{
    return double(reference().msecsTo(date)) / 1000.0;
}

QDateTime fromSeconds(double seconds)
{
    // Rounded, not cut off, because fractions such as 0.001 have no exact double.
    return reference().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

} // namespace StoredDate
