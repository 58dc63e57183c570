#pragma once

#include <QString>

#include <optional>

// Numbers as text inside files, logs and protocols: always the C locale (a point for the
// decimal mark, no grouping), whatever language the user reads. Display texts use the
// user's QLocale instead.
namespace NumberText {

// A fixed number of decimals: fixed(2.5, 2) is "2.50".
QString fixed(double value, int decimals);

// The shortest text that reads back as the same double, always with a decimal point or
// an exponent so it reads as a fraction: 1.0 gives "1.0", 0.1 gives "0.1", 1e21 gives
// "1e+21".
QString shortest(double value);

// The whole text as a number in the C locale: no spaces, no grouping, nothing after it.
std::optional<double> toDouble(const QString &text);
std::optional<qint64> toInteger(const QString &text);

} // namespace NumberText
