#pragma once

#include <QString>

// A count as the user reads it: in the user's locale, with its digit grouping ("1,204").
// The C locale leaves grouping out unless asked, which would make large counts hard to
// read in the very locale tests and minimal systems run in.
namespace GroupedNumber {

QString text(qint64 value);

} // namespace GroupedNumber
