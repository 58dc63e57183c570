#pragma once

#include <QString>

#include <optional>

// How the look and clipping settings read their stored values: an integer key takes whole
// numbers only (10 or 10.0, never 8.5 or text), a number key takes any finite number,
// integers included. Anything else reads as absent, so the caller's standard applies.
namespace LookSettings {

std::optional<qint64> integer(const QString &key);
std::optional<double> number(const QString &key);

} // namespace LookSettings
