#pragma once

#include <QString>

#include <optional>

// The line that starts a day's set in a delivery list or a brief reply: the word "day" in
// any letter case, optional white space and a number ("Day 2", "day2", "DAY 02").
// Lines are matched as given: callers trim them first.
namespace DayHeading {

// Has the shape of a heading, whatever the size of its number.
bool matches(const QString &line);
// The day of a heading whose number fits a 64-bit integer; absent for any other line.
std::optional<qint64> day(const QString &line);

} // namespace DayHeading
