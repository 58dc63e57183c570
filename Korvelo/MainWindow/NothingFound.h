#pragma once

#include <QString>

// What the sheet's status line says when a command looking for photos by their rating or
// colour class finds none.
namespace NothingFound {

// "No photos are rated 5 stars"; with `orMore`, "No photos are rated 3 stars or more";
// for no stars, "Every photo is rated".
QString rated(int stars, bool orMore = false);
// "No photos are in color class 2"; for class 0, "Every photo has a color class".
QString inClass(int colorClass);

} // namespace NothingFound
