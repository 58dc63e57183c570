#pragma once

#include <QString>

// Sizes and counts as the user reads them, in the user's locale.
namespace SizeText {

// Decimal units with the file manager's precision: whole kilobytes, megabytes to one
// decimal, larger sizes to two ("37 kB", "55.3 MB", "3.69 GB").
QString bytes(qint64 count);

// A count in short form: as it is below a thousand, else in thousands, millions or
// billions with one decimal below ten of them and none from ten up ("950", "1.5K", "58K",
// "2.9M").
QString compact(qint64 count);

} // namespace SizeText
